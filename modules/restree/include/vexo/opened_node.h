#pragma once
// OpenedNode: a tree node held open that closes itself when it goes, for code that opens nodes and may
// leave early. out() hands its slot to the Open* calls; release() gives the node back unclosed.

#include <vexo/resource.h>

namespace VEXO {

class OpenedNode {
public:
    OpenedNode() = default;
    explicit OpenedNode(CResource* node) : mNode(node) {}
    OpenedNode(OpenedNode&& other) noexcept : mNode(other.mNode) { other.mNode = nullptr; }
    OpenedNode& operator=(OpenedNode&& other) noexcept {
        if (this != &other) {
            Close();
            mNode = other.mNode;
            other.mNode = nullptr;
        }
        return *this;
    }
    OpenedNode(const OpenedNode&) = delete;
    OpenedNode& operator=(const OpenedNode&) = delete;
    ~OpenedNode() { Close(); }

    CResource* get() const { return mNode; }
    // The node, no longer closed by this handle.
    CResource* release() {
        CResource* node = mNode;
        mNode = nullptr;
        return node;
    }
    CResource* operator->() const { return mNode; }
    explicit operator bool() const { return mNode != nullptr; }
    CResource** out() {
        Close();
        return &mNode;
    }
    RESULT Close() {
        const RESULT result = mNode != nullptr ? mNode->Close() : RES_OK;
        mNode = nullptr;
        return result;
    }

private:
    CResource* mNode = nullptr;
};

}  // namespace VEXO
