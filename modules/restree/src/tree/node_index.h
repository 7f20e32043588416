#pragma once
// The child index of a node: children by name, so that a lookup does not walk the sibling list.

#include <vexo/server_resource.h>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace VEXO {

struct CServerResource::ChildIndex {
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept {
            return std::hash<std::string_view>{}(name);
        }
    };

    CServerResource* Find(std::string_view name) const {
        const auto hit = byName.find(name);
        return hit == byName.end() ? nullptr : hit->second;
    }
    void Insert(const std::string& name, CServerResource* child) { byName.emplace(name, child); }
    void Erase(const std::string& name) { byName.erase(name); }

    std::unordered_map<std::string, CServerResource*, NameHash, std::equal_to<>> byName;
};

}  // namespace VEXO
