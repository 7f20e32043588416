// The measurement sets part on the tree: "sets" (a child per set), the copy nodes with the "stage" triggers
// around a load, and the sets the registry remembers. The nodes keep no value: each write is forwarded to
// the part.

#include <string>

#include <imagefile/measurement/measure_sets.h>
#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource_tree.h>
#include <vexo/trig_resource.h>

using VEXO::CResource;
using VEXO::CResourcePath;
using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

constexpr unsigned kSetsAttr = 0x80000444;
constexpr unsigned kStageAttr = 0x4001;
constexpr unsigned kTriggerAttr = 0x4113;
constexpr unsigned kCopyToActiveAttr = 0x4133;
constexpr unsigned kCopyFromAttr = 0x133;
constexpr unsigned kPartNodeCleared = 0x1000;
constexpr std::uint16_t kPartOwnerGroup = 6;

// The written text as a set name.
CResourcePath NameOf(const CResourceValue& value) {
    return CResourcePath(value);
}

}  // namespace

// Creating a child makes the set of its name; deleting a child drops it.
class CResMeasureSets final : public CResSysimgBase {
public:
    explicit CResMeasureSets(CMeasureSets& sets)
        : CResSysimgBase("sets", RES_ENTRY, kSetsAttr), mSets(sets) {}

    RESULT CreateImpl(VEXO::CServerResource* entry) override {
        CResourcePath name;
        entry->GetName(name);
        return mSets.CreateSet(name, entry);
    }
    // The set holds its child and the folders below it open: it goes before the tree checks the child is
    // free.
    RESULT IndexChildRelease(const CResourcePath& name) override { return mSets.DeleteSet(name); }

private:
    CMeasureSets& mSets;
};

namespace {

// Writes true to node through the tree.
void Pulse(CResource* node) {
    if (node == nullptr || node->Open() != VEXO::RES_OK) {
        return;
    }
    node->Set(CResourceValue(true), CResource::RES_WAIT, 0);
    node->Close();
}

// A text node that forwards each written set name and keeps nothing.
class CResMeasureSetCopy : public CResSysimgBase {
public:
    CResMeasureSetCopy(const char* name, unsigned attributes, CMeasureSets& sets)
        : CResSysimgBase(name, CResourceValue(""), attributes), mSets(sets) {}

    RESULT SetImpl(CResourceValue& value, bool& changed) override {
        changed = false;
        return Copy(NameOf(value));
    }

protected:
    virtual RESULT Copy(const CResourcePath& name) = 0;
    CMeasureSets& mSets;
};

}  // namespace

// Loads a set into the image, between "start" and "end".
class CResMeasureSetCopyToActive final : public CResMeasureSetCopy {
public:
    CResMeasureSetCopyToActive(CMeasureSets& sets, CResource* start, CResource* end)
        : CResMeasureSetCopy("copyToActive", kCopyToActiveAttr, sets), mStart(start), mEnd(end) {}

protected:
    RESULT Copy(const CResourcePath& name) override {
        Pulse(mStart);
        const RESULT result = mSets.CopyToActive(name, CSystemImagePart::LOCK_NOTIFY_LOCK);
        Pulse(mEnd);
        return result;
    }

private:
    CResource* mStart;
    CResource* mEnd;
};

// Makes a new set child of that name, then fills it from an image; an existing name copies nothing.
class CResMeasureSetCopyFrom final : public CResMeasureSetCopy {
public:
    CResMeasureSetCopyFrom(const char* name, CMeasureSets& sets, CResMeasureSets* setsNode, bool reference)
        : CResMeasureSetCopy(name, kCopyFromAttr, sets), mSetsNode(setsNode), mReference(reference) {}

protected:
    RESULT Copy(const CResourcePath& name) override {
        if (mSetsNode == nullptr || mSetsNode->Open() != VEXO::RES_OK) {
            return VEXO::ERR_NOT_FOUND;
        }
        CResource* child = nullptr;
        const RESULT created = mSetsNode->Create(name, &child);
        mSetsNode->Close();
        if (created != VEXO::RES_OK) {
            return created;
        }
        if (child != nullptr) {
            child->Close();
        }
        return mReference ? mSets.CopyFromRef(name) : mSets.CopyFromActive(name);
    }

private:
    CResMeasureSets* mSetsNode;
    bool mReference;
};

void CMeasureSets::MakeNodes() {
    VEXO::CServerResource* part = GetPartNode();
    mSetsNode = new CResMeasureSets(*this);
    if (VEXO::AddChildAndOpen(part, mSetsNode) != VEXO::RES_OK) {  // deleted on failure
        mSetsNode = nullptr;
    }
    auto* stage = new VEXO::CServerResource("stage", CResource::RES_ENTRY, kStageAttr);
    VEXO::CTrigResource* start = nullptr;
    VEXO::CTrigResource* end = nullptr;
    if (VEXO::AddChildAndOpen(part, stage) == VEXO::RES_OK) {
        start = new VEXO::CTrigResource("start", false, kTriggerAttr);
        if (VEXO::AddChild(stage, start) != VEXO::RES_OK) {
            start = nullptr;
        }
        end = new VEXO::CTrigResource("end", false, kTriggerAttr);
        if (VEXO::AddChild(stage, end) != VEXO::RES_OK) {
            end = nullptr;
        }
        stage->Close();
    }
    // The copy nodes live as long as the triggers and the sets node: all are children of the part node.
    VEXO::AddChild(part, new CResMeasureSetCopyToActive(*this, start, end));
    VEXO::AddChild(part, new CResMeasureSetCopyFrom("copyFromActive", *this, mSetsNode, false));
    VEXO::AddChild(part, new CResMeasureSetCopyFrom("copyFromRef", *this, mSetsNode, true));
    part->SetOwnerGID(kPartOwnerGroup);
    part->SetAttr(kPartNodeCleared, CResource::RES_NOT_RECURSIVE, CResource::RES_OP_REMOVE);
}

void CMeasureSets::RestoreFromRegistry() {
    VEXO::CServerResourceTree* tree = mSetsNode != nullptr ? mSetsNode->GetServerTree() : nullptr;
    CResourcePath path;
    if (tree == nullptr || tree->GetAbsolutePath(mSetsNode, path) != VEXO::RES_OK) {
        return;
    }
    CResourcePath remembered(".registry");
    remembered.Append(path);
    VEXO::OpenedNode registry;
    if (tree->OpenResource(remembered, registry.out()) != VEXO::RES_OK || !registry) {
        return;
    }
    CResource* child = nullptr;
    registry->OpenChild(CResource::RES_FIRST_CHILD, &child);
    while (child != nullptr) {
        CResourcePath name;
        child->GetName(name);
        CResource* made = nullptr;
        if (mSetsNode->Create(name, &made) == VEXO::RES_OK && made != nullptr) {
            made->Close();
        }
        CResource* next = nullptr;
        child->Iterate(&next);
        child->Close();
        child = next;
    }
}

VEXO::RESULT CMeasureSets::Unload() {
    if (mSetsNode != nullptr) {
        // The sets hold their child nodes open: they go first, so that the node can leave the tree.
        DropSets();
        mSetsNode->SetAttr(CResource::RES_DELETE, CResource::RES_NOT_RECURSIVE, CResource::RES_OP_ADD);
        if (mSetsNode->Delete() == VEXO::RES_OK) {
            delete mSetsNode;
        } else {
            mSetsNode->Close();
        }
        mSetsNode = nullptr;
    }
    return CSystemImagePart::Unload();
}
