#pragma once
// CResourceTree: the interface of a resource tree, with the operations every tree shares (copying subtrees
// from a master or the registry, the text form's writer) built on the node interface.

#include <cstdint>
#include <iosfwd>

#include <vexo/resource.h>
#include <vexo/text.h>

namespace VEXO {

class CHashFunc;
class CResourceSet;
class CResourceValueSet;

class CResourceTree {
public:
    using USER_IDENT_T = CResource::USER_IDENT_T;

    // Dump options.
    using PATH_TYPE_T = unsigned;
    static constexpr PATH_TYPE_T ABSOLUTE_PATHS = 0;  // paths from the reference root, ancestors as entries
    static constexpr PATH_TYPE_T RELATIVE_PATHS = 1;  // paths relative to the start node
    using PERSISTENCE_T = unsigned;
    static constexpr PERSISTENCE_T PERSISTENT_ONLY = 0;  // only nodes persistent up to the start node
    static constexpr PERSISTENCE_T FORCE_PERSISTENT = 1;
    using DEFAULT_T = unsigned;
    static constexpr DEFAULT_T SKIP_DEFAULT = 0;  // leave out values still holding their default
    static constexpr DEFAULT_T INCLUDE_DEFAULT = 1;
    using GID_FILTER_T = unsigned;  // 0: all; else only value nodes of that owner group
    // Reload options.
    using HASH_TYPE_T = unsigned;
    static constexpr HASH_TYPE_T HASH_NONE = 0;      // checksum lines are not checked
    static constexpr HASH_TYPE_T HASH_REQUIRED = 1;  // a valid checksum line must end the text (also 2-5)
    using INFO_TYPE_T = unsigned;
    static constexpr unsigned RELOAD_SETTINGS_MODE = 0x1;  // deletion entries leave deletion markers
    // Operating modes.
    static constexpr unsigned MODE_NORMAL = 0;
    static constexpr unsigned MODE_TEARDOWN = 1;

    class CInputStream {
    public:
        virtual ~CInputStream() = default;
        virtual std::uint64_t GetSize() const = 0;
        virtual std::istream& GetStdStream() = 0;
        virtual CText GetDebugName() const = 0;
    };

    class COutputStream {
    public:
        // Writes the checksum line; called by AppendHash with the checksum of everything written.
        using HashWriter = RESULT (*)(COutputStream& out, std::uint32_t checksum, void* userData);
        virtual ~COutputStream() = default;
        virtual RESULT AppendHash(CHashFunc& hash, HashWriter writer, void* userData) = 0;
        virtual std::ostream& GetStdStream() = 0;
        virtual CText GetDebugName() const = 0;
    };

    CResourceTree() = default;
    CResourceTree(const CResourceTree&) = delete;
    CResourceTree& operator=(const CResourceTree&) = delete;
    virtual ~CResourceTree() = default;

    virtual RESULT Authenticate(const char* user, const char* password) = 0;
    // The root, opened, or null.
    virtual CResource* OpenRoot() = 0;
    // The node at an absolute dotted path ("." the root), opened for the caller.
    virtual RESULT OpenResource(const CResourcePath& path, CResource** node,
                                const USER_IDENT_T* user = nullptr) = 0;
    virtual RESULT OpenResource(CResource* base, const CResourcePath& path, CResource** node,
                                const USER_IDENT_T* user = nullptr) = 0;
    virtual RESULT OpenResource(CResource* base, CResource::CHILD_INDEX_T which, CResource** node,
                                const USER_IDENT_T* user = nullptr);
    virtual RESULT OpenResource(CResource* base, unsigned number, CResource** node,
                                const USER_IDENT_T* user = nullptr);
    // Opens every path (ASCII values) that opens into nodes; the first failure is answered.
    virtual RESULT OpenResources(const CResourceValueSet& paths, CResourceSet& nodes,
                                 const USER_IDENT_T* user = nullptr);
    virtual RESULT CloseResources(CResourceSet& nodes);
    virtual RESULT GetAbsolutePath(const CResource* node, CResourcePath& path,
                                   const USER_IDENT_T* user = nullptr) = 0;
    // node's path relative to base (empty for base itself); ERR_BAD_DATA when node is not below base.
    virtual RESULT GetRelativePath(const CResource* base, const CResource* node, CResourcePath& path,
                                   const USER_IDENT_T* user = nullptr);
    // The number of ancestors (root 0), or ERR_BAD_PARAMETER / ERR_RES_NOT_IN_TREE.
    virtual RESULT GetLevelsDown(const CResource* node) = 0;

    // Makes the subtree below target a copy of the one below master (instance children are created).
    virtual RESULT CreateFromMaster(CResource* target, CResource* master, const USER_IDENT_T* user = nullptr);
    // CreateFromMaster from the node below registry that lies at target's absolute path.
    virtual RESULT CreateFromRegistry(CResource* target, CResource* registry,
                                      const USER_IDENT_T* user = nullptr);
    // Deletes every instance child of node.
    virtual RESULT DeleteInstances(CResource* node, const USER_IDENT_T* user = nullptr);

    // The tree text form of the subtree below node, as seen from root (one-node forms: from this tree's
    // root).
    virtual RESULT Dump(CResource* root, CResource* node, COutputStream& out, CResourceSet* set,
                        PATH_TYPE_T pathType, const char* hashName, const char* id, PERSISTENCE_T persistence,
                        DEFAULT_T defaults, const USER_IDENT_T* user, GID_FILTER_T groupFilter,
                        unsigned flags);
    virtual RESULT Dump(CResource* root, CResource* node, const char* file, CResourceSet* set,
                        PATH_TYPE_T pathType, const char* hashName, const char* id, PERSISTENCE_T persistence,
                        DEFAULT_T defaults, const USER_IDENT_T* user, GID_FILTER_T groupFilter,
                        unsigned flags);
    virtual RESULT Dump(CResource* node, COutputStream& out, CResourceSet* set, PATH_TYPE_T pathType,
                        const char* hashName, const char* id, PERSISTENCE_T persistence, DEFAULT_T defaults,
                        const USER_IDENT_T* user, GID_FILTER_T groupFilter, unsigned flags);
    virtual RESULT Dump(CResource* node, const char* file, CResourceSet* set, PATH_TYPE_T pathType,
                        const char* hashName, const char* id, PERSISTENCE_T persistence, DEFAULT_T defaults,
                        const USER_IDENT_T* user, GID_FILTER_T groupFilter, unsigned flags);

    // Reads the tree text form into the subtree below node. The stream form does the work.
    virtual RESULT Reload(CResource* node, CInputStream& in, unsigned mode, HASH_TYPE_T hashType,
                          const char* id, INFO_TYPE_T info, const USER_IDENT_T* user) = 0;
    virtual RESULT Reload(CResource* node, CInputStream& in, HASH_TYPE_T hashType, const char* id,
                          INFO_TYPE_T info, const USER_IDENT_T* user);
    virtual RESULT Reload(CResource* node, const char* file, unsigned mode, HASH_TYPE_T hashType,
                          const char* id, INFO_TYPE_T info, const USER_IDENT_T* user);
    virtual RESULT Reload(CResource* node, const wchar_t* file, unsigned mode, HASH_TYPE_T hashType,
                          const char* id, INFO_TYPE_T info, const USER_IDENT_T* user);
    virtual RESULT Reload(CResource* node, const char* file, HASH_TYPE_T hashType, const char* id,
                          INFO_TYPE_T info, const USER_IDENT_T* user);
    virtual RESULT Reload(CResource* node, const wchar_t* file, HASH_TYPE_T hashType, const char* id,
                          INFO_TYPE_T info, const USER_IDENT_T* user);

    // Tree subscribers (events: 0x01 journal, 0x02 mounted, 0x04 unmounted, 0x20 restore, 0x40 reliable).
    virtual RESULT AddSubscr(unsigned eventMask, CResource::RES_SUBSCR_T kind, unsigned long destination,
                             unsigned short port, unsigned long userValue, std::uint32_t address,
                             const USER_IDENT_T* user = nullptr);
    virtual RESULT RemoveSubscr(unsigned eventMask, CResource::RES_SUBSCR_T kind, unsigned long destination,
                                unsigned short port, const USER_IDENT_T* user = nullptr);
    virtual RESULT DumpAggregates();
};

}  // namespace VEXO
