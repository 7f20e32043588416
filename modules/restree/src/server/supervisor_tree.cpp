#include <vexo/system_config.h>

#include <vexo/server_resource_tree.h>

namespace VEXO {

CServerResourceTree* CSupervisor::GetLocalResourceTree() {
    // Never destroyed: image records and tasks may use it until the very end of the process.
    static auto* const tree = new CServerResourceTree();
    return tree;
}

}  // namespace VEXO
