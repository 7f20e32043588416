#include <imagefile/measurement/measure_recalc.h>

#include <imagefile/geometric_info.h>
#include <imagefile/measurement/alarm.h>
#include <imagefile/measurement/alarm_data.h>
#include <imagefile/measurement/m_script.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/measurement/measure_func.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/pixel_data.h>
#include <imagefile/system_image/system_image.h>
#include <vexo/resource_path.h>
#include <vexo/resource_value.h>
#include <vexo/resource_value_set.h>

namespace {

constexpr char kScriptRoot[] = "image.sysimg.measureFuncs.script";

// The raw pixels past the block's header; null unless the block holds the whole 16-bit frame it names.
const unsigned short* RawPixels(const CPixelData& part) {
    const GEOMETRIC_INFO_T* info = part.GetGeometricInfo();
    if (info == nullptr || info->pixelSize != 2 || part.GetDataBlockSize() < VEXO::PixelBlockBytes(*info)) {
        return nullptr;
    }
    return reinterpret_cast<const unsigned short*>(reinterpret_cast<const char*>(info) +
                                                   sizeof(GEOMETRIC_INFO_T));
}

}  // namespace

int CMeasureRecalc::ReInit(CSystemImage* image) {
    if (image != nullptr) {
        mImage = image;
    }
    mFirstRun = true;
    return 0;
}

int CMeasureRecalc::Recalc(bool allowSecondPass) {
    if (Pass() && allowSecondPass) {
        // The second pass sees the results of the first; it applies the alarms itself.
        return Recalc(false);
    }
    ApplyAlarms();
    mFirstRun = false;
    return 0;
}

bool CMeasureRecalc::Pass() {
    auto* pixels =
        mImage != nullptr ? dynamic_cast<CPixelData*>(mImage->GetPart(SYSIMG_PIXEL_DATA)) : nullptr;
    CMeasureData* data = mImage != nullptr ? mImage->GetMeasureData() : nullptr;
    if (pixels == nullptr || data == nullptr || !pixels->IsInserted() || !data->IsInserted()) {
        return false;
    }
    const unsigned short* raw = RawPixels(*pixels);
    CMarkerBaseList* list = data->GetMFuncList();
    CBasicImageData* basic = mImage->GetBasicImageData();
    VEXO::CMeasureConv* conv = basic != nullptr ? basic->GetMeasureConv() : nullptr;
    if (raw == nullptr || list == nullptr || conv == nullptr) {
        return false;
    }
    bool repeat = false;
    for (CMarkerBase* marker = list->GetMarkerList(); marker != nullptr; marker = marker->GetNext()) {
        auto* func = marker->IsActive() ? dynamic_cast<CMeasureFunc*>(marker) : nullptr;
        if (func == nullptr) {
            continue;
        }
        if (auto* script = dynamic_cast<CMScript*>(func); script != nullptr) {
            VEXO::CResourcePath path(kScriptRoot);
            path.Append(VEXO::CResourcePath(func->Id()));
            VEXO::CResourceValueSet arguments;
            arguments.AddVal(VEXO::CResourceValue(path.AsChar()));
            if (mFirstRun) {
                script->ExecuteScript(CText("MF_Init"), arguments);
            }
            for (const char* entry : {"MF_PreCalc", "MF_FinalCalc", "MF_CommitResult"}) {
                script->ExecuteScript(CText(entry), arguments);
            }
            repeat = true;
            continue;
        }
        func->PreCalc(basic, conv, raw, list);
        func->FinalCalc(conv, list);
        if (mImage->GetTopNode() != nullptr) {
            func->CommitResult(false);
        }
        repeat = repeat || marker->FuncType() == MFUNC_DIFF;
    }
    return repeat;
}

void CMeasureRecalc::ApplyAlarms() {
    CAlarmData* alarms = GetAlarmData(mImage);
    if (alarms == nullptr || !alarms->IsInserted() || alarms->GetAlarmList() == nullptr) {
        return;
    }
    for (CMarkerBase* marker = alarms->GetAlarmList()->GetMarkerList(); marker != nullptr;
         marker = marker->GetNext()) {
        if (marker->FuncType() == ALARM_MEASFUNC) {
            auto& alarm = static_cast<CAlarm&>(*marker);
            alarm.SetFlags(alarm.GetFlags());
        }
    }
}
