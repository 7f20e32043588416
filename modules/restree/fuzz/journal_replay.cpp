// Replays arbitrary bytes as a journal onto a small tree holding values of several types, from a stream and
// from a file. Replay sets values only: the tree's shape must be the same afterwards.

#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>
#include <vexo/streams.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <tkv_testing/temp_folder.h>

namespace {

using VEXO::CResource;
using VEXO::CResourceValue;
using VEXO::CServerResource;

constexpr std::size_t kMaxInput = 1 << 16;

int CountNodes(CResource* node) {
    int count = 1;
    for (unsigned i = 0;; ++i) {
        CResource* child = nullptr;
        if (node->OpenChild(i, &child) != VEXO::RES_OK) {
            return count;
        }
        count += CountNodes(child);
        child->Close();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    VEXO::CServerResourceTree tree;
    CServerResource* root = tree.OpenServerRoot();
    constexpr unsigned kRights = CResource::RES_DEFAULT_VALUE_RIGHTS;
    auto* cfg = new CServerResource("cfg", CResource::RES_ENTRY, CResource::RES_DEFAULT_FOLDER_RIGHTS);
    VEXO::AddChildAndOpen(root, cfg);
    VEXO::AddChild(cfg, new CServerResource("gain", CResourceValue(5, 0, 100), kRights));
    VEXO::AddChild(cfg, new CServerResource("flag", CResourceValue(false), kRights));
    VEXO::AddChild(cfg, new CServerResource("ratio", CResourceValue(0.5, -1.0, 1.0), kRights));
    VEXO::AddChild(cfg, new CServerResource("name", CResourceValue("cam"), kRights));
    VEXO::AddChild(cfg, new CServerResource("wide", CResourceValue(L"wide"), kRights));
    VEXO::CloseServerResource(cfg);
    const int before = CountNodes(root);

    const std::string text(reinterpret_cast<const char*>(data), size);
    VEXO::CStringInputStream in(text);
    tree.Replay(root, in, 0, nullptr);
    const std::string file = tkv_test::WriteTempFile("journal.rsc", data, size);
    if (!file.empty()) {
        tree.Replay(root, file.c_str(), 0, nullptr);
    }
    if (CountNodes(root) != before) {
        std::abort();  // replay added or removed nodes
    }
    root->Close();
    return 0;
}
