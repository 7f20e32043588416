#pragma once
// CSystemImage: one thermal image in memory as 32 typed parts, each publishing its fields as tree nodes
// below the image node. Records move between the parts and an image buffer (InsertBuffer, ExtractToBuffer);
// geometry changes and latch recalculation fan out to the parts. The image owns the readers/writer lock
// that every part access runs under (taken by the callers: the container's recall, the tree nodes, parts
// called with LOCK_NOTIFY_LOCK). Notification of subscribers is in system_image_notify.cpp.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <imagefile/prot_rsc.h>
#include <imagefile/system_image/system_image_part.h>
#include <imagefile/system_image/system_image_types.h>
#include <morva/thread_annotations.h>
#include <vexo/opened_node.h>
#include <vexo/resource.h>
#include <vexo/result_codes.h>

struct _exif_data_t;

namespace VEXO {
class CImageBuffer;
class CQueue;
class CResourcePath;
class CResourceSet;
class CServerResource;
}  // namespace VEXO

class CBasicImageData;
class CBasicImageExtraInfo;
class CUnknownData;
class CMeasureData;
class CPaletteData;
class CPixelData;
class CVisualPixelData;
class CFusionData;
class CGpsData;
class CAlarmData;
class CExternalSensorData;
class CImageOverlayData;
class CTextCommentData;
class CVoiceCommentData;
class CJPEGMetaData;
class CGQInputMetaData;
class CGQResultMetaData;
namespace VEXO {
struct ColorizerIsotherm;
}

class CSystemImage {
public:
    using SYSIMG_PART_NAME_T = ::SYSIMG_PART_NAME_T;
    using SYSIMG_TYPE_T = ::SYSIMG_TYPE_T;
    using SYSIMG_FRAMEBUF_T = ::SYSIMG_FRAMEBUF_T;
    using SYSIMG_FRAMEBUF_INIT_T = ::SYSIMG_FRAMEBUF_INIT_T;
    using DISTR_STATE_T = ::DISTR_STATE_T;
    using EXTRACT_TYPE_T = ::EXTRACT_TYPE_T;
    using EXTRACT_STATE_T = ::EXTRACT_STATE_T;
    using LATCH_MODE_T = ::LATCH_MODE_T;

    // 0: only nodes whose value changed since the last prepare; 1: every subscribed node and always the node
    // walked from; other values: every subscribed node.
    using DIFF_TYPE_T = unsigned;
    // 0: walk the children of the node; other values: only the node itself.
    using REFRESH_TYPE_T = unsigned;
    // 1 sets the interval flag of every notification.
    using INTERVAL_T = unsigned;

    static constexpr DISTR_STATE_T kFreeStandingDistrState = 8;

    CSystemImage();
    CSystemImage(const CSystemImage&) = delete;
    CSystemImage& operator=(const CSystemImage&) = delete;
    ~CSystemImage();

    // node may be null (parts then get no nodes), queue may be null.
    VEXO::RESULT Init(VEXO::CServerResource* node, CSystemImageContainer* container, SYSIMG_TYPE_T type,
                      VEXO::CQueue* queue, const SYSIMG_FRAMEBUF_INIT_T& frameBuffers, bool ignoreConfig);
    VEXO::RESULT Unload();
    bool IsInitialized() const { return mInitialized; }
    bool GetIgnoreConfig() const { return mIgnoreConfig; }
    VEXO::CServerResource* GetTopNode() const { return mTopNode; }
    SYSIMG_TYPE_T GetImageType() const { return mImageType; }
    CSystemImageContainer* GetContainer() const { return mContainer; }

    // The part of a slot 0-31 (null when the image has none); typed accessors for the built part classes.
    CSystemImagePart* GetPart(SYSIMG_PART_NAME_T slot) const;
    CBasicImageData* GetBasicImageData() const;
    CBasicImageExtraInfo* GetBasicImageExtraInfo() const;
    CUnknownData* GetUnknownData() const;
    CMeasureData* GetMeasureData() const;
    // Null also when the slot holds a part of another class (a test's stand-in).
    CPaletteData* GetPaletteData() const;
    CPixelData* GetPixelData() const;
    CVisualPixelData* GetVisualPixelData() const;
    CFusionData* GetFusionData() const;
    CGpsData* GetGpsData() const;
    CAlarmData* GetAlarmData() const;
    CExternalSensorData* GetExternalSensorData() const;
    CImageOverlayData* GetVisualOverlayData() const;
    CImageOverlayData* GetIROverlayData() const;
    CTextCommentData* GetTextCommentData() const;
    CVoiceCommentData* GetVoiceCommentData() const;
    CJPEGMetaData* GetJPEGMetaData() const;
    CGQInputMetaData* GetGQInputMetaData() const;
    CGQResultMetaData* GetGQResultMetaData() const;
    // Isotherm number 1 to 14 of the measurement part as the colouriser takes it; false when there is none.
    bool GetMIsotherm(unsigned number, VEXO::ColorizerIsotherm& isotherm) const;
    // Puts part in the slot in place of the one there (unloaded and destroyed): for part classes built after
    // the image, and tests. part is already initialised on the slot's node. ERR_BAD_PARAMETER outside 0-31.
    VEXO::RESULT ReplacePart(SYSIMG_PART_NAME_T slot, std::unique_ptr<CSystemImagePart> part);
    // 0 for a slot outside 0-31.
    std::uint32_t GetPartTag(SYSIMG_PART_NAME_T slot) const;

    // Every part takes its record, also when another part refuses its own; a refused record stays in the
    // buffer (and goes to the unknown-data part). Answers 0: each part's answer is kept for GetInsertResult.
    VEXO::RESULT InsertBuffer(VEXO::CImageBuffer& buffer, bool remove);
    // What the slot's part answered to its record in the last InsertBuffer: 0 also when the buffer held none
    // for it; ERR_BAD_PARAMETER for a slot outside 0-31. Read under the image's lock.
    VEXO::RESULT GetInsertResult(SYSIMG_PART_NAME_T slot) const;
    VEXO::RESULT InsertUnknown(VEXO::CImageBuffer& buffer);
    VEXO::RESULT ExtractToBuffer(VEXO::CImageBuffer& buffer, unsigned mask, EXTRACT_STATE_T state);
    VEXO::RESULT GenerateEXIF(_exif_data_t& exif, EXTRACT_TYPE_T type, EXTRACT_STATE_T state);

    VEXO::RESULT SetVisibility(SYSIMG_PART_NAME_T slot, unsigned visibility, unsigned& old);
    unsigned GetVisibility(SYSIMG_PART_NAME_T slot) const;
    void ResetVisible();

    VEXO::RESULT Push();
    VEXO::RESULT Pop();
    VEXO::RESULT Invalidate();
    VEXO::RESULT SysimgTypeChanged();
    // Routes a subscription message to the part that owns its number; 0x640D0002 when none does.
    VEXO::RESULT Update(VEXO::CResource::SubscrMsg* message);

    VEXO::RESULT SetRescaleFactor(SYSIMG_PART_NAME_T slot, double factor, int dx, int dy);
    VEXO::RESULT SetCrop(double fx, double fy, double ox, double oy);
    VEXO::RESULT SetRotate(int angle);
    VEXO::RESULT SetFlip(int flip);
    VEXO::RESULT RecalcLatchMode(LATCH_MODE_T mode, bool notify);

    void SetDistrState(DISTR_STATE_T state);
    DISTR_STATE_T GetDistrState() const { return mDistrState; }
    unsigned GetDistrStateChangeCount() const { return mDistrStateChangeCount; }
    void ResetRecallCounter();
    void SetRecallInProgress(bool inProgress) { mRecallInProgress = inProgress; }
    void SetPersistent(bool persistent);

    // The image's readers/writer lock (see CProtRsc for the nesting rules).
    VEXO::RESULT WriteLock();
    VEXO::RESULT WriteUnlock();
    VEXO::RESULT ReadLock();
    VEXO::RESULT ReadUnlock();

    // Notification (system_image_notify.cpp). Subscribers are called on this thread and may write back to the
    // image: callers of the tree-walk forms (node, set, slot, path, and RefreshSubscribers(diff, interval)
    // without fast preparation) must not hold the image's write lock. The fast forms collect the nodes under
    // the read lock and the root's set mutex, and compare and call them after releasing both.
    void SysimgUpdated(VEXO::CResource* node);
    VEXO::RESULT PrepareDiffRefresh(VEXO::CResource* node);
    VEXO::RESULT PrepareDiffRefresh(SYSIMG_PART_NAME_T slot);
    VEXO::RESULT PrepareDiffRefresh(const VEXO::CResourcePath& path);
    VEXO::RESULT PrepareDiffRefresh(VEXO::CResourceSet& set);
    VEXO::RESULT PrepareDiffRefresh(bool fast);
    VEXO::RESULT PrepareSubscriptionState();
    VEXO::RESULT NotifySubscribers(VEXO::CResource* node, VEXO::CResource::RES_WAIT_T wait,
                                   REFRESH_TYPE_T refresh, DIFF_TYPE_T diff, INTERVAL_T interval) const;
    VEXO::RESULT NotifySubscribers(VEXO::CResourceSet& set, VEXO::CResource::RES_WAIT_T wait,
                                   REFRESH_TYPE_T refresh, DIFF_TYPE_T diff, INTERVAL_T interval) const;
    VEXO::RESULT NotifySubscribers(unsigned long originator, INTERVAL_T interval, const char* prefix);
    VEXO::RESULT RefreshSubscribers(SYSIMG_PART_NAME_T slot, REFRESH_TYPE_T refresh, DIFF_TYPE_T diff,
                                    INTERVAL_T interval) const;
    VEXO::RESULT RefreshSubscribers(const VEXO::CResourcePath& path, DIFF_TYPE_T diff, INTERVAL_T interval);
    VEXO::RESULT RefreshSubscribers(DIFF_TYPE_T diff, INTERVAL_T interval);

private:
    // The bound nodes of the image root's subscribed set, opened, taken under the read lock and the set's
    // mutex (system_image_notify.cpp).
    VEXO::RESULT CollectSubscribed(const char* signature, std::vector<VEXO::OpenedNode>& listed);
    friend class CSystemImageContainer;  // its images start in distribution state 0

    // The part of the slot when it is initialised and its visibility shares a bit with mask (any non-zero
    // visibility for mask 0); else null.
    CSystemImagePart* PartFor(int slot, unsigned mask) const;
    void KeepUnclaimedRecords(VEXO::CImageBuffer& buffer, const std::vector<const void*>& claimed);
    void DropKeptRecord(std::uint32_t tag);

    struct PartEntry {
        std::uint32_t tag = 0;
        unsigned visibility = 0;
        unsigned extractVersion = 0;
        std::unique_ptr<CSystemImagePart> part;
        VEXO::RESULT insertResult = VEXO::RES_OK;  // of the last InsertBuffer
    };

    CSystemImageContainer* mContainer = nullptr;
    std::unique_ptr<VEXO::CProtRsc> mLock;
    VEXO::CServerResource* mTopNode = nullptr;
    VEXO::CServerResource* mModCountTotalNode = nullptr;
    VEXO::CServerResource* mModCountRecallNode = nullptr;
    unsigned mQueueId = 0xFFFFFFFFu;
    SYSIMG_TYPE_T mImageType = SYSIMG_TYPE_FIRST;
    bool mRecallInProgress = false;
    DISTR_STATE_T mDistrState = kFreeStandingDistrState;
    unsigned mDistrStateChangeCount = 0;
    std::array<unsigned, SYSIMG_PART_COUNT> mDefaultVisibility{};
    bool mInitialized = false;
    bool mIgnoreConfig = false;
    bool mFastRefreshPrepared = false;
    std::array<PartEntry, SYSIMG_PART_COUNT> mPartTable;
};
