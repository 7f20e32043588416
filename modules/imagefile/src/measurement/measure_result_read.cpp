// Reading a measurement results block into the part's results: entries of each type fill the results of
// that type in block order; results the block does not mention go inactive. The block is split and checked
// whole before any result changes.

#include <imagefile/measurement/measure_result.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <imagefile/measurement/measure_func_result.h>
#include <imagefile/measurement/measure_result_block.h>
#include <vexo/platform/syslog.h>

#include "../system_image/record_bytes.h"

using VEXO::RESULT;
using namespace mresult;

namespace {

constexpr char kInsertSignature[] =
    "virtual ULONG CMeasureResult::InsertDataBlock(VEXO::CResourceValue&, CSystemImagePart::LOCK_NOTIFY_T)";

// What a read entry leaves for the owner lookups of later entries: its type and id in the block, and the
// result it became (its type and the count of its type).
struct Plain {
    unsigned type;
    unsigned id;
    unsigned ownerType;
    unsigned ownerId;
};

bool IsArea(unsigned type) {
    return type == MFUNC_BOX || type == MFUNC_CIRCLE || type == MFUNC_LINE || type == MFUNC_POLYLINE ||
           type == MFUNC_FREEFORM_BOX;
}

// States the block may hold; anything else is no result.
MFR_RES_STATE_T StateOf(std::uint32_t stored) {
    return stored < MFR_STATE_ERROR ? static_cast<MFR_RES_STATE_T>(stored) : MFR_STATE_UNDEF;
}

// A value group (float, raw, state) into result id; a temperature that is no number is no result. withRaw:
// the slot keeps a raw value of its own.
void FillGroup(CMeasureFuncResult& result, const FieldReader& data, unsigned offset, MFRidEnum id,
               bool withRaw) {
    MFR_RES_STATE_T state = StateOf(data.U32(offset + kGroupState));
    double kelvin = data.F32(offset);
    if (!std::isfinite(kelvin)) {
        kelvin = 0.0;
        state = MFR_STATE_UNDEF;
    }
    result.SetResult(id, kelvin, true, state);
    if (withRaw) {
        result.SetResult(id, data.I32(offset + kGroupRaw), false, state);
    }
}

void FillSpot(CMeasureFuncResult& result, const FieldReader& data) {
    FillGroup(result, data, kSpotValue, MFR_VALUE, true);
    const std::uint16_t sample = data.U16(kSpotSample);
    const MFR_RES_STATE_T state = StateOf(data.U32(kSpotState));
    result.SetResult(MFR_RAW, sample, false, sample != 0 ? state : MFR_STATE_UNDEF);
}

void FillArea(CMAreaResult& result, const FieldReader& data) {
    // The value of an area has no raw slot: its raw number would replace the temperature.
    FillGroup(result, data, kAreaValue, MFR_VALUE, false);
    FillGroup(result, data, kAreaMax, MFR_MAX, true);
    FillGroup(result, data, kAreaMin, MFR_MIN, true);
    result.SetMxMnPos(MFR_MAXPOS, data.U16(kAreaMaxX), data.U16(kAreaMaxY));
    result.SetMxMnPos(MFR_MINPOS, data.U16(kAreaMinX), data.U16(kAreaMinY));
    FillGroup(result, data, kAreaAvg, MFR_AVG, true);
    FillGroup(result, data, kAreaSdev, MFR_SDEV, true);
    FillGroup(result, data, kAreaMedian, MFR_MEDIAN, true);
    const MFR_RES_STATE_T coverageState = StateOf(data.U32(kAreaCoverageState));
    result.SetResult(MFR_ISO, data.U16(kAreaCoverage), false, coverageState);
    const std::uint16_t sample = data.U16(kAreaSample);
    result.SetResult(MFR_RAW, sample, false, sample != 0 ? coverageState : MFR_STATE_UNDEF);
}

const Plain* FindPlain(const std::vector<Plain>& plain, unsigned type, unsigned id) {
    for (const Plain& entry : plain) {
        if (entry.type == type && entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

RESULT CMeasureResult::InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) {
    sysimg::RecordBytes bytes;
    if (const RESULT taken = bytes.Take(value); taken != VEXO::RES_OK) {
        VEXO::SysLogExt::PrintF(2, "%s[%p](val=%p, eLockAndNotify=%u): 0x%X", kInsertSignature,
                                static_cast<void*>(this), static_cast<void*>(&value), lockAndNotify, taken);
        return taken;
    }
    SplitBlock block;
    if (bytes.data == nullptr || (bytes.revision >> 8) != 1 || mResults == nullptr ||
        SplitResultBlock(std::span(bytes.data, bytes.size), block) != VEXO::RES_OK) {
        VEXO::SysLogExt::PrintF(2, "%s[%p](val=%p, eLockAndNotify=%u): ERR_BAD_DATA", kInsertSignature,
                                static_cast<void*>(this), static_cast<void*>(&value), lockAndNotify);
        return VEXO::ERR_BAD_DATA;
    }

    std::array<unsigned, kTypeCount> counts{};
    std::vector<Plain> plain;
    std::vector<std::unique_ptr<CMeasureFuncResult>> filled;
    for (const Entry& entry : block.entries) {
        std::optional<Plain> owner;
        if (entry.ownerType != 0) {
            const unsigned ownerType =
                entry.ownerType == MFUNC_FREEFORM_BOX ? unsigned{MFUNC_BOX} : unsigned{entry.type};
            const Plain* found = FindPlain(plain, ownerType, entry.ownerId);
            if (found == nullptr) {
                continue;
            }
            owner = *found;
        }
        const unsigned type = entry.type;
        if (type >= kTypeCount || counts[type] >= GetMFuncCount(type) || (entry.revision >> 8) != 1 ||
            (type != MFUNC_SPOT && !IsArea(type))) {
            continue;
        }
        const unsigned id = ++counts[type];
        plain.push_back({type, entry.id, type, id});
        // Only a result the part holds can take what the entry says.
        if (GetMFunc(static_cast<MFUNC_TYPE_T>(type), id) == nullptr) {
            continue;
        }
        std::unique_ptr<CMeasureFuncResult> result;
        const FieldReader data = entry.Data(block.swapped);
        if (type == MFUNC_SPOT) {
            result = std::make_unique<CMSpotResult>(mSpotNode, GetContainer(), GetImageType(), id);
            FillSpot(*result, data);
        } else {
            auto area = std::make_unique<CMAreaResult>(mAreaNode, GetContainer(), GetImageType(),
                                                       static_cast<MFUNC_TYPE_T>(type), id);
            FillArea(*area, data);
            result = std::move(area);
        }
        if (owner) {
            result->SetOwnerFunc(owner->ownerType, owner->ownerId);
        } else if (entry.ownerId != 0) {
            result->SetOwnerFunc(0, entry.ownerId);
        }
        result->SetActive(true);
        filled.push_back(std::move(result));
    }

    for (CMarkerBase* live = mResults->GetMarkerList(); live != nullptr; live = live->GetNext()) {
        auto source = std::find_if(filled.begin(), filled.end(), [live](const auto& result) {
            return result->FuncType() == live->FuncType() && result->Id() == live->Id();
        });
        if (source == filled.end()) {
            live->SetActive(false);
            continue;
        }
        live->CopyContent(source->get());
        filled.erase(source);
    }
    UpdateInsertCount();
    Updated(nullptr);
    return VEXO::RES_OK;
}
