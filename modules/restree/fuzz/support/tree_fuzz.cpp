#include "tree_fuzz.h"

#include <vexo/server_resource_tree.h>
#include <vexo/streams.h>

#include <string>

namespace VEXO {

int FuzzReloadOnce(const std::uint8_t* data, std::size_t size) {
    CServerResourceTree tree;
    CServerResource* root = tree.OpenServerRoot();
    AddChild(root, new CServerResource("limited", CResourceValue(5, 0, 10), CResource::RES_DEFAULT));
    AddChild(root, new CServerResource("flag", CResourceValue(false), CResource::RES_DEFAULT));
    const std::string text(data != nullptr ? reinterpret_cast<const char*>(data) : "",
                           data != nullptr ? size : 0);
    for (const unsigned mode : {0U, CResourceTree::RELOAD_SETTINGS_MODE}) {
        CStringInputStream in(text);
        if (tree.Reload(root, in, mode, CResourceTree::HASH_NONE, nullptr, 0, nullptr) != RES_OK) {
            continue;
        }
        // What was accepted must write and read back.
        CStringOutputStream out;
        if (tree.Dump(root, root, out, nullptr, CResourceTree::ABSOLUTE_PATHS, nullptr, nullptr,
                      CResourceTree::FORCE_PERSISTENT, CResourceTree::INCLUDE_DEFAULT, nullptr, 0,
                      0) == RES_OK) {
            CServerResourceTree copy;
            CResource* copyRoot = copy.OpenRoot();
            CStringInputStream again(out.Str());
            const RESULT reloaded =
                copy.Reload(copyRoot, again, 0, CResourceTree::HASH_REQUIRED, nullptr, 0, nullptr);
            copyRoot->Close();
            if (reloaded != RES_OK) {
                __builtin_trap();  // a dump that cannot be read back
            }
        }
    }
    root->Close();
    return 0;
}

}  // namespace VEXO
