// Opening nodes by path in trees of 10,000 nodes. "ratio_vs_hash_map" is the time of OpenResource plus Close
// over the time of the same dotted path split at its dots and its elements looked up in plain
// std::unordered_maps, one per level, side by side in batches: the child index keeps the tree within a small
// factor of that, whatever the width. "ratio_vs_linear_scan" (wide tree only) compares against walking a
// sibling list of 10,000 names, which the index avoids.

#include <vexo/server_resource_tree.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "side_by_side.h"

namespace {

using VEXO::CResource;
using VEXO::CResourcePath;
using VEXO::CResourceValue;
using VEXO::CServerResource;
using VEXO::CServerResourceTree;

constexpr int kNodes = 10000;

// The baseline: one plain hash map per level, the names as keys, looked up by string_view.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

struct PlainLevel {
    std::unordered_map<std::string, std::unique_ptr<PlainLevel>, NameHash, std::equal_to<>> children;
};

struct Shape {
    std::unique_ptr<CServerResourceTree> tree = std::make_unique<CServerResourceTree>();
    PlainLevel plain;
    std::vector<std::string> paths;  // absolute, as OpenResource takes them
    std::vector<CResourcePath> resourcePaths;
};

void AddPath(Shape& shape, const std::vector<std::string>& names) {
    CServerResource* root = shape.tree->OpenServerRoot();
    CServerResource* node = root;
    PlainLevel* level = &shape.plain;
    std::string path;
    for (std::size_t i = 0; i < names.size(); ++i) {
        path += "." + names[i];
        CResource* child = nullptr;
        if (node->OpenChild(CResourcePath(names[i].c_str()), &child) != VEXO::RES_OK) {
            const bool leaf = i + 1 == names.size();
            auto* made =
                leaf ? new CServerResource(names[i].c_str(), CResourceValue(static_cast<int>(i)),
                                           CResource::RES_DEFAULT)
                     : new CServerResource(names[i].c_str(), CResource::RES_ENTRY, CResource::RES_DEFAULT);
            VEXO::AddChildAndOpen(node, made);
            child = made;
        }
        if (node != root) {
            node->Close();
        }
        node = static_cast<CServerResource*>(child);
        auto& next = level->children[names[i]];
        if (next == nullptr) {
            next = std::make_unique<PlainLevel>();
        }
        level = next.get();
    }
    node->Close();
    root->Close();
    shape.paths.push_back(path);
    shape.resourcePaths.emplace_back(path.c_str());
}

// 10,000 children under the root.
const Shape& Wide() {
    static const auto shape = [] {
        auto built = std::make_unique<Shape>();
        for (int i = 0; i < kNodes; ++i) {
            AddPath(*built, {"n" + std::to_string(i)});
        }
        return built;
    }();
    return *shape;
}

// Four levels of ten: 10,000 leaves.
const Shape& Deep() {
    static const auto shape = [] {
        auto built = std::make_unique<Shape>();
        for (int i = 0; i < kNodes; ++i) {
            AddPath(*built, {"a" + std::to_string(i / 1000), "b" + std::to_string(i / 100 % 10),
                             "c" + std::to_string(i / 10 % 10), "d" + std::to_string(i % 10)});
        }
        return built;
    }();
    return *shape;
}

// One chain 10,000 nodes long, opened at its end.
const Shape& Chain() {
    static const auto shape = [] {
        auto built = std::make_unique<Shape>();
        std::vector<std::string> names;
        for (int i = 0; i < kNodes; ++i) {
            names.push_back("l" + std::to_string(i % 10));
        }
        AddPath(*built, names);
        return built;
    }();
    return *shape;
}

// The path ".a.b.c" split at its dots, each element looked up one level down.
bool PlainLookup(const PlainLevel& top, std::string_view path) {
    const PlainLevel* level = &top;
    while (!path.empty()) {
        path.remove_prefix(1);  // the dot
        const std::string_view name = path.substr(0, path.find('.'));
        path.remove_prefix(name.size());
        const auto hit = level->children.find(name);
        if (hit == level->children.end()) {
            return false;
        }
        level = hit->second.get();
    }
    return true;
}

bool Open(CServerResourceTree& tree, const CResourcePath& path) {
    CResource* node = nullptr;
    if (tree.OpenResource(path, &node) != VEXO::RES_OK || node == nullptr) {
        return false;
    }
    node->Close();
    return true;
}

// Consecutive paths, the same ones for both sides.
void RunOpen(benchmark::State& state, const Shape& shape, std::int64_t batch) {
    std::size_t ours = 0;
    std::size_t plain = 0;
    tkv::bench::RunSideBySide(
        state, "ratio_vs_hash_map", batch,
        [&] { return Open(*shape.tree, shape.resourcePaths[ours++ % shape.paths.size()]); },
        [&] { return PlainLookup(shape.plain, shape.paths[plain++ % shape.paths.size()]); });
}

void BM_OpenResourceWide(benchmark::State& state) {
    const Shape& shape = Wide();
    RunOpen(state, shape, 256);
    // What a sibling scan would cost, on every 50th name: the average position among 10,000 names.
    std::vector<std::string> names;
    for (int i = 0; i < kNodes; ++i) {
        names.push_back("n" + std::to_string(i));
    }
    const auto seconds = [](auto&& work) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = work();
        return ok ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() : -1.0;
    };
    const double scan = seconds([&] {
        std::size_t found = 0;
        for (std::size_t i = 0; i < names.size(); i += 50) {
            found += static_cast<std::size_t>(std::find(names.begin(), names.end(), names[i]) != names.end());
        }
        return found == names.size() / 50;
    });
    const double open = seconds([&] {
        bool ok = true;
        for (std::size_t i = 0; i < names.size(); i += 50) {
            ok = Open(*shape.tree, shape.resourcePaths[i]) && ok;
        }
        return ok;
    });
    if (scan <= 0 || open < 0) {
        state.SkipWithError("a lookup failed");
        return;
    }
    state.counters["ratio_vs_linear_scan"] = open / scan;
}

void BM_OpenResourceDeep(benchmark::State& state) {
    RunOpen(state, Deep(), 256);
}

// One lookup walks 10,000 levels: no batch needed.
void BM_OpenResourceChain(benchmark::State& state) {
    RunOpen(state, Chain(), 1);
}

}  // namespace

BENCHMARK(BM_OpenResourceWide)->UseManualTime();
BENCHMARK(BM_OpenResourceDeep)->UseManualTime();
BENCHMARK(BM_OpenResourceChain)->UseManualTime();
