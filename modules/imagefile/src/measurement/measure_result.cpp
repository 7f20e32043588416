// The measurement result part's life: the results Init makes, push and pop, lookups and the process-wide
// counts. Writing the block is in measure_result_write.cpp, reading it in measure_result_read.cpp, the EXIF
// area in measure_result_exif.cpp.

#include <imagefile/measurement/measure_result.h>

#include <algorithm>
#include <string>

#include <imagefile/measurement/measure_func.h>
#include <imagefile/measurement/measure_func_result.h>
#include <vexo/platform/syslog.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>
#include <vexo/system_config.h>

#include "../system_image/configured_count.h"

using VEXO::RESULT;

namespace {

constexpr char kCapRoot[] = "image.sysimg.measureFuncs";
constexpr unsigned kFolderAttr = 0x41000;

// The count of a type still open, from branch.maxCount when the capabilities offer the branch.
void ReadCount(const VEXO::CSystemCapability& caps, const char* branch, MFUNC_TYPE_T type) {
    const std::string path = std::string(kCapRoot) + "." + branch;
    if (CMeasureResult::GetMFuncCount(type) != 0 ||
        !caps.CapabilityExist(VEXO::CResourcePath(path.c_str()))) {
        return;
    }
    VEXO::CResourceValue value;
    if (caps.GetCapabilityValue(VEXO::CResourcePath((path + ".maxCount").c_str()), value) == VEXO::RES_OK) {
        CMeasureResult::SetMFuncCount(type,
                                      static_cast<std::uint16_t>(std::clamp(value.GetInt(), 0, 0xFFFF)));
    }
}

}  // namespace

// A free-form mask chunk is always one entry of its own.
std::array<std::atomic<std::uint16_t>, CMeasureResult::kTypeCount> CMeasureResult::sNumFun{
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};

CMeasureResult::~CMeasureResult() {
    if (IsInitialized()) {
        Unload();
    }
}

RESULT CMeasureResult::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                            const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                            CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
    mResults = std::make_unique<CMarkerBaseList>();
    mPushed.reset();
    const VEXO::CSystemCapability caps;
    if (caps.CapabilityExist(VEXO::CResourcePath(kCapRoot))) {
        ReadCount(caps, "spot", MFUNC_SPOT);
        ReadCount(caps, "mbox", MFUNC_BOX);
    }
    MakeResults();
    return CreatePart(LOCK_NOTIFY_LOCK, FORCE_COPY_NO);
}

VEXO::CServerResource* CMeasureResult::MakeFolder(const char* name) {
    if (GetPartNode() == nullptr) {
        return nullptr;
    }
    // An image initialised again finds its folders in the tree already.
    VEXO::CResource* existing = nullptr;
    if (GetPartNode()->OpenChild(VEXO::CResourcePath(name), &existing) == VEXO::RES_OK &&
        existing != nullptr) {
        return static_cast<VEXO::CServerResource*>(existing);
    }
    auto* made = new VEXO::CServerResource(name, VEXO::CResource::RES_ENTRY,
                                           CMeasureFunc::GetDefaultResultResAttr() | kFolderAttr);
    return VEXO::AddChildAndOpen(GetPartNode(), made) == VEXO::RES_OK ? made : nullptr;  // deleted on failure
}

void CMeasureResult::MakeResults() {
    if (const unsigned n = GetMFuncCount(MFUNC_SPOT); n > 0) {
        VEXO::CloseServerResource(mSpotNode);
        mSpotNode = MakeFolder("spot");
        for (unsigned id = 1; id <= n; ++id) {
            mResults->InsertMarker(
                std::make_unique<CMSpotResult>(mSpotNode, GetContainer(), GetImageType(), id));
        }
    }
    if (const unsigned n = GetMFuncCount(MFUNC_BOX); n > 0) {
        VEXO::CloseServerResource(mAreaNode);
        mAreaNode = MakeFolder("mbox");
        for (unsigned id = 1; id <= n; ++id) {
            mResults->InsertMarker(
                std::make_unique<CMAreaResult>(mAreaNode, GetContainer(), GetImageType(), MFUNC_BOX, id));
        }
    }
}

RESULT CMeasureResult::Unload() {
    CSystemImagePart::Unload();
    // Results close their own nodes before the folders they live under are released.
    mResults.reset();
    mPushed.reset();
    VEXO::CloseServerResource(mSpotNode);
    VEXO::CloseServerResource(mAreaNode);
    return VEXO::RES_OK;
}

RESULT CMeasureResult::Push() {
    RESULT result = VEXO::RES_OK;
    if (mResults != nullptr) {
        if (mPushed == nullptr) {
            mPushed = std::make_unique<CMarkerBaseList>();
        }
        result = mPushed->SyncActive(mResults.get());
    }
    if (result == VEXO::RES_OK) {
        UpdatePushCount();
    }
    VEXO::SysLogExt::ResultF(result, 4, "< %s[%p](): 0x%X", "virtual ULONG CMeasureResult::Push()",
                             static_cast<void*>(this), result);
    return result;
}

RESULT CMeasureResult::Pop() {
    RESULT result = VEXO::ERR_WRONG_STATE;
    if (IsPushed()) {
        if (mPushed != nullptr) {
            mResults = std::move(mPushed);
        }
        Updated(nullptr);
        result = VEXO::RES_OK;
    }
    VEXO::SysLogExt::ResultF(result, 4, "< %s[%p](): 0x%X", "virtual ULONG CMeasureResult::Pop()",
                             static_cast<void*>(this), result);
    return result;
}

CMeasureFuncResult* CMeasureResult::GetMFunc(MFUNC_TYPE_T type, unsigned id) {
    bool active = false;
    return mResults != nullptr ? dynamic_cast<CMeasureFuncResult*>(mResults->GetMarker(type, id, active))
                               : nullptr;
}

const CMeasureFuncResult* CMeasureResult::GetMFunc(MFUNC_TYPE_T type, unsigned id) const {
    bool active = false;
    return mResults != nullptr
               ? dynamic_cast<const CMeasureFuncResult*>(mResults->GetMarker(type, id, active))
               : nullptr;
}

void CMeasureResult::SetMFuncCount(MFUNC_TYPE_T type, std::uint16_t count) {
    sysimg::RaiseCount(sNumFun, type, count);
}

std::uint16_t CMeasureResult::GetMFuncCount(unsigned type) {
    return sysimg::CountOf(sNumFun, type);
}

void CMeasureResult::ResetProcessSettings() {
    for (auto& count : sNumFun) {
        count = 0;
    }
    sNumFun[MFUNC_FREEFORM_CHUNK] = 1;
}
