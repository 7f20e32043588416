// The part base: Init and Unload, the "not supported" defaults, the pushed and inserted stamps, change
// marking and the subscriptions of a part with its message numbers.

#include <imagefile/system_image/system_image_part.h>

#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/platform/threads.h>
#include <vexo/resource_path.h>
#include <vexo/resource_tree.h>
#include <vexo/server_resource.h>

using VEXO::RESULT;

namespace {
// Second subscription kind of a part's subscriptions, passed through to the tree.
constexpr VEXO::CResource::RES_SUBSCR_T kPartReplyKind = 8;
// A part's messages go to the image's queue: the tree delivers queue subscribers of this kind only.
constexpr VEXO::CResource::RES_SUBSCR_T kPartSubscrKind = VEXO::CResource::RES_SUBSCR_QUEUE;
}  // namespace

CSystemImagePart::~CSystemImagePart() {
    mInitialized = false;
    if (mPartNode != nullptr) {
        mPartNode->Close();
    }
}

RESULT CSystemImagePart::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                              const SYSIMG_FRAMEBUF_T& /*frameBuffer*/, CSystemImage* image,
                              CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    mPartName = part;
    mQueueIdOfPart = queueId;
    mImage = image;
    mContainer = container;
    mImageType = imageType;
    if (mPartNode != nullptr) {
        mPartNode->Close();  // a second Init without Unload keeps one reference
    }
    mPartNode = node;
    CheckedOpen(node);
    mChangeCounter = 0;
    mDistrCountPushed = 0;
    mDistrCountInserted = 0;
    mInitialized = true;
    return VEXO::RES_OK;
}

RESULT CSystemImagePart::Unload() {
    mInitialized = false;
    VEXO::CloseServerResource(mPartNode);
    return VEXO::RES_OK;
}

RESULT CSystemImagePart::Update(VEXO::CResource::SubscrMsg* /*message*/, bool /*active*/) {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CSystemImagePart::InsertDataBlock(VEXO::CResourceValue& /*value*/, LOCK_NOTIFY_T /*lockAndNotify*/) {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CSystemImagePart::ExtractDataBlock(VEXO::CResourceValue& /*value*/, unsigned /*version*/,
                                          EXTRACT_STATE_T /*state*/) {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CSystemImagePart::GenerateEXIF(_exif_data_t& /*exif*/, EXTRACT_TYPE_T /*type*/,
                                      EXTRACT_STATE_T /*state*/) {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CSystemImagePart::InsertEXIF(VEXO::CResourceValue& /*exif*/) {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CSystemImagePart::SetRescaleFactor(SYSIMG_PART_NAME_T /*part*/, double /*factor*/, int /*dx*/,
                                          int /*dy*/) {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CSystemImagePart::SetCrop(double /*fx*/, double /*fy*/, int /*ox*/, int /*oy*/) {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CSystemImagePart::SetCrop(double /*fx*/, double /*fy*/, double /*ox*/, double /*oy*/) {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CSystemImagePart::SetRotate(int /*angle*/) {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CSystemImagePart::SetFlip(int /*flip*/) {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CSystemImagePart::RecalcLatchMode(LATCH_MODE_T /*mode*/, LATCH_LEVEL_SPAN_T /*source*/,
                                         LOCK_NOTIFY_T /*lockAndNotify*/) {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CSystemImagePart::SetInvalid() {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CSystemImagePart::Push() {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CSystemImagePart::Pop() {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CSystemImagePart::Lock() {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CSystemImagePart::Unlock() {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CSystemImagePart::ResetPushed() {
    return VEXO::ERR_UNSUPPORTED;
}
RESULT CSystemImagePart::PrintData(unsigned /*indent*/, Printer /*printer*/) {
    return VEXO::ERR_UNSUPPORTED;
}

void CSystemImagePart::UpdatePushCount() {
    if (mImage != nullptr) {
        mDistrCountPushed = mImage->GetDistrStateChangeCount();
    }
}

void CSystemImagePart::UpdateInsertCount() {
    if (mImage != nullptr) {
        mDistrCountInserted = mImage->GetDistrStateChangeCount();
    }
}

bool CSystemImagePart::IsPushed() const {
    return mImage != nullptr && mDistrCountPushed != 0 &&
           mDistrCountPushed == mImage->GetDistrStateChangeCount();
}

bool CSystemImagePart::IsInserted() const {
    return mImage != nullptr && mDistrCountInserted == mImage->GetDistrStateChangeCount();
}

void CSystemImagePart::Updated(VEXO::CResource* node) {
    ++mChangeCounter;
    if (mContainer != nullptr) {
        CSystemImage* image = mContainer->GetSystemImage(mImageType);
        if (image != nullptr) {
            image->SysimgUpdated(node);
        }
    }
}

void CSystemImagePart::CheckedOpen(VEXO::CResource* node) {
    if (node != nullptr) {
        node->Open();
    }
}

// The number on the wire: the part's own number, its first number and the notify offset of its image.
unsigned CSystemImagePart::MessageNumber(unsigned message) const {
    unsigned number = message + mFirstMsgParam;
    if (mContainer != nullptr) {
        const SYSIMG_TYPE_T index =
            mImageType == mContainer->GetCurrentSysimgType() ? SYSIMG_TYPE_FIRST : SYSIMG_TYPE_SECOND;
        number += mContainer->GetNotifyOffset(index);
    }
    return number;
}

RESULT CSystemImagePart::Subscribe(VEXO::CResource* node, unsigned message) {
    if (node == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    return node->AddSubscr(kPartSubscrKind, mQueueIdOfPart, 0, MessageNumber(message), ::GetCurrentThreadId(),
                           kPartReplyKind, 0, 0, nullptr);
}

RESULT CSystemImagePart::Unsubscribe(VEXO::CResource* node, unsigned message) {
    if (node == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    return node->RemoveSubscr(kPartSubscrKind, mQueueIdOfPart, 0, MessageNumber(message), nullptr);
}

// Relative paths start at the part node of this slot and image; absolute ones at the tree's root.
RESULT CSystemImagePart::OpenForSubscription(const VEXO::CResourcePath& path, VEXO::CResource** node) {
    CSystemImagePart* part =
        mContainer != nullptr ? mContainer->GetSystemImagePart(mImageType, mPartName) : nullptr;
    VEXO::CServerResource* partNode = part != nullptr ? part->GetPartNode() : nullptr;
    VEXO::CResourceTree* tree = partNode != nullptr ? partNode->GetTree() : nullptr;
    if (tree == nullptr) {
        return VEXO::ERR_BAD_DATA;
    }
    if (path.Type() == VEXO::CResourcePath::RELATIVE_PATH) {
        return tree->OpenResource(partNode, path, node);
    }
    return tree->OpenResource(path, node);
}

RESULT CSystemImagePart::Subscribe(const VEXO::CResourcePath& path, unsigned message) {
    VEXO::OpenedNode node;
    const RESULT result = OpenForSubscription(path, node.out());
    if (result != VEXO::RES_OK) {
        return result;
    }
    return Subscribe(node.get(), message);
}

RESULT CSystemImagePart::Unsubscribe(const VEXO::CResourcePath& path, unsigned message) {
    VEXO::OpenedNode node;
    const RESULT result = OpenForSubscription(path, node.out());
    if (result != VEXO::RES_OK) {
        return result;
    }
    return Unsubscribe(node.get(), message);
}
