#include "m_box_nodes.h"

#include <cstring>
#include <vector>

#include <imagefile/measurement/m_box.h>
#include <imagefile/measurement/m_result_nodes.h>
#include <imagefile/system_image/sysimg_instr.h>
#include <vexo/server_resource.h>

#include "../system_image/sysimg_lock.h"
#include "m_func_access.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

// The box's own writes of its mask: stored without calling back into the box.
thread_local bool tPublishing = false;

void MarkUpdated(const MFuncNodeRef& ref) {
    if (IMeasureRecord* record = ref.Record(); record != nullptr) {
        record->MarkUpdated();
    }
}

// A box node: Read under the read lock, Write under the write lock (the record marked updated after a
// successful write).
class CResMBoxBase : public CResSysimgBase {
public:
    CResMBoxBase(const char* name, const CResourceValue& initial, unsigned attributes,
                 const MFuncNodeRef& ref)
        : CResSysimgBase(name, initial, attributes), mRef(ref) {}

    RESULT GetImpl(CResourceValue& value) const override {
        const MFuncAccess<CMBox> access(mRef, SysimgNodeLock::kRead);
        return access.Result() != VEXO::RES_OK ? access.Result() : Read(*access.Func(), value);
    }
    RESULT SetImpl(CResourceValue& value, bool& changed) override {
        changed = false;
        RESULT result = VEXO::RES_OK;
        {
            const MFuncAccess<CMBox> access(mRef, SysimgNodeLock::kWrite);
            result = access.Result() != VEXO::RES_OK ? access.Result() : Write(*access.Func(), value);
        }
        if (result == VEXO::RES_OK) {
            MarkUpdated(mRef);
            changed = true;
        }
        return result;
    }

protected:
    virtual RESULT Read(const CMBox& box, CResourceValue& value) const = 0;
    virtual RESULT Write(CMBox& box, const CResourceValue& value) = 0;

    MFuncNodeRef mRef;
};

class CResMBoxCoord final : public CResMBoxBase {
public:
    CResMBoxCoord(const char* name, int kind, int minimum, int maximum, const MFuncNodeRef& ref)
        : CResMBoxBase(name, CResourceValue(minimum, minimum, maximum), kMFuncDefAttr, ref), mKind(kind) {}

private:
    RESULT Read(const CMBox& box, CResourceValue& value) const override {
        int pos[4] = {};
        box.GetPos(pos[0], pos[1], pos[2], pos[3]);
        return value.Set(pos[mKind]);
    }
    RESULT Write(CMBox& box, const CResourceValue& value) override {
        int pos[4] = {CMBox::kKeep, CMBox::kKeep, CMBox::kKeep, CMBox::kKeep};
        pos[mKind] = value.GetInt();
        const RESULT placed = box.SetPos(pos[0], pos[1], pos[2], pos[3]);
        // Placing the box where it is already is no failure to the writer.
        return placed == VEXO::ERR_NO_CHANGE ? VEXO::RES_OK : placed;
    }

    int mKind;
};

class CResMBoxFreeFormMask final : public CResMBoxBase {
public:
    explicit CResMBoxFreeFormMask(const MFuncNodeRef& ref)
        : CResMBoxBase("freeFormMask",
                       CResourceValue(nullptr, 0, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE),
                       kMFuncDefAttr, ref) {}

    RESULT SetImpl(CResourceValue& value, bool& changed) override {
        if (tPublishing) {
            return CResSysimgBase::SetImpl(value, changed);
        }
        if (value.Type() != CResourceValue::RES_VAL_TRANSPARENT) {
            changed = false;
            return VEXO::ERR_BAD_DATA;
        }
        char* bytes = nullptr;
        unsigned size = 0;
        if (value.GetAsTransparent(&bytes, size, CResourceValue::COPY_OWN) != VEXO::RES_OK || size == 0) {
            delete[] bytes;
            // An empty mask is ignored.
            changed = false;
            return VEXO::RES_OK;
        }
        mPending.assign(bytes, bytes + size);
        delete[] bytes;
        const RESULT result = CResMBoxBase::SetImpl(value, changed);
        mPending.clear();
        return result;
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
    RESULT Write(CMBox& box, const CResourceValue& /*value*/) override {
        return box.SetFreeFormMask(mPending.data(), static_cast<unsigned>(mPending.size()));
    }

    std::vector<unsigned char> mPending;
};

class CResMBoxFreeFormState final : public CResMBoxBase {
public:
    explicit CResMBoxFreeFormState(const MFuncNodeRef& ref)
        : CResMBoxBase("freeFormState", CResourceValue(CMBox::FreeFormStateText(CMBox::FREE_FORM_INVALID)),
                       kMFuncPlainResultAttr, ref) {}

private:
    RESULT Read(const CMBox& box, CResourceValue& value) const override {
        return value.Set(CMBox::FreeFormStateText(box.GetFreeFormState()));
    }
    RESULT Write(CMBox& /*box*/, const CResourceValue& /*value*/) override { return VEXO::ERR_UNSUPPORTED; }
};

class CResMBoxFreeFormCmd final : public CResMBoxBase {
public:
    explicit CResMBoxFreeFormCmd(const MFuncNodeRef& ref)
        : CResMBoxBase("freeFormCmd", CResourceValue(""), kMFuncDefAttr, ref) {}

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
        : CResMBoxBase("freeFormAutoResize", CResourceValue(true), kMFuncDefAttr, ref) {}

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
        {empty ? 0 : valid.left, empty ? 0 : valid.right},
        {empty ? 0 : valid.top, empty ? 0 : valid.bottom},
        {empty ? 0 : 1, empty ? 0 : valid.Width()},
        {empty ? 0 : 1, empty ? 0 : valid.Height()},
    };
    const char* const names[4] = {"x", "y", "width", "height"};
    for (int kind = 0; kind < 4; ++kind) {
        if (const RESULT added = VEXO::AddChild(
                node, new CResMBoxCoord(names[kind], kind, limits[kind][0], limits[kind][1], ref));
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
