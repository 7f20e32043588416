// The measurement record as text: the record of the current functions is built and printed structure by
// structure in its own byte order handling; the walk stops where a structure would reach past the record.

#include <imagefile/measurement/measure_data.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include <imagefile/measurement/m_isotherm.h>
#include <imagefile/measurement/m_polyline_geometry.h>
#include <imagefile/records/endian_swap_struct.h>
#include <vexo/platform/syslog.h>
#include <vexo/resource_value.h>

#include "measure_record_layout.h"

using VEXO::RESULT;

namespace {

class Dump {
public:
    Dump(CMeasureData& part, const std::uint8_t* bytes, std::size_t size, unsigned indent,
         CSystemImagePart::Printer printer)
        : mPart(part), mBytes(bytes), mSize(size), mIndent(indent), mPrinter(printer) {}

    void Run() {
        std::uint16_t test = 0;
        if (mSize < sizeof test) {
            return;
        }
        std::memcpy(&test, mBytes, sizeof test);
        mSwapped = test == 0x0100;
        MEASURE_HDR_T header{};
        if (!Take(0, header, records::kMetaMeasureHdr)) {
            return;
        }
        Struct("MEASURE_HDR_T {", &header, records::kMetaMeasureHdr, mIndent + 1, "};");
        if (header.propOffset != 0) {
            BlockProperties(header.propOffset);
        }
        const std::size_t hdrSize = std::min<std::size_t>(header.funcDefHdrSize, sizeof(MEASFUNC_HDR_T));
        MEASFUNC_HDR_T record{};
        for (std::size_t at = std::min<std::size_t>(header.firstFuncOffset, sizeof header); at < mSize;) {
            if (!Take(at, record, records::kMetaMeasFuncHdr, hdrSize)) {
                return;
            }
            Struct("MEASFUNC_HDR_T {", &record, records::kMetaMeasFuncHdr, mIndent + 1, "};");
            if (!Function(at + hdrSize, record)) {
                return;
            }
            if (record.nextFuncOffset == 0) {
                return;
            }
            at += record.nextFuncOffset;
        }
    }

private:
    template <typename T>
    bool Take(std::size_t at, T& out, const SI_STRUCT_METADATA_T* table, std::size_t length = sizeof(T)) {
        length = std::min(length, sizeof(T));
        if (at > mSize || length > mSize - at) {
            return false;
        }
        std::array<unsigned char, sizeof(T)> staging{};
        std::memcpy(staging.data(), mBytes + at, length);
        if (mSwapped) {
            EndianSwapStruct(staging.data(), length, table);
        }
        std::memcpy(&out, staging.data(), length);
        return true;
    }
    bool Inside(std::size_t at, std::size_t length) const { return at <= mSize && length <= mSize - at; }

    template <typename T>
    void Struct(const char* title, T* data, const SI_STRUCT_METADATA_T* table, unsigned fieldIndent,
                const char* close) {
        mPrinter(mIndent, title);
        mPart.CSystemImagePart::PrintData(fieldIndent, reinterpret_cast<char*>(data), table, mPrinter);
        mPrinter(mIndent, close);
    }

    // An array of words of the record's order, printed as numbers.
    template <typename T>
    void Array(const char* name, std::uint32_t type, std::size_t at, std::size_t count) {
        if (count == 0 || !Inside(at, count * sizeof(T))) {
            return;
        }
        std::vector<T> words(count);
        std::memcpy(words.data(), mBytes + at, count * sizeof(T));
        if (mSwapped) {
            for (T& word : words) {
                auto* p = reinterpret_cast<unsigned char*>(&word);
                sizeof(T) == 2 ? SwapShort(p) : SwapLong(p);
            }
        }
        const SI_STRUCT_METADATA_T table[] = {{name, type, 0, static_cast<std::uint32_t>(count)},
                                              {nullptr, SI_TYPE_NONE, 0, 0}};
        mPart.CSystemImagePart::PrintData(mIndent, reinterpret_cast<char*>(words.data()), table, mPrinter);
    }

    void BlockProperties(std::size_t at) {
        while (true) {
            MF_PROPERTY_HDR prop{};
            if (!Take(at, prop, records::kMetaPropertyHdr)) {
                return;
            }
            Struct("MF_PROPERTY_HDR {", &prop, records::kMetaPropertyHdr, mIndent + 1, "};");
            MH_PROP_GRID_T grid{};
            if (prop.type == records::kMeasurePropGrid &&
                Take(at + sizeof prop, grid, records::kMetaPropGrid)) {
                Struct("MH_PROP_GRID_T {", &grid, records::kMetaPropGrid, mIndent + 2, "};");
                Array<std::uint32_t>("grid data", SI_ULONG, at + sizeof prop + sizeof grid,
                                     grid.maskSize / 4u);
            }
            if (prop.nextProp < sizeof prop) {
                return;
            }
            at += prop.nextProp;
        }
    }

    // The type's data, label and properties; false when the walk has to stop.
    bool Function(std::size_t dataAt, const MEASFUNC_HDR_T& h) {
        const unsigned type = h.measFuncType;
        if (type >= CMeasureData::kTypeCount || mCount[type] >= CMeasureData::GetMFuncCount(type)) {
            return true;
        }
        const bool revisionOk = h.typeDepFormatRev >> 8 == CMeasureData::RecordRevision(type) >> 8;
        const std::size_t size = h.typeDepDataSize;
        if (!Inside(dataAt, size)) {
            return false;
        }
        bool counted = type != MFUNC_CURSOR && type != MFUNC_NONE && type != MFUNC_UNUSED_10;
        if (revisionOk) {
            counted = Data(dataAt, h) && counted;
        }
        if (!counted) {
            return true;
        }
        ++mCount[type];
        const std::size_t labelAt = dataAt + size;
        if (h.labelSize != 0) {
            Array<std::uint16_t>("label data", SI_USHORT, labelAt, std::min<unsigned>(h.labelSize, 32) / 2);
        }
        for (std::size_t at = labelAt + h.labelSize; h.propOffset != 0;) {
            MF_PROPERTY_HDR prop{};
            MF_PROP_REF_T ref{};
            if (!Take(at, prop, records::kMetaPropertyHdr)) {
                return false;
            }
            if (prop.type == records::kMeasurePropRef && Take(at + sizeof prop, ref, records::kMetaPropRef)) {
                Struct("MF_PROP_REF_T {", &ref, records::kMetaPropRef, mIndent + 1, "}");
            }
            if (prop.nextProp < sizeof prop || prop.type < 1 || prop.type > 4) {
                break;
            }
            at += prop.nextProp;
        }
        return true;
    }

    template <typename T>
    void Typed(const char* title, std::size_t at, std::size_t size, const SI_STRUCT_METADATA_T* table) {
        T data{};
        if (Take(at, data, table, size)) {
            Struct(title, &data, table, mIndent + 1, "};");
        }
    }

    // Prints the data; false for a record that does not count (a disallowed isotherm, a wrong circle, a
    // completed mask).
    bool Data(std::size_t at, const MEASFUNC_HDR_T& h) {
        const std::size_t size = h.typeDepDataSize;
        switch (h.measFuncType) {
            case MFUNC_SPOT:
                Typed<MF_SPOT_FUNC_DEF_DATA_T>("MF_SPOT_FUNC_DEF_DATA_T {", at, size, records::kMetaSpotDef);
                return true;
            case MFUNC_BOX:
            case MFUNC_FREEFORM_BOX:
                Typed<MF_BOX_FUNC_DEF_DATA_T>("MF_BOX_FUNC_DEF_DATA_T {", at, size, records::kMetaBoxDef);
                return true;
            case MFUNC_CIRCLE:
                Typed<MF_ELLIPSE_FUNC_DEF_DATA_T>("MF_ELLIPSE_FUNC_DEF_DATA_T {", at, size,
                                                  records::kMetaEllipseDef);
                return true;
            case MFUNC_LINE:
                Typed<MF_LINE_FUNC_DEF_DATA_T>("MF_LINE_FUNC_DEF_DATA_T {", at, size, records::kMetaLineDef);
                return true;
            case MFUNC_CURSOR:
                Typed<MF_CURSOR_FUNC_DEF_DATA_T>("MF_CURSOR_FUNC_DEF_DATA_T {", at, size,
                                                 records::kMetaCursorDef);
                return true;
            case MFUNC_ISOTHERM: {
                MF_ISOTHERM_FUNC_DEF_DATA_T iso{};
                if (Take(at, iso, records::kMetaIsothermDef, size)) {
                    Struct("MF_ISOTHERM_FUNC_DEF_DATA_T {", &iso, records::kMetaIsothermDefPrint, mIndent + 1,
                           "};");
                }
                return (CMIsotherm::GetAllowedTypes() >> (iso.type % 32) & 1u) != 0;
            }
            case MFUNC_REFTEMP:
                Typed<MF_REFERENCE_FUNC_DEF_DATA_T>("MF_REFERENCE_FUNC_DEF_DATA_T {", at, size,
                                                    records::kMetaReferenceDef);
                return true;
            case MFUNC_DIFF:
                Typed<MF_DIFFERENCE_FUNC_DEF_DATA_T>("MF_DIFFERENCE_FUNC_DEF_DATA_T {", at, size,
                                                     records::kMetaDifferenceDef);
                return true;
            case MFUNC_POLYLINE: {
                MF_POLY_FUNC_DEF_DATA_T poly{};
                if (!Take(at, poly, records::kMetaPolyDef, size)) {
                    return true;
                }
                Struct("MF_POLY_FUNC_DEF_DATA_T {", &poly, records::kMetaPolyDef, mIndent + 1, "};");
                for (std::size_t i = 0; poly.pointDataSize == 4 && i < poly.numPoints; ++i) {
                    const std::size_t offset = poly.firstPointOffset + 4 * i;
                    if (offset + 4 > size) {
                        break;
                    }
                    Typed<MF_POLYPT_FUNC_DEF_DATA_T>("MF_POLYPT_FUNC_DEF_DATA_T {", at + offset, 4,
                                                     records::kMetaPolyPoint);
                }
                return true;
            }
            case MFUNC_FREEFORM_CHUNK:
                return MaskChunk(at, h);
            default:
                return true;
        }
    }

    bool MaskChunk(std::size_t at, const MEASFUNC_HDR_T& h) {
        MF_MASK_BITMAP_FUNC_DEF_DATA_T chunk{};
        if (h.typeDepDataSize < sizeof chunk || !Take(at, chunk, records::kMetaMaskBitmapDef)) {
            return true;
        }
        mPrinter(mIndent, "MF_MASK_BITMAP_FUNC_DEF_DATA_T {");
        mPart.CSystemImagePart::PrintData(mIndent + 1, reinterpret_cast<char*>(&chunk),
                                          records::kMetaMaskBitmapDef, mPrinter);
        const std::size_t length = h.typeDepDataSize - sizeof chunk;
        if (!mCollecting || h.ownerFuncId != mOwner) {
            mCollecting = true;
            mOwner = h.ownerFuncId;
            mCollected = 0;
            mTotal = std::uint64_t{length} + chunk.sizeRemaining;
            mFirst = at + sizeof chunk;
        }
        mCollected += length;
        if (chunk.sizeRemaining != 0) {
            return true;
        }
        mCollecting = false;
        if (mCollected != mTotal && measure_record::RoundUp4(mCollected) != mTotal) {
            return true;
        }
        mPrinter(mIndent, "};");
        // Only a mask of one chunk lies in one piece.
        if (mFirst + mCollected == at + sizeof chunk + length) {
            Array<std::uint32_t>("bitmap data", SI_ULONG, mFirst, static_cast<std::size_t>(mTotal / 4));
        }
        return false;
    }

    CMeasureData& mPart;
    const std::uint8_t* mBytes;
    std::size_t mSize;
    unsigned mIndent;
    CSystemImagePart::Printer mPrinter;
    bool mSwapped = false;
    std::array<unsigned, CMeasureData::kTypeCount> mCount{};
    bool mCollecting = false;
    unsigned mOwner = 0;
    std::uint64_t mCollected = 0;
    std::uint64_t mTotal = 0;
    std::size_t mFirst = 0;
};

}  // namespace

RESULT CMeasureData::PrintData(unsigned indent, Printer printer) {
    if (printer == nullptr) {
        printer = mDoPrint;
    }
    VEXO::CResourceValue value;
    const RESULT built = ExtractDataBlock(value, mFuncs.get(), 0);
    if (built != VEXO::RES_OK) {
        return built;
    }
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned version = 0;
    const RESULT got = value.GetTransparent(&bytes, size, version, VEXO::CResourceValue::COPY_REFERENCE);
    if (got != VEXO::RES_OK) {
        return got;
    }
    if (version >> 8 != 1) {
        VEXO::SysLogExt::PrintF(2, "%s[%p](pData=%p, size=%u, rev=%u): ERR_BAD_DATA",
                                "virtual ULONG CMeasureData::PrintData(ULONG, fpPrintMeta)",
                                static_cast<void*>(this), static_cast<void*>(bytes), size, version);
        return VEXO::ERR_BAD_DATA;
    }
    Dump(*this, reinterpret_cast<const std::uint8_t*>(bytes), size, indent, printer).Run();
    return VEXO::RES_OK;
}

void CMeasureData::OptionalPrint(const char* format, ...) {
    if (!mTraceConversions) {
        return;
    }
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::vector<char> text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, 0);
    if (length > 0) {
        std::vsnprintf(text.data(), text.size(), format, args);
    }
    va_end(args);
    if (mTraceConversions && mDoPrint != nullptr) {
        mDoPrint(0, "%s", text.data());
    }
}
