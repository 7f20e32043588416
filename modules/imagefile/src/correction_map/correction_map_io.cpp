// CMap in the container: the map is one part whose main tag is its type and whose data is a pixel block
// (geometry record, then the elements).

#include <imagefile/correction_map/correction_map.h>

#include <cstring>
#include <istream>
#include <limits>
#include <memory>
#include <new>
#include <ostream>
#include <utility>

#include <imagefile/fileformat.h>
#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/qvz/qvz_fileformat.h>
#include <vexo/platform/syslog.h>

namespace VEXO {

namespace {

constexpr std::uint32_t kMapReadOptions = 74;
constexpr unsigned kLogLevel = 2;
constexpr const char* kReadBufferSignature = "ULONG VEXO::CMap::Read(const VEXO::CImageBuffer&)";
constexpr const char* kReadPathSignature =
    "VEXO::CMap::Read(const CText&)::<lambda(VEXO::CFileFormat&, VEXO::CImageBuffer&)>";

bool IsReadableMapTag(std::uint32_t tag) {
    switch (tag) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 11:
        case 12:
        case 13:
        case 15:
        case 20:
        case 22:
        case 23:
        case 24:
        case 25:
            return true;
        default:
            return false;
    }
}

CMap::STORE_FORMAT_T StoreFormatOf(CFileFormat::FILEFORMAT_T mode) {
    if (mode == CFileFormat::FILEFORMAT_QVZ_JLS) {
        return CMap::STORE_JPEG_LS;
    }
    if (mode == CFileFormat::FILEFORMAT_QVZ_PNG || mode == CFileFormat::FILEFORMAT_JPEG_PNG) {
        return CMap::STORE_PNG;
    }
    return CMap::STORE_UNCOMPRESSED;
}

// Reads the first image of a container through the format object into a fresh buffer, then the map.
template <typename ReadInto>
RESULT ReadContainer(CMap& map, ReadInto&& read) {
    RESULT error = RES_OK;
    const std::unique_ptr<CFileFormat> format(CFileFormat::GetFileObject(CFileFormat::FILEFORMAT_QVZ, error));
    if (!format) {
        return error;
    }
    CImageBuffer buffer(kMapReadOptions);
    buffer.AllowRadiometricFormats(true);  // so the reader can tell the pixel compression by the mode
    const RESULT result = read(*format, buffer);
    return result != RES_OK ? result : map.Read(buffer);
}

}  // namespace

RESULT CMap::ConvertQVZTagIdToMapId(const CImageBuffer& buffer, unsigned int index, MAP_TYPE_T& type) {
    const std::uint32_t tag = buffer.GetPartTag(index);
    if (!IsReadableMapTag(tag)) {
        type = MAP_TYPE_1;
        return ERR_BAD_PARAMETER;
    }
    type = static_cast<MAP_TYPE_T>(tag);
    return RES_OK;
}

RESULT CMap::ConvertMapToQVZid(MAP_TYPE_T type, QVZ_TAG_MAIN_T& tag, QVZ_MAP_SUBTAG_T& subTag) {
    subTag = QVZ_MAP_SUBTAG_DEFAULT;
    if (type == MAP_TYPE_32) {
        tag = QVZ_TAG_MAP_25;
        return RES_OK;
    }
    if (type != MAP_TYPE_1 && IsReadableMapTag(static_cast<std::uint32_t>(type))) {
        tag = static_cast<QVZ_TAG_MAIN_T>(type);
        return RES_OK;
    }
    tag = static_cast<QVZ_TAG_MAIN_T>(type);
    SysLogExt::PrintF(kLogLevel, "Unknow QVZTagid");
    return ERR_BAD_PARAMETER;
}

RESULT CMap::Read(const CImageBuffer& buffer) {
    const CImageBuffer::PART_T* part = nullptr;
    bool anyTagged = false;
    for (unsigned i = 0, n = buffer.GetNumParts(); i < n && part == nullptr; ++i) {
        const CImageBuffer::PART_T* candidate = buffer.GetPartByIndex(i);
        if (candidate->type != CImageBuffer::PART_QVZ_TAG) {
            continue;
        }
        anyTagged = true;
        if (IsReadableMapTag(candidate->mainTag)) {
            part = candidate;
        }
    }
    if (part == nullptr) {
        if (anyTagged) {
            SysLogExt::PrintF(kLogLevel, "%sFailed to find map tag", kReadBufferSignature);
            return ERR_BAD_PARAMETER;
        }
        CResourceValue* none = nullptr;
        const RESULT missing = buffer.GetPartValue(CImageBuffer::PART_QVZ_TAG, none);
        return missing != RES_OK ? missing : ERR_BAD_PARAMETER;
    }
    mType = static_cast<MAP_TYPE_T>(part->mainTag);
    if (part->value == nullptr) {
        return ERR_BAD_POINTER;
    }
    const std::uint64_t size = part->value->GetSize();
    GEOMETRIC_INFO_T info{};
    if (size < kGeometricInfoSize) {
        return ERR_BAD_DATA;
    }
    // Own storage of the element type, holding the whole block; the record stays in front of the data.
    const unsigned elementSize = ElementSize();
    const std::uint64_t elements = (size + elementSize - 1) / elementSize;
    Storage storage;
    unsigned char* block = nullptr;
    if (mType == MAP_TYPE_FLOAT) {
        storage.floats = new (std::nothrow) float[elements];
        block = reinterpret_cast<unsigned char*>(storage.floats);
    } else {
        storage.shorts = new (std::nothrow) unsigned short[elements];
        block = reinterpret_cast<unsigned char*>(storage.shorts);
    }
    if (block == nullptr) {
        return ERR_OUT_OF_MEMORY;
    }
    char* bytes = reinterpret_cast<char*>(block);
    unsigned copied = static_cast<unsigned>(elements * elementSize);
    unsigned revision = 0;
    RESULT result = part->value->GetTransparent(&bytes, copied, revision, CResourceValue::COPY_INTO_EXISTING);
    if (result == RES_OK) {
        bool swapped = false;
        result = ReadGeometricInfo(block, size, info, &swapped);
        // The elements must be what the type says, and exactly fill the block.
        if (result == RES_OK && (info.pixelSize != elementSize || CheckPixelBlock(info, size) != RES_OK)) {
            result = ERR_BAD_DATA;
        }
        if (result == RES_OK) {
            std::memcpy(block, &info, sizeof info);  // the record in host order
            const std::uint64_t count = PixelBytes(info) / elementSize;
            if (swapped && mType == MAP_TYPE_FLOAT) {
                SwapSamples32(block + kGeometricInfoSize, count);
            } else if (swapped) {
                SwapSamples16(block + kGeometricInfoSize, count);
            }
            CVexoRect rect;
            rect.Set(info.upperLeftX, info.upperLeftY, info.upperLeftX + info.imageWidth - 1,
                     info.upperLeftY + info.imageHeight - 1);
            if (mType == MAP_TYPE_FLOAT) {
                SetContent(rect, std::exchange(storage.floats, nullptr), kGeometricInfoSize / sizeof(float));
            } else {
                SetContent(rect, std::exchange(storage.shorts, nullptr),
                           kGeometricInfoSize / sizeof(unsigned short));
            }
            mStoreFormat = StoreFormatOf(buffer.GetFileMode());
            mFractionBits = info.fraction;
        }
    }
    storage.Release();
    return result;
}

RESULT CMap::Read(const CText& path) {
    RESULT error = RES_OK;
    const CFileFormat::FILEFORMAT_T format = CFileFormat::GetFileFormat(path.AsChar(), error);
    if (error != RES_OK) {
        return error;
    }
    if (format != CFileFormat::FILEFORMAT_QVZ) {
        return ERR_UNSUPPORTED;  // only containers hold maps
    }
    RESULT made = RES_OK;
    const std::unique_ptr<CFileFormat> reader(CFileFormat::GetFileObject(CFileFormat::FILEFORMAT_QVZ, made));
    if (!reader) {
        return made;
    }
    CImageBuffer buffer(kMapReadOptions);
    buffer.AllowRadiometricFormats(true);
    const auto load = [&path](CFileFormat& format, CImageBuffer& into) {
        return format.ReadFile(into, path.AsChar(), 0);
    };
    if (load(*reader, buffer) != RES_OK) {
        SysLogExt::PrintF(kLogLevel, "%sFailed to load map in file:%s", kReadPathSignature, path.AsChar());
        return ERR_BAD_DATA;
    }
    return Read(buffer);
}

RESULT CMap::Read(const char* bytes, unsigned int size) {
    RESULT error = RES_OK;
    const CFileFormat::FILEFORMAT_T format =
        CFileFormat::GetFileFormat(bytes, bytes != nullptr ? size : 0, error);
    if (error != RES_OK) {
        return error;
    }
    if (format != CFileFormat::FILEFORMAT_QVZ) {
        return ERR_UNSUPPORTED;
    }
    return ReadContainer(*this, [bytes, size](CFileFormat& reader, CImageBuffer& buffer) {
        return reader.ReadFile(buffer, bytes, size, 0);
    });
}

RESULT CMap::Read(std::istream& in) {
    const std::istream::pos_type start = in.tellg();
    RESULT error = RES_OK;
    const CFileFormat::FILEFORMAT_T format = CFileFormat::GetFileFormat(in, error);
    in.clear();
    in.seekg(start);
    if (start == std::istream::pos_type(-1) || in.fail()) {
        return ERR_CANT_READ_FILE;
    }
    if (error != RES_OK) {
        return error;
    }
    if (format != CFileFormat::FILEFORMAT_QVZ) {
        return ERR_UNSUPPORTED;
    }
    return ReadContainer(
        *this, [&in](CFileFormat& reader, CImageBuffer& buffer) { return reader.ReadFile(buffer, in, 0); });
}

RESULT CMap::MakeBlock(unsigned char*& block, unsigned int& size) const {
    const unsigned elementSize = ElementSize();
    if (!HasElements(elementSize)) {
        return ERR_OUT_OF_MEMORY;
    }
    // The record holds 16-bit positions and sizes.
    const auto fits = [](int value) { return value >= 0 && value <= 0xFFFF; };
    if (!fits(mRect.left) || !fits(mRect.top) || !fits(mRect.right) || !fits(mRect.bottom) ||
        !fits(mRect.Width()) || !fits(mRect.Height())) {
        return ERR_OUT_OF_RANGE;
    }
    const std::uint64_t bytes = Area() * elementSize + kGeometricInfoSize;
    if (bytes > std::numeric_limits<unsigned>::max()) {
        return ERR_OUT_OF_RANGE;
    }
    block = new (std::nothrow) unsigned char[bytes];
    if (block == nullptr) {
        return ERR_OUT_OF_MEMORY;
    }
    GEOMETRIC_INFO_T info{};
    info.pixelSize = static_cast<std::uint16_t>(elementSize);
    info.imageWidth = static_cast<std::uint16_t>(mRect.Width());
    info.imageHeight = static_cast<std::uint16_t>(mRect.Height());
    info.upperLeftX = static_cast<std::uint16_t>(mRect.left);
    info.upperLeftY = static_cast<std::uint16_t>(mRect.top);
    info.firstValidX = static_cast<std::uint16_t>(mRect.left);
    info.lastValidX = static_cast<std::uint16_t>(mRect.right);
    info.firstValidY = static_cast<std::uint16_t>(mRect.top);
    info.lastValidY = static_cast<std::uint16_t>(mRect.bottom);
    info.fraction = mFractionBits;
    std::memcpy(block, &info, sizeof info);
    std::memcpy(block + kGeometricInfoSize, mData, static_cast<std::size_t>(bytes - kGeometricInfoSize));
    size = static_cast<unsigned>(bytes);
    return RES_OK;
}

template <typename WriteTo>
RESULT CMap::WriteWith(WriteTo&& write) const {
    if (!HasElements(ElementSize())) {
        return ERR_OUT_OF_MEMORY;
    }
    QVZ_TAG_MAIN_T tag = QVZ_TAG_NONE;
    QVZ_MAP_SUBTAG_T subTag = QVZ_MAP_SUBTAG_DEFAULT;
    RESULT result = ConvertMapToQVZid(mType, tag, subTag);
    if (result != RES_OK) {
        return result;
    }
    unsigned char* raw = nullptr;
    unsigned size = 0;
    result = MakeBlock(raw, size);
    if (result != RES_OK) {
        return result;
    }
    const std::unique_ptr<unsigned char[]> block(raw);
    CImageBuffer buffer(kMapReadOptions);
    buffer.AllowRadiometricFormats(true);
    if (mStoreFormat == STORE_PNG) {
        buffer.SetFileMode(CFileFormat::FILEFORMAT_QVZ_PNG);
    } else if (mStoreFormat == STORE_JPEG_LS) {
        buffer.SetFileMode(CFileFormat::FILEFORMAT_QVZ_JLS);
    }
    result = buffer.AddPart(tag, subTag, reinterpret_cast<const char*>(block.get()), size, 100,
                            CResourceValue::COPY_REFERENCE);
    if (result != RES_OK) {
        return result;
    }
    CQVZfileFormat writer;
    return write(writer, buffer);
}

RESULT CMap::Write(const CText& path) const {
    return WriteWith([&path](CQVZfileFormat& writer, const CImageBuffer& buffer) {
        return writer.WriteFile(buffer, path.AsChar(), CFileFormat::OVERWRITE_REPLACE);
    });
}

RESULT CMap::Write(char** bytes, unsigned int& size) const {
    return WriteWith([bytes, &size](CQVZfileFormat& writer, const CImageBuffer& buffer) {
        return writer.WriteFile(buffer, bytes, size);
    });
}

RESULT CMap::Write(std::ostream& out) const {
    return WriteWith(
        [&out](CQVZfileFormat& writer, const CImageBuffer& buffer) { return writer.WriteFile(buffer, out); });
}

}  // namespace VEXO
