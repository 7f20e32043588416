#include <filter_chain/buffer_file_io.h>

#include <climits>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <filter_chain/cpu_buffer_view.h>
#include <filter_chain/export_filter.h>
#include <filter_chain/filter_result.h>
#include <filter_chain/filter_wrapper.h>
#include <filter_chain/pin.h>
#include <morva/endian.h>
#include <morva/filesystem.h>
#include <morva/log.h>

namespace morva::filterChain {

namespace {

namespace mio = filesystem::mio;

void throwOnError(const Result<void>& result, const char* what = nullptr) {
    if (!result) {
        throw what == nullptr ? std::system_error(result.error()) : std::system_error(result.error(), what);
    }
}

void requirePath(const std::filesystem::path& file, const char* message) {
    if (file.empty()) {
        throw std::invalid_argument(message);
    }
}

// Nothing is created: a missing directory is an error, an existing file is overwritten.
void checkWritablePath(const std::filesystem::path& file) {
    const std::filesystem::path parent = file.parent_path();
    std::error_code error;
    if (!parent.empty()) {
        const auto type = std::filesystem::status(parent, error).type();
        if (type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::none) {
            throw std::invalid_argument(
                fmt::format("Directory {} doesn't exist", filesystem::toUtf8(parent)));
        }
    }
    if (std::filesystem::is_directory(std::filesystem::status(file, error))) {
        throw std::invalid_argument(
            fmt::format("No file name specified - \"{}\" is a directory path", filesystem::toUtf8(file)));
    }
}

// The raw matrix header as the file reader keeps it: a header that is short, has a negative dimension, or
// announces more data than follows it leaves the preset values (float, all dimensions 0).
struct RawMatrixHeader {
    mio::ElementType type = mio::ElementType::float32;
    std::int32_t dimensions[4] = {};
    std::uint64_t dataSize = 0;
};

std::optional<std::uint64_t> dataSizeOf(mio::ElementType type, const std::int32_t (&dimensions)[4]) {
    std::uint64_t size = mio::getElementSize(type);
    for (const std::int32_t dimension : dimensions) {
        if (dimension < 0 || __builtin_mul_overflow(size, static_cast<std::uint64_t>(dimension), &size)) {
            return std::nullopt;
        }
    }
    return size;
}

RawMatrixHeader readRawMatrixHeader(Bytes bytes) {
    RawMatrixHeader header;
    if (bytes.size() < mio::headerSize) {
        return header;
    }
    RawMatrixHeader read;
    read.type = static_cast<mio::ElementType>(filesystem::loadLittleEndian<std::uint32_t>(bytes.data()));
    for (std::size_t i = 0; i < 4; ++i) {
        read.dimensions[i] = static_cast<std::int32_t>(
            filesystem::loadLittleEndian<std::uint32_t>(bytes.data() + 4 * (i + 1)));
    }
    const auto dataSize = dataSizeOf(read.type, read.dimensions);
    if (!dataSize || *dataSize > bytes.size() - mio::headerSize) {
        return header;
    }
    read.dataSize = *dataSize;
    return read;
}

void loadRawMatrix(Bytes bytes, Buffer& buffer) {
    const RawMatrixHeader header = readRawMatrixHeader(bytes);
    const int channels = header.dimensions[1];
    const int height = header.dimensions[2];
    const int width = header.dimensions[3];
    const bool knownType = header.type == mio::ElementType::uint8 ||
                           header.type == mio::ElementType::uint16 ||
                           header.type == mio::ElementType::float32;
    if (!knownType || height <= 0 || width <= 0) {
        throw std::runtime_error("Not a mio file");
    }
    const PixelType pixelType = mioTypeToPixelType(header.type, channels);
    // The image is bounded by the bytes the file holds before anything is allocated for it.
    std::uint64_t capacity = 0;
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height),
                               static_cast<std::uint64_t>(Buffer::getBytesPerPixel(pixelType)), &capacity)) {
        throw std::runtime_error("Not a mio file");
    }
    if (header.dataSize > capacity) {
        throw std::invalid_argument("Destination buffer is too small.");
    }
    if (capacity > bytes.size() - mio::headerSize ||
        static_cast<std::uint64_t>(width) * Buffer::getBytesPerPixel(pixelType) > INT_MAX) {
        throw std::runtime_error("Not a mio file");
    }
    CPUBuffer packed(width, height, pixelType,
                     EnumFlags<Buffer::Flag>(Buffer::Flag::noPadding) | Buffer::Flag::zeroFill);
    std::memcpy(packed.getData(), bytes.data() + mio::headerSize, header.dataSize);
    throwOnError(buffer.upload(CPUBufferView(packed)), "Failed to upload the data to the buffer");
}

// Appends root/sub/<i><suffix> for i from first to last, each read by loadOne.
template <typename LoadOne>
void loadSeries(const std::filesystem::path& root, const std::filesystem::path& sub,
                const std::filesystem::path& suffix, unsigned long first, unsigned long last,
                std::vector<CPUBuffer>& out, LoadOne loadOne) {
    if (first > last) {
        return;
    }
    for (unsigned long i = first;; ++i) {
        const std::filesystem::path name = std::to_string(i) + filesystem::toUtf8(suffix);
        out.push_back(loadOne(filesystem::join(filesystem::join(root, sub), name)));
        if (i == last) {
            break;
        }
    }
}

// OpenCV hands content with the DICOM signature ("DICM" after a 128-byte preamble) to GDCM, whose reader
// aborts the process on malformed input; such bytes are never offered to the codecs.
bool looksLikeDicom(Bytes bytes) {
    return bytes.size() >= 132 && std::memcmp(bytes.data() + 128, "DICM", 4) == 0;
}

// Whatever image OpenCV's codecs find in the bytes, or an empty matrix.
cv::Mat decodeImage(Bytes bytes, int flags) {
    if (bytes.empty() || looksLikeDicom(bytes)) {
        return {};
    }
    const cv::Mat encoded(1, static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX)), CV_8UC1,
                          const_cast<std::uint8_t*>(bytes.data()));
    return cv::imdecode(encoded, flags);
}

}  // namespace

void loadFromMemory(Bytes bytes, Buffer& buffer) {
    try {
        const cv::Mat image = decodeImage(bytes, cv::IMREAD_UNCHANGED);
        if (!image.empty()) {
            throwOnError(buffer.upload(image));
            return;
        }
    } catch (const cv::Exception& error) {
        throw std::runtime_error(error.what());
    }
    loadRawMatrix(bytes, buffer);
}

void load(const std::filesystem::path& file, Buffer& buffer) {
    requirePath(file, "The filePath is empty");
    auto bytes = filesystem::readFileU8(file);
    if (!bytes) {
        throw std::system_error(bytes.error());
    }
    loadFromMemory(Bytes(*bytes), buffer);
}

CPUBuffer load(const std::filesystem::path& file) {
    CPUBuffer buffer;
    load(file, buffer);
    return buffer;
}

void load(const std::filesystem::path& root, const std::filesystem::path& sub,
          const std::filesystem::path& suffix, unsigned long first, unsigned long last,
          std::vector<CPUBuffer>& out) {
    loadSeries(root, sub, suffix, first, last, out,
               [](const std::filesystem::path& file) { return load(file); });
}

namespace {

// The packed row size of the pixel data, checked to be a stride the buffers take.
int pixelRowSize(int width, PixelType type) {
    const std::int64_t rowSize = static_cast<std::int64_t>(width) * Buffer::getBytesPerPixel(type);
    if (rowSize == 0) {
        throw std::invalid_argument("Unsupported pixel type");
    }
    if (rowSize < 0 || rowSize > INT_MAX) {
        throw std::runtime_error("Data size doesn't match");
    }
    return static_cast<int>(rowSize);
}

void requireDataSize(std::uint64_t size, int rowSize, int height) {
    if (height < 0 || static_cast<std::uint64_t>(rowSize) * static_cast<std::uint64_t>(height) != size) {
        throw std::runtime_error("Data size doesn't match");
    }
}

}  // namespace

void loadPixelData(Bytes bytes, Buffer& buffer, int width, int height, PixelType type) {
    const int rowSize = pixelRowSize(width, type);
    requireDataSize(bytes.size(), rowSize, height);
    throwOnError(buffer.upload(bytes, rowSize, width, height, type),
                 "Failed to upload the data to the buffer");
}

void loadPixelData(const std::filesystem::path& file, Buffer& buffer, int width, int height, PixelType type) {
    requirePath(file, "The filePath is empty");
    const int rowSize = pixelRowSize(width, type);
    // The size is checked before the file is read, so a wrong one never costs its allocation.
    std::error_code error;
    const std::uintmax_t fileSize = std::filesystem::file_size(file, error);
    if (error) {
        throw std::system_error(error);
    }
    requireDataSize(fileSize, rowSize, height);
    auto bytes = filesystem::readFileU8(file);
    if (!bytes) {
        throw std::system_error(bytes.error());
    }
    loadPixelData(Bytes(*bytes), buffer, width, height, type);
}

CPUBuffer loadPixelData(const std::filesystem::path& file, int width, int height, PixelType type) {
    CPUBuffer buffer;
    loadPixelData(file, buffer, width, height, type);
    return buffer;
}

void loadPixelData(const std::filesystem::path& root, const std::filesystem::path& sub,
                   const std::filesystem::path& suffix, int width, int height, unsigned long first,
                   unsigned long last, PixelType type, std::vector<CPUBuffer>& out) {
    loadSeries(root, sub, suffix, first, last, out,
               [&](const std::filesystem::path& file) { return loadPixelData(file, width, height, type); });
}

void savePixelData(const std::filesystem::path& file, const Buffer& buffer) {
    requirePath(file, "The fileName is empty");
    checkWritablePath(file);
    const int rowSize = buffer.getWidth() * buffer.getBytesPerPixel();
    std::vector<std::uint8_t> block(static_cast<std::size_t>(rowSize) *
                                    static_cast<std::size_t>(buffer.getHeight()));
    throwOnError(buffer.download(WritableBytes(block), rowSize, buffer.getWidth(), buffer.getHeight()),
                 "Failed to download the data from the buffer");
    if (const auto error = filesystem::writeFile(file, Bytes(block))) {
        throw std::system_error(error);
    }
}

void encodeBuffer(const Buffer& buffer, std::vector<unsigned char>& out, ImageFileFormat format) {
    cv::Mat matrix;
    throwOnError(buffer.download(matrix), "Failed to download the buffer to a cv::Mat");
    const char* extension = nullptr;
    switch (format) {
        case ImageFileFormat::png:
            extension = ".png";
            break;
        case ImageFileFormat::jpeg:
            extension = ".jpg";
            break;
        case ImageFileFormat::tiff:
            extension = ".tiff";
            break;
        default:
            throw std::invalid_argument("Unsupported encoding");
    }
    cv::imencode(extension, matrix, out);
}

void decodeBuffer(const std::vector<unsigned char>& bytes, Buffer& buffer) {
    const cv::Mat image = decodeImage(Bytes(bytes.data(), bytes.size()), cv::IMREAD_ANYDEPTH);
    if (image.empty()) {
        throw std::runtime_error("Failed to decode the data");
    }
    throwOnError(buffer.upload(image), "Failed to upload the OpenCV data to the buffer");
}

CPUBuffer decodeBuffer(const std::vector<unsigned char>& bytes) {
    CPUBuffer buffer;
    decodeBuffer(bytes, buffer);
    return buffer;
}

void save(const std::filesystem::path& file, const Buffer& buffer, ImageFileFormat format) {
    requirePath(file, "The filePath is empty");
    checkWritablePath(file);
    std::optional<FilterWrapper<ExportFilter>> wrapper;
    try {
        wrapper.emplace();
    } catch (const std::invalid_argument&) {
        log::error("Cannot save {}: the export filter is not available", filesystem::toUtf8(file));
        throw;
    }
    wrapper->typedFilter()->setFilePath(filesystem::toUtf8(file.parent_path()));
    wrapper->typedFilter()->setFileName(filesystem::toUtf8(file.filename()));
    wrapper->typedFilter()->setExportType(format);
    const FilterResult result = wrapper->input() == nullptr
                                    ? FilterResult{make_error_code(errc::invalidInput), wrapper->filter()}
                                    : wrapper->input()->receive(buffer);
    const bool succeeded = isSuccess(result);
    if (!succeeded) {
        logFilterError(result);
    }
    if (!succeeded || wrapper->sink()->getBuffer() == nullptr) {
        throw std::runtime_error("Failed to save the image:" + filesystem::toUtf8(file));
    }
}

void saveAsTiffSequence(const std::filesystem::path& file, morva::span<const CPUBuffer> buffers) {
    requirePath(file, "The fileName is empty");
    std::vector<cv::Mat> pages;
    pages.reserve(buffers.size());
    for (const CPUBuffer& buffer : buffers) {
        throwOnError(buffer.download(pages.emplace_back()));
    }
    cv::imwrite(filesystem::toUtf8(file), pages);
}

}  // namespace morva::filterChain

morva::filterChain::PixelType mioTypeToPixelType(morva::filesystem::mio::ElementType type, int channels) {
    using morva::filesystem::mio::ElementType;
    using morva::filterChain::PixelType;
    switch (type) {
        case ElementType::uint16:
            return PixelType::u16c1;
        case ElementType::float32:
            return PixelType::f32c1;
        case ElementType::uint8:
            return channels == 1 ? PixelType::u8c1 : channels == 3 ? PixelType::u8c3 : PixelType::u8c4;
        default:
            return PixelType::undefined;
    }
}
