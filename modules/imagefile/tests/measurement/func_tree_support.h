#pragma once
// Test support for functions in a tree: a record holding the functions a test places in it, and reads and
// writes of nodes by path.

#include <string>
#include <vector>

#include <imagefile/measurement/measure_func.h>
#include <imagefile/measurement/measure_record.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/resource_value.h>
#include <vexo/server_resource_tree.h>

#include <gtest/gtest.h>

namespace func_tree {

class TestRecord : public CMeasureRecordState {
public:
    CMeasureFunc* GetMFunc(MFUNC_TYPE_T type, unsigned id) const override {
        for (CMeasureFunc* func : funcs) {
            if (func->GetFuncType() == type && func->Id() == id) {
                return func;
            }
        }
        return nullptr;
    }
    std::vector<CMeasureFunc*> funcs;
};

inline VEXO::RESULT Write(VEXO::CServerResourceTree& tree, const std::string& path,
                          const VEXO::CResourceValue& value) {
    VEXO::OpenedNode node;
    const VEXO::RESULT opened = tree.OpenResource(VEXO::CResourcePath(path.c_str()), node.out());
    return opened != VEXO::RES_OK ? opened : node->Set(value);
}

inline VEXO::CResourceValue Read(VEXO::CServerResourceTree& tree, const std::string& path) {
    VEXO::OpenedNode node;
    VEXO::CResourceValue value;
    EXPECT_EQ(tree.OpenResource(VEXO::CResourcePath(path.c_str()), node.out()), VEXO::RES_OK) << path;
    if (node) {
        EXPECT_EQ(node->Get(value), VEXO::RES_OK) << path;
    }
    return value;
}

}  // namespace func_tree
