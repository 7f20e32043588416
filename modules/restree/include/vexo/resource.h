#pragma once
// CResource: the abstract resource-tree node. A node handed out by an open (OpenChild, Iterate, OpenParent,
// OpenResource...) is released by exactly one Close; nodes themselves belong to their tree.

#include <cstdint>

#include <vexo/resource_path.h>
#include <vexo/resource_value.h>
#include <vexo/result_codes.h>

namespace VEXO {

class CResourceTree;

class CResource {
public:
    // Node kinds.
    enum RES_TYPE_T {
        RES_VALUE = 0,  // holds a typed value
        RES_ENTRY = 5,  // plain node: children, no value
        RES_INDEX = 6,  // instance node: an entry made by a create
        RES_MOUNT = 9,  // stands for a mounted remote subtree
    };
    // Which child OpenChild(CHILD_INDEX_T) opens.
    enum CHILD_INDEX_T { RES_FIRST_CHILD = 0, RES_LAST_CHILD = 1 };

    // Attribute bits. Rights come in rwcd groups: owner (and user 0), owner group, others.
    static constexpr unsigned RES_READ = 0x1;
    static constexpr unsigned RES_WRITE = 0x2;
    static constexpr unsigned RES_CREATE = 0x4;
    static constexpr unsigned RES_DELETE = 0x8;
    static constexpr unsigned RES_READ_GROUP = 0x10;
    static constexpr unsigned RES_WRITE_GROUP = 0x20;
    static constexpr unsigned RES_CREATE_GROUP = 0x40;
    static constexpr unsigned RES_DELETE_GROUP = 0x80;
    static constexpr unsigned RES_READ_OTHER = 0x100;
    static constexpr unsigned RES_WRITE_OTHER = 0x200;
    static constexpr unsigned RES_CREATE_OTHER = 0x400;
    static constexpr unsigned RES_DELETE_OTHER = 0x800;
    static constexpr unsigned RES_READ_WORLD = 0x111;
    static constexpr unsigned RES_WRITE_WORLD = 0x222;
    static constexpr unsigned RES_PERSISTENT = 0x1000;
    static constexpr unsigned RES_SYNC = 0x2000;
    static constexpr unsigned RES_SUBSCR = 0x4000;
    static constexpr unsigned RES_NO_AUTO_NOTIFY = 0x8000;  // the node notifies by itself
    static constexpr unsigned RES_RENAME = 0x10000;
    static constexpr unsigned RES_NOTIFY_PARENT = 0x40000;
    static constexpr unsigned RES_DEFAULT_HINTED = 0x80000;  // still holds its default; cleared by a set
    static constexpr unsigned RES_PRIVATE_LOCK = 0x100000;
    static constexpr unsigned RES_DELETION_MARKER = 0x200000;
    static constexpr unsigned RES_NO_IMPL_LOCK = 0x400000;  // hooks run without the node lock
    static constexpr unsigned RES_HIDDEN = 0x800000;
    static constexpr unsigned RES_OBFUSCATED = 0x2000000;
    // Given to a constructor or an assigning SetAttr: add the default rights of the node kind. Never stored.
    static constexpr unsigned RES_DEFAULT = 0x80000000;
    static constexpr unsigned RES_DEFAULT_FOLDER_RIGHTS = 0x11113;
    static constexpr unsigned RES_DEFAULT_VALUE_RIGHTS = 0x10033;

    // Wait modes: 0 return after the change, 1 also wait for synchronous subscribers.
    using RES_WAIT_T = unsigned;
    static constexpr RES_WAIT_T RES_NO_WAIT = 0;
    static constexpr RES_WAIT_T RES_WAIT = 1;
    // SetAttr operators and recursion.
    using RES_OPERATOR_T = unsigned;
    static constexpr RES_OPERATOR_T RES_OP_ASSIGN = 0;
    static constexpr RES_OPERATOR_T RES_OP_ADD = 1;
    static constexpr RES_OPERATOR_T RES_OP_REMOVE = 2;
    using RES_RECURSIVE_T = unsigned;
    static constexpr RES_RECURSIVE_T RES_NOT_RECURSIVE = 0;
    static constexpr RES_RECURSIVE_T RES_RECURSIVE = 1;
    // Why subscribers are called.
    using RES_TRIGGER_CAUSE_T = unsigned;
    static constexpr RES_TRIGGER_CAUSE_T RES_CAUSE_SET = 0;
    static constexpr RES_TRIGGER_CAUSE_T RES_CAUSE_CREATE = 1;
    static constexpr RES_TRIGGER_CAUSE_T RES_CAUSE_DELETE = 2;
    static constexpr RES_TRIGGER_CAUSE_T RES_CAUSE_LIMITS = 3;
    // Whether a set calls the subscribers (0) or not (1).
    using NOTIFY_T = unsigned;
    static constexpr NOTIFY_T RES_NOTIFY = 0;
    static constexpr NOTIFY_T RES_NO_NOTIFY = 1;
    // Subscriber kinds.
    using RES_SUBSCR_T = unsigned;
    static constexpr RES_SUBSCR_T RES_SUBSCR_QUEUE = 0x100;  // destination is a CQueue id
    static constexpr RES_SUBSCR_T RES_SUBSCR_UDP = 0x10A;    // datagrams; not delivered in-process
    // Message types.
    static constexpr std::uint32_t MSG_NOTIFY = 1;
    static constexpr std::uint32_t MSG_NOTIFY_LOW = 0x80000001;
    static constexpr std::uint32_t MSG_REPLY_REQUEST = 2;
    static constexpr std::uint32_t MSG_TREE_NOTIFY = 4;
    static constexpr std::uint32_t MSG_PING = 7;

    // The caller: user id, a 16-bit group field (0 unless set) and the IPv4 address (network order).
    struct USER_IDENT_T {
        std::uint16_t uid = 0;
        std::uint16_t gid = 0;
        std::uint32_t address = 0;
    };

    // A node notification (512 bytes).
    struct SubscrMsg {
        std::uint32_t msgType;
        std::uint32_t valueType;
        std::uint32_t cause;
        std::uint32_t code;  // the subscriber's message number
        union Value {
            unsigned char boolValue;
            std::int32_t intValue;
            double doubleValue;
            char ascii[496];       // at most 495 characters, terminated
            wchar_t unicode[124];  // at most 123 characters, terminated
        } value;
    };
    // A tree notification (message type 4, 512 bytes).
    struct SubscrTreeMsg {
        std::uint32_t msgType;
        std::uint32_t valueType;
        std::uint32_t cause;
        std::uint32_t eventMask;
        char path[256];  // absolute path, at most 255 characters, terminated
        union Value {
            unsigned char boolValue;
            std::int32_t intValue;
            double doubleValue;
            char ascii[240];      // at most 239 characters
            wchar_t unicode[60];  // at most 59 characters
        } value;
    };

    CResource() = default;
    CResource(const CResource&) = delete;
    CResource& operator=(const CResource&) = delete;
    virtual ~CResource() = default;

    virtual RESULT Get(CResourceValue& value, const USER_IDENT_T* user = nullptr) const = 0;
    virtual RESULT Set(const CResourceValue& value, RES_WAIT_T wait = RES_NO_WAIT, unsigned waitMs = 0,
                       const USER_IDENT_T* user = nullptr) = 0;
    // Set of a value the caller hands over: a node may take its content instead of copying it, leaving value
    // empty. This default copies.
    virtual RESULT Set(CResourceValue&& value, RES_WAIT_T wait = RES_NO_WAIT, unsigned waitMs = 0,
                       const USER_IDENT_T* user = nullptr) {
        return Set(static_cast<const CResourceValue&>(value), wait, waitMs, user);
    }
    // A new instance child named by the first free decimal index (or by name), handed out opened.
    virtual RESULT Create(CResource** entry, RES_WAIT_T wait = RES_NO_WAIT, unsigned waitMs = 0,
                          const USER_IDENT_T* user = nullptr) = 0;
    virtual RESULT Create(const CResourcePath& name, CResource** entry, RES_WAIT_T wait = RES_NO_WAIT,
                          unsigned waitMs = 0, const USER_IDENT_T* user = nullptr) = 0;
    // Takes the node and its subtree out of the tree; the caller then destroys the node object.
    virtual RESULT Delete(RES_WAIT_T wait = RES_NO_WAIT, unsigned waitMs = 0,
                          const USER_IDENT_T* user = nullptr) = 0;
    // Deletes and destroys every child.
    virtual RESULT DeleteAll(RES_WAIT_T wait = RES_NO_WAIT, unsigned waitMs = 0,
                             const USER_IDENT_T* user = nullptr) = 0;
    virtual RESULT SetName(const CResourcePath& name, RES_WAIT_T wait = RES_NO_WAIT, unsigned waitMs = 0,
                           const USER_IDENT_T* user = nullptr) = 0;
    virtual unsigned GetAttr() const = 0;
    virtual RESULT SetAttr(unsigned bits, RES_RECURSIVE_T recursive, RES_OPERATOR_T op,
                           const USER_IDENT_T* user = nullptr) = 0;

    virtual RESULT OpenChild(const CResourcePath& path, CResource** child,
                             const USER_IDENT_T* user = nullptr) = 0;
    virtual RESULT OpenChild(CHILD_INDEX_T which, CResource** child, const USER_IDENT_T* user = nullptr) = 0;
    // The child named by the number in decimal.
    virtual RESULT OpenChild(unsigned number, CResource** child, const USER_IDENT_T* user = nullptr) = 0;
    // The next sibling, opened; ERR_RES_NO_KEY_MATCH and null after the last.
    virtual RESULT Iterate(CResource** next, const USER_IDENT_T* user = nullptr) const = 0;
    virtual RESULT OpenParent(CResource** parent, const USER_IDENT_T* user = nullptr) const = 0;
    virtual RESULT Open() = 0;
    virtual RESULT Close() = 0;

    virtual RESULT GetName(CResourcePath& name) const = 0;
    virtual RESULT ValueType(CResourceValue::VALUE_TYPE_T& type) const = 0;
    virtual RES_TYPE_T Type() const = 0;
    virtual std::uint16_t OwnerUID() const = 0;
    virtual std::uint16_t OwnerGID() const = 0;
    virtual int GetOpenCount() const = 0;
    virtual int GetNumSubscr() const = 0;
    virtual int GetChildCount() const = 0;  // -1 when unavailable

    virtual bool IsGetSupported() const = 0;
    virtual bool IsSetSupported() const = 0;
    virtual bool IsCreateSupported() const = 0;
    virtual bool IsDeleteSupported() const = 0;
    virtual bool IsGetAllowed(const USER_IDENT_T* user) const = 0;
    virtual bool IsSetAllowed(const USER_IDENT_T* user) const = 0;
    virtual bool IsCreateAllowed(const USER_IDENT_T* user) const = 0;
    virtual bool IsDeleteAllowed(const USER_IDENT_T* user) const = 0;
    virtual bool IsOpenChildAllowed(const USER_IDENT_T* user) const = 0;
    virtual bool IsNotifyParent() const = 0;
    virtual bool IsSubscrSupported() const = 0;
    virtual bool IsPersistent() const = 0;

    // kind, destination (queue id, or IPv4 address in the high half), port, the subscriber's message
    // number, thread id or user value, reply kind, reply value, time value in ms.
    virtual RESULT AddSubscr(RES_SUBSCR_T kind, unsigned long destination, unsigned short port, unsigned code,
                             unsigned long userValue, RES_SUBSCR_T replyKind, unsigned replyValue,
                             unsigned timeMs, const USER_IDENT_T* user = nullptr) = 0;
    virtual RESULT AddInfoSubscr(RES_SUBSCR_T kind, unsigned long destination, unsigned short port,
                                 unsigned code, unsigned long userValue,
                                 const USER_IDENT_T* user = nullptr) = 0;
    virtual RESULT RemoveSubscr(RES_SUBSCR_T kind, unsigned long destination, unsigned short port,
                                unsigned code, const USER_IDENT_T* user = nullptr) = 0;
    virtual RESULT DumpSubscr() const = 0;

    virtual CResourceTree* GetTree() const = 0;
    virtual RESULT Lock() const = 0;
    virtual RESULT Unlock() const = 0;
};

// Closes the node when set and nulls the pointer.
RESULT CloseResource(CResource*& node);

}  // namespace VEXO
