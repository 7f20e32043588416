#include "m_box_nodes.h"

#include <cstring>
#include <vector>

#include <imagefile/measurement/m_box.h>
#include <imagefile/measurement/m_result_nodes.h>
#include <imagefile/system_image/sysimg_instr.h>
#include <vexo/server_resource.h>

#include "m_shape_nodes.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

// The box's own writes of its mask: stored without calling back into the box.
thread_local bool tPublishing = false;

// Attribute word of the free-form command and auto-resize nodes: read and written by all, not persistent.
constexpr unsigned kFreeFormSwitchAttr = 0x404333;
// Attribute word of the read-only free-form state.
constexpr unsigned kFreeFormStateAttr = 0x404111;

using CResMBoxBase = CResMShapeNode<CMBox>;

class CResMBoxCoord final : public CResMBoxBase {
public:
    CResMBoxCoord(const char* name, int kind, const CResourceValue& initial, const MFuncNodeRef& ref)
        : CResMBoxBase(name, initial, ref), mKind(kind) {}

private:
    RESULT Read(const CMBox& box, CResourceValue& value) const override {
        int pos[4] = {};
        box.GetPos(pos[0], pos[1], pos[2], pos[3]);
        return value.Set(pos[mKind]);
    }
    RESULT Write(CMBox& box, const CResourceValue& value) override {
        int pos[4] = {CMBox::kKeep, CMBox::kKeep, CMBox::kKeep, CMBox::kKeep};
        pos[mKind] = value.GetInt();
        return box.SetPos(pos[0], pos[1], pos[2], pos[3]);
    }

    int mKind;
};

class CResMBoxFreeFormMask final : public CResMBoxBase {
public:
    explicit CResMBoxFreeFormMask(const MFuncNodeRef& ref)
        : CResMBoxBase("freeFormMask",
                       CResourceValue(nullptr, 0, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE), ref) {
    }

    RESULT SetImpl(CResourceValue& value, bool& changed) override {
        if (tPublishing) {
            return CResSysimgBase::SetImpl(value, changed);
        }
        if (value.Type() != CResourceValue::RES_VAL_TRANSPARENT) {
            changed = false;
            return VEXO::ERR_BAD_DATA;
        }
        if (value.GetSize() == 0) {
            // An empty mask is ignored.
            changed = false;
            return VEXO::RES_OK;
        }
        return CResMBoxBase::SetImpl(value, changed);
    }

private:
    RESULT Read(const CMBox& box, CResourceValue& value) const override {
        const unsigned char* bytes = nullptr;
        unsigned length = 0;
        if (const RESULT got = box.GetFreeFormMask(&bytes, length); got != VEXO::RES_OK) {
            return got;
        }
        value = CResourceValue(reinterpret_cast<const char*>(bytes), length, CResourceValue::COPY_OWN,
                               CResourceValue::HINT_NONE);
        return VEXO::RES_OK;
    }
    RESULT Write(CMBox& box, const CResourceValue& value) override {
        char* bytes = nullptr;
        unsigned size = 0;
        if (const RESULT got = value.GetAsTransparent(&bytes, size, CResourceValue::COPY_OWN);
            got != VEXO::RES_OK) {
            return got;
        }
        const RESULT set = box.SetFreeFormMask(reinterpret_cast<const unsigned char*>(bytes), size);
        delete[] bytes;
        return set;
    }
};

class CResMBoxFreeFormState final : public CResMBoxBase {
public:
    explicit CResMBoxFreeFormState(const MFuncNodeRef& ref)
        : CResMBoxBase("freeFormState", CResourceValue(CMBox::FreeFormStateText(CMBox::FREE_FORM_INVALID)),
                       ref, kFreeFormStateAttr, MShapeMark::kNever) {}

private:
    RESULT Read(const CMBox& box, CResourceValue& value) const override {
        return value.Set(CMBox::FreeFormStateText(box.GetFreeFormState()));
    }
    RESULT Write(CMBox& /*box*/, const CResourceValue& /*value*/) override { return VEXO::ERR_UNSUPPORTED; }
};

class CResMBoxFreeFormCmd final : public CResMBoxBase {
public:
    explicit CResMBoxFreeFormCmd(const MFuncNodeRef& ref)
        : CResMBoxBase("freeFormCmd", CResourceValue(""), ref, kFreeFormSwitchAttr, MShapeMark::kSuccess) {}

private:
    RESULT Read(const CMBox& /*box*/, CResourceValue& value) const override { return value.Set(""); }
    RESULT Write(CMBox& box, const CResourceValue& value) override {
        const char* text = value.GetAscii();
        if (std::strcmp(text, "resize") == 0) {
            return box.SetFreeFormCommand(CMBox::FREE_FORM_CMD_RESIZE);
        }
        if (std::strcmp(text, "clear") == 0) {
            return box.SetFreeFormCommand(CMBox::FREE_FORM_CMD_CLEAR);
        }
        // Other texts are accepted and do nothing.
        return VEXO::RES_OK;
    }
};

class CResMBoxFreeFormAutoResize final : public CResMBoxBase {
public:
    explicit CResMBoxFreeFormAutoResize(const MFuncNodeRef& ref)
        // The flag only steers later moves of the box: the part itself does not change.
        : CResMBoxBase("freeFormAutoResize", CResourceValue(true), ref, kFreeFormSwitchAttr,
                       MShapeMark::kNever) {}

private:
    RESULT Read(const CMBox& box, CResourceValue& value) const override {
        return value.Set(box.GetFreeFormAutoResize());
    }
    RESULT Write(CMBox& box, const CResourceValue& value) override {
        box.SetFreeFormAutoResize(value.GetBool());
        return VEXO::RES_OK;
    }
};

}  // namespace

RESULT AddMBoxCoordNodes(VEXO::CServerResource* node, const MFuncNodeRef& ref, const VEXO::CVexoRect& valid) {
    const bool empty = valid.IsEmpty();
    const int limits[4][2] = {
        {valid.left, valid.right},
        {valid.top, valid.bottom},
        {1, valid.Width()},
        {1, valid.Height()},
    };
    const char* const names[4] = {"x", "y", "width", "height"};
    for (int kind = 0; kind < 4; ++kind) {
        // Without an image there are no limits to publish.
        const CResourceValue initial =
            empty ? CResourceValue(CResourceValue::RES_VAL_INT32)
                  : CResourceValue(limits[kind][0], limits[kind][0], limits[kind][1]);
        if (const RESULT added = VEXO::AddChild(node, new CResMBoxCoord(names[kind], kind, initial, ref));
            added != VEXO::RES_OK) {
            return added;
        }
    }
    return VEXO::RES_OK;
}

VEXO::CServerResource* MakeMBoxFreeFormNode(int which, const MFuncNodeRef& ref) {
    switch (which) {
        case 0:
            return new CResMBoxFreeFormMask(ref);
        case 1:
            return new CResMBoxFreeFormState(ref);
        case 2:
            return new CResMBoxFreeFormCmd(ref);
        default:
            return new CResMBoxFreeFormAutoResize(ref);
    }
}

RESULT PublishMBoxFreeFormMask(VEXO::CServerResource* node, const CResourceValue& value) {
    tPublishing = true;
    const RESULT result = node->Set(value);
    tPublishing = false;
    return result;
}

RESULT AnnounceMBoxFreeFormState(VEXO::CServerResource* node, const char* text) {
    auto* bound = dynamic_cast<CResSysimgBase*>(node);
    if (bound == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    return bound->CallSubscr(VEXO::CResource::RES_CAUSE_SET, CResourceValue(text));
}
