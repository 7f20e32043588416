// Resolves arbitrary path text on a small tree holding a node of every value type, sets the node found from a
// value text and prints it. Input: path text, NUL, value text, and after a second NUL an optional byte of
// print options. Every node opened on the way must be closed again.

#include <vexo/platform/users.h>
#include <vexo/res_handle.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using VEXO::CResource;
using VEXO::CResourceValue;
using VEXO::CServerResource;

struct Input {
    std::string path;
    std::string value;
    unsigned options = 0;
};

Input Split(const std::uint8_t* data, std::size_t size) {
    const std::string all(reinterpret_cast<const char*>(data), size);
    Input input;
    const std::size_t first = all.find('\0');
    input.path = all.substr(0, first);
    if (first == std::string::npos) {
        return input;
    }
    const std::size_t second = all.find('\0', first + 1);
    input.value = all.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (second != std::string::npos && second + 1 < all.size()) {
        input.options = static_cast<unsigned char>(all[second + 1]);
    }
    return input;
}

constexpr unsigned kRights = CResource::RES_DEFAULT | CResource::RES_PERSISTENT;

void Add(CServerResource* parent, const char* name, const CResourceValue& value) {
    VEXO::AddChild(parent, new CServerResource(name, value, kRights));
}

CServerResource* AddEntry(CServerResource* parent, const char* name) {
    auto* entry = new CServerResource(name, CResource::RES_ENTRY, kRights | CResource::RES_CREATE);
    VEXO::AddChildAndOpen(parent, entry);
    return entry;
}

// .cfg holds one node per value type and hint, names that look like indices and an empty entry; .deep is a
// chain of twelve entries ending in a value.
void Populate(CServerResource* root) {
    static const char* const kModes[] = {"auto", "manual", "off", nullptr};
    CServerResource* cfg = AddEntry(root, "cfg");
    Add(cfg, "gain", CResourceValue(12, 0, 100));
    Add(cfg, "mask", CResourceValue(0x5A, CResourceValue::HINT_HEX));
    Add(cfg, "bits", CResourceValue(6, CResourceValue::HINT_BINARY));
    Add(cfg, "stamp", CResourceValue(1700000000, CResourceValue::HINT_TIME));
    Add(cfg, "flag", CResourceValue(false, CResourceValue::HINT_ON_OFF));
    Add(cfg, "ratio", CResourceValue(0.5, -10.0, 10.0));
    Add(cfg, "kelvin", CResourceValue(300.0, CResourceValue::HINT_KELVIN));
    Add(cfg, "name", CResourceValue("cam"));
    Add(cfg, "label", CResourceValue("short", 8, CResourceValue::HINT_NONE));
    Add(cfg, "mode", CResourceValue("auto", kModes, CResourceValue::HINT_NONE, false));
    Add(cfg, "wide", CResourceValue(L"wide"));
    Add(cfg, "blob", CResourceValue("\x01\x02\x03", 3, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE));
    Add(cfg, "0", CResourceValue("zero"));
    Add(cfg, "2", CResourceValue("two"));
    Add(cfg, "##", CResourceValue("hashes"));
    CServerResource* list = AddEntry(cfg, "list");
    VEXO::CloseServerResource(list);
    VEXO::CloseServerResource(cfg);

    CServerResource* level = AddEntry(root, "deep");
    for (int i = 0; i < 12; ++i) {
        CServerResource* next = AddEntry(level, "d");
        VEXO::CloseServerResource(level);
        level = next;
    }
    Add(level, "leaf", CResourceValue(1));
    VEXO::CloseServerResource(level);
}

void Print(VEXO::CResourceTree& tree, CResource* node, unsigned options) {
    const int format = static_cast<int>(options % 5);
    const bool raw = (options & 0x08) != 0;
    const bool hexDump = (options & 0x10) != 0;
    const bool recursive = (options & 0x40) != 0;
    char* text = nullptr;
    if (res_sprint(node, format, raw, true, hexDump, &text) == VEXO::RES_OK && text == nullptr &&
        (node->GetAttr() & CResource::RES_HIDDEN) == 0) {
        __builtin_trap();  // success without a text
    }
    std::free(text);
    res_print(node, format, raw, false, hexDump);
    res_handle_get(&tree, node, format, raw, recursive, true, hexDump);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    set_user_id(0);
    set_group_id(0);
    const Input input = Split(data, size);
    VEXO::CServerResourceTree tree;
    CServerResource* root = tree.OpenServerRoot();
    Populate(root);
    const int rootOpens = root->GetOpenCount();

    const bool fuzzy = (input.options & 0x20) != 0;
    CResource* node = nullptr;
    if (res_path_parse(&tree, input.path.c_str(), &node, fuzzy) == VEXO::RES_OK) {
        if (node == nullptr) {
            __builtin_trap();  // success without a node
        }
        res_handle_set(node, input.value.c_str(), CResource::RES_NO_WAIT);
        Print(tree, node, input.options);
        node->Close();
    }
    if (root->GetOpenCount() != rootOpens) {
        __builtin_trap();  // a node left open (or closed once too often) on the way
    }
    VEXO::CloseServerResource(root);
    return 0;
}
