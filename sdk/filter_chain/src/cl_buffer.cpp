#include <filter_chain/cl_buffer.h>

#include <algorithm>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <filter_chain/cl_context.h>
#include <filter_chain/cl_error.h>
#include <filter_chain/cpu_buffer.h>
#include <filter_chain/filter_result.h>
#include <filter_chain/opencl.h>
#include <morva/log.h>
#include <opencv2/core.hpp>
#include <opencv2/core/ocl.hpp>

namespace morva::filterChain {
namespace {

std::error_code invalidArgument() noexcept {
    return std::make_error_code(std::errc::invalid_argument);
}

void throwOnError(const Result<void>& result) {
    if (!result) {
        throw std::system_error(result.error());
    }
}

Result<void> clResult(int status) {
    if (const std::error_code code = make_cl_error_code(status)) {
        return code;
    }
    return {};
}

// Device bytes per pixel: three channels take the room of four; 0 for types device memory does not hold.
int deviceBytesPerPixel(PixelType pixelType) noexcept {
    switch (pixelType) {
        case PixelType::u8c1:
            return 1;
        case PixelType::u16c1:
        case PixelType::u8c2:
        case PixelType::f16c1:
            return 2;
        case PixelType::u16c2:
        case PixelType::u8c3:
        case PixelType::u8c4:
        case PixelType::f32c1:
        case PixelType::s32c1:
            return 4;
        case PixelType::f32c2:
            return 8;
        case PixelType::f32c3:
        case PixelType::f32c4:
            return 16;
        default:
            return 0;
    }
}

constexpr std::uint64_t kHostPointerFlags =
    CL_MEM_USE_HOST_PTR | CL_MEM_ALLOC_HOST_PTR | CL_MEM_COPY_HOST_PTR;

// Owned by one started transfer until the runtime reports its end.
struct Completion {
    LazyFuture<void>::receiver_type receiver;
    cl::Event event;
};

void CL_CALLBACK onComplete(cl_event, cl_int status, void* data) {
    std::unique_ptr<Completion> completion(static_cast<Completion*>(data));
    completion->receiver(status == CL_SUCCESS ? Result<void>() : clResult(status));
}

// Enqueues the command (which fills in its event) when a receiver arrives; what fails before the callback is
// registered is reported at once on the submitting thread.
template <typename Command>
LazyFuture<void> enqueueAsync(Command command) {
    return LazyFuture<void>([command = std::move(command)](LazyFuture<void>::receiver_type receiver) mutable {
        auto completion = std::make_unique<Completion>();
        completion->receiver = std::move(receiver);
        try {
            command(&completion->event);
            completion->event.setCallback(CL_COMPLETE, &onComplete, completion.get());
        } catch (const cl::Error& error) {
            auto failed = std::move(completion);
            failed->receiver(clResult(error.err()));
            return;
        }
        completion.release();  // the callback owns it now
    });
}

struct Rectangle {
    std::array<std::size_t, 3> bufferOrigin;
    std::array<std::size_t, 3> hostOrigin;
    std::array<std::size_t, 3> region;
    std::size_t bufferRowPitch;
    std::size_t hostRowPitch;
};

Rectangle makeRectangle(std::size_t bufferRowPitch, std::size_t bufferX, std::size_t bufferY,
                        std::size_t hostRowPitch, std::size_t hostX, std::size_t hostY, std::size_t rowBytes,
                        int rows) {
    return {{bufferX, bufferY, 0},
            {hostX, hostY, 0},
            {rowBytes, static_cast<std::size_t>(std::max(rows, 0)), 1},
            bufferRowPitch,
            hostRowPitch};
}

LazyFuture<void> writeRectAsync(const cl::CommandQueue& queue, const cl::Buffer& buffer,
                                const Rectangle& rect, const std::uint8_t* data) {
    return enqueueAsync([&queue, &buffer, rect, data](cl::Event* event) {
        queue.enqueueWriteBufferRect(buffer, CL_FALSE, rect.bufferOrigin, rect.hostOrigin, rect.region,
                                     rect.bufferRowPitch, 0, rect.hostRowPitch, 0, data, nullptr, event);
    });
}

LazyFuture<void> readRectAsync(const cl::CommandQueue& queue, const cl::Buffer& buffer, const Rectangle& rect,
                               std::uint8_t* data) {
    return enqueueAsync([&queue, &buffer, rect, data](cl::Event* event) {
        queue.enqueueReadBufferRect(buffer, CL_FALSE, rect.bufferOrigin, rect.hostOrigin, rect.region,
                                    rect.bufferRowPitch, 0, rect.hostRowPitch, 0, data, nullptr, event);
    });
}

LazyFuture<void> writeAsync(const cl::CommandQueue& queue, const cl::Buffer& buffer, const std::uint8_t* data,
                            std::size_t size) {
    return enqueueAsync([&queue, &buffer, data, size](cl::Event* event) {
        queue.enqueueWriteBuffer(buffer, CL_FALSE, 0, size, data, nullptr, event);
    });
}

LazyFuture<void> readAsync(const cl::CommandQueue& queue, const cl::Buffer& buffer, std::uint8_t* data,
                           std::size_t size) {
    return enqueueAsync([&queue, &buffer, data, size](cl::Event* event) {
        queue.enqueueReadBuffer(buffer, CL_FALSE, 0, size, data, nullptr, event);
    });
}

}  // namespace

struct CLBuffer::Impl_ {
    std::uint64_t bufferType = CL_MEM_READ_WRITE;
    std::unique_ptr<cl::Buffer> buffer;
    std::shared_ptr<CLContext> context;
    int bytesPerPixel = 0;
    BufferAccessType accessType = BufferAccessType::readWrite;
    bool locked = false;
    void* mappedData = nullptr;
};

CLBuffer::CLBuffer() : Buffer(DeviceType::gpuOpencl), impl_(std::make_unique<Impl_>()) {}

CLBuffer::CLBuffer(std::shared_ptr<CLContext> context, std::uint64_t bufferType) : CLBuffer() {
    impl_->context = std::move(context);
    impl_->bufferType = bufferType;
    updateDeviceType();
}

CLBuffer::CLBuffer(int width, int height, PixelType pixelType, std::shared_ptr<CLContext> context,
                   std::uint64_t bufferType)
    : CLBuffer(std::move(context), bufferType) {
    throwOnError(create(width, height, pixelType));
}

CLBuffer::CLBuffer(const std::uint8_t* data, int stride, int width, int height, PixelType pixelType,
                   std::shared_ptr<CLContext> context, std::uint64_t bufferType)
    : CLBuffer(std::move(context), bufferType) {
    throwOnError(create(data, stride, width, height, pixelType));
}

CLBuffer::CLBuffer(const CPUBufferView& view) : CLBuffer() {
    auto context = std::make_shared<CLContext>();
    context->init(CL_DEVICE_TYPE_GPU, nullptr);
    impl_->context = std::move(context);
    updateDeviceType();
    setColorSpace(view.getColorSpace());
    setFrameIndex(view.getFrameIndex());
    throwOnError(
        upload(view.getData(), view.getStride(), view.getWidth(), view.getHeight(), view.getPixelType()));
}

CLBuffer::CLBuffer(const CLBuffer& other) : CLBuffer(other.getContext(), other.getBufferType()) {
    throwOnError(create(other.getWidth(), other.getHeight(), other.getPixelType()));
    setColorSpace(other.getColorSpace());
    setFrameIndex(other.getFrameIndex());
    copyDevice(other);
}

CLBuffer::CLBuffer(const GLBuffer&) : CLBuffer() {
    throw std::logic_error("OpenGL isn't enabled");
}

CLBuffer::CLBuffer(const CUDABuffer&) : CLBuffer() {
    throw std::logic_error("CUDA isn't enabled");
}

CLBuffer::CLBuffer(const MTLBuffer&) : CLBuffer() {
    throw std::system_error(errc::metalNotSupported);
}

CLBuffer::CLBuffer(const VLKBuffer&) : CLBuffer() {
    throw std::system_error(errc::vulkanNotSupported);
}

CLBuffer::CLBuffer(CLBuffer&& other) noexcept : Buffer(std::move(other)), impl_(std::move(other.impl_)) {}

CLBuffer& CLBuffer::operator=(CLBuffer&& other) noexcept {
    if (this != &other) {
        Buffer::operator=(std::move(other));
        impl_ = std::move(other.impl_);
    }
    return *this;
}

CLBuffer& CLBuffer::operator=(const CLBuffer& other) {
    auto lock = createUniqueLock(getMutex());
    if (this == &other) {
        return *this;
    }
    setColorSpace(other.getColorSpace());
    setFrameIndex(other.getFrameIndex());
    std::shared_ptr<CLContext> context = other.getContext();
    if (context != impl_->context) {
        cleanup();
    }
    setContext(std::move(context));
    impl_->bufferType = other.getBufferType();
    throwOnError(create(other.getWidth(), other.getHeight(), other.getPixelType()));
    copyDevice(other);
    return *this;
}

CLBuffer& CLBuffer::operator=(const CPUBufferView& view) {
    setColorSpace(view.getColorSpace());
    setFrameIndex(view.getFrameIndex());
    throwOnError(
        upload(view.getData(), view.getStride(), view.getWidth(), view.getHeight(), view.getPixelType()));
    return *this;
}

CLBuffer& CLBuffer::operator=(const GLBuffer&) {
    throw std::logic_error("OpenGL isn't enabled");
}

CLBuffer& CLBuffer::operator=(const CUDABuffer&) {
    throw std::logic_error("CUDA isn't enabled");
}

CLBuffer& CLBuffer::operator=(const MTLBuffer&) {
    throw std::system_error(errc::metalNotSupported);
}

CLBuffer& CLBuffer::operator=(const VLKBuffer&) {
    throw std::system_error(errc::vulkanNotSupported);
}

CLBuffer::~CLBuffer() = default;

CLBuffer* CLBuffer::create() {
    return new CLBuffer();
}

void CLBuffer::copyDevice(const CLBuffer& other) {
    if (const cl::CommandQueue* commands = queue()) {
        try {
            commands->enqueueCopyBuffer(other.getBufferRef(), getBufferRef(), 0, 0,
                                        static_cast<std::size_t>(getHeight()) * getStride());
        } catch (const cl::Error& error) {
            throw std::system_error(make_cl_error_code(error.err()), error.what());
        }
    }
    updateTimeStamp();
}

void CLBuffer::updateDeviceType() noexcept {
    bool gpu = false;
    try {
        gpu = impl_->context != nullptr && impl_->context->isGPU(0, 0);
    } catch (const cl::Error&) {
    }
    changeDeviceType(gpu ? DeviceType::gpuOpencl : DeviceType::cpuOpencl);
}

const cl::CommandQueue* CLBuffer::queue() const noexcept {
    if (impl_->context == nullptr) {
        return nullptr;
    }
    const cl::CommandQueue* commands = std::as_const(*impl_->context).getCommandQueue(0, 0);
    return commands != nullptr && (*commands)() != nullptr ? commands : nullptr;
}

bool CLBuffer::verifyContext() {
    if (impl_->context == nullptr) {
        MORVA_LOG_WARN("No CLContext was attached, so create one");
        impl_->context = std::make_shared<CLContext>();
        if (!impl_->context->init(CL_DEVICE_TYPE_GPU, nullptr)) {
            return false;
        }
    }
    const cl::Context* context = impl_->context->getContext(0);
    return context != nullptr && (*context)() != nullptr;
}

Result<void> CLBuffer::create(int width, int height, PixelType pixelType, EnumFlags<Flag> flags) {
    if (!verifyContext()) {
        throw std::runtime_error("No CLContext");
    }
    auto lock = createUniqueLock(getMutex());
    if (hasMemoryFor(width, height, pixelType)) {
        return {};
    }
    impl_->bytesPerPixel = deviceBytesPerPixel(pixelType);
    const int stride = width * impl_->bytesPerPixel;
    if (impl_->bytesPerPixel == 0 || stride < 1) {
        return invalidArgument();
    }
    allocate(width, height, pixelType, stride, nullptr);
    if (flags.test(Flag::zeroFill)) {
        zero();
    }
    return {};
}

Result<void> CLBuffer::create(int width, int height, PixelType pixelType, std::uint64_t bufferType,
                              EnumFlags<Flag> flags) {
    impl_->bufferType = bufferType;
    return create(width, height, pixelType, flags);
}

Result<void> CLBuffer::create(const std::uint8_t* data, int stride, int width, int height,
                              PixelType pixelType) {
    if (!verifyContext()) {
        throw std::runtime_error("No CLContext");
    }
    if ((impl_->bufferType & kHostPointerFlags) == 0) {
        return errc::clBufferCreationFailed;
    }
    auto lock = createUniqueLock(getMutex());
    if (hasMemoryFor(width, height, pixelType)) {
        return {};
    }
    if (stride < 1) {
        return invalidArgument();
    }
    allocate(width, height, pixelType, stride, data);
    return {};
}

bool CLBuffer::hasMemoryFor(int width, int height, PixelType pixelType) const noexcept {
    return width == getWidth() && height == getHeight() && pixelType == getPixelType() &&
           impl_->buffer != nullptr;
}

void CLBuffer::allocate(int width, int height, PixelType pixelType, int stride, const std::uint8_t* data) {
    setWidth(width);
    setHeight(height);
    setPixelType(pixelType);
    setStride(stride);
    cleanup();
    // The wrapper takes a non-const host pointer; the runtime only reads it unless the flags say
    // USE_HOST_PTR, and then the caller lends its memory on purpose.
    impl_->buffer = std::make_unique<cl::Buffer>(*impl_->context->getContext(0), impl_->bufferType,
                                                 static_cast<std::size_t>(stride) * height,
                                                 const_cast<std::uint8_t*>(data));
    updateTimeStamp();
}

Result<void> CLBuffer::prepareForUpload(int, int width, int height, PixelType pixelType) {
    if (!verifyContext()) {
        throw std::runtime_error("No CLContext");
    }
    if (Result<void> created = create(width, height, pixelType); !created) {
        return created;
    }
    if (queue() == nullptr) {
        throw std::logic_error("No command queue");
    }
    if (impl_->buffer == nullptr) {
        throw std::logic_error("Buffer is invalid");
    }
    return {};
}

Result<void> CLBuffer::prepareForDownload(int, int, int) const {
    if (impl_->context == nullptr) {
        throw std::logic_error("No OpenCL context");
    }
    if (impl_->buffer == nullptr) {
        throw std::logic_error("Failed to download buffer, internal buffer is missing");
    }
    if (queue() == nullptr) {
        throw std::logic_error("No command queue");
    }
    return {};
}

Result<void> CLBuffer::upload(const std::uint8_t* data, int stride, int width, int height,
                              PixelType pixelType) {
    auto lock = createUniqueLock(getMutex());
    if (Result<void> prepared = prepareForUpload(stride, width, height, pixelType); !prepared) {
        return prepared;
    }
    if (stride != getStride()) {
        return upload(data, stride, 0, 0, width, height, getWidth(), getHeight(), pixelType);
    }
    try {
        queue()->enqueueWriteBuffer(*impl_->buffer, CL_TRUE, 0, static_cast<std::size_t>(stride) * height,
                                    data);
    } catch (const cl::Error& error) {
        return clResult(error.err());
    }
    updateTimeStamp();
    return {};
}

namespace {

// The rectangle of an upload: the same place in the source image and in device memory, rows cut to the
// narrower pitch. Invalid argument for a rectangle outside the image or rows past the source stride.
Result<Rectangle> uploadRectangle(int bufferStride, int bytesPerPixel, int sourceStride, int x, int y,
                                  int regionWidth, int regionHeight, int width, int height) {
    if (x < 0 || y < 0 || regionWidth < 1 || regionHeight < 0 || regionWidth > width - x ||
        regionHeight > height - y || sourceStride < 1) {
        return invalidArgument();
    }
    const std::size_t left = static_cast<std::size_t>(x) * bytesPerPixel;
    const std::size_t narrower = static_cast<std::size_t>(std::min(bufferStride, sourceStride));
    if (left >= narrower) {
        return invalidArgument();
    }
    const std::size_t rowBytes =
        std::min(static_cast<std::size_t>(regionWidth) * bytesPerPixel, narrower - left);
    return makeRectangle(bufferStride, left, y, sourceStride, left, y, rowBytes, regionHeight);
}

}  // namespace

Result<void> CLBuffer::upload(const std::uint8_t* data, int stride, int x, int y, int regionWidth,
                              int regionHeight, int width, int height, PixelType pixelType) {
    if (Result<void> prepared = prepareForUpload(stride, width, height, pixelType); !prepared) {
        return prepared;
    }
    auto lock = createUniqueLock(getMutex());
    const Result<Rectangle> rect = uploadRectangle(getStride(), impl_->bytesPerPixel, stride, x, y,
                                                   regionWidth, regionHeight, width, height);
    if (!rect) {
        return rect.error();
    }
    try {
        queue()->enqueueWriteBufferRect(*impl_->buffer, CL_TRUE, rect->bufferOrigin, rect->hostOrigin,
                                        rect->region, rect->bufferRowPitch, 0, rect->hostRowPitch, 0, data);
    } catch (const cl::Error& error) {
        return clResult(error.err());
    }
    updateTimeStamp();
    return {};
}

LazyFuture<void> CLBuffer::uploadAsync(const std::uint8_t* data, int stride, int width, int height,
                                       PixelType pixelType, AsyncParameters parameters) {
    if (Result<void> prepared = prepareForUpload(stride, width, height, pixelType); !prepared) {
        return LazyFuture<void>::justError(prepared.error());
    }
    if (stride != getStride()) {
        return uploadAsync(data, stride, 0, 0, width, height, width, height, pixelType, parameters);
    }
    return writeAsync(*queue(), *impl_->buffer, data, static_cast<std::size_t>(height) * stride);
}

LazyFuture<void> CLBuffer::uploadAsync(const std::uint8_t* data, int stride, int x, int y, int regionWidth,
                                       int regionHeight, int width, int height, PixelType pixelType,
                                       AsyncParameters) {
    if (Result<void> prepared = prepareForUpload(stride, width, height, pixelType); !prepared) {
        return LazyFuture<void>::justError(prepared.error());
    }
    const Result<Rectangle> rect = uploadRectangle(getStride(), impl_->bytesPerPixel, stride, x, y,
                                                   regionWidth, regionHeight, width, height);
    if (!rect) {
        return LazyFuture<void>::justError(rect.error());
    }
    return writeRectAsync(*queue(), *impl_->buffer, *rect, data);
}

Result<void> CLBuffer::download(std::uint8_t* data, int stride, int width, int height) const {
    auto lock = createUniqueLock(getMutex());
    if (Result<void> prepared = prepareForDownload(stride, width, height); !prepared) {
        return prepared;
    }
    const std::size_t rows = static_cast<std::size_t>(getHeight());
    try {
        if (stride == getStride()) {
            queue()->enqueueReadBuffer(*impl_->buffer, CL_TRUE, 0, rows * stride, data);
        } else {
            const Rectangle rect = makeRectangle(getStride(), 0, 0, stride, 0, 0,
                                                 makeRegion(getStride(), stride, 0)[0], getHeight());
            queue()->enqueueReadBufferRect(*impl_->buffer, CL_TRUE, rect.bufferOrigin, rect.hostOrigin,
                                           rect.region, rect.bufferRowPitch, 0, rect.hostRowPitch, 0, data);
        }
    } catch (const cl::Error& error) {
        return clResult(error.err());
    }
    return {};
}

LazyFuture<void> CLBuffer::downloadAsync(std::uint8_t* data, int stride, int width, int height,
                                         AsyncParameters) const {
    if (Result<void> prepared = prepareForDownload(stride, width, height); !prepared) {
        return LazyFuture<void>::justError(prepared.error());
    }
    if (stride == getStride()) {
        return readAsync(*queue(), *impl_->buffer, data, static_cast<std::size_t>(getHeight()) * stride);
    }
    return readRectAsync(
        *queue(), *impl_->buffer,
        makeRectangle(getStride(), 0, 0, stride, 0, 0, makeRegion(getStride(), stride, 0)[0], getHeight()),
        data);
}

namespace {

// Whether OpenCV's OpenCL can take over memory of this context: only when its current context is the same
// OpenCL context (a memory object is meaningless on another one). OpenCV loads OpenCL on its own; a context
// it never made is not created here.
bool openCvSharesContext(const cl::Context* context) {
    if (context == nullptr || !cv::ocl::haveOpenCL()) {
        return false;
    }
    const cv::ocl::Context& current = cv::ocl::Context::getDefault(false);
    return current.ptr() != nullptr && current.ptr() == (*context)();
}

}  // namespace

Result<void> CLBuffer::download(cv::UMat& matrix) const {
    const int type = getOCVTypeFromBuffer(getPixelType());
    if (type < 0) {
        throw std::logic_error("Invalid pixel type");
    }
    if (impl_->buffer == nullptr) {
        throw std::logic_error("Buffer is invalid");
    }
    if (CV_MAT_CN(type) == 3) {
        return downloadUnpadded(matrix, type);
    }
    const cl::Context* context =
        impl_->context != nullptr ? std::as_const(*impl_->context).getContext(0) : nullptr;
    if (openCvSharesContext(context)) {
        cv::ocl::convertFromBuffer((*impl_->buffer)(), static_cast<std::size_t>(getStride()), getHeight(),
                                   getWidth(), type, matrix);
        return {};
    }
    matrix.create(getHeight(), getWidth(), type);
    cv::Mat host = matrix.getMat(cv::ACCESS_WRITE);
    return download(host.data, static_cast<int>(host.step[0]), host.cols, host.rows);
}

// Device memory gives three-channel pixels the room of four, which no three-channel matrix can view: the
// rows come to the host as they are and lose the padding channel there.
Result<void> CLBuffer::downloadUnpadded(cv::UMat& matrix, int type) const {
    cv::Mat padded(getHeight(), getWidth(), CV_MAKETYPE(CV_MAT_DEPTH(type), 4));
    if (Result<void> read = download(padded.data, static_cast<int>(padded.step[0]), padded.cols, padded.rows);
        !read) {
        return read;
    }
    matrix.create(getHeight(), getWidth(), type);
    cv::Mat host = matrix.getMat(cv::ACCESS_WRITE);
    constexpr int fromTo[] = {0, 0, 1, 1, 2, 2};
    cv::mixChannels(&padded, 1, &host, 1, fromTo, 3);
    return {};
}

LazyFuture<void> CLBuffer::downloadAsync(cv::UMat& matrix, AsyncParameters) const {
    return LazyFuture<void>::justResult(download(matrix));
}

void* CLBuffer::getMappedBuffer(bool blocking, std::uint64_t mapFlags) const {
    const cl::CommandQueue* commands = queue();
    if (commands == nullptr || impl_->buffer == nullptr) {
        return nullptr;
    }
    try {
        return commands->enqueueMapBuffer(*impl_->buffer, blocking ? CL_TRUE : CL_FALSE, mapFlags, 0,
                                          static_cast<std::size_t>(getHeight()) * getStride());
    } catch (const cl::Error&) {
        return nullptr;
    }
}

namespace {

cl_map_flags mapFlagsFor(Buffer::BufferAccessType access) {
    switch (access) {
        case Buffer::BufferAccessType::readWrite:
            return CL_MAP_READ | CL_MAP_WRITE;
        case Buffer::BufferAccessType::readOnly:
            return CL_MAP_READ;
        case Buffer::BufferAccessType::writeOnly:
            return CL_MAP_WRITE;
    }
    throw std::logic_error("Invalid access type");
}

}  // namespace

const std::uint8_t* CLBuffer::getData(bool blocking) const {
    if (!impl_->locked || impl_->accessType == BufferAccessType::writeOnly) {
        return nullptr;
    }
    if (impl_->mappedData == nullptr) {
        impl_->mappedData = getMappedBuffer(blocking, mapFlagsFor(impl_->accessType));
    }
    return static_cast<const std::uint8_t*>(impl_->mappedData);
}

std::uint8_t* CLBuffer::getData(bool blocking) {
    if (!impl_->locked || impl_->accessType == BufferAccessType::readOnly) {
        return nullptr;
    }
    if (impl_->mappedData == nullptr) {
        impl_->mappedData = getMappedBuffer(blocking, mapFlagsFor(impl_->accessType));
    }
    return static_cast<std::uint8_t*>(impl_->mappedData);
}

const std::uint8_t* CLBuffer::getData(int x, int y, bool blocking) const {
    const std::uint8_t* data = getData(blocking);
    return data == nullptr ? nullptr
                           : data + static_cast<std::ptrdiff_t>(y) * getStride() +
                                 static_cast<std::ptrdiff_t>(x) * impl_->bytesPerPixel;
}

std::uint8_t* CLBuffer::getData(int x, int y, bool blocking) {
    std::uint8_t* data = getData(blocking);
    return data == nullptr ? nullptr
                           : data + static_cast<std::ptrdiff_t>(y) * getStride() +
                                 static_cast<std::ptrdiff_t>(x) * impl_->bytesPerPixel;
}

void CLBuffer::release() {
    delete this;
}

void CLBuffer::lock(BufferAccessType access) {
    if (impl_->locked) {
        MORVA_LOG_WARN("OpenCL buffer is already locked");
        return;
    }
    impl_->accessType = access;
    impl_->locked = true;
}

void CLBuffer::unlock() {
    const cl::CommandQueue* commands = queue();
    if (impl_->mappedData != nullptr && commands != nullptr && impl_->buffer != nullptr) {
        try {
            commands->enqueueUnmapMemObject(*impl_->buffer, impl_->mappedData);
        } catch (const cl::Error&) {
        }
    }
    impl_->locked = false;
    impl_->mappedData = nullptr;
}

void CLBuffer::zero() {
    if (impl_->context == nullptr) {
        throw std::logic_error("No OpenCL context");
    }
    const cl::CommandQueue* commands = queue();
    if (commands == nullptr || impl_->buffer == nullptr) {
        return;
    }
    try {
        commands->enqueueFillBuffer(*impl_->buffer, std::uint8_t{0}, 0,
                                    static_cast<std::size_t>(getHeight()) * getStride());
    } catch (const cl::Error&) {
        return;
    }
    setDirty();
}

void CLBuffer::copyFrom(const CLBuffer* source, int sourceOffset, int destinationOffset, int, int rows) {
    if (const cl::CommandQueue* commands = queue()) {
        try {
            commands->enqueueCopyBuffer(source->getBufferRef(), getBufferRef(), sourceOffset,
                                        destinationOffset, static_cast<std::size_t>(rows) * getStride());
        } catch (const cl::Error&) {
            return;
        }
    }
    updateTimeStamp();
}

std::unique_ptr<Buffer> CLBuffer::clone() const {
    return std::make_unique<CLBuffer>(*this);
}

void CLBuffer::assign(const Buffer& other) {
    if (const auto* host = dynamic_cast<const CPUBuffer*>(&other)) {
        *this = static_cast<CPUBufferView>(*host);
    } else if (const auto* view = dynamic_cast<const CPUBufferView*>(&other)) {
        *this = *view;
    } else if (const auto* span = dynamic_cast<const CPUBufferSpan*>(&other)) {
        *this = static_cast<CPUBufferView>(*span);
    } else if (const auto* device = dynamic_cast<const CLBuffer*>(&other)) {
        *this = *device;
    } else {
        throw std::invalid_argument("Input Buffer type is not supported");
    }
}

bool CLBuffer::isSameType(const Buffer& other) const {
    return dynamic_cast<const CLBuffer*>(&other) != nullptr;
}

void CLBuffer::setBufferType(std::uint64_t bufferType) {
    if (bufferType != impl_->bufferType) {
        impl_->bufferType = bufferType;
        cleanup();
    }
}

std::uint64_t CLBuffer::getBufferType() const {
    return impl_->bufferType;
}

void CLBuffer::cleanup() noexcept {
    impl_->buffer.reset();
}

std::shared_ptr<CLContext> CLBuffer::getContext() const {
    return impl_->context;
}

void CLBuffer::setContext(std::shared_ptr<CLContext> context) {
    if (impl_->context != nullptr && impl_->context != context) {
        MORVA_LOG_WARN("CLContext differs from assigned CLContext.");
        if (impl_->buffer != nullptr) {
            MORVA_LOG_WARN("Memory needs to be deallocated and new memory allocated");
        }
        cleanup();
    }
    impl_->context = std::move(context);
    updateDeviceType();
}

cl::Buffer* CLBuffer::getBuffer() const noexcept {
    return impl_->buffer.get();
}

cl::Buffer& CLBuffer::getBufferRef() const {
    if (impl_->buffer == nullptr) {
        throw std::logic_error("No OpenCL buffer");
    }
    return *impl_->buffer;
}

LazyFuture<void> enqueueReadBufferAsync(cl::CommandQueue& queue, const cl::Buffer& buffer, std::uint8_t* data,
                                        std::size_t size) {
    return readAsync(queue, buffer, data, size);
}

LazyFuture<void> enqueueReadBufferAsync(cl::CommandQueue& queue, cl::Buffer& buffer,
                                        std::size_t bufferRowPitch, std::size_t bufferX, std::size_t bufferY,
                                        std::uint8_t* data, std::size_t hostRowPitch, std::size_t hostX,
                                        std::size_t hostY, int rows) {
    return readRectAsync(queue, buffer,
                         makeRectangle(bufferRowPitch, bufferX, bufferY, hostRowPitch, hostX, hostY,
                                       std::min(bufferRowPitch, hostRowPitch), rows),
                         data);
}

LazyFuture<void> enqueueWriteBufferAsync(cl::CommandQueue& queue, cl::Buffer& buffer,
                                         const std::uint8_t* data, std::size_t size) {
    return writeAsync(queue, buffer, data, size);
}

LazyFuture<void> enqueueWriteBufferAsync(cl::CommandQueue& queue, cl::Buffer& buffer,
                                         std::size_t bufferRowPitch, std::size_t bufferX, std::size_t bufferY,
                                         const std::uint8_t* data, std::size_t hostRowPitch,
                                         std::size_t hostX, std::size_t hostY, int rows) {
    return writeRectAsync(queue, buffer,
                          makeRectangle(bufferRowPitch, bufferX, bufferY, hostRowPitch, hostX, hostY,
                                        std::min(bufferRowPitch, hostRowPitch), rows),
                          data);
}

cl::ImageFormat getImageFormatFromPixelType(PixelType pixelType) {
    static constexpr struct {
        PixelType type;
        cl_channel_order order;
        cl_channel_type data;
    } kFormats[] = {
        {PixelType::u16c1, CL_R, CL_UNSIGNED_INT16}, {PixelType::u16c2, CL_RG, CL_UNSIGNED_INT16},
        {PixelType::u8c1, CL_R, CL_UNSIGNED_INT8},   {PixelType::u8c4, CL_RGBA, CL_UNSIGNED_INT8},
        {PixelType::f32c1, CL_R, CL_FLOAT},          {PixelType::f32c2, CL_RG, CL_FLOAT},
        {PixelType::f32c4, CL_RGBA, CL_FLOAT},       {PixelType::s32c1, CL_R, CL_SIGNED_INT32},
        {PixelType::f16c1, CL_R, CL_HALF_FLOAT},
    };
    for (const auto& format : kFormats) {
        if (format.type == pixelType) {
            return {format.order, format.data};
        }
    }
    throw std::invalid_argument("Unsupported pixel type");
}

std::array<std::size_t, 3> makeRegion(std::size_t a, std::size_t b, std::size_t c) noexcept {
    return {std::min(a, b), c, 1};
}

CLToGLInteropLock::CLToGLInteropLock(cl::CommandQueue& queue, cl::Buffer& buffer)
    : queue_(queue), objects_{buffer} {
    acquire();
}

CLToGLInteropLock::CLToGLInteropLock(cl::CommandQueue& queue, cl::Image& image)
    : queue_(queue), objects_{image} {
    acquire();
}

void CLToGLInteropLock::acquire() {
    try {
        queue_.enqueueAcquireGLObjects(&objects_);
    } catch (const cl::Error&) {
        objects_.clear();
        throw;
    }
}

CLToGLInteropLock::~CLToGLInteropLock() {
    try {
        queue_.enqueueReleaseGLObjects(&objects_);
    } catch (const cl::Error& error) {
        MORVA_LOG_ERROR("Failed to release an OpenGL object shared with OpenCL: {}", error.err());
    }
}

}  // namespace morva::filterChain
