// A 640 x 480 16-bit frame (614,400 bytes) as a transparent value through a node: Set of a value the caller
// keeps, Set of a copy handed over, and Get, each with and without a subscriber, against a plain memcpy of
// the same bytes ("ratio_to_memcpy"). Without a subscriber a set costs one copy of the bytes; a subscriber
// adds the copy its notice is made from.

#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "side_by_side.h"

namespace {

using VEXO::CResource;
using VEXO::CResourceValue;
using VEXO::CServerResource;
using VEXO::CServerResourceTree;

constexpr unsigned kFrameBytes = 640 * 480 * 2;

enum class Op { Set, SetHandedOver, Get };

struct Frame {
    CServerResourceTree tree;
    CServerResource* root = nullptr;
    CServerResource* node = nullptr;
    std::vector<char> bytes = std::vector<char>(kFrameBytes);
    std::vector<char> target = std::vector<char>(kFrameBytes);
    CResourceValue value;
    unsigned handle = 0;
    int calls = 0;

    explicit Frame(bool subscribed) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>(i * 13);
        }
        value = CResourceValue(bytes.data(), kFrameBytes, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE,
                               100);
        root = tree.OpenServerRoot();
        node = new CServerResource("bufferQVZ", CResourceValue::RES_VAL_TRANSPARENT,
                                   CResource::RES_DEFAULT | CResource::RES_SUBSCR);
        if (VEXO::AddChildAndOpen(root, node) != VEXO::RES_OK) {
            node = nullptr;
            return;
        }
        if (subscribed) {
            node->AddCallbackSubscr([this](const CResource::SubscrMsg&) { ++calls; }, 1, handle);
        }
        node->Set(value);
    }
    ~Frame() {
        VEXO::CloseServerResource(node);
        VEXO::CloseServerResource(root);
    }
};

void BM_BlockValue(benchmark::State& state) {
    const auto op = static_cast<Op>(state.range(0));
    Frame frame(state.range(1) != 0);
    if (frame.node == nullptr) {
        state.SkipWithError("set-up failed");
        return;
    }
    CResourceValue read;
    tkv::bench::RunSideBySide(
        state, "ratio_to_memcpy", 1,
        [&] {
            switch (op) {
                case Op::Set:
                    return frame.node->Set(frame.value) == VEXO::RES_OK;
                case Op::SetHandedOver: {
                    CResourceValue copy(frame.value);
                    return frame.node->Set(std::move(copy)) == VEXO::RES_OK;
                }
                case Op::Get:
                    return frame.node->Get(read) == VEXO::RES_OK && read.GetSize() == kFrameBytes;
            }
            return false;
        },
        [&] {
            std::memcpy(frame.target.data(), frame.bytes.data(), kFrameBytes);
            benchmark::DoNotOptimize(frame.target.data());
            benchmark::ClobberMemory();
            return true;
        });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_BlockValue)
    ->ArgNames({"op", "subscriber"})
    ->Args({static_cast<int>(Op::Set), 0})
    ->Args({static_cast<int>(Op::Set), 1})
    ->Args({static_cast<int>(Op::SetHandedOver), 0})
    ->Args({static_cast<int>(Op::SetHandedOver), 1})
    ->Args({static_cast<int>(Op::Get), 0})
    ->UseManualTime();

}  // namespace
