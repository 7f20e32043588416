#pragma once
// Container fixtures for the tests: image buffers with pixel and record parts, written by our own writer, a
// fake pixel codec that marks its streams, and a stream buffer that records where it was read.

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/pixel_codec.h>
#include <imagefile/qvz/qvz_fileformat.h>
#include <imagefile/qvz/qvz_format.h>

#include <gtest/gtest.h>

#include <tkv_testing/temp_folder.h>

namespace qvz_test {

using Bytes = std::vector<char>;

using tkv_test::TempPath;

// A pixel block of 16-bit (or other) samples numbered from seed.
inline Bytes PixelBlock(std::uint16_t width, std::uint16_t height, std::uint16_t pixelSize = 2,
                        unsigned seed = 1) {
    const GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(width, height, pixelSize);
    Bytes bytes(static_cast<std::size_t>(VEXO::PixelBlockBytes(info)));
    std::memcpy(bytes.data(), &info, sizeof info);
    for (std::size_t i = sizeof info; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    }
    return bytes;
}

inline Bytes Record(std::size_t size, unsigned seed = 1) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i + seed * 31) & 0xFF);
    }
    return bytes;
}

// A buffer that loads parts and lists tags, in a container mode the caller picks.
inline std::unique_ptr<VEXO::CImageBuffer> NewBuffer(
    VEXO::CFileFormat::FILEFORMAT_T mode = VEXO::CFileFormat::FILEFORMAT_QVZ,
    std::uint32_t readFlags = VEXO::CImageBuffer::READ_LOAD_PARTS | VEXO::CImageBuffer::READ_TAG_LIST) {
    auto buffer = std::make_unique<VEXO::CImageBuffer>(readFlags);
    for (unsigned m = 1; m <= 11; ++m) {
        buffer->AllowFormat(static_cast<VEXO::CFileFormat::FILEFORMAT_T>(m), true);
    }
    buffer->AllowFormat(VEXO::CFileFormat::FILEFORMAT_JPEG, true);
    buffer->AllowFormat(VEXO::CFileFormat::FILEFORMAT_JPEG_PNG, true);
    buffer->SetFileMode(mode);
    return buffer;
}

inline VEXO::RESULT AddTagged(VEXO::CImageBuffer& buffer, int tag, std::uint16_t subTag, const Bytes& bytes,
                              unsigned version = 100) {
    return buffer.AddPart(static_cast<QVZ_TAG_MAIN_T>(tag), subTag, bytes.data(),
                          static_cast<unsigned>(bytes.size()), version, VEXO::CResourceValue::COPY_OWN);
}

struct WriteOptions {
    bool littleEndian = false;
    bool checksums = true;
};

inline Bytes WriteImage(const VEXO::CImageBuffer& buffer, WriteOptions options = {},
                        VEXO::RESULT* result = nullptr) {
    VEXO::CQVZfileFormat writer;
    writer.SetWriteLittleEndian(options.littleEndian);
    writer.SetWriteChecksums(options.checksums);
    char* block = nullptr;
    unsigned size = 0;
    const VEXO::RESULT written = writer.WriteFile(buffer, &block, size);
    if (result != nullptr) {
        *result = written;
    }
    Bytes bytes;
    if (written == VEXO::RES_OK) {
        bytes.assign(block, block + size);
        delete[] block;
    }
    return bytes;
}

// The bytes of a part's value, as a vector.
inline Bytes PartBytes(const VEXO::CResourceValue& value) {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    value.GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE);
    return bytes != nullptr ? Bytes(bytes, bytes + size) : Bytes();
}

struct Part {
    unsigned type;
    std::uint32_t tag;
    std::uint16_t subTag;
    unsigned version;
    Bytes bytes;
    bool operator==(const Part&) const = default;
};

inline std::vector<Part> PartsOf(const VEXO::CImageBuffer& buffer) {
    std::vector<Part> parts;
    for (unsigned i = 0; i < buffer.GetNumParts(); ++i) {
        const VEXO::CImageBuffer::PART_T* part = buffer.GetPartByIndex(i);
        parts.push_back(
            {part->type, part->mainTag, part->subTag, part->value->GetRevision(), PartBytes(*part->value)});
    }
    return parts;
}

// Type-1 parts only.
inline std::vector<Part> TaggedPartsOf(const VEXO::CImageBuffer& buffer) {
    std::vector<Part> tagged;
    for (Part& part : PartsOf(buffer)) {
        if (part.type == VEXO::CImageBuffer::PART_QVZ_TAG) {
            tagged.push_back(std::move(part));
        }
    }
    return tagged;
}

// Stored numbers of a big-endian (or little-endian) file.
inline std::uint32_t Stored32(const Bytes& file, std::size_t offset, bool littleEndian = false) {
    std::uint32_t v = 0;
    std::memcpy(&v, file.data() + offset, 4);
    return littleEndian ? v : dEndian(v);
}
inline std::uint16_t Stored16(const Bytes& file, std::size_t offset, bool littleEndian = false) {
    std::uint16_t v = 0;
    std::memcpy(&v, file.data() + offset, 2);
    return littleEndian ? v : wEndian(v);
}
inline void Patch32(Bytes& file, std::size_t offset, std::uint32_t value, bool littleEndian = false) {
    const std::uint32_t v = littleEndian ? value : dEndian(value);
    std::memcpy(file.data() + offset, &v, 4);
}
inline void Patch16(Bytes& file, std::size_t offset, std::uint16_t value, bool littleEndian = false) {
    const std::uint16_t v = littleEndian ? value : wEndian(value);
    std::memcpy(file.data() + offset, &v, 2);
}
// Offset of a field of index entry i of the image at start.
inline std::size_t EntryField(std::size_t i, std::size_t field, std::size_t start = 0) {
    return start + 64 + i * 32 + field;
}

// A codec that "compresses" by putting a 4-byte marker between the record and the pixels.
class FakeCodecs : public VEXO::CPixelCodecs {
public:
    static constexpr char kMarker[4] = {'F', 'A', 'K', 'E'};

    VEXO::RESULT CompressPixels(unsigned short subTag, int nearLossless,
                                std::unique_ptr<unsigned char[]>& out, unsigned int& length,
                                const unsigned char* block, unsigned short, unsigned short,
                                const VEXO::CImageBuffer&, bool jpegSource) override {
        lastSubTag = subTag;
        lastNearLossless = nearLossless;
        lastJpegSource = jpegSource;
        ++compressions;
        if (failCompress) {
            return 0x77;
        }
        out.reset(new unsigned char[length + 4]);
        std::memcpy(out.get(), block, 32);
        std::memcpy(out.get() + 32, kMarker, 4);
        std::memcpy(out.get() + 36, block + 32, length - 32);
        length += 4;
        return VEXO::RES_OK;
    }

    VEXO::RESULT DecompressPixels(unsigned short subTag, std::unique_ptr<unsigned char[]>& out,
                                  unsigned int& length, const unsigned char* block,
                                  VEXO::CImageBuffer&) override {
        lastSubTag = subTag;
        ++decompressions;
        if (failDecompress || length < 36 || std::memcmp(block + 32, kMarker, 4) != 0) {
            return 0x66;
        }
        out.reset(new unsigned char[length - 4]);
        std::memcpy(out.get(), block, 32);
        std::memcpy(out.get() + 32, block + 36, length - 36);
        length -= 4;
        return VEXO::RES_OK;
    }

    unsigned short lastSubTag = 0;
    int lastNearLossless = -1;
    bool lastJpegSource = false;
    int compressions = 0;
    int decompressions = 0;
    bool failCompress = false;
    bool failDecompress = false;
};

// Installs the codecs for a test's lifetime.
class CodecScope {
public:
    explicit CodecScope(VEXO::CPixelCodecs& codecs) { VEXO::SetPixelCodecs(&codecs); }
    ~CodecScope() { VEXO::SetPixelCodecs(nullptr); }
    CodecScope(const CodecScope&) = delete;
    CodecScope& operator=(const CodecScope&) = delete;
};

// A read-only stream buffer over bytes that records the position of every read request.
class RecordingStreambuf : public std::streambuf {
public:
    explicit RecordingStreambuf(const Bytes& bytes) : mBytes(bytes) {
        char* begin = const_cast<char*>(mBytes.data());
        setg(begin, begin, begin + mBytes.size());
    }
    std::vector<std::uint64_t> readPositions;

protected:
    std::streamsize xsgetn(char* target, std::streamsize count) override {
        readPositions.push_back(static_cast<std::uint64_t>(gptr() - eback()));
        return std::streambuf::xsgetn(target, count);
    }
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode) override {
        const off_type base = direction == std::ios_base::beg   ? 0
                              : direction == std::ios_base::cur ? gptr() - eback()
                                                                : egptr() - eback();
        return seekpos(base + offset, std::ios_base::in);
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode) override {
        if (position < 0 || position > egptr() - eback()) {
            return pos_type(off_type(-1));
        }
        setg(eback(), eback() + position, egptr());
        return position;
    }

private:
    Bytes mBytes;
};

}  // namespace qvz_test
