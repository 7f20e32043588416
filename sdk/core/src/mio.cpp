#include <morva/endian.h>
#include <morva/mio.h>

#include "posix_file.h"

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace morva::filesystem::mio {

namespace {

struct Header {
    ElementType type = ElementType::uint8;
    std::array<int, 4> dimensions{};
    std::uint64_t dataSize = 0;
};

std::error_code badFile() {
    return std::make_error_code(std::errc::bad_message);
}

// The data size in bytes, or nothing for negative dimensions or a size that does not fit 64 bits.
std::optional<std::uint64_t> computeDataSize(ElementType type, const std::array<int, 4>& dimensions) {
    std::uint64_t size = getElementSize(type);
    for (const int dimension : dimensions) {
        if (dimension < 0 || __builtin_mul_overflow(size, static_cast<std::uint64_t>(dimension), &size)) {
            return std::nullopt;
        }
    }
    return size;
}

std::int32_t readLittleEndian32(const std::uint8_t* bytes) {
    return static_cast<std::int32_t>(filesystem::loadLittleEndian<std::uint32_t>(bytes));
}

void writeLittleEndian32(std::uint8_t* bytes, std::int32_t signedValue) {
    filesystem::storeLittleEndian(static_cast<std::uint32_t>(signedValue), bytes);
}

// Reads and checks the header, including that the file holds the whole data block after it.
std::error_code readHeader(detail::FileDescriptor& file, Header& header) {
    std::array<std::uint8_t, headerSize> bytes{};
    std::size_t got = 0;
    if (const auto error = file.readUpTo(bytes.data(), bytes.size(), got)) {
        return error;
    }
    if (got != bytes.size()) {
        return badFile();
    }
    header.type = static_cast<ElementType>(readLittleEndian32(bytes.data()));
    for (std::size_t i = 0; i < header.dimensions.size(); ++i) {
        header.dimensions[i] = readLittleEndian32(bytes.data() + 4 * (i + 1));
    }
    const auto dataSize = computeDataSize(header.type, header.dimensions);
    std::uint64_t fileSize = 0;
    if (const auto error = file.size(fileSize)) {
        return error;
    }
    if (!dataSize || fileSize < headerSize || *dataSize > fileSize - headerSize) {
        return badFile();
    }
    header.dataSize = *dataSize;
    return {};
}

std::error_code openAndReadHeader(const std::filesystem::path& path, detail::FileDescriptor& file,
                                  Header& header) {
    std::error_code error;
    file = detail::FileDescriptor::openForReading(path, error);
    return error ? error : readHeader(file, header);
}

}  // namespace

std::size_t getElementSize(ElementType type) noexcept {
    switch (type) {
        case ElementType::uint16:
        case ElementType::int16:
        case ElementType::float16:
            return 2;
        case ElementType::uint32:
        case ElementType::int32:
        case ElementType::float32:
            return 4;
        case ElementType::uint64:
        case ElementType::int64:
        case ElementType::float64:
            return 8;
        case ElementType::uint128:
        case ElementType::int128:
            return 16;
        default:
            return 1;
    }
}

std::error_code loadHeader(const std::filesystem::path& path, std::uint64_t& size, ElementType& type, int& d0,
                           int& d1, int& d2, int& d3) {
    detail::FileDescriptor file;
    Header header;
    const auto error = openAndReadHeader(path, file, header);
    if (error) {
        size = computeDataSize(type, {d0, d1, d2, d3}).value_or(0);
        return error;
    }
    size = header.dataSize;
    type = header.type;
    d0 = header.dimensions[0];
    d1 = header.dimensions[1];
    d2 = header.dimensions[2];
    d3 = header.dimensions[3];
    return {};
}

std::error_code load(const std::filesystem::path& path, void* destination, std::uint64_t capacity) {
    detail::FileDescriptor file;
    Header header;
    if (const auto error = openAndReadHeader(path, file, header)) {
        return error;
    }
    if (header.dataSize > capacity) {
        throw std::invalid_argument("Destination buffer is too small.");
    }
    if (header.dataSize == 0) {
        return {};
    }
    if (destination == nullptr) {
        throw std::invalid_argument("Destination is null");
    }
    std::size_t got = 0;
    if (const auto error = file.readUpTo(destination, static_cast<std::size_t>(header.dataSize), got)) {
        return error;
    }
    // The file may have shrunk since the header check.
    return got == header.dataSize ? std::error_code{} : badFile();
}

std::error_code save(const std::filesystem::path& path, const void* data, ElementType type, int d0, int d1,
                     int d2, int d3) {
    const auto dataSize = computeDataSize(type, {d0, d1, d2, d3});
    if (!dataSize || *dataSize > SIZE_MAX || (*dataSize > 0 && data == nullptr)) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    std::array<std::uint8_t, headerSize> header{};
    writeLittleEndian32(header.data(), static_cast<std::int32_t>(type));
    const std::array<int, 4> dimensions{d0, d1, d2, d3};
    for (std::size_t i = 0; i < dimensions.size(); ++i) {
        writeLittleEndian32(header.data() + 4 * (i + 1), dimensions[i]);
    }

    std::error_code error;
    auto file = detail::FileDescriptor::createForWriting(path, error);
    if (error) {
        return error;
    }
    error = file.writeAll(Bytes(header.data(), header.size()));
    if (!error) {
        error =
            file.writeAll(Bytes(static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(*dataSize)));
    }
    const auto closeError = file.close();
    return error ? error : closeError;
}

}  // namespace morva::filesystem::mio
