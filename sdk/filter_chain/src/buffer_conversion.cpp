#include <filter_chain/buffer_conversion.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <typeinfo>

#include <filter_chain/cl_buffer.h>
#include <filter_chain/cl_context.h>
#include <filter_chain/cl_error.h>
#include <filter_chain/filter_result.h>
#include <filter_chain/opencl.h>
#include <morva/log.h>
#include <morva/sync_wait.h>
#include <morva/transform.h>

namespace morva::filterChain {
namespace {

void throwOnError(const Result<void>& result) {
    if (!result) {
        throw std::system_error(result.error());
    }
}

CPUBufferView viewOf(const std::uint8_t* data, const Buffer& buffer) {
    CPUBufferView view(data, buffer.getStride(), buffer.getWidth(), buffer.getHeight(),
                       buffer.getPixelType());
    view.setColorSpace(buffer.getColorSpace());
    view.setFrameId(buffer.getFrameId());
    return view;
}

// The storage's own view once it holds the buffer's pixels.
CPUBufferView storageView(const Buffer& buffer, CPUBuffer& storage) {
    storage.setColorSpace(buffer.getColorSpace());
    storage.setFrameId(buffer.getFrameId());
    return viewOf(storage.getData(true), storage);
}

// lock and unlock are access markers (a mapping on OpenCL buffers), not changes of the pixels.
class ReadLock {
public:
    explicit ReadLock(const Buffer& buffer) : buffer_(const_cast<Buffer&>(buffer)) {
        buffer_.lock(Buffer::BufferAccessType::readOnly);
    }
    ~ReadLock() { buffer_.unlock(); }
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;

private:
    Buffer& buffer_;
};

}  // namespace

std::optional<CPUBufferView> asCpuBuffer(const Buffer& buffer) {
    const std::uint8_t* data = buffer.getData(true);
    if (data == nullptr) {
        return std::nullopt;
    }
    return viewOf(data, buffer);
}

CPUBufferView asCpuBuffer(const Buffer& buffer, CPUBuffer& storage) {
    if (std::optional<CPUBufferView> inPlace = asCpuBuffer(buffer)) {
        return *inPlace;
    }
    throwOnError(storage.create(buffer.getWidth(), buffer.getHeight(), buffer.getPixelType(), {}));
    throwOnError(buffer.download(storage));
    return storageView(buffer, storage);
}

LazyFuture<CPUBufferView> asCpuBufferAsync(const Buffer& buffer, CPUBuffer& storage,
                                           Buffer::AsyncParameters parameters) {
    if (std::optional<CPUBufferView> inPlace = asCpuBuffer(buffer)) {
        return LazyFuture<CPUBufferView>::just(*inPlace);
    }
    throwOnError(storage.create(buffer.getWidth(), buffer.getHeight(), buffer.getPixelType(), {}));
    return transform(buffer.downloadAsync(storage, parameters),
                     [&buffer, &storage] { return storageView(buffer, storage); });
}

void withCpuBuffer(const Buffer& buffer, function_ref<void(const CPUBufferView&)> callback,
                   std::optional<Buffer::AsyncParameters> parameters) {
    const ReadLock lock(buffer);
    CPUBuffer storage;
    if (!parameters) {
        callback(asCpuBuffer(buffer, storage));
        return;
    }
    // Waiting here keeps the non-owning callback valid and hands a failure to our caller rather than to the
    // runtime's completion thread.
    Result<CPUBufferView> view = syncWait(asCpuBufferAsync(buffer, storage, *parameters));
    if (!view) {
        throw std::system_error(view.error());
    }
    callback(*view);
}

std::optional<Buffer::AsyncParameters> createAsyncParameters(bool blocking, int numBuffers) {
    if (blocking) {
        return std::nullopt;
    }
    Buffer::AsyncParameters parameters;
    parameters.numBuffers = numBuffers;
    return parameters;
}

Result<void> forceUpdate(Buffer& buffer, bool wait) {
    constexpr auto openclDevices =
        static_cast<unsigned>(DeviceType::gpuOpencl) | static_cast<unsigned>(DeviceType::cpuOpencl);
    if ((static_cast<unsigned>(buffer.getDeviceType()) & openclDevices) == 0) {
        return {};
    }
    const auto& clBuffer = dynamic_cast<const CLBuffer&>(buffer);
    const std::shared_ptr<CLContext> context = clBuffer.getContext();
    cl::CommandQueue* queue = context != nullptr ? context->getCommandQueue(0, 0) : nullptr;
    if (queue == nullptr) {
        return {};
    }
    try {
        if (wait) {
            queue->finish();
        } else {
            queue->flush();
        }
    } catch (const cl::Error& error) {
        if (const std::error_code code = make_cl_error_code(error.err())) {
            return code;
        }
    }
    return {};
}

Result<void> copyPinnedMemory(Buffer& source, Buffer& destination) {
    if (source.getWidth() != destination.getWidth() || source.getHeight() != destination.getHeight() ||
        source.getPixelType() != destination.getPixelType()) {
        log::error("The source and destination buffer dimensions or pixel type differ");
        return make_error_code(errc::invalidInput);
    }
    source.lock(Buffer::BufferAccessType::readOnly);
    const std::uint8_t* from = std::as_const(source).getData(true);
    if (from == nullptr) {
        log::error("Failed to get the source pinned memory");
        source.unlock();
        return make_error_code(errc::pinnedMemoryFailed);
    }
    destination.lock(Buffer::BufferAccessType::writeOnly);
    std::uint8_t* to = destination.getData(true);
    if (to == nullptr) {
        log::error("Failed to get the destination pinned memory");
        destination.unlock();
        source.unlock();
        return make_error_code(errc::pinnedMemoryFailed);
    }
    const int sourceStride = source.getStride();
    const int destinationStride = destination.getStride();
    if (sourceStride == destinationStride) {
        std::memcpy(to, from, static_cast<std::size_t>(sourceStride) * source.getHeight());
    } else {
        const auto rowBytes = static_cast<std::size_t>(std::min(sourceStride, destinationStride));
        for (int row = 0; row < source.getHeight(); ++row) {
            std::memcpy(to, from, rowBytes);
            from += sourceStride;
            to += destinationStride;
        }
    }
    destination.setColorSpace(source.getColorSpace());
    destination.setFrameId(updatedTimeStamp(source.getFrameId()));
    destination.unlock();
    source.unlock();
    return {};
}

}  // namespace morva::filterChain
