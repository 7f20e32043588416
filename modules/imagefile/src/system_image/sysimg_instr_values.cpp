// Nodes that keep a value of their own and act on their siblings ("extOptTransmAltVal",
// "extOptTransmAltActive"), and the view of a frame buffer from a fixed offset ("buffer").

#include <imagefile/system_image/sysimg_instr.h>
#include <vexo/opened_node.h>

using VEXO::CResource;
using VEXO::CResourceValue;
using VEXO::OpenedNode;
using VEXO::RESULT;

namespace {

// The sibling named name, opened through the (opened) parent.
RESULT OpenSibling(const OpenedNode& parent, const char* name, OpenedNode& sibling) {
    return parent->OpenChild(VEXO::CResourcePath(name), sibling.out());
}

// A switch node holds a double (1.0 on, 0.0 off) or a truth value.
bool IsOn(const CResourceValue& value) {
    return value.Type() == CResourceValue::RES_VAL_DOUBLE ? value.GetDouble() != 0.0 : value.GetBool();
}

// The cache nodes write their siblings from their hooks. Under their own node lock, two of them set at once
// from two threads would each hold its lock while waiting for the other's: their hooks run unlocked
// (RES_NO_IMPL_LOCK) and lock only around their own value.
constexpr unsigned kOwnLocking = CResource::RES_NO_IMPL_LOCK;

}  // namespace

CResImgsValueCache::CResImgsValueCache(const VEXO::CResourcePath& path, const CResourceValue& initial,
                                       unsigned attributes, const char* target, const char* switchName)
    : CServerResource(path, initial, attributes | kOwnLocking), mTarget(target), mSwitch(switchName) {}

RESULT CResImgsValueCache::GetImpl(CResourceValue& value) const {
    Lock();
    const RESULT result = CServerResource::GetImpl(value);
    Unlock();
    return result;
}

RESULT CResImgsValueCache::SetImpl(CResourceValue& value, bool& changed) {
    OpenedNode parent;
    if (const RESULT opened = OpenParent(parent.out()); opened != VEXO::RES_OK) {
        return opened;
    }
    OpenedNode active;
    if (const RESULT opened = OpenSibling(parent, mSwitch, active); opened != VEXO::RES_OK) {
        return opened;
    }
    CResourceValue on;
    if (active->Get(on) == VEXO::RES_OK && IsOn(on)) {
        OpenedNode target;
        if (const RESULT opened = OpenSibling(parent, mTarget, target); opened != VEXO::RES_OK) {
            return opened;
        }
        target->Set(value);
    }
    Lock();
    const RESULT result = CServerResource::SetImpl(value, changed);
    Unlock();
    return result;
}

CResImgsValueResetCache::CResImgsValueResetCache(const VEXO::CResourcePath& path,
                                                 const CResourceValue& initial, unsigned attributes,
                                                 const char* target, const char* source, double resetValue)
    : CServerResource(path, initial, attributes | kOwnLocking),
      mTarget(target),
      mSource(source),
      mResetValue(resetValue) {}

RESULT CResImgsValueResetCache::GetImpl(CResourceValue& value) const {
    Lock();
    const RESULT result = CServerResource::GetImpl(value);
    Unlock();
    return result;
}

RESULT CResImgsValueResetCache::SetImpl(CResourceValue& value, bool& changed) {
    Lock();
    const bool unchanged = value.Compare(StoredValue()) == 0;
    Unlock();
    if (unchanged) {
        changed = false;
        return VEXO::RES_OK;
    }
    OpenedNode parent;
    if (const RESULT opened = OpenParent(parent.out()); opened != VEXO::RES_OK) {
        return opened;
    }
    OpenedNode target;
    if (const RESULT opened = OpenSibling(parent, mTarget, target); opened != VEXO::RES_OK) {
        return opened;
    }
    if (IsOn(value)) {
        OpenedNode source;
        if (const RESULT opened = OpenSibling(parent, mSource, source); opened != VEXO::RES_OK) {
            return opened;
        }
        CResourceValue alternative;
        if (const RESULT read = source->Get(alternative); read != VEXO::RES_OK) {
            return read;
        }
        target->Set(alternative);
    } else {
        target->Set(CResourceValue(mResetValue));
    }
    Lock();
    const RESULT result = CServerResource::SetImpl(value, changed);
    Unlock();
    return result;
}

CResOffsetIntoBuffer::CResOffsetIntoBuffer(const VEXO::CResourcePath& path, CResource* target,
                                           unsigned offset, unsigned attributes)
    : CServerResource(path, CResourceValue::RES_VAL_TRANSPARENT, attributes),
      mTarget(target),
      mOffset(offset) {
    if (mTarget != nullptr) {
        mTarget->Open();
    }
}

CResOffsetIntoBuffer::~CResOffsetIntoBuffer() {
    CloseResource(mTarget);
}

RESULT CResOffsetIntoBuffer::GetImpl(CResourceValue& value) const {
    if (mTarget == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    CResourceValue whole;
    if (const RESULT read = mTarget->Get(whole); read != VEXO::RES_OK) {
        return read;
    }
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    if (const RESULT taken = whole.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE);
        taken != VEXO::RES_OK) {
        return taken;
    }
    if (size < mOffset || (bytes == nullptr && size != 0)) {
        return VEXO::ERR_BAD_OFFSET;
    }
    const CResourceValue::COPY_TYPE_T copyType = value.CopyType();
    const RESULT result = value.Set(bytes + mOffset, size - mOffset, CResourceValue::COPY_OWN, revision);
    value.SetCopyType(copyType);
    return result;
}

RESULT CResOffsetIntoBuffer::PrepareTearDownImpl() {
    return CloseResource(mTarget);
}
