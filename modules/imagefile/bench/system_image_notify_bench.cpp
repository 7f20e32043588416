// Refreshing the subscribers of an image with 10,000 field nodes of which a few are subscribed: the fast path
// over the image root's subscribed set against the tree walk, and against an image with no subscribers.

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/server_resource_tree.h>

#include "side_by_side.h"

namespace {

constexpr int kFields = 10000;
constexpr SYSIMG_PART_NAME_T kSlot = SYSIMG_GIMBAL_DATA;

class WidePart final : public CSystemImagePart {
public:
    explicit WidePart(const SI_STRUCT_METADATA_T* table) : mTable(table) {}
    std::vector<std::int32_t> fields = std::vector<std::int32_t>(kFields);

    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override {
        CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
        return CreateSubtree(0, LOCK_SYSIMG_LOCK, "wide", mTable, &mSubtree);
    }
    ~WidePart() override { VEXO::CloseServerResource(mSubtree); }
    void* GetDataBlockBasePtr() override { return fields.data(); }
    const void* GetDataBlockBasePtr() const override { return fields.data(); }
    unsigned GetDataBlockSize() const override { return kFields * sizeof(std::int32_t); }

private:
    const SI_STRUCT_METADATA_T* mTable;
    VEXO::CServerResource* mSubtree = nullptr;
};

struct WideTable {
    std::vector<std::string> names;
    std::vector<SI_STRUCT_METADATA_T> entries;
    WideTable() {
        for (int i = 0; i < kFields; ++i) {
            names.push_back("f" + std::to_string(i));
        }
        for (const std::string& name : names) {
            entries.push_back({name.c_str(), SI_SLONG, SI_FLAG_WRITE, 0});
        }
        entries.push_back({nullptr, 0, 0, 0});
    }
};

// A standalone image whose test slot holds a WidePart; subscribed: how many fields get a callback.
struct WideImage {
    VEXO::CServerResourceTree tree;
    CSystemImageContainer container{&tree};
    CSystemImage* image = nullptr;
    WidePart* part = nullptr;
    std::atomic<long> calls{0};

    WideImage(const WideTable& table, int subscribed) {
        container.InitStandalone({});
        image = container.GetCurrentSysimg();
        CSystemImagePart* old = image->GetPart(kSlot);
        auto fresh = std::make_unique<WidePart>(table.entries.data());
        fresh->Init(kSlot, old->GetPartNode(), 0xFFFFFFFFu, SYSIMG_FRAMEBUF_T{}, image, &container,
                    SYSIMG_TYPE_FIRST);
        part = fresh.get();
        image->ReplacePart(kSlot, std::move(fresh));
        for (int i = 0; i < subscribed; ++i) {
            VEXO::OpenedNode node;
            const std::string path = "wide.f" + std::to_string(i * (kFields / subscribed));
            part->GetPartNode()->OpenChild(VEXO::CResourcePath(path.c_str()), node.out());
            unsigned handle = 0;
            static_cast<CResSysimgBase*>(node.get())
                ->AddCallbackSubscr([this](const VEXO::CResource::SubscrMsg&) { ++calls; }, 1, handle);
        }
    }
    // One frame: prepare, change the first field, tell the subscribers.
    bool FastFrame() {
        image->PrepareDiffRefresh(true);
        ++part->fields[0];
        return image->RefreshSubscribers(0, 0) == VEXO::RES_OK;
    }
    bool WalkFrame() {
        image->PrepareDiffRefresh(kSlot);
        ++part->fields[0];
        return image->NotifySubscribers(part->GetPartNode(), VEXO::CResource::RES_NO_WAIT, 0, 0, 0) ==
               VEXO::RES_OK;
    }
};

const WideTable& Table() {
    static const WideTable table;
    return table;
}

void BM_FastRefreshVsTreeWalk(benchmark::State& state) {
    WideImage wide(Table(), 4);
    tkv::bench::RunSideBySide(
        state, "fast_over_walk", 1, [&] { return wide.FastFrame(); }, [&] { return wide.WalkFrame(); });
}
BENCHMARK(BM_FastRefreshVsTreeWalk)->UseManualTime();

void BM_FastRefreshVsNoSubscribers(benchmark::State& state) {
    WideImage subscribed(Table(), 4);
    WideImage idle(Table(), 0);
    tkv::bench::RunSideBySide(
        state, "subscribed_over_idle", 64, [&] { return subscribed.FastFrame(); },
        [&] { return idle.FastFrame(); });
}
BENCHMARK(BM_FastRefreshVsNoSubscribers)->UseManualTime();

}  // namespace
