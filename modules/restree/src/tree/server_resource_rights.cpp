// A server node's rights: the rwcd groups of owner, group and others, and attribute changes.

#include <vexo/server_resource.h>

#include <vexo/platform/syslog.h>
#include <vexo/server_resource_tree.h>

#include "node_index.h"
#include "node_rules.h"

#include <string>
#include <vector>

namespace VEXO {

using namespace node_rules;

unsigned CServerResource::RightsFor(const USER_IDENT_T* user) const {
    const unsigned attributes = GetAttr();
    const std::uint16_t uid = CallerUid(user);
    if (uid == 0 || uid == OwnerUID()) {
        return attributes & 0xFU;
    }
    if (CallerGid(user) == OwnerGID()) {
        return (attributes >> 4) & 0xFU;
    }
    return (attributes >> 8) & 0xFU;
}

bool CServerResource::IsOpenChildAllowed(const USER_IDENT_T* user) const {
    return CallerUid(user) == 0 || (RightsFor(user) & RES_READ) != 0;
}

RESULT CServerResource::SetAttr(unsigned bits, RES_RECURSIVE_T recursive, RES_OPERATOR_T op,
                                const USER_IDENT_T* user) {
    const std::uint16_t uid = CallerUid(user);
    if (uid != 0 && uid != OwnerUID()) {
        return ERR_PERMISSION_DENIED;
    }
    if (op > RES_OP_REMOVE) {
        return ERR_BAD_PARAMETER;
    }
    return ApplySetAttr(bits, recursive, op);
}

RESULT CServerResource::ApplySetAttr(unsigned bits, RES_RECURSIVE_T recursive, RES_OPERATOR_T op) {
    std::vector<CServerResource*> nodes{this};
    if (recursive == RES_RECURSIVE) {
        const morva::MutexLock lock(StructureLock());
        nodes = SubtreeLocked();
    }
    for (CServerResource* node : nodes) {
        switch (op) {
            case RES_OP_ASSIGN:
                node->mAttr = ExpandAttributes(bits, node->mKind);
                break;
            case RES_OP_ADD:
                node->mAttr.fetch_or(bits & ~RES_DEFAULT);
                break;
            default:
                node->mAttr.fetch_and(~bits);
                break;
        }
    }
    return RES_OK;
}

}  // namespace VEXO
