#pragma once
// Subscribers of nodes and trees and the delivery of their notifications. Notifications are planned while a
// node is locked and delivered after every lock is released, so a subscriber may write to the tree from its
// delivery without deadlock.

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <vexo/queue.h>
#include <vexo/resource.h>

namespace VEXO {

using SubscrCallback = std::function<void(const CResource::SubscrMsg&)>;
using TreeSubscrCallback = std::function<void(const CResource::SubscrTreeMsg&)>;

struct CSubscriber {
    CResource::RES_SUBSCR_T kind = 0;
    unsigned long destination = 0;  // queue id, or IPv4 address in the high half
    unsigned short port = 0;
    unsigned code = 0;  // the subscriber's message number, carried in each message
    unsigned long userValue = 0;
    CResource::RES_SUBSCR_T replyKind = 0;
    unsigned replyValue = 0;
    unsigned timeMs = 0;
    bool infoOnly = false;    // notified without the value
    SubscrCallback callback;  // in-process subscriber; called on the writer's thread
    unsigned handle = 0;
};

struct CPendingNotification {
    CSubscriber subscriber;
    CResource::SubscrMsg message;
};

class CSubscriberList {
public:
    // ERR_RES_DUPLICATE_SUBSCRIBER for a second subscriber of the same kind, destination, port and code.
    RESULT Add(const CSubscriber& subscriber);
    // ERR_RES_NO_SUBSCRIPTION when there is no such subscriber.
    RESULT Remove(CResource::RES_SUBSCR_T kind, unsigned long destination, unsigned short port,
                  unsigned code);
    RESULT RemoveHandle(unsigned handle);
    int Count() const;
    std::vector<CSubscriber> Snapshot() const;

private:
    mutable std::mutex mMutex;
    std::vector<CSubscriber> mSubscribers;
};

// Fills a node notification; value may be null (no value carried). A text longer than the value area is cut.
void FillSubscrMsg(CResource::SubscrMsg& message, std::uint32_t msgType, std::uint32_t cause,
                   std::uint32_t code, const CResourceValue* value);
void FillTreeMsg(CResource::SubscrTreeMsg& message, std::uint32_t cause, std::uint32_t eventMask,
                 const char* path, const CResourceValue* value);

// Carries out planned deliveries; a failed delivery is logged, never returned to the writer.
void DeliverNotifications(const std::vector<CPendingNotification>& pending);
// Sends to a queue subscriber, cut to the queue's message size. With reliable, a full queue is retried with
// doubling sleeps from 10 ms for up to 5000 ms.
RESULT DeliverToQueue(unsigned long destination, const void* message, unsigned size, bool reliable);

// Unique id for in-process callback subscriptions.
unsigned NextSubscriptionHandle();

struct SubscrMsgDeleter {
    void operator()(CResource::SubscrMsg* message) const noexcept;
};
using SubscrMsgPtr = std::unique_ptr<CResource::SubscrMsg, SubscrMsgDeleter>;

// One zeroed message buffer for receiving from the queue; null (and a log line) for a queue whose message
// size is not 32, 64 or 512 bytes.
SubscrMsgPtr CreateSubscrMsg(const CQueue& queue);

// The value carried by a node notification; ERR_BAD_DATA for a value type it cannot carry.
std::pair<RESULT, CResourceValue> SubscrMsgToResourceValue(const CResource::SubscrMsg& message);

}  // namespace VEXO
