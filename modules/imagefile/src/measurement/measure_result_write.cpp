// Writing the measurement results block from the image's functions: owners before the functions they own,
// each function's settings header and the results of its type.

#include <imagefile/measurement/measure_result.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include <imagefile/measurement/m_area.h>
#include <imagefile/measurement/m_diff.h>
#include <imagefile/measurement/m_isotherm.h>
#include <imagefile/measurement/m_spot.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/measurement/measure_func.h>
#include <imagefile/measurement/measure_result_block.h>
#include <imagefile/system_image/system_image.h>

using VEXO::RESULT;
using namespace mresult;

namespace {

// Host-order stores into the block; the caller sized it for every field.
class FieldWriter {
public:
    explicit FieldWriter(std::uint8_t* at) : mAt(at) {}
    void U16(unsigned offset, std::uint16_t value) const { std::memcpy(mAt + offset, &value, sizeof value); }
    void U32(unsigned offset, std::uint32_t value) const { std::memcpy(mAt + offset, &value, sizeof value); }
    void I32(unsigned offset, double value) const { U32(offset, static_cast<std::uint32_t>(ToInt32(value))); }
    void F32(unsigned offset, double value) const {
        U32(offset, std::bit_cast<std::uint32_t>(static_cast<float>(value)));
    }

private:
    // Truncated and held within an int32 (0 for no number).
    static std::int32_t ToInt32(double value) {
        if (std::isnan(value)) {
            return 0;
        }
        const double whole = std::trunc(value);
        return static_cast<std::int32_t>(std::clamp(whole, double{std::numeric_limits<std::int32_t>::min()},
                                                    double{std::numeric_limits<std::int32_t>::max()}));
    }
    std::uint8_t* mAt;
};

std::uint16_t To16(double value) {
    return std::isnan(value) ? 0 : static_cast<std::uint16_t>(std::clamp(std::trunc(value), 0.0, 65535.0));
}

bool Carried(const CMarkerBase& func) {
    return func.IsActive() && ResultDataSize(func.FuncType()) != 0;
}

// The class a function of that type must be for its results to be written.
bool ExpectedClass(const CMeasureFunc& func) {
    switch (func.FuncType()) {
        case MFUNC_SPOT:
            return dynamic_cast<const CMSpot*>(&func) != nullptr;
        case MFUNC_ISOTHERM:
            return dynamic_cast<const CMIsotherm*>(&func) != nullptr;
        case MFUNC_DIFF:
            return dynamic_cast<const CMDiff*>(&func) != nullptr;
        default:
            return dynamic_cast<const CMArea*>(&func) != nullptr;
    }
}

// A value group: the temperature as float, the raw value and the state.
void WriteGroup(const FieldWriter& out, unsigned offset, const CMeasureFunc& func, MFRidEnum id) {
    double kelvin = 0.0;
    double raw = 0.0;
    const MFR_RES_STATE_T state = func.GetResult(id, kelvin, true);
    func.GetResult(id, raw, false);
    out.F32(offset, kelvin);
    out.I32(offset + kGroupRaw, raw);
    out.U32(offset + kGroupState, state);
}

double RawSample(const CMeasureFunc& func) {
    double sample = 0.0;
    func.GetResult(MFR_RAW, sample, false);
    return sample;
}

void WriteData(const FieldWriter& out, const CMeasureFunc& func) {
    switch (func.FuncType()) {
        case MFUNC_SPOT:
            WriteGroup(out, kSpotValue, func, MFR_VALUE);
            out.U16(kSpotSample, To16(RawSample(func)));
            return;
        case MFUNC_ISOTHERM:
            WriteGroup(out, kIsoHigh, func, MFR_MAX);
            WriteGroup(out, kIsoLow, func, MFR_MIN);
            return;
        case MFUNC_DIFF: {
            double kelvin = 0.0;
            const MFR_RES_STATE_T state = func.GetResult(MFR_VALUE, kelvin, true);
            out.F32(kDiffValue, kelvin);
            out.U32(kDiffState, state);
            return;
        }
        default:
            break;
    }
    WriteGroup(out, kAreaValue, func, MFR_VALUE);
    WriteGroup(out, kAreaMax, func, MFR_MAX);
    WriteGroup(out, kAreaMin, func, MFR_MIN);
    int x = 0;
    int y = 0;
    func.GetMxMnPos(MFR_MAXPOS, x, y);
    out.U16(kAreaMaxX, To16(x));
    out.U16(kAreaMaxY, To16(y));
    x = 0;
    y = 0;
    func.GetMxMnPos(MFR_MINPOS, x, y);
    out.U16(kAreaMinX, To16(x));
    out.U16(kAreaMinY, To16(y));
    WriteGroup(out, kAreaAvg, func, MFR_AVG);
    WriteGroup(out, kAreaSdev, func, MFR_SDEV);
    WriteGroup(out, kAreaMedian, func, MFR_MEDIAN);
    double coverage = 0.0;
    const MFR_RES_STATE_T coverageState = func.GetResult(MFR_ISO, coverage, false);
    out.U16(kAreaCoverage, To16(coverage));
    out.U16(kAreaSample, To16(RawSample(func)));
    out.U32(kAreaCoverageState, coverageState);
}

void WriteHeader(const FieldWriter& out, const CMeasureFunc& func) {
    const unsigned type = func.FuncType();
    unsigned ownerType = 0;
    unsigned ownerId = 0;
    func.GetOwnerFunc(ownerType, ownerId);
    const CMeasureFunc::LocalParams& local = func.GetLocalParams();
    out.U16(kEntSize, static_cast<std::uint16_t>(kEntryHeaderSize + ResultDataSize(type)));
    out.U16(kEntRevision, static_cast<std::uint16_t>(CMeasureData::RecordRevision(type)));
    out.U16(kEntDataSize, static_cast<std::uint16_t>(ResultDataSize(type)));
    out.U16(kEntType, static_cast<std::uint16_t>(type));
    out.U16(kEntId, static_cast<std::uint16_t>(func.Id()));
    out.U16(kEntOwnerType, static_cast<std::uint16_t>(ownerType));
    out.U16(kEntOwnerId, static_cast<std::uint16_t>(ownerId));
    out.U16(kEntCalcMask, func.GetCalcMask());
    out.U16(kEntPrio, static_cast<std::uint16_t>(func.GetPrioFunc()));
    out.U16(kEntLocalMask, local.mask);
    out.F32(kEntEmissivity, local.emissivity);
    out.F32(kEntDistance, local.distance);
    out.F32(kEntAmbTemp, local.ambTemp);
}

// True when a marker of that type and id comes before func in the list.
bool Precedes(const CMarkerBaseList& list, const CMarkerBase& func, unsigned type, unsigned id) {
    for (const CMarkerBase* at = list.GetMarkerList(); at != nullptr && at != &func; at = at->GetNext()) {
        if (at->FuncType() == type && at->Id() == id) {
            return true;
        }
    }
    return false;
}

}  // namespace

RESULT CMeasureResult::GetDataBlockInfo(unsigned& version, unsigned& size, bool& flag) const {
    version = kBlockVersion;
    size = kHeaderSize;
    flag = true;
    const CMeasureData* data = GetSystemImage() != nullptr ? GetSystemImage()->GetMeasureData() : nullptr;
    const CMarkerBaseList* list = data != nullptr ? data->GetMFuncList() : nullptr;
    if (list == nullptr) {
        return VEXO::ERR_BAD_DATA;
    }
    for (const CMarkerBase* func = list->GetMarkerList(); func != nullptr; func = func->GetNext()) {
        if (Carried(*func)) {
            size += kEntryHeaderSize + ResultDataSize(func->FuncType());
        }
    }
    return VEXO::RES_OK;
}

void CMeasureResult::WriteEntries(CMeasureData& data, std::vector<std::uint8_t>& block) const {
    CMarkerBaseList& list = *data.GetMFuncList();
    std::vector<const CMarkerBase*> moved;
    std::size_t at = kHeaderSize;
    std::size_t last = 0;
    for (CMarkerBase* marker = list.GetMarkerList(); marker != nullptr;) {
        CMarkerBase* next = marker->GetNext();
        const auto* func = dynamic_cast<const CMeasureFunc*>(marker);
        if (func == nullptr || !Carried(*marker)) {
            marker = next;
            continue;
        }
        unsigned ownerType = 0;
        unsigned ownerId = 0;
        marker->GetOwnerFunc(ownerType, ownerId);
        if (ownerType != 0 && !Precedes(list, *marker, ownerType, ownerId)) {
            // Behind every other function its owner may still come first; a second time it is left out.
            if (std::find(moved.begin(), moved.end(), marker) == moved.end()) {
                moved.push_back(marker);
                list.InsertMarker(list.RemoveMarker(marker));
            }
            marker = next;
            continue;
        }
        const unsigned size = kEntryHeaderSize + ResultDataSize(marker->FuncType());
        if (block.size() - at < size) {
            break;  // cannot happen: the block was sized from the same functions
        }
        const FieldWriter entry(block.data() + at);
        WriteHeader(entry, *func);
        if (ExpectedClass(*func)) {
            WriteData(FieldWriter(block.data() + at + kEntryHeaderSize), *func);
        }
        last = at;
        at += size;
        marker = next;
    }
    if (last != 0) {
        FieldWriter(block.data() + last).U16(kEntSize, 0);
    }
}

RESULT CMeasureResult::ExtractDataBlock(VEXO::CResourceValue& value, unsigned /*version*/,
                                        EXTRACT_STATE_T /*state*/) {
    unsigned version = 0;
    unsigned size = 0;
    bool flag = false;
    if (const RESULT info = GetDataBlockInfo(version, size, flag); info != VEXO::RES_OK) {
        return info;
    }
    std::vector<std::uint8_t> block(size, 0);
    const FieldWriter header(block.data());
    header.U16(kHdrMark, kByteOrderMark);
    header.U16(kHdrSize, kHeaderSize);
    header.U16(kHdrEntryHeaderSize, kEntryHeaderSize);
    WriteEntries(*GetSystemImage()->GetMeasureData(), block);
    if (value.Type() != VEXO::CResourceValue::RES_VAL_TRANSPARENT) {
        value.SetType(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    }
    return value.Set(reinterpret_cast<const char*>(block.data()), size, VEXO::CResourceValue::COPY_OWN,
                     kBlockVersion);
}
