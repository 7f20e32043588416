// Writing the measurement record: the active functions in an order where every owned function follows its
// owner, each as a header, its data, its label and (for the reference) its reference property; a box's
// free-form mask as chunk records and a line's or polyline's cursor as a record of its own behind it; the
// grid last. The size is computed by the same walk that writes, so the two always agree.

#include <imagefile/measurement/measure_data.h>

#include <algorithm>
#include <cstring>
#include <deque>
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
#include <imagefile/records/measure_record_data.h>
#include <vexo/platform/textconv.h>
#include <vexo/resource_value.h>

#include "measure_record_layout.h"

using VEXO::RESULT;

namespace {

using measure_record::RoundUp4;

bool Written(unsigned type) {
    switch (type) {
        case MFUNC_SPOT:
        case MFUNC_BOX:
        case MFUNC_CIRCLE:
        case MFUNC_LINE:
        case MFUNC_ISOTHERM:
        case MFUNC_REFTEMP:
        case MFUNC_DIFF:
        case MFUNC_POLYLINE:
        case MFUNC_SCRIPT:
        case MFUNC_FREEFORM_BOX:
            return true;
        default:
            return false;
    }
}

// The label's UTF-16 units, at most one per character, so that the terminator always fits.
std::vector<UTF16> LabelUnits(const wchar_t* label) {
    std::size_t chars = 0;
    while (chars < CMarkerBase::kMaxLabel && label[chars] != 0) {
        ++chars;
    }
    std::vector<UTF16> units(chars);
    const auto* source = reinterpret_cast<const UTF32*>(label);
    UTF16* target = units.data();
    ConvertUTF32toUTF16(&source, source + chars, &target, units.data() + units.size(), lenientConversion);
    units.resize(static_cast<std::size_t>(target - units.data()));
    return units;
}

unsigned LabelSize(const wchar_t* label) {
    std::size_t chars = 0;
    while (chars < CMarkerBase::kMaxLabel && label[chars] != 0) {
        ++chars;
    }
    return RoundUp4(static_cast<unsigned>(2 * (chars + 1)));
}

// The free-form mask of a box that has one.
std::span<const unsigned char> FreeFormMask(const CMeasureFunc& func) {
    const auto* box = dynamic_cast<const CMBox*>(&func);
    const unsigned char* bytes = nullptr;
    unsigned length = 0;
    if (box == nullptr || box->GetFreeFormMask(&bytes, length) != VEXO::RES_OK || bytes == nullptr ||
        length == 0) {
        return {};
    }
    return {bytes, length};
}

class Out {
public:
    // Null buffer: only counts.
    explicit Out(std::uint8_t* buffer) : mBuffer(buffer) {}
    template <typename T>
    void Put(const T& value) {
        Bytes(&value, sizeof value);
    }
    void Bytes(const void* bytes, std::size_t length) {
        if (mBuffer != nullptr && length != 0) {
            std::memcpy(mBuffer + mPos, bytes, length);
        }
        mPos += length;
    }
    void Zeros(std::size_t length) { mPos += length; }  // the buffer starts zeroed
    void PadTo4() { mPos = RoundUp4(mPos); }
    std::size_t Pos() const { return mPos; }
    template <typename T>
    void PatchAt(std::size_t at, const T& value) {
        if (mBuffer != nullptr) {
            std::memcpy(mBuffer + at, &value, sizeof value);
        }
    }

private:
    std::uint8_t* mBuffer;
    std::size_t mPos = 0;
};

}  // namespace

namespace measure_record {

std::size_t FunctionRecordSize(const CMeasureData& part, const CMeasureFunc& func) {
    const std::size_t body = CMeasureData::kFuncHeaderSize +
                             part.GetMFuncDataSize(func.FuncType(), func.Id()) + LabelSize(func.GetLabel());
    return RoundUp4(body + (func.IsReference() ? sizeof(MF_PROPERTY_HDR) + sizeof(MF_PROP_REF_T) : 0));
}

std::vector<CMeasureFunc*> WriteOrder(const CMeasureData& part, CMarkerBaseList* list) {
    // Owned functions wait once at the end for their owner; one still missing it then is left out.
    std::deque<std::pair<CMeasureFunc*, bool>> pending;
    for (CMarkerBase* marker = list != nullptr ? list->GetMarkerList() : nullptr; marker != nullptr;
         marker = marker->GetNext()) {
        auto* func = dynamic_cast<CMeasureFunc*>(marker);
        if (func != nullptr && marker->IsActive() && Written(func->FuncType()) &&
            FunctionRecordSize(part, *func) <= 0xFFFF) {
            pending.emplace_back(func, false);
        }
    }
    std::vector<CMeasureFunc*> order;
    while (!pending.empty()) {
        auto [func, deferred] = pending.front();
        pending.pop_front();
        unsigned ownerType = 0;
        unsigned ownerId = 0;
        func->GetOwnerFunc(ownerType, ownerId);
        const bool ready =
            ownerType == 0 || std::any_of(order.begin(), order.end(), [&](const CMeasureFunc* f) {
                return f->FuncType() == ownerType && f->Id() == ownerId;
            });
        if (ready) {
            order.push_back(func);
        } else if (!deferred) {
            pending.emplace_back(func, true);
        }
    }
    return order;
}

}  // namespace measure_record

unsigned CMeasureData::GetMFuncDataSize(unsigned type, unsigned id) const {
    bool active = false;
    switch (type) {
        case MFUNC_POLYLINE: {
            const CMPolyLine* poly = GetMPolyLine(id, active);
            return poly != nullptr ? sizeof(MF_POLY_FUNC_DEF_DATA_T) + 4u * poly->GetNumPoints() : 0;
        }
        case MFUNC_SCRIPT: {
            const CMScript* script = GetMScript(id, active);
            if (script == nullptr) {
                return 0;
            }
            CText text;
            CText params;
            script->GetScript(text);
            script->GetScriptParameters(params);
            return static_cast<unsigned>(sizeof(MF_SCRIPT_FUNC_DEF_DATA_T) + text.View().size() + 1 +
                                         params.View().size() + 1);
        }
        case MFUNC_ISOTHERM: {
            const CMIsotherm* iso = GetMIsotherm(id, active);
            if (iso == nullptr) {
                return 0;
            }
            return iso->GetColor() == MFISO_YCBCR ? sizeof(MF_ISOTHERM_FUNC_DEF_DATA_T)
                                                  : records::kIsothermShortSize;
        }
        default:
            return RecordDataSize(type);
    }
}

namespace {

// Writes (or, with a null buffer, measures) the record of the functions in order.
class RecordWriter {
public:
    RecordWriter(const CMeasureData& part, std::uint8_t* buffer) : mPart(part), mOut(buffer) {}

    std::size_t Write(const std::vector<CMeasureFunc*>& order) {
        if (order.empty()) {
            return 0;
        }
        mOut.Put(MEASURE_HDR_T{records::kMeasureEndianTest, measure_record::kHdrSize,
                               CMeasureData::kFuncHeaderSize, mPart.GetMinMeasRadius(), 0, 0});
        for (CMeasureFunc* func : order) {
            Function(*func);
            if (const auto mask = FreeFormMask(*func); !mask.empty()) {
                Mask(*func, mask);
            }
            if (func->FuncType() == MFUNC_LINE || func->FuncType() == MFUNC_POLYLINE) {
                Cursor(*func);
            }
        }
        mOut.PatchAt(mLast + offsetof(MEASFUNC_HDR_T, nextFuncOffset), std::uint16_t{0});
        Grid();
        return mOut.Pos();
    }

private:
    void Function(CMeasureFunc& func) {
        const unsigned type = func.FuncType();
        const unsigned id = func.Id();
        const unsigned dataSize = mPart.GetMFuncDataSize(type, id);
        const unsigned labelSize = LabelSize(func.GetLabel());
        const bool reference = func.IsReference();
        const unsigned body = CMeasureData::kFuncHeaderSize + dataSize + labelSize;
        const auto* box = dynamic_cast<const CMBox*>(&func);
        unsigned ownerType = 0;
        unsigned ownerId = 0;
        func.GetOwnerFunc(ownerType, ownerId);
        MEASFUNC_HDR_T header{};
        header.nextFuncOffset = static_cast<std::uint16_t>(measure_record::FunctionRecordSize(mPart, func));
        header.typeDepFormatRev = static_cast<std::uint16_t>(mPart.GetMFuncRev(type, id));
        header.typeDepDataSize = static_cast<std::uint16_t>(dataSize);
        header.labelSize = static_cast<std::uint16_t>(labelSize);
        header.propOffset = static_cast<std::uint16_t>(reference ? body : 0);
        header.measFuncType = static_cast<std::uint16_t>(
            box != nullptr && box->GetFreeFormState() == CMBox::FREE_FORM_VALID ? MFUNC_FREEFORM_BOX : type);
        header.measFuncId = static_cast<std::uint16_t>(id);
        header.ownerFuncType = static_cast<std::uint16_t>(ownerType);
        header.ownerFuncId = static_cast<std::uint16_t>(ownerId);
        header.measCalcMask = func.GetCalcMask();
        header.measPrioRes = static_cast<std::uint16_t>(func.GetPrioFunc());
        header.localParamMask = func.GetLocalParamMask();
        header.emiss = func.GetLocalEmissivity();
        header.dist = func.GetLocalDistance();
        header.tAmb = func.GetLocalTAmb();
        mLast = mOut.Pos();
        mOut.Put(header);
        const std::size_t dataStart = mOut.Pos();
        Data(func);
        mOut.Zeros(dataStart + dataSize - mOut.Pos());
        const std::vector<UTF16> units = LabelUnits(func.GetLabel());
        mOut.Bytes(units.data(), units.size() * sizeof(UTF16));
        mOut.Zeros(dataStart + dataSize + labelSize - mOut.Pos());
        if (reference) {
            VEXO::CTemperature temp(0.0);
            func.GetReferenceTemp(temp);
            mOut.Put(MF_PROPERTY_HDR{records::kMeasurePropRef, 0});
            mOut.Put(MF_PROP_REF_T{static_cast<float>(temp.Value(VEXO::CTemperature::TEMP_UNIT_KELVIN)),
                                   static_cast<std::uint16_t>(func.GetReferenceType()), 0});
        }
        mOut.PadTo4();
    }

    void Data(CMeasureFunc& func) {
        int a = 0, b = 0, c = 0, d = 0;
        unsigned cursor = 0;
        if (auto* spot = dynamic_cast<CMSpot*>(&func)) {
            spot->GetPos(a, b);
            mOut.Put(MF_SPOT_FUNC_DEF_DATA_T{I16(a), I16(b)});
        } else if (auto* box = dynamic_cast<CMBox*>(&func)) {
            box->GetPos(a, b, c, d);
            mOut.Put(MF_BOX_FUNC_DEF_DATA_T{I16(a), I16(b), I16(c), I16(d)});
        } else if (auto* circle = dynamic_cast<CMCircle*>(&func)) {
            circle->GetPos(a, b, c);
            mOut.Put(MF_ELLIPSE_FUNC_DEF_DATA_T{I16(a), I16(b), I16(a), I16(b - c), I16(a + c), I16(b)});
        } else if (auto* ellipse = dynamic_cast<CMEllipse*>(&func)) {
            ellipse->GetPos(a, b, c, d);
            mOut.Put(MF_ELLIPSE_FUNC_DEF_DATA_T{I16(a), I16(b), I16(a + c), I16(b), I16(a), I16(b - d)});
        } else if (auto* line = dynamic_cast<CMLine*>(&func)) {
            line->GetPos(a, b, c, d, cursor);
            mOut.Put(MF_LINE_FUNC_DEF_DATA_T{I16(a), I16(b), I16(c), I16(d)});
        } else if (auto* iso = dynamic_cast<CMIsotherm*>(&func)) {
            Isotherm(*iso);
        } else if (auto* ref = dynamic_cast<CMRef*>(&func)) {
            mOut.Put(MF_REFERENCE_FUNC_DEF_DATA_T{
                static_cast<float>(ref->GetResult().Value(VEXO::CTemperature::TEMP_UNIT_KELVIN))});
        } else if (auto* diff = dynamic_cast<CMDiff*>(&func)) {
            MF_DIFFERENCE_FUNC_DEF_DATA_T data{};
            MFUNC_TYPE_T t = MFUNC_NONE;
            unsigned i = 0;
            MFRidEnum r = MFR_NONE;
            diff->GetTerm(0, t, i, r);
            data.funcTypeA = static_cast<std::uint16_t>(t);
            data.funcIdA = static_cast<std::uint16_t>(i);
            data.funcResA = static_cast<std::uint16_t>(r);
            diff->GetTerm(1, t, i, r);
            data.funcTypeB = static_cast<std::uint16_t>(t);
            data.funcIdB = static_cast<std::uint16_t>(i);
            data.funcResB = static_cast<std::uint16_t>(r);
            mOut.Put(data);
        } else if (auto* poly = dynamic_cast<CMPolyLine*>(&func)) {
            mOut.Put(MF_POLY_FUNC_DEF_DATA_T{poly->GetNumPoints(), sizeof(MF_POLY_FUNC_DEF_DATA_T), 4, 0});
            for (const MF_POLYPT_FUNC_DEF_DATA_T& point : poly->GetPoints()) {
                mOut.Put(point);
            }
        } else if (auto* script = dynamic_cast<CMScript*>(&func)) {
            CText text;
            CText params;
            script->GetScript(text);
            script->GetScriptParameters(params);
            const std::string textBytes(text.View());
            const std::string paramBytes(params.View());
            const auto textLength = static_cast<std::uint32_t>(textBytes.size() + 1);
            constexpr auto kDef = static_cast<std::uint32_t>(sizeof(MF_SCRIPT_FUNC_DEF_DATA_T));
            mOut.Put(MF_SCRIPT_FUNC_DEF_DATA_T{1, kDef, textLength, 0, 0, kDef + textLength,
                                               static_cast<std::uint32_t>(paramBytes.size() + 1), 0});
            mOut.Bytes(textBytes.c_str(), textBytes.size() + 1);
            mOut.Bytes(paramBytes.c_str(), paramBytes.size() + 1);
        }
    }

    void Isotherm(const CMIsotherm& iso) {
        MFIsoAttr attr = MFISO_ATTR_KEEP;
        MFIsoCol color = MFISO_COLOR_KEEP;
        YCBCR_T ycbcr{};
        iso.GetIsoData(nullptr, nullptr, &attr, &color, &ycbcr);
        MF_ISOTHERM_FUNC_DEF_DATA_T data{};
        data.type = static_cast<std::uint16_t>(iso.GetType());
        data.attr = static_cast<std::uint16_t>(attr);
        data.color = static_cast<std::uint16_t>(color);
        // The levels as set, also before an evaluation latched them.
        double high = 0.0;
        double low = 0.0;
        if (iso.GetHeldLevels(high, low)) {
            data.valType = 1;
            data.high = static_cast<std::uint32_t>(static_cast<int>(high));
            data.low = static_cast<std::uint32_t>(static_cast<int>(low));
        } else {
            data.valType = 2;
            const auto fu = static_cast<float>(high);
            const auto fl = static_cast<float>(low);
            std::memcpy(&data.high, &fu, sizeof fu);
            std::memcpy(&data.low, &fl, sizeof fl);
        }
        data.colY = ycbcr.Y;
        data.colCb = ycbcr.Cb;
        data.colCr = ycbcr.Cr;
        mOut.Bytes(&data, color == MFISO_YCBCR ? sizeof data : records::kIsothermShortSize);
    }

    void Mask(const CMeasureFunc& func, std::span<const unsigned char> mask) {
        const auto id = static_cast<std::uint16_t>(func.Id());
        for (std::size_t done = 0; done < mask.size();) {
            const std::size_t chunk =
                std::min<std::size_t>(mask.size() - done, measure_record::kMaxMaskChunk);
            MEASFUNC_HDR_T header{};
            header.nextFuncOffset = static_cast<std::uint16_t>(measure_record::MaskChunkRecordSize(chunk));
            header.typeDepFormatRev =
                static_cast<std::uint16_t>(CMeasureData::RecordRevision(MFUNC_FREEFORM_CHUNK));
            header.typeDepDataSize =
                static_cast<std::uint16_t>(chunk + sizeof(MF_MASK_BITMAP_FUNC_DEF_DATA_T));
            header.measFuncType = MFUNC_FREEFORM_CHUNK;
            header.measFuncId = id;
            header.ownerFuncType = MFUNC_FREEFORM_BOX;
            header.ownerFuncId = id;
            mLast = mOut.Pos();
            mOut.Put(header);
            mOut.Put(MF_MASK_BITMAP_FUNC_DEF_DATA_T{records::kMeasureMaskChunk,
                                                    static_cast<std::uint32_t>(mask.size() - done - chunk)});
            mOut.Bytes(mask.data() + done, chunk);
            mOut.PadTo4();
            done += chunk;
        }
    }

    void Cursor(const CMeasureFunc& func) {
        std::uint32_t cursor = 0;
        if (const auto* line = dynamic_cast<const CMLine*>(&func)) {
            int a = 0, b = 0, c = 0, d = 0;
            unsigned pos = 0;
            line->GetPos(a, b, c, d, pos);
            cursor = pos;
        } else if (const auto* poly = dynamic_cast<const CMPolyLine*>(&func)) {
            cursor = poly->GetCurPos();
        }
        MEASFUNC_HDR_T header{};
        header.nextFuncOffset = measure_record::kCursorRecordSize;
        header.typeDepFormatRev = static_cast<std::uint16_t>(CMeasureData::RecordRevision(MFUNC_CURSOR));
        header.typeDepDataSize = sizeof(MF_CURSOR_FUNC_DEF_DATA_T);
        header.measFuncType = MFUNC_CURSOR;
        header.measFuncId = static_cast<std::uint16_t>(func.Id());
        header.ownerFuncType = static_cast<std::uint16_t>(func.FuncType());
        header.ownerFuncId = static_cast<std::uint16_t>(func.Id());
        header.measCalcMask = 2;
        header.measPrioRes = 1;
        mLast = mOut.Pos();
        mOut.Put(header);
        mOut.Put(MF_CURSOR_FUNC_DEF_DATA_T{cursor});
    }

    void Grid() {
        std::uint16_t cols = 0;
        std::uint16_t rows = 0;
        mPart.GetGridDim(cols, rows);
        const std::vector<std::uint8_t>& mask = mPart.GetGridMask();
        // The block's property offset is 16-bit: a grid behind a longer block is left out.
        if ((cols == 0 && rows == 0 && mask.empty()) || mOut.Pos() > 0xFFFF) {
            return;
        }
        mOut.PatchAt(offsetof(MEASURE_HDR_T, propOffset), static_cast<std::uint16_t>(mOut.Pos()));
        mOut.Put(MF_PROPERTY_HDR{records::kMeasurePropGrid, 0});
        mOut.Put(MH_PROP_GRID_T{cols, rows, static_cast<std::uint16_t>(mask.size()), 0});
        mOut.Bytes(mask.data(), mask.size());
        mOut.PadTo4();
    }

    static std::int16_t I16(int value) { return static_cast<std::int16_t>(value); }

    const CMeasureData& mPart;
    Out mOut;
    std::size_t mLast = measure_record::kHdrSize;
};

}  // namespace

RESULT CMeasureData::GetDataBlockInfo(CMarkerBaseList* list, unsigned& version, unsigned& size,
                                      bool& hasData) {
    size = 0;
    if (list == nullptr) {
        return VEXO::ERR_BAD_DATA;
    }
    const std::size_t total = RecordWriter(*this, nullptr).Write(measure_record::WriteOrder(*this, list));
    if (total == 0) {
        return VEXO::RES_OK;
    }
    size = static_cast<unsigned>(total);
    version = records::kMeasureRecordVersion;
    hasData = true;
    return VEXO::RES_OK;
}

RESULT CMeasureData::ExtractDataBlock(VEXO::CResourceValue& value, CMarkerBaseList* list,
                                      unsigned /*unused*/) {
    if (list == nullptr) {
        return VEXO::ERR_NOT_FOUND;
    }
    const std::vector<CMeasureFunc*> order = measure_record::WriteOrder(*this, list);
    const std::size_t size = RecordWriter(*this, nullptr).Write(order);
    if (size == 0) {
        return VEXO::ERR_NOT_FOUND;
    }
    std::vector<std::uint8_t> buffer(size, 0);
    RecordWriter(*this, buffer.data()).Write(order);
    if (value.Type() != VEXO::CResourceValue::RES_VAL_TRANSPARENT) {
        value.SetType(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    }
    return value.Set(reinterpret_cast<const char*>(buffer.data()), static_cast<unsigned>(size),
                     VEXO::CResourceValue::COPY_OWN, records::kMeasureRecordVersion);
}

RESULT CMeasureData::ExtractDataBlock(VEXO::CResourceValue& value, unsigned /*version*/,
                                      EXTRACT_STATE_T /*state*/) {
    return ExtractDataBlock(value, mFuncs.get(), 0);
}
