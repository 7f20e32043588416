// A server node's subscribers and the planning of notifications: planned under the node's locks,
// delivered after every lock is released.

#include <vexo/server_resource.h>

#include <vexo/platform/syslog.h>
#include <vexo/server_resource_tree.h>

#include "node_index.h"
#include "node_rules.h"

#include <atomic>
#include <string>
#include <vector>

namespace VEXO {

using namespace node_rules;

namespace {

std::atomic<bool> gInhibitSynchronous{false};

}  // namespace

void CServerResource::PlanNotifications(RES_TRIGGER_CAUSE_T cause, const CResourceValue* value,
                                        unsigned long originQueue, unsigned short originPort,
                                        std::vector<CPendingNotification>& pending) const {
    for (CSubscriber& subscriber : mSubscribers.Snapshot()) {
        if (originQueue != 0 && subscriber.destination == originQueue && subscriber.port == originPort) {
            continue;  // the writer knows its own change
        }
        CPendingNotification item{std::move(subscriber), {}};
        FillSubscrMsg(item.message, MSG_NOTIFY, cause, item.subscriber.code,
                      item.subscriber.infoOnly ? nullptr : value);
        pending.push_back(std::move(item));
    }
}

bool CServerResource::HasNoticeReceivers(NOTIFY_T first, NOTIFY_T second) const {
    // The same conditions as NotifyChange, asked of the subscriber lists as they are now.
    const unsigned attributes = GetAttr();
    if (first == RES_NOTIFY && (attributes & (RES_SUBSCR | RES_NOTIFY_PARENT)) != 0 &&
        (attributes & RES_NO_AUTO_NOTIFY) == 0) {
        if (mSubscribers.Count() > 0) {
            return true;
        }
        if ((attributes & RES_NOTIFY_PARENT) != 0) {
            const morva::MutexLock lock(StructureLock());
            if (mParent != nullptr && mParent->mSubscribers.Count() > 0) {
                return true;
            }
        }
    }
    CServerResourceTree* tree = mTree;
    return second == RES_NOTIFY && tree != nullptr &&
           tree->HasSubscribers(CServerResourceTree::EVENT_JOURNAL) && IsPersistentToRoot();
}

void CServerResource::NotifyChange(RES_TRIGGER_CAUSE_T cause, const CResourceValue* value, NOTIFY_T first,
                                   NOTIFY_T second, unsigned long originQueue, unsigned short originPort) {
    const unsigned attributes = GetAttr();
    if (first == RES_NOTIFY && (attributes & (RES_SUBSCR | RES_NOTIFY_PARENT)) != 0 &&
        (attributes & RES_NO_AUTO_NOTIFY) == 0) {
        std::vector<CPendingNotification> pending;
        PlanNotifications(cause, value, originQueue, originPort, pending);
        if ((attributes & RES_NOTIFY_PARENT) != 0) {
            CServerResource* parent = nullptr;
            {
                const morva::MutexLock lock(StructureLock());
                parent = mParent;
                if (parent != nullptr) {
                    parent->Open();
                }
            }
            if (parent != nullptr) {
                parent->PlanNotifications(cause, value, originQueue, originPort, pending);
                parent->Close();
            }
        }
        DeliverNotifications(pending);
    }
    CServerResourceTree* tree = mTree;
    if (second == RES_NOTIFY && tree != nullptr && IsPersistentToRoot()) {
        tree->CallSubscr(CServerResourceTree::EVENT_JOURNAL, cause, this, value);
    }
}

RESULT CServerResource::CheckSubscrAllowed(const USER_IDENT_T* user) const {
    if (!IsSubscrSupported()) {
        return ERR_UNSUPPORTED;
    }
    return IsGetAllowed(user) ? RES_OK : ERR_PERMISSION_DENIED;
}

namespace {

CSubscriber QueueSubscriber(CResource::RES_SUBSCR_T kind, unsigned long destination, unsigned short port,
                            unsigned code, unsigned long userValue) {
    CSubscriber subscriber;
    subscriber.kind = kind;
    subscriber.destination = destination;
    subscriber.port = port;
    subscriber.code = code;
    subscriber.userValue = userValue;
    return subscriber;
}

}  // namespace

RESULT CServerResource::AddSubscr(RES_SUBSCR_T kind, unsigned long destination, unsigned short port,
                                  unsigned code, unsigned long userValue, RES_SUBSCR_T replyKind,
                                  unsigned replyValue, unsigned timeMs, const USER_IDENT_T* user) {
    if (const RESULT result = CheckSubscrAllowed(user); result != RES_OK) {
        return result;
    }
    CSubscriber subscriber = QueueSubscriber(kind, destination, port, code, userValue);
    subscriber.replyKind = replyKind;
    subscriber.replyValue = replyValue;
    subscriber.timeMs = timeMs;
    return mSubscribers.Add(subscriber);
}

RESULT CServerResource::AddInfoSubscr(RES_SUBSCR_T kind, unsigned long destination, unsigned short port,
                                      unsigned code, unsigned long userValue, const USER_IDENT_T* user) {
    if (const RESULT result = CheckSubscrAllowed(user); result != RES_OK) {
        return result;
    }
    CSubscriber subscriber = QueueSubscriber(kind, destination, port, code, userValue);
    subscriber.infoOnly = true;
    return mSubscribers.Add(subscriber);
}

RESULT CServerResource::RemoveSubscr(RES_SUBSCR_T kind, unsigned long destination, unsigned short port,
                                     unsigned code, const USER_IDENT_T* /*user*/) {
    return mSubscribers.Remove(kind, destination, port, code);
}

RESULT CServerResource::AddCallbackSubscr(SubscrCallback callback, unsigned code, unsigned& handle,
                                          const USER_IDENT_T* user) {
    if (!callback) {
        return ERR_BAD_PARAMETER;
    }
    if (const RESULT result = CheckSubscrAllowed(user); result != RES_OK) {
        return result;
    }
    CSubscriber subscriber;
    subscriber.code = code;
    subscriber.callback = std::move(callback);
    subscriber.handle = NextSubscriptionHandle();
    const RESULT result = mSubscribers.Add(subscriber);
    if (result == RES_OK) {
        handle = subscriber.handle;
    }
    return result;
}

RESULT CServerResource::RemoveCallbackSubscr(unsigned handle) {
    return mSubscribers.RemoveHandle(handle);
}

RESULT CServerResource::DumpSubscr() const {
    std::string path;
    {
        const morva::MutexLock lock(StructureLock());
        path = AbsolutePathLocked();
    }
    for (const CSubscriber& subscriber : mSubscribers.Snapshot()) {
        SysLogExt::PrintF(4, "%s: subscriber kind 0x%x destination 0x%lx port %u code %u%s", path.c_str(),
                          subscriber.kind, subscriber.destination, subscriber.port, subscriber.code,
                          subscriber.callback ? " (in-process)" : "");
    }
    return RES_OK;
}

RESULT CServerResource::CallSubscr(RES_TRIGGER_CAUSE_T cause, RES_WAIT_T /*wait*/, unsigned /*waitMs*/,
                                   unsigned long originQueue, unsigned short originPort) {
    CResourceValue value;
    const bool haveValue = ReadCurrent(value) == RES_OK;
    std::vector<CPendingNotification> pending;
    PlanNotifications(cause, haveValue ? &value : nullptr, originQueue, originPort, pending);
    DeliverNotifications(pending);
    return RES_OK;
}

RESULT CServerResource::CallSubscr(RES_TRIGGER_CAUSE_T cause, const CResourceValue& value,
                                   RES_WAIT_T /*wait*/, unsigned /*waitMs*/, unsigned long originQueue,
                                   unsigned short originPort) {
    std::vector<CPendingNotification> pending;
    PlanNotifications(cause, &value, originQueue, originPort, pending);
    DeliverNotifications(pending);
    return RES_OK;
}

RESULT CServerResource::SendReply(const SubscrMsg& message) {
    return message.msgType == MSG_REPLY_REQUEST ? RES_OK : ERR_BAD_DATA;
}

void CServerResource::InhibitSynchronousSubscriptions(bool on) {
    gInhibitSynchronous = on;
}

}  // namespace VEXO
