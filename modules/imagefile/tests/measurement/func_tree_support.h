#pragma once
// Test support for functions in a tree: a record holding the functions a test places in it, reads and
// writes of nodes by path, and the names of a node's children.

#include <string>
#include <vector>

#include <imagefile/measurement/marker_base.h>
#include <imagefile/measurement/measure_func.h>
#include <imagefile/measurement/measure_record.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/resource_value.h>
#include <vexo/server_resource_tree.h>

#include <gtest/gtest.h>

namespace func_tree {

// Without a function list (withList false) the record refuses the steps that need one, as a record that
// holds its functions elsewhere does.
class TestRecord : public CMeasureRecordState {
public:
    explicit TestRecord(bool withList = false) : mWithList(withList) {}
    CMeasureFunc* GetMFunc(MFUNC_TYPE_T type, unsigned id) const override {
        for (CMeasureFunc* func : funcs) {
            if (func->GetFuncType() == type && func->Id() == id) {
                return func;
            }
        }
        return nullptr;
    }
    CMarkerBaseList* GetMFuncList() override { return mWithList ? &list : nullptr; }
    void MarkUpdated() override { ++updates; }

    std::vector<CMeasureFunc*> funcs;
    CMarkerBaseList list;
    int updates = 0;

private:
    bool mWithList;
};

inline VEXO::RESULT Write(VEXO::CServerResourceTree& tree, const std::string& path,
                          const VEXO::CResourceValue& value) {
    VEXO::OpenedNode node;
    const VEXO::RESULT opened = tree.OpenResource(VEXO::CResourcePath(path.c_str()), node.out());
    return opened != VEXO::RES_OK ? opened : node->Set(value);
}

// The value of the node at path, or the code of opening or reading it.
inline VEXO::RESULT Get(VEXO::CServerResourceTree& tree, const std::string& path,
                        VEXO::CResourceValue& value) {
    VEXO::OpenedNode node;
    const VEXO::RESULT opened = tree.OpenResource(VEXO::CResourcePath(path.c_str()), node.out());
    return opened != VEXO::RES_OK ? opened : node->Get(value);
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

// The names of node's children, in order.
inline std::vector<std::string> ChildNames(VEXO::CResource* node) {
    std::vector<std::string> names;
    VEXO::OpenedNode child;
    if (node->OpenChild(VEXO::CResource::RES_FIRST_CHILD, child.out()) != VEXO::RES_OK) {
        return names;
    }
    while (child) {
        VEXO::CResourcePath name;
        child->GetName(name);
        names.emplace_back(name.AsChar());
        VEXO::OpenedNode next;
        child->Iterate(next.out());
        child = std::move(next);
    }
    return names;
}

}  // namespace func_tree
