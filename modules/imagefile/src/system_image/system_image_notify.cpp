// Telling subscribers of an image's field nodes about changes made inside the parts: remember the values
// before a change (prepare), call the subscribers of the nodes whose value differs afterwards (notify). The
// tree walk visits the nodes below a given node; the fast forms visit only the image root's set of
// subscribed nodes. No subscriber is called while this thread holds the image lock or the set's mutex: a
// subscriber may write back to the image from its call. Nor is a node's value read under them: the tree reads
// a bound node (which takes the image lock) under the node's own lock, so node locks come first.

#include <string>
#include <vector>

#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/platform/syslog.h>
#include <vexo/resource_set.h>
#include <vexo/resource_tree.h>
#include <vexo/server_resource.h>

using VEXO::CResource;
using VEXO::CResourceValue;
using VEXO::OpenedNode;
using VEXO::RESULT;
using VEXO::SysLogExt;

namespace {

constexpr std::uint16_t kSkippedGroup = 6;
// The port the parts subscribe with: the tree then leaves the image's own queue out of what the image
// tells, so a part is not handed back the values it computed (which would recalculate without end).
constexpr unsigned short kOriginPort = 0;
// Walks run as the server: they see every node whatever its rights.
const CResource::USER_IDENT_T kServer{};

bool IsSubscribed(const CResource& node) {
    return node.GetNumSubscr() > 0 || (node.GetAttr() & CResource::RES_NOTIFY_PARENT) != 0;
}

// A value node named "active" reading false switches off the nodes after it in the same parent.
bool EndsWalk(const CResource& node) {
    if (node.Type() != CResource::RES_VALUE) {
        return false;
    }
    VEXO::CResourcePath name;
    if (node.GetName(name) != VEXO::RES_OK || name.Compare("active") != 0) {
        return false;
    }
    CResourceValue value;
    return node.Get(value, &kServer) == VEXO::RES_OK && !value.GetBool();
}

// Calls visit(child) for the children of parent in order until visit answers false.
template <typename Visit>
void ForEachChild(const CResource& parent, Visit&& visit) {
    OpenedNode child;
    if (const_cast<CResource&>(parent).OpenChild(CResource::RES_FIRST_CHILD, child.out(), &kServer) !=
        VEXO::RES_OK) {
        return;
    }
    while (child) {
        if (!visit(*child.get())) {
            return;
        }
        OpenedNode next;
        if (child->Iterate(next.out(), &kServer) != VEXO::RES_OK) {
            return;
        }
        child = std::move(next);
    }
}

// The subscribers of a node; a node without subscribers has nobody to tell.
void CallNode(CResource& node, CResource::RES_WAIT_T wait, unsigned long originator) {
    if (node.GetNumSubscr() == 0) {
        return;
    }
    if (auto* bound = dynamic_cast<CResSysimgBase*>(&node)) {
        bound->CallSubscr(CResource::RES_CAUSE_SET, wait, 0, originator, kOriginPort);
    } else if (auto* server = dynamic_cast<VEXO::CServerResource*>(&node)) {
        server->CallSubscr(CResource::RES_CAUSE_SET, wait, 0, originator, kOriginPort);
    }
}

void PrepareWalk(CResource& node) {
    if (node.OwnerGID() == kSkippedGroup) {
        return;
    }
    ForEachChild(node, [](CResource& child) {
        if (child.Type() != CResource::RES_VALUE) {
            PrepareWalk(child);
        } else if (child.OwnerGID() != kSkippedGroup && IsSubscribed(child)) {
            if (auto* bound = dynamic_cast<CResSysimgBase*>(&child)) {
                bound->StoreCurrent();
            }
        }
        return !EndsWalk(child);
    });
}

}  // namespace

void CSystemImage::SysimgUpdated(VEXO::CResource* /*node*/) {
    const auto advance = [](VEXO::CServerResource* counter) {
        CResourceValue value;
        if (counter != nullptr && counter->Get(value, &kServer) == VEXO::RES_OK) {
            counter->Set(CResourceValue(value.GetInt() + 1), CResource::RES_NO_WAIT, 0, &kServer);
        }
    };
    advance(mModCountTotalNode);
    if (!mRecallInProgress) {
        advance(mModCountRecallNode);
    }
}

RESULT CSystemImage::PrepareDiffRefresh(VEXO::CResource* node) {
    mFastRefreshPrepared = false;
    if (node != nullptr) {
        PrepareWalk(*node);
    }
    return VEXO::RES_OK;
}

RESULT CSystemImage::PrepareDiffRefresh(SYSIMG_PART_NAME_T slot) {
    mFastRefreshPrepared = false;
    const CSystemImagePart* part = GetPart(slot);
    if (part == nullptr) {
        return VEXO::ERR_BAD_PARAMETER;
    }
    return PrepareDiffRefresh(part->GetPartNode());
}

RESULT CSystemImage::PrepareDiffRefresh(const VEXO::CResourcePath& path) {
    if (mTopNode == nullptr) {
        return VEXO::ERR_RES_NOT_OPEN;
    }
    OpenedNode node;
    if (const RESULT opened = mTopNode->OpenChild(path, node.out(), &kServer); opened != VEXO::RES_OK) {
        return opened;
    }
    return PrepareDiffRefresh(node.get());
}

RESULT CSystemImage::PrepareDiffRefresh(VEXO::CResourceSet& set) {
    set.ResetIteration();
    CResource* node = nullptr;
    while (set.Iterate(&node) == VEXO::RES_OK) {
        auto* bound = dynamic_cast<CResSysimgBase*>(node);
        if (bound != nullptr && IsSubscribed(*bound)) {
            bound->StoreCurrent();
        }
    }
    return VEXO::RES_OK;
}

RESULT CSystemImage::PrepareDiffRefresh(bool fast) {
    mFastRefreshPrepared = fast;
    return fast ? PrepareSubscriptionState() : PrepareDiffRefresh(static_cast<CResource*>(mTopNode));
}

RESULT CSystemImage::PrepareSubscriptionState() {
    std::vector<OpenedNode> listed;
    if (const RESULT collected = CollectSubscribed("CSystemImage::PrepareSubscriptionState(): ", listed);
        collected != VEXO::RES_OK) {
        return collected;
    }
    for (const OpenedNode& node : listed) {
        static_cast<CResSysimgBase*>(node.get())->StoreCurrent();
    }
    return VEXO::RES_OK;
}

RESULT CSystemImage::NotifySubscribers(VEXO::CResource* node, VEXO::CResource::RES_WAIT_T wait,
                                       REFRESH_TYPE_T refresh, DIFF_TYPE_T diff, INTERVAL_T interval) const {
    if (node == nullptr || node->OwnerGID() == kSkippedGroup) {
        return VEXO::RES_OK;
    }
    bool childNotified = false;
    if (refresh == 0) {
        ForEachChild(*node, [&](CResource& child) {
            if (child.Type() != CResource::RES_VALUE) {
                NotifySubscribers(&child, wait, 0, diff, interval);
            } else if (child.OwnerGID() != kSkippedGroup && IsSubscribed(child)) {
                auto* bound = dynamic_cast<CResSysimgBase*>(&child);
                if (diff != 0 || bound == nullptr || !bound->StoredCurrentEqual()) {
                    CallNode(child, wait, mQueueId);
                    childNotified = true;
                }
            }
            return !EndsWalk(child);
        });
    }
    if (diff == 1 || childNotified) {
        CallNode(*node, wait, mQueueId);
    }
    return VEXO::RES_OK;
}

RESULT CSystemImage::NotifySubscribers(VEXO::CResourceSet& set, VEXO::CResource::RES_WAIT_T wait,
                                       REFRESH_TYPE_T /*refresh*/, DIFF_TYPE_T diff,
                                       INTERVAL_T /*interval*/) const {
    set.ResetIteration();
    CResource* node = nullptr;
    while (set.Iterate(&node) == VEXO::RES_OK) {
        if (!IsSubscribed(*node)) {
            continue;
        }
        auto* bound = dynamic_cast<CResSysimgBase*>(node);
        if (diff == 0 && bound != nullptr && bound->StoredCurrentEqual()) {
            continue;
        }
        CallNode(*node, wait, mQueueId);
    }
    return VEXO::RES_OK;
}

RESULT CSystemImage::NotifySubscribers(unsigned long originator, INTERVAL_T /*interval*/,
                                       const char* prefix) {
    const VEXO::CResourcePath start(prefix != nullptr ? prefix : "");
    std::vector<OpenedNode> listed;
    if (const RESULT collected = CollectSubscribed("CSystemImage::NotifySubscribers(): ", listed);
        collected != VEXO::RES_OK) {
        return collected;
    }
    for (const OpenedNode& node : listed) {
        auto* bound = static_cast<CResSysimgBase*>(node.get());
        if (bound->StoredCurrentEqual()) {
            continue;
        }
        VEXO::CResourcePath path;
        VEXO::CResourceTree* tree = bound->GetTree();
        if (tree != nullptr && tree->GetAbsolutePath(bound, path, &kServer) == VEXO::RES_OK &&
            path.CompareStart(start) == 0) {
            bound->CallSubscr(CResource::RES_CAUSE_SET, CResource::RES_NO_WAIT, 0, originator, kOriginPort);
        }
    }
    return VEXO::RES_OK;
}

RESULT CSystemImage::CollectSubscribed(const char* signature, std::vector<VEXO::OpenedNode>& listed) {
    auto* root = dynamic_cast<CSystemImageRoot*>(mTopNode);
    if (root == nullptr) {
        return VEXO::RES_OK;  // nothing is listed without an image root
    }
    if (const RESULT locked = ReadLock(); locked != VEXO::RES_OK) {
        return locked;
    }
    root->ForEachSubscribed([&](CResource* node) {
        if (auto* bound = dynamic_cast<CResSysimgBase*>(node)) {
            bound->Open();
            listed.emplace_back(bound);
        } else {
            SysLogExt::PrintF(1, "%sNOT CResSysimgBase!!!!???", signature);
        }
    });
    ReadUnlock();
    return VEXO::RES_OK;
}

RESULT CSystemImage::RefreshSubscribers(SYSIMG_PART_NAME_T slot, REFRESH_TYPE_T refresh, DIFF_TYPE_T diff,
                                        INTERVAL_T interval) const {
    const CSystemImagePart* part = GetPart(slot);
    if (part == nullptr) {
        return VEXO::ERR_BAD_PARAMETER;
    }
    return NotifySubscribers(part->GetPartNode(), CResource::RES_NO_WAIT, refresh, diff, interval);
}

RESULT CSystemImage::RefreshSubscribers(const VEXO::CResourcePath& path, DIFF_TYPE_T diff,
                                        INTERVAL_T interval) {
    if (mTopNode == nullptr) {
        return VEXO::ERR_BAD_DATA;
    }
    OpenedNode node;
    if (mTopNode->OpenChild(path, node.out(), &kServer) != VEXO::RES_OK) {
        return VEXO::ERR_BAD_DATA;
    }
    return NotifySubscribers(node.get(), CResource::RES_NO_WAIT, 0, diff, interval);
}

RESULT CSystemImage::RefreshSubscribers(DIFF_TYPE_T diff, INTERVAL_T interval) {
    if (mFastRefreshPrepared && diff == 0) {
        // The image's own nodes: its root's absolute path (".image.sysimgInstances.main" when standalone).
        VEXO::CResourcePath prefix;
        VEXO::CResourceTree* tree = mTopNode != nullptr ? mTopNode->GetTree() : nullptr;
        if (tree != nullptr) {
            tree->GetAbsolutePath(mTopNode, prefix, &kServer);
        }
        return NotifySubscribers(mQueueId, interval, prefix.AsChar());
    }
    if (mFastRefreshPrepared) {
        SysLogExt::PrintF(1, "%sIncorrect usage of fast refresh in RefreshSubscribers",
                          "CSystemImage::RefreshSubscribers(): ");
    }
    return NotifySubscribers(mTopNode, CResource::RES_NO_WAIT, 0, diff, interval);
}
