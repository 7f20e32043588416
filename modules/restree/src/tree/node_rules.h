#pragma once
// Rules every part of a server node shares: names, the caller's identity and the default rights.

#include <vexo/platform/users.h>
#include <vexo/resource.h>

#include <cstdint>
#include <string_view>

namespace VEXO::node_rules {

inline bool IsFolderKind(CResource::RES_TYPE_T kind) {
    return kind == CResource::RES_ENTRY || kind == CResource::RES_INDEX;
}

// RES_DEFAULT replaced by the default rights of the kind.
inline unsigned ExpandAttributes(unsigned attributes, CResource::RES_TYPE_T kind) {
    if ((attributes & CResource::RES_DEFAULT) == 0) {
        return attributes;
    }
    const unsigned rights =
        IsFolderKind(kind) ? CResource::RES_DEFAULT_FOLDER_RIGHTS : CResource::RES_DEFAULT_VALUE_RIGHTS;
    return (attributes & ~CResource::RES_DEFAULT) | rights;
}

inline bool IsValidName(std::string_view name) {
    return !name.empty() && name.find('.') == std::string_view::npos;
}

// The caller: the given identity, or the thread's user and group.
inline std::uint16_t CallerUid(const CResource::USER_IDENT_T* user) {
    return user != nullptr ? user->uid : get_user_id();
}
inline std::uint16_t CallerGid(const CResource::USER_IDENT_T* user) {
    return user != nullptr ? user->gid : get_group_id();
}

}  // namespace VEXO::node_rules
