// CResSysimgBase: the image-bound node's bookkeeping of the image root's subscribed set and the remembered
// value for the refresh's before/after comparison.

#include <imagefile/system_image/sysimg_instr.h>

#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/platform/syslog.h>

using VEXO::CResource;
using VEXO::CResourceValue;
using VEXO::RESULT;
using VEXO::SysLogExt;

namespace {
constexpr const char* kNoRoot = "Could not open system image root!";
constexpr const char* kRemoveFailed = "%sFailed to remove fast check sysimg subscription, res:0x%08x";
}  // namespace

CSystemImagePart* SysimgPartRef::Part() const {
    return container != nullptr ? container->GetSystemImagePart(imageType, slot) : nullptr;
}

CResSysimgBase::CResSysimgBase(const VEXO::CResourcePath& path, RES_TYPE_T kind, unsigned attributes)
    : CServerResource(path, kind, attributes) {}

CResSysimgBase::CResSysimgBase(const VEXO::CResourcePath& path, CResourceValue::VALUE_TYPE_T type,
                               unsigned attributes)
    : CServerResource(path, type, attributes) {}

CResSysimgBase::CResSysimgBase(const VEXO::CResourcePath& path, const CResourceValue& value,
                               unsigned attributes)
    : CServerResource(path, value, attributes) {}

RESULT CResSysimgBase::AddSubscr(RES_SUBSCR_T kind, unsigned long destination, unsigned short port,
                                 unsigned code, unsigned long userValue, RES_SUBSCR_T replyKind,
                                 unsigned replyValue, unsigned timeMs, const USER_IDENT_T* user) {
    if (const RESULT listed = AddSubscrHandleSubscList(); listed != VEXO::RES_OK) {
        return listed;
    }
    const RESULT result = CServerResource::AddSubscr(kind, destination, port, code, userValue, replyKind,
                                                     replyValue, timeMs, user);
    if (result != VEXO::RES_OK) {
        RemoveSubscrHandleSubscList();
    }
    return result;
}

RESULT CResSysimgBase::AddInfoSubscr(RES_SUBSCR_T kind, unsigned long destination, unsigned short port,
                                     unsigned code, unsigned long userValue, const USER_IDENT_T* user) {
    if (const RESULT listed = AddSubscrHandleSubscList(); listed != VEXO::RES_OK) {
        return listed;
    }
    const RESULT result = CServerResource::AddInfoSubscr(kind, destination, port, code, userValue, user);
    if (result != VEXO::RES_OK) {
        RemoveSubscrHandleSubscList();
    }
    return result;
}

RESULT CResSysimgBase::AddCallbackSubscr(VEXO::SubscrCallback callback, unsigned code, unsigned& handle,
                                         const USER_IDENT_T* user) {
    if (const RESULT listed = AddSubscrHandleSubscList(); listed != VEXO::RES_OK) {
        return listed;
    }
    const RESULT result = CServerResource::AddCallbackSubscr(std::move(callback), code, handle, user);
    if (result != VEXO::RES_OK) {
        RemoveSubscrHandleSubscList();
    }
    return result;
}

RESULT CResSysimgBase::RemoveSubscr(RES_SUBSCR_T kind, unsigned long destination, unsigned short port,
                                    unsigned code, const USER_IDENT_T* user) {
    if (const RESULT result = CServerResource::RemoveSubscr(kind, destination, port, code, user);
        result != VEXO::RES_OK) {
        return result;
    }
    if (const RESULT listed = RemoveSubscrHandleSubscList();
        listed != VEXO::RES_OK && listed != VEXO::ERR_SET_NOT_LISTED) {
        SysLogExt::PrintF(3, kRemoveFailed, "CResSysimgBase::RemoveSubscr(): ", listed);
    }
    return VEXO::RES_OK;
}

RESULT CResSysimgBase::RemoveCallbackSubscr(unsigned handle) {
    if (const RESULT result = CServerResource::RemoveCallbackSubscr(handle); result != VEXO::RES_OK) {
        return result;
    }
    if (const RESULT listed = RemoveSubscrHandleSubscList();
        listed != VEXO::RES_OK && listed != VEXO::ERR_SET_NOT_LISTED) {
        SysLogExt::PrintF(3, kRemoveFailed, "CResSysimgBase::RemoveCallbackSubscr(): ", listed);
    }
    return VEXO::RES_OK;
}

RESULT CResSysimgBase::CallSubscr(RES_TRIGGER_CAUSE_T cause, RES_WAIT_T wait, unsigned waitMs,
                                  unsigned long originQueue, unsigned short originPort) {
    const RESULT result = CServerResource::CallSubscr(cause, wait, waitMs, originQueue, originPort);
    const RESULT listed = CallSubscrHandleSubscList();
    return result != VEXO::RES_OK ? result : listed;
}

RESULT CResSysimgBase::CallSubscr(RES_TRIGGER_CAUSE_T cause, const CResourceValue& value, RES_WAIT_T wait,
                                  unsigned waitMs, unsigned long originQueue, unsigned short originPort) {
    const RESULT result = CServerResource::CallSubscr(cause, value, wait, waitMs, originQueue, originPort);
    const RESULT listed = CallSubscrHandleSubscList();
    return result != VEXO::RES_OK ? result : listed;
}

RESULT CResSysimgBase::StoreCurrent() {
    mStored = CResourceValue();
    Get(mStored);
    mSnapshot = true;
    return VEXO::RES_OK;
}

bool CResSysimgBase::StoredCurrentEqual() {
    if (!mSnapshot) {
        return false;
    }
    CResourceValue current;
    const bool equal = Get(current) != VEXO::RES_OK || current.Compare(mStored) == 0;
    if (mStored.Type() == CResourceValue::RES_VAL_TRANSPARENT) {
        mStored.SetType(CResourceValue::RES_VAL_INT32);  // drop the bytes until the next snapshot
    }
    mSnapshot = false;
    return equal;
}

CSystemImageRoot* CResSysimgBase::OpenSystemImageRoot() const {
    CResource* node = nullptr;
    if (OpenParent(&node) != VEXO::RES_OK) {
        return nullptr;
    }
    while (node != nullptr) {
        if (auto* root = dynamic_cast<CSystemImageRoot*>(node)) {
            return root;
        }
        CResource* parent = nullptr;
        if (node->OpenParent(&parent) != VEXO::RES_OK) {
            parent = nullptr;
        }
        node->Close();
        node = parent;
    }
    return nullptr;
}

RESULT CResSysimgBase::AddSubscrHandleSubscList() {
    static constexpr const char* kSignature = "CResSysimgBase::AddSubscrHandleSubscList(): ";
    if (OwnerGID() == 6) {
        return VEXO::RES_OK;
    }
    if (Type() == RES_ENTRY || Type() == RES_INDEX) {
        VEXO::CResourcePath name;
        GetName(name);
        SysLogExt::PrintF(2,
                          Type() == RES_ENTRY ? "%sIncorrect subscription usage on sysimg resources. ENTRY "
                                                "subscription not allowed. Res:%s"
                                              : "%sIncorrect subscription usage on sysimg resources. INDEX "
                                                "subscription not allowed. Res:%s",
                          kSignature, name.AsChar());
        return VEXO::ERR_RES_WRONG_TYPE;
    }
    CSystemImageRoot* root = OpenSystemImageRoot();
    if (root == nullptr) {
        SysLogExt::PrintF(1, "%s", kNoRoot);
        return VEXO::RES_OK;
    }
    const RESULT added = root->AddSubscribed(this);
    if (added != VEXO::RES_OK && added != VEXO::ERR_SET_DUPLICATE) {
        SysLogExt::PrintF(4, "%sTried to add subscription but failed, res:0x%08x", kSignature, added);
    } else {
        mListed = true;
    }
    root->Close();
    return VEXO::RES_OK;
}

RESULT CResSysimgBase::RemoveSubscrHandleSubscList() {
    if (GetNumSubscr() > 0) {
        return VEXO::RES_OK;
    }
    if (!mListed.exchange(false)) {
        return VEXO::ERR_SET_NOT_LISTED;
    }
    CSystemImageRoot* root = OpenSystemImageRoot();
    if (root == nullptr) {
        SysLogExt::PrintF(1, "%s", kNoRoot);
        return VEXO::ERR_RES_NOT_OPEN;
    }
    const RESULT removed = root->RemoveSubscribed(this);
    root->Close();
    if (removed != VEXO::RES_OK && removed != VEXO::ERR_SET_NOT_LISTED) {
        SysLogExt::PrintF(3, kRemoveFailed, "CResSysimgBase::RemoveSubscrHandleSubscList(): ", removed);
    }
    return removed;
}

RESULT CResSysimgBase::CallSubscrHandleSubscList() {
    if (GetNumSubscr() > 0) {
        return VEXO::RES_OK;
    }
    const RESULT removed = RemoveSubscrHandleSubscList();
    return removed == VEXO::ERR_SET_NOT_LISTED ? VEXO::RES_OK : removed;
}
