// Reading the measurement record. The whole record is decoded first into plain descriptions of the functions
// it makes (the n-th usable record of a type describes the part's function of that type with id n); only
// when every offset, size and count stayed inside the record are the descriptions applied to the part's
// functions, each geometry through the shape's own checks, and the functions the record does not name
// switched off. A record that reaches outside itself is refused whole and changes nothing.

#include <imagefile/measurement/measure_data.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <imagefile/measurement/m_box.h>
#include <imagefile/measurement/m_circle.h>
#include <imagefile/measurement/m_diff.h>
#include <imagefile/measurement/m_ellipse.h>
#include <imagefile/measurement/m_isotherm.h>
#include <imagefile/measurement/m_line.h>
#include <imagefile/measurement/m_polyline.h>
#include <imagefile/measurement/m_reftemp.h>
#include <imagefile/measurement/m_script.h>
#include <imagefile/measurement/m_spot.h>
#include <imagefile/records/endian_swap_struct.h>
#include <vexo/platform/syslog.h>
#include <vexo/platform/textconv.h>
#include <vexo/resource_value.h>

#include "measure_record_layout.h"

using VEXO::RESULT;

namespace {

constexpr const char* kInsertSig =
    "virtual ULONG CMeasureData::InsertDataBlock(VEXO::CResourceValue&, CSystemImagePart::LOCK_NOTIFY_T)";
// A label's bytes read: room for the longest label a marker keeps, even as surrogate pairs, and the
// terminator, so that a label written whole reads back whole.
constexpr unsigned kLabelBytes = 2 * (2 * CMarkerBase::kMaxLabel + 1);

// What one usable record makes of the part's function of its type and new id.
struct FuncDesc {
    unsigned type = 0;
    unsigned id = 0;
    MEASFUNC_HDR_T header{};
    std::array<int, 6> geom{};  // spot, box, circle or ellipse, line, in their setters' order
    MF_ISOTHERM_FUNC_DEF_DATA_T iso{};
    float refValue = 0.0f;
    std::array<unsigned, 6> diff{};  // type, new id, result of term A, then of term B
    std::vector<MF_POLYPT_FUNC_DEF_DATA_T> points;
    std::string script;
    std::string params;
    std::wstring label;
    bool reference = false;
    MF_PROP_REF_T ref{};
    std::optional<std::uint32_t> cursor;
    std::optional<std::vector<std::uint8_t>> mask;
    unsigned ownerType = 0;
    unsigned ownerId = 0;
};

// A record's (type, id) and the (type, new id) it became.
struct FileFunc {
    unsigned type;
    unsigned fileId;
    unsigned newType;
    unsigned newId;
};

struct Decoded {
    std::uint16_t minMeasRadius = 0;
    bool hasGrid = false;
    std::uint16_t gridCols = 0;
    std::uint16_t gridRows = 0;
    std::vector<std::uint8_t> gridMask;
    std::vector<FuncDesc> funcs;
};

bool ApplyShape(CMeasureFunc& func, const FuncDesc& desc);

// Whether the shape of a geometry record takes its geometry (tried on a copy of the function it fills): a
// refused one is skipped like a record of no use, so that it leaves no gap in the ids that follow.
bool Placeable(const CMeasureData& part, const FuncDesc& desc) {
    switch (desc.type) {
        case MFUNC_SPOT:
        case MFUNC_BOX:
        case MFUNC_CIRCLE:
        case MFUNC_LINE:
        case MFUNC_POLYLINE:
            break;
        default:
            return true;
    }
    const CMeasureFunc* target = part.GetMFunc(static_cast<MFUNC_TYPE_T>(desc.type), desc.id);
    if (target == nullptr) {
        return true;
    }
    const std::unique_ptr<CMarkerBase> copy = target->AllocCopy();
    auto* func = dynamic_cast<CMeasureFunc*>(copy.get());
    return func == nullptr || ApplyShape(*func, desc);
}

class RecordReader {
public:
    RecordReader(CMeasureData& part, const std::uint8_t* bytes, std::size_t size)
        : mPart(part), mBytes(bytes), mSize(size) {}

    // ERR_BAD_DATA when any structure reaches outside the record.
    RESULT Decode(Decoded& out) {
        if (mSize < sizeof(std::uint16_t)) {
            return VEXO::ERR_BAD_DATA;
        }
        std::uint16_t test = 0;
        std::memcpy(&test, mBytes, sizeof test);
        mSwapped = test == 0x0100;
        std::uint16_t first = 0;
        if (mSize >= 4) {
            std::memcpy(&first, mBytes + 2, sizeof first);
            if (mSwapped) {
                SwapShort(reinterpret_cast<unsigned char*>(&first));
            }
        }
        const std::size_t headerBytes = std::min<std::size_t>(first, sizeof(MEASURE_HDR_T));
        MEASURE_HDR_T header{};
        if (!Copy(0, headerBytes, &header, sizeof header, records::kMetaMeasureHdr)) {
            return VEXO::ERR_BAD_DATA;
        }
        mHdrSize = std::min<std::size_t>(header.funcDefHdrSize, sizeof(MEASFUNC_HDR_T));
        out.minMeasRadius = header.minMeasRadius;
        if (header.propOffset != 0 && !BlockProperties(header.propOffset, out)) {
            return VEXO::ERR_BAD_DATA;
        }
        // Differences refer to functions anywhere in the record: they are read in a second pass.
        for (int pass = 0; pass < 2; ++pass) {
            MEASFUNC_HDR_T record{};
            for (std::size_t at = headerBytes; at < mSize;) {
                if (!Copy(at, mHdrSize, &record, sizeof record, records::kMetaMeasFuncHdr)) {
                    return VEXO::ERR_BAD_DATA;
                }
                if ((record.measFuncType == MFUNC_DIFF) == (pass == 1) && !Record(at, record, out)) {
                    return VEXO::ERR_BAD_DATA;
                }
                if (record.nextFuncOffset == 0) {
                    break;
                }
                at += record.nextFuncOffset;
            }
        }
        return VEXO::RES_OK;
    }

private:
    // Copies length bytes at offset into the front of a structure and turns them; false when they reach
    // past the record.
    bool Copy(std::size_t offset, std::size_t length, void* target, std::size_t targetSize,
              const SI_STRUCT_METADATA_T* table) const {
        length = std::min(length, targetSize);
        if (!Inside(offset, length)) {
            return false;
        }
        std::array<unsigned char, sizeof(MF_ISOTHERM_FUNC_DEF_DATA_T) + sizeof(MEASFUNC_HDR_T)> staging{};
        std::memcpy(staging.data(), mBytes + offset, length);
        if (mSwapped && table != nullptr) {
            EndianSwapStruct(staging.data(), length, table);
        }
        std::memcpy(target, staging.data(), length);
        return true;
    }
    bool Inside(std::size_t offset, std::size_t length) const {
        return offset <= mSize && length <= mSize - offset;
    }

    bool BlockProperties(std::size_t at, Decoded& out) {
        // Each property starts after the one before it, so the walk ends.
        while (true) {
            MF_PROPERTY_HDR prop{};
            if (!Copy(at, sizeof prop, &prop, sizeof prop, records::kMetaPropertyHdr)) {
                return false;
            }
            if (prop.type == records::kMeasurePropGrid) {
                MH_PROP_GRID_T grid{};
                const std::size_t gridAt = at + sizeof prop;
                if (!Copy(gridAt, sizeof grid, &grid, sizeof grid, records::kMetaPropGrid) ||
                    !Inside(gridAt + sizeof grid, grid.maskSize)) {
                    return false;
                }
                out.hasGrid = true;
                out.gridCols = grid.cols;
                out.gridRows = grid.rows;
                const std::uint8_t* mask = mBytes + gridAt + sizeof grid;
                out.gridMask.assign(mask, mask + grid.maskSize);
            }
            if (prop.nextProp == 0) {
                return true;
            }
            if (prop.nextProp < sizeof prop) {
                return false;
            }
            at += prop.nextProp;
        }
    }

    // One record; false when it reaches outside the record.
    bool Record(std::size_t at, MEASFUNC_HDR_T& header, Decoded& out) {
        if (header.ownerFuncType > MFUNC_FREEFORM_CHUNK) {
            header.ownerFuncType = 0;
        }
        const std::size_t dataAt = at + mHdrSize;
        const std::size_t labelAt = dataAt + header.typeDepDataSize;
        const std::size_t propsAt = labelAt + header.labelSize;
        if (!Inside(dataAt, header.typeDepDataSize) || !Inside(labelAt, header.labelSize) ||
            (header.nextFuncOffset != 0 && header.nextFuncOffset < propsAt - at)) {
            return false;
        }
        const unsigned type = header.measFuncType;
        const unsigned id = header.measFuncId;
        const FileFunc* owner = nullptr;
        if (header.ownerFuncType != 0) {
            const unsigned ownerType =
                header.ownerFuncType == MFUNC_FREEFORM_BOX ? unsigned{MFUNC_BOX} : header.ownerFuncType;
            owner = FindFile(ownerType, header.ownerFuncId);
            if (owner == nullptr) {
                mPart.OptionalPrint("Skipping function of type %d id %d due to non existing owner function",
                                    type, id);
                return true;
            }
        }
        if (type >= CMeasureData::kTypeCount) {
            mPart.OptionalPrint("Skipping -- function type %d is not supported at all under this software",
                                type);
            return true;
        }
        const unsigned countType = type == MFUNC_FREEFORM_BOX ? MFUNC_BOX : type;
        if (!CMeasureData::AcceptsCount(type, mCount[type] + 1) ||
            !CMeasureData::AcceptsCount(countType, mCount[countType] + 1)) {
            mPart.OptionalPrint("Skipping -- already max num functions of type %d id %d", type, id);
            return true;
        }
        const unsigned major = header.typeDepFormatRev >> 8;
        const unsigned wanted = CMeasureData::RecordRevision(type) >> 8;
        if (type == MFUNC_NONE || type == MFUNC_UNUSED_10) {
            return true;
        }
        if (major != wanted) {
            if (type != MFUNC_POLYLINE && type != MFUNC_FREEFORM_CHUNK) {
                mPart.OptionalPrint("skipped function %u of non-supported version %uh", type,
                                    static_cast<unsigned>(header.typeDepFormatRev));
            }
            return true;
        }
        if (type == MFUNC_CURSOR) {
            return Cursor(dataAt, header, owner, out);
        }
        if (type == MFUNC_FREEFORM_CHUNK) {
            return MaskChunk(dataAt, header, owner, out);
        }
        FuncDesc desc;
        desc.type = countType;
        desc.id = mCount[countType] + 1;
        desc.header = header;
        bool made = true;
        if (!TypeData(dataAt, header, desc, made)) {
            return false;
        }
        if (!made) {
            return true;
        }
        if (!Placeable(mPart, desc)) {
            mPart.OptionalPrint("skipped function %u id %u: its geometry does not fit the image", type, id);
            return true;
        }
        ++mCount[countType];
        if (header.labelSize != 0) {
            desc.label = Label(labelAt, std::min<unsigned>(header.labelSize, kLabelBytes));
        }
        if (header.propOffset != 0 &&
            !FuncProperties(propsAt, header.nextFuncOffset != 0 ? at + header.nextFuncOffset : mSize, desc)) {
            return false;
        }
        // owner points into mFiles: taken before the list grows.
        if (owner != nullptr) {
            desc.ownerType = owner->newType;
            desc.ownerId = owner->newId;
        } else {
            desc.ownerType = 0;
            desc.ownerId = header.ownerFuncId;
        }
        mFiles.push_back({countType, id, countType, desc.id});
        out.funcs.push_back(std::move(desc));
        return true;
    }

    // The structure T at the data, from at most typeDepDataSize bytes; bytes the record lacks stay as the
    // previous record of the type left them.
    template <typename T>
    bool Data(std::size_t dataAt, const MEASFUNC_HDR_T& header, T& data, const SI_STRUCT_METADATA_T* table) {
        return Copy(dataAt, header.typeDepDataSize, &data, sizeof data, table);
    }

    bool TypeData(std::size_t dataAt, const MEASFUNC_HDR_T& header, FuncDesc& desc, bool& made) {
        switch (header.measFuncType) {
            case MFUNC_SPOT:
                if (!Data(dataAt, header, mSpot, records::kMetaSpotDef)) {
                    return false;
                }
                desc.geom = {mSpot.x, mSpot.y};
                return true;
            case MFUNC_BOX:
            case MFUNC_FREEFORM_BOX:
                if (!Data(dataAt, header, mBox, records::kMetaBoxDef)) {
                    return false;
                }
                desc.geom = {mBox.x, mBox.y, mBox.width, mBox.height};
                return true;
            case MFUNC_CIRCLE: {
                if (!Data(dataAt, header, mEllipse, records::kMetaEllipseDef)) {
                    return false;
                }
                const auto r1 = static_cast<float>(
                    std::hypot(mEllipse.x1 - mEllipse.xcentre, mEllipse.y1 - mEllipse.ycentre));
                const auto r2 = static_cast<float>(
                    std::hypot(mEllipse.x2 - mEllipse.xcentre, mEllipse.y2 - mEllipse.ycentre));
                if (CMeasureData::UseEllipse()) {
                    desc.geom = {mEllipse.xcentre, mEllipse.ycentre, static_cast<int>(r1),
                                 static_cast<int>(r2)};
                } else if (std::fabs(r1 - r2) > 2.0f) {
                    mPart.OptionalPrint("skipping invalid circle %u r1: %f r2: %f", desc.id,
                                        static_cast<double>(r1), static_cast<double>(r2));
                    made = false;
                } else {
                    desc.geom = {mEllipse.xcentre, mEllipse.ycentre, static_cast<int>((r1 + r2) / 2.0f)};
                }
                return true;
            }
            case MFUNC_LINE:
                if (!Data(dataAt, header, mLine, records::kMetaLineDef)) {
                    return false;
                }
                desc.geom = {mLine.xstart, mLine.ystart, mLine.xend, mLine.yend};
                return true;
            case MFUNC_ISOTHERM:
                if (!Data(dataAt, header, mIso, records::kMetaIsothermDef)) {
                    return false;
                }
                made = (CMIsotherm::GetAllowedTypes() >> (mIso.type % 32) & 1u) != 0;
                if ((desc.header.measCalcMask & 0x2) != 0) {
                    desc.header.measCalcMask = 0x14;
                }
                desc.iso = mIso;
                return true;
            case MFUNC_REFTEMP:
                if (!Data(dataAt, header, mRef, records::kMetaReferenceDef)) {
                    return false;
                }
                desc.refValue = mRef.value;
                return true;
            case MFUNC_DIFF: {
                if (!Data(dataAt, header, mDiff, records::kMetaDifferenceDef)) {
                    return false;
                }
                const FileFunc* a = FindFile(mDiff.funcTypeA, mDiff.funcIdA);
                const FileFunc* b = FindFile(mDiff.funcTypeB, mDiff.funcIdB);
                made = a != nullptr && b != nullptr;
                if (made) {
                    desc.diff = {a->newType, a->newId, mDiff.funcResA, b->newType, b->newId, mDiff.funcResB};
                }
                return true;
            }
            case MFUNC_POLYLINE:
                return Polyline(dataAt, header, desc, made);
            case MFUNC_SCRIPT:
                return Script(dataAt, header, desc);
            default:
                made = false;
                return true;
        }
    }

    bool Polyline(std::size_t dataAt, const MEASFUNC_HDR_T& header, FuncDesc& desc, bool& made) {
        if (!Data(dataAt, header, mPoly, records::kMetaPolyDef)) {
            return false;
        }
        if (mPoly.pointDataSize != sizeof(MF_POLYPT_FUNC_DEF_DATA_T)) {
            mPart.OptionalPrint("skipped function %d (MF_POLYLINE): Expected point data size %u, but got %zu",
                                header.measFuncType, static_cast<unsigned>(mPoly.pointDataSize),
                                sizeof(MF_POLYPT_FUNC_DEF_DATA_T));
            made = false;
            return true;
        }
        const std::size_t length = std::size_t{mPoly.numPoints} * sizeof(MF_POLYPT_FUNC_DEF_DATA_T);
        if (mPoly.firstPointOffset > header.typeDepDataSize ||
            length > std::size_t{header.typeDepDataSize} - mPoly.firstPointOffset) {
            return false;
        }
        desc.points.resize(mPoly.numPoints);
        for (std::size_t i = 0; i < desc.points.size(); ++i) {
            Copy(dataAt + mPoly.firstPointOffset + 4 * i, 4, &desc.points[i], 4, records::kMetaPolyPoint);
        }
        return true;
    }

    // A text inside the script's data: up to its terminator or its length, whichever comes first.
    bool ScriptText(std::size_t dataAt, const MEASFUNC_HDR_T& header, std::uint32_t offset,
                    std::uint32_t length, std::string& out) const {
        if (offset == 0) {
            return true;
        }
        if (offset > header.typeDepDataSize || length > header.typeDepDataSize - offset) {
            return false;
        }
        const auto* text = reinterpret_cast<const char*>(mBytes + dataAt + offset);
        out.assign(text, strnlen(text, length));
        return true;
    }

    bool Script(std::size_t dataAt, const MEASFUNC_HDR_T& header, FuncDesc& desc) {
        if (!Data(dataAt, header, mScript, records::kMetaScriptDef)) {
            return false;
        }
        return ScriptText(dataAt, header, mScript.textOffset, mScript.textLength, desc.script) &&
               ScriptText(dataAt, header, mScript.paramOffset, mScript.paramLength, desc.params);
    }

    std::wstring Label(std::size_t at, unsigned bytes) const {
        std::array<UTF16, kLabelBytes / 2> units{};
        const std::size_t count =
            bytes / 2 == 0 ? 0 : bytes / 2 - 1;  // the last unit is the terminator's place
        for (std::size_t i = 0; i < count; ++i) {
            std::memcpy(&units[i], mBytes + at + 2 * i, 2);
            if (mSwapped) {
                SwapShort(reinterpret_cast<unsigned char*>(&units[i]));
            }
        }
        std::size_t length = 0;
        while (length < count && units[length] != 0) {
            ++length;
        }
        std::array<UTF32, kLabelBytes / 2> wide{};
        const UTF16* source = units.data();
        UTF32* target = wide.data();
        ConvertUTF16toUTF32(&source, units.data() + length, &target, wide.data() + wide.size(),
                            lenientConversion);
        std::wstring label;
        for (const UTF32* c = wide.data(); c != target; ++c) {
            label.push_back(static_cast<wchar_t>(*c));
        }
        return label;
    }

    // The properties stay within their record (end: where the next one starts).
    bool FuncProperties(std::size_t at, std::size_t end, FuncDesc& desc) {
        while (true) {
            MF_PROPERTY_HDR prop{};
            if (at + sizeof prop > end ||
                !Copy(at, sizeof prop, &prop, sizeof prop, records::kMetaPropertyHdr)) {
                return false;
            }
            if (prop.type == records::kMeasurePropRef) {
                if (at + sizeof prop + sizeof desc.ref > end ||
                    !Copy(at + sizeof prop, sizeof desc.ref, &desc.ref, sizeof desc.ref,
                          records::kMetaPropRef)) {
                    return false;
                }
                desc.reference = true;
            }
            if (prop.nextProp < sizeof prop || prop.type < 1 || prop.type > 4) {
                return true;
            }
            at += prop.nextProp;
        }
    }

    bool Cursor(std::size_t dataAt, const MEASFUNC_HDR_T& header, const FileFunc* owner, Decoded& out) {
        if (!Data(dataAt, header, mCursor, records::kMetaCursorDef)) {
            return false;
        }
        if (owner == nullptr) {
            mPart.OptionalPrint("skipped cursor %d since prefFunc was not found... ERROR!!",
                                header.measFuncId);
            return true;
        }
        FuncDesc* target = FindNew(out, owner->newType, owner->newId);
        if (target == nullptr || (target->type != MFUNC_LINE && target->type != MFUNC_POLYLINE)) {
            mPart.OptionalPrint("skipped cursor %d since owner line has not been created yet... ERROR!!",
                                header.measFuncId);
            return true;
        }
        target->cursor = mCursor.curPos;
        return true;
    }

    bool MaskChunk(std::size_t dataAt, const MEASFUNC_HDR_T& header, const FileFunc* owner, Decoded& out) {
        if (header.typeDepDataSize < sizeof(MF_MASK_BITMAP_FUNC_DEF_DATA_T) ||
            !Data(dataAt, header, mChunk, records::kMetaMaskBitmapDef)) {
            return false;
        }
        if (mChunk.type == records::kMeasureMaskChunk) {
            const std::size_t chunk = header.typeDepDataSize - sizeof(MF_MASK_BITMAP_FUNC_DEF_DATA_T);
            const std::uint8_t* bytes = mBytes + dataAt + sizeof(MF_MASK_BITMAP_FUNC_DEF_DATA_T);
            if (!mCollecting) {
                // Every mask byte comes from the record: a larger total cannot be real.
                const std::uint64_t total = std::uint64_t{chunk} + mChunk.sizeRemaining;
                if (total > mSize) {
                    return false;
                }
                mCollecting = true;
                mMaskTotal = static_cast<std::size_t>(total);
                mMaskOwner = header.ownerFuncId;
                mMask.clear();
                mMask.reserve(mMaskTotal);
            } else if (header.ownerFuncId != mMaskOwner) {
                mPart.OptionalPrint("skipped mask bitmap %d since owner box is wrong ... ERROR!!",
                                    header.measFuncId);
                mCollecting = false;
                mMask.clear();
                return true;
            }
            if (chunk > mMaskTotal - mMask.size()) {
                return false;
            }
            mMask.insert(mMask.end(), bytes, bytes + chunk);
        }
        if (!mCollecting || mChunk.sizeRemaining != 0) {
            return true;
        }
        mCollecting = false;
        // The exact length, or a total rounded up to whole words.
        if (mMask.size() != mMaskTotal && measure_record::RoundUp4(mMask.size()) != mMaskTotal) {
            mPart.OptionalPrint("mask bitmap %u size wrong. should be %u but is %u ERROR!!",
                                static_cast<unsigned>(header.measFuncId), static_cast<unsigned>(mMaskTotal),
                                static_cast<unsigned>(mMask.size()));
            return true;
        }
        if (owner == nullptr) {
            return true;
        }
        FuncDesc* box = FindNew(out, MFUNC_BOX, owner->newId);
        if (box == nullptr) {
            mPart.OptionalPrint("skipped mask bitmap %d since owner box has not been created yet... ERROR!!",
                                header.measFuncId);
            return true;
        }
        box->mask = std::move(mMask);
        mMask.clear();
        return true;
    }

    const FileFunc* FindFile(unsigned type, unsigned id) const {
        for (const FileFunc& file : mFiles) {
            if (file.type == type && file.fileId == id) {
                return &file;
            }
        }
        return nullptr;
    }
    static FuncDesc* FindNew(Decoded& out, unsigned type, unsigned id) {
        for (FuncDesc& desc : out.funcs) {
            if (desc.type == type && desc.id == id) {
                return &desc;
            }
        }
        return nullptr;
    }

    CMeasureData& mPart;
    const std::uint8_t* mBytes;
    std::size_t mSize;
    bool mSwapped = false;
    std::size_t mHdrSize = sizeof(MEASFUNC_HDR_T);
    std::array<unsigned, CMeasureData::kTypeCount> mCount{};
    std::vector<FileFunc> mFiles;
    // The last data of each type, which a short record only partly overwrites.
    MF_SPOT_FUNC_DEF_DATA_T mSpot{};
    MF_BOX_FUNC_DEF_DATA_T mBox{};
    MF_ELLIPSE_FUNC_DEF_DATA_T mEllipse{};
    MF_LINE_FUNC_DEF_DATA_T mLine{};
    MF_CURSOR_FUNC_DEF_DATA_T mCursor{};
    MF_ISOTHERM_FUNC_DEF_DATA_T mIso{};
    MF_REFERENCE_FUNC_DEF_DATA_T mRef{};
    MF_DIFFERENCE_FUNC_DEF_DATA_T mDiff{};
    MF_POLY_FUNC_DEF_DATA_T mPoly{};
    MF_SCRIPT_FUNC_DEF_DATA_T mScript{};
    MF_MASK_BITMAP_FUNC_DEF_DATA_T mChunk{};
    bool mCollecting = false;
    std::size_t mMaskTotal = 0;
    unsigned mMaskOwner = 0;
    std::vector<std::uint8_t> mMask;
};

// The geometry and type data of a description, through the shape's own checks; false when refused.
bool ApplyShape(CMeasureFunc& func, const FuncDesc& desc) {
    const auto ok = [](RESULT result) { return result == VEXO::RES_OK || result == VEXO::ERR_NO_CHANGE; };
    const auto& g = desc.geom;
    if (auto* spot = dynamic_cast<CMSpot*>(&func)) {
        return ok(spot->SetPos(g[0], g[1]));
    }
    if (auto* box = dynamic_cast<CMBox*>(&func)) {
        if (!ok(box->SetPos(g[0], g[1], g[2], g[3]))) {
            return false;
        }
        // A mask that does not fit the box is dropped; the box stays.
        if (!desc.mask.has_value() ||
            box->SetFreeFormMask(desc.mask->data(), static_cast<unsigned>(desc.mask->size())) !=
                VEXO::RES_OK) {
            box->SetFreeFormCommand(CMBox::FREE_FORM_CMD_CLEAR);
        }
        return true;
    }
    if (auto* circle = dynamic_cast<CMCircle*>(&func)) {
        return !CMeasureData::UseEllipse() && ok(circle->SetPos(g[0], g[1], g[2]));
    }
    if (auto* ellipse = dynamic_cast<CMEllipse*>(&func)) {
        return CMeasureData::UseEllipse() && ok(ellipse->SetPos(g[0], g[1], g[2], g[3]));
    }
    if (auto* line = dynamic_cast<CMLine*>(&func)) {
        const unsigned cursor = desc.cursor.value_or(0);
        return ok(line->SetPos(g[0], g[1], g[2], g[3], cursor)) ||
               ok(line->SetPos(g[0], g[1], g[2], g[3], 0));
    }
    if (auto* poly = dynamic_cast<CMPolyLine*>(&func)) {
        if (!ok(poly->SetPointsData(desc.points.data(), static_cast<unsigned>(desc.points.size())))) {
            return false;
        }
        poly->SetCurPos(desc.cursor.value_or(0));
        return true;
    }
    if (auto* iso = dynamic_cast<CMIsotherm*>(&func)) {
        const MF_ISOTHERM_FUNC_DEF_DATA_T& d = desc.iso;
        const YCBCR_T colour{d.colY, d.colCb, d.colCr};
        const auto type = static_cast<MFIsoType>(d.type);
        const auto attr = static_cast<MFIsoAttr>(d.attr);
        const auto color = static_cast<MFIsoCol>(d.color);
        iso->SetIsotherm(type, attr, color, &colour, CMIsotherm::kKeepSignal, CMIsotherm::kKeepSignal, false);
        if (d.valType == 2) {
            float high = 0.0f;
            float low = 0.0f;
            std::memcpy(&high, &d.high, sizeof high);
            std::memcpy(&low, &d.low, sizeof low);
            iso->RequestLevels(false, high, low);
        } else {
            iso->RequestLevels(true, static_cast<int>(d.high), static_cast<int>(d.low));
        }
        return true;
    }
    if (auto* ref = dynamic_cast<CMRef*>(&func)) {
        ref->SetRefVal(desc.refValue, false);
        return true;
    }
    if (auto* diff = dynamic_cast<CMDiff*>(&func)) {
        diff->SetTerm(0, static_cast<MFUNC_TYPE_T>(desc.diff[0]), desc.diff[1],
                      static_cast<MFRidEnum>(desc.diff[2]));
        diff->SetTerm(1, static_cast<MFUNC_TYPE_T>(desc.diff[3]), desc.diff[4],
                      static_cast<MFRidEnum>(desc.diff[5]));
        return true;
    }
    if (auto* script = dynamic_cast<CMScript*>(&func)) {
        script->SetScript(CText(desc.script.c_str()));
        script->SetScriptParameters(CText(desc.params.c_str()));
        return true;
    }
    return false;
}

void Apply(CMeasureFunc& func, const FuncDesc& desc, bool oldBlock) {
    if (!ApplyShape(func, desc)) {
        func.SetActive(false);
        return;
    }
    const MEASFUNC_HDR_T& h = desc.header;
    func.SetOwnerFunc(desc.ownerType, desc.ownerId);
    func.SetActive(true);
    func.SetCalcMask(h.measCalcMask);
    func.SetPrioFunc(static_cast<MFRidEnum>(h.measPrioRes));
    func.SetLocalParamMask(static_cast<std::uint16_t>(h.localParamMask | (oldBlock ? MFLOP_DEFAULT : 0)));
    func.SetUsesGrid((h.localParamMask & MFLOP_GRID) != 0);
    func.SetLocalEmissivity(h.emiss);
    func.SetLocalDistance(h.dist);
    func.SetLocalTAmb(h.tAmb);
    func.SetLabel(desc.label.c_str());
    if (desc.reference) {
        func.SetReference(true);
        func.SetReferenceTemp(VEXO::CTemperature(static_cast<double>(desc.ref.temp)));
        func.SetReferenceType(static_cast<MFRidEnum>(desc.ref.type));
    }
}

}  // namespace

RESULT CMeasureData::InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned version = 0;
    const RESULT got = value.GetTransparent(&bytes, size, version, VEXO::CResourceValue::COPY_REFERENCE);
    if (got != VEXO::RES_OK) {
        VEXO::SysLogExt::PrintF(2, "%s[%p](val=%p, eLockAndNotify=%u): 0x%X", kInsertSig,
                                static_cast<void*>(this), static_cast<void*>(&value),
                                static_cast<unsigned>(lockAndNotify), got);
        return got;
    }
    if (size == 0) {
        return VEXO::RES_OK;
    }
    if (bytes == nullptr || version >> 8 != 1) {
        VEXO::SysLogExt::PrintF(2, "%s[%p](val=%p, eLockAndNotify=%u): ERR_BAD_DATA", kInsertSig,
                                static_cast<void*>(this), static_cast<void*>(&value),
                                static_cast<unsigned>(lockAndNotify));
        return VEXO::ERR_BAD_DATA;
    }
    const bool oldBlock = (version & 0xFF) <= 1;
    Decoded decoded;
    if (RecordReader(*this, reinterpret_cast<const std::uint8_t*>(bytes), size).Decode(decoded) !=
        VEXO::RES_OK) {
        VEXO::SysLogExt::PrintF(2, "%s[%p](val=%p, eLockAndNotify=%u): ERR_BAD_DATA", kInsertSig,
                                static_cast<void*>(this), static_cast<void*>(&value),
                                static_cast<unsigned>(lockAndNotify));
        return VEXO::ERR_BAD_DATA;
    }
    mMinMeasRadius = decoded.minMeasRadius;
    if (decoded.hasGrid) {
        mGridCols = decoded.gridCols;
        mGridRows = decoded.gridRows;
        mGridMask = std::move(decoded.gridMask);
        if (ApplyGridRule() != VEXO::RES_OK || !mGridValid) {
            mGridValid = false;
            mGridMap.clear();
        }
    }
    SetReferenceFunc(MFUNC_NONE, 0);
    ForEachFunc(
        [&](CMeasureFunc& func) {
            for (const FuncDesc& desc : decoded.funcs) {
                if (desc.type == func.FuncType() && desc.id == func.Id()) {
                    Apply(func, desc, oldBlock);
                    return;
                }
            }
            func.SetActive(false);
            func.SetMFROverride(MFR_STATE_UNDEF);
        },
        false);
    if (mTraceConversions) {
        PrintData(0, nullptr);
    }
    UpdateInsertCount();
    Updated(nullptr);
    return VEXO::RES_OK;
}
