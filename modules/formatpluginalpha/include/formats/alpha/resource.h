#pragma once
// A view of one node of a resource tree in the SDK's terms: the node's value as a variant, its name, its
// enumeration texts and its children, with failures as std::error_code. The remote control of a network
// camera reads, writes and browses the camera's tree through it.

#include <live/remote/text_values.h>
#include <morva/result.h>
#include <vexo/resource.h>
#include <vexo/resource_tree.h>

#include <memory>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

namespace morva::formats::alpha {

// The value of a node: bool, 32-bit integer, double, ASCII text, Unicode text (as UTF-8), binary block.
using ResourceValue =
    std::variant<bool, int, double, live::remote::Ascii, live::remote::Unicode, std::vector<char>>;

// Closes an opened node: the tree owns its nodes, a view only holds one open.
struct ResourceCloser {
    void operator()(VEXO::CResource* node) const {
        if (node != nullptr) {
            node->Close();
        }
    }
};

// The node value as a variant; a value of a kind the variant has no place for is bad data.
Result<ResourceValue> toMorvaValue(const VEXO::CResourceValue& value);

class Resource {
public:
    using Node = std::unique_ptr<VEXO::CResource, ResourceCloser>;

    // Opens the node at the dotted path; a failed open is kept and answered by every call.
    Resource(VEXO::CResourceTree& tree, const std::string& path);
    Resource(Node node, std::error_code error);

    // True when the open worked and a node is held.
    explicit operator bool() const { return !mError && mNode != nullptr; }
    std::error_code getError() const { return mError; }
    VEXO::CResource* getResource() const { return mNode.get(); }
    VEXO::CResource* operator->() const { return mNode.get(); }

    Result<ResourceValue> get() const;
    std::error_code set(const ResourceValue& value);
    Result<bool> getResourceWriteAccess() const;
    // The node's own name.
    Result<std::string> getName() const;
    // A new, automatically named child, opened.
    Resource create();
    Resource openChild(const char* name);
    Resource openChild(VEXO::CResource::CHILD_INDEX_T index);
    // The next sibling.
    Resource iterate() const;
    // The allowed texts of an enumerated ASCII value, in order.
    Result<std::vector<std::string>> getLimits() const;
    // The names of the children in tree order; empty for a value node. A walk that breaks off (the tree
    // changed under it) answers the failure; every child it opened is closed again either way.
    Result<std::vector<std::string>> getChildren();

private:
    // Why there is no node to use: the stored error, or bad pointer for a view that holds none.
    std::error_code failure() const;

    Node mNode;
    std::error_code mError;
};

}  // namespace morva::formats::alpha
