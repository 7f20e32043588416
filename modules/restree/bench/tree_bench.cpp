// Opening nodes by path in trees of 10,000 nodes. "ratio_vs_hash_map" is the time of OpenResource plus Close
// over the time of looking the same path elements up in plain std::unordered_maps, one per level: the child
// index keeps the tree within a small factor of that, whatever the width. "ratio_vs_linear_scan" (wide tree
// only) compares against walking a sibling list of 10,000 names, which the index avoids.

#include <vexo/server_resource_tree.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using VEXO::CResource;
using VEXO::CResourcePath;
using VEXO::CResourceValue;
using VEXO::CServerResource;
using VEXO::CServerResourceTree;

constexpr int kNodes = 10000;

// The baseline: one plain hash map per level, the names as keys.
struct PlainLevel {
    std::unordered_map<std::string, std::unique_ptr<PlainLevel>> children;
};

struct Shape {
    std::unique_ptr<CServerResourceTree> tree = std::make_unique<CServerResourceTree>();
    PlainLevel plain;
    std::vector<std::string> paths;  // absolute, as OpenResource takes them
    std::vector<std::vector<std::string>> elements;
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
    shape.elements.push_back(names);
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

template <typename Work>
double Seconds(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool PlainLookup(const PlainLevel& top, const std::vector<std::string>& names) {
    const PlainLevel* level = &top;
    for (const std::string& name : names) {
        const auto hit = level->children.find(name);
        if (hit == level->children.end()) {
            return false;
        }
        level = hit->second.get();
    }
    return true;
}

void RunOpen(benchmark::State& state, const Shape& shape) {
    std::size_t next = 0;
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        const std::size_t i = next++ % shape.paths.size();
        const CResourcePath path(shape.paths[i].c_str());
        const double oursNow = Seconds([&] {
            CResource* node = nullptr;
            benchmark::DoNotOptimize(shape.tree->OpenResource(path, &node));
            node->Close();
        });
        baseline += Seconds([&] { benchmark::DoNotOptimize(PlainLookup(shape.plain, shape.elements[i])); });
        ours += oursNow;
        state.SetIterationTime(oursNow);
    }
    state.counters["ratio_vs_hash_map"] = baseline > 0 ? ours / baseline : 0;
}

void BM_OpenResourceWide(benchmark::State& state) {
    const Shape& shape = Wide();
    RunOpen(state, shape);
    // What a sibling scan would cost: the average position among 10,000 names.
    std::vector<std::string> names;
    for (int i = 0; i < kNodes; ++i) {
        names.push_back("n" + std::to_string(i));
    }
    const double scan = Seconds([&] {
                            for (int i = 0; i < 200; ++i) {
                                const std::string wanted = "n" + std::to_string(i * 50);
                                for (const std::string& name : names) {
                                    if (name == wanted) {
                                        benchmark::DoNotOptimize(name);
                                        break;
                                    }
                                }
                            }
                        }) /
                        200;
    const double ours =
        Seconds([&] {
            for (int i = 0; i < 200; ++i) {
                CResource* node = nullptr;
                shape.tree->OpenResource(
                    CResourcePath(("." + names[static_cast<std::size_t>(i) * 50]).c_str()), &node);
                node->Close();
            }
        }) /
        200;
    state.counters["ratio_vs_linear_scan"] = scan > 0 ? ours / scan : 0;
}

void BM_OpenResourceDeep(benchmark::State& state) {
    RunOpen(state, Deep());
}

void BM_OpenResourceChain(benchmark::State& state) {
    RunOpen(state, Chain());
}

}  // namespace

BENCHMARK(BM_OpenResourceWide)->UseManualTime();
BENCHMARK(BM_OpenResourceDeep)->UseManualTime();
BENCHMARK(BM_OpenResourceChain)->UseManualTime();
