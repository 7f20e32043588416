#include <imagefile/measurement/marker_base.h>

#include <cwchar>
#include <string>

bool CMarkerBase::SetActive(bool active) {
    const bool changed = mActive != active;
    mActive = active;
    return changed;
}

bool CMarkerBase::IsSameDef(const CMarkerBase* other) const {
    return other != nullptr && other->mType == mType && other->mId == mId;
}

VEXO::RESULT CMarkerBase::SetRescaleFactor(double /*factor*/, int /*dx*/, int /*dy*/) {
    return VEXO::ERR_UNSUPPORTED;
}

VEXO::RESULT CMarkerBase::SetCrop(const VEXO::CVexoRect& /*crop*/) {
    return VEXO::ERR_UNSUPPORTED;
}

VEXO::RESULT CMarkerBase::SetRotate(int /*rotate*/) {
    return VEXO::ERR_UNSUPPORTED;
}

VEXO::RESULT CMarkerBase::SetFlip(int /*flip*/) {
    return VEXO::ERR_UNSUPPORTED;
}

VEXO::RESULT CMarkerBase::SyncContent(const VEXO::CResourcePath& /*prefix*/) {
    return VEXO::ERR_UNSUPPORTED;
}

VEXO::RESULT CMarkerBase::SysimgTypeChanged() {
    return VEXO::ERR_UNSUPPORTED;
}

bool CMarkerBase::SetOwnerFunc(unsigned type, unsigned id) {
    bool changed = false;
    if (type != 0 && type != mOwnerType) {
        mOwnerType = type;
        changed = true;
    }
    if (id != 0 && id != mOwnerId) {
        mOwnerId = id;
        changed = true;
    }
    return changed;
}

VEXO::RESULT CMarkerBase::SetLabel(const wchar_t* label) {
    // A bounded copy: zeros behind a short text, the terminator always in the last place.
    std::wmemset(mLabel, L'\0', kMaxLabel + 1);
    if (label != nullptr) {
        for (unsigned i = 0; i < kMaxLabel && label[i] != L'\0'; ++i) {
            mLabel[i] = label[i];
        }
    }
    return VEXO::RES_OK;
}

void CMarkerBase::CopyMarker(const CMarkerBase& other) {
    if (&other == this) {
        return;
    }
    mType = other.mType;
    mId = other.mId;
    mOwnerType = other.mOwnerType;
    mOwnerId = other.mOwnerId;
    std::wmemcpy(mLabel, other.mLabel, kMaxLabel + 1);
    mActive = other.mActive;
}

CMarkerBaseList::~CMarkerBaseList() {
    while (mHead != nullptr) {
        CMarkerBase* marker = mHead;
        mHead = marker->GetNext();
        delete marker;
    }
}

CMarkerBase* CMarkerBaseList::GetNextMarker(const CMarkerBase* marker, bool last) const {
    if (marker != nullptr) {
        return marker->GetNext();
    }
    if (!last || mHead == nullptr) {
        return mHead;
    }
    CMarkerBase* tail = mHead;
    while (tail->GetNext() != nullptr) {
        tail = tail->GetNext();
    }
    return tail;
}

bool CMarkerBaseList::Contains(const CMarkerBase* marker) const {
    for (const CMarkerBase* m = mHead; m != nullptr; m = m->GetNext()) {
        if (m == marker) {
            return true;
        }
    }
    return false;
}

CMarkerBase* CMarkerBaseList::GetMarker(unsigned type, unsigned id, bool& active,
                                        const CMarkerBase* after) const {
    CMarkerBase* m = (after != nullptr && Contains(after)) ? after->GetNext() : mHead;
    for (; m != nullptr; m = m->GetNext()) {
        if (m->FuncType() == type && m->Id() == id) {
            active = m->IsActive();
            return m;
        }
    }
    return nullptr;
}

CMarkerBase* CMarkerBaseList::InsertMarker(std::unique_ptr<CMarkerBase> marker, CMarkerBase* after,
                                           bool atHead) {
    if (!marker) {
        return nullptr;
    }
    CMarkerBase* node = marker.release();
    if (after != nullptr && Contains(after)) {
        node->SetNext(after->GetNext());
        after->SetNext(node);
    } else if (mHead == nullptr || atHead) {
        node->SetNext(mHead);
        mHead = node;
    } else {
        node->SetNext(nullptr);
        GetNextMarker(nullptr, true)->SetNext(node);
    }
    return node;
}

std::unique_ptr<CMarkerBase> CMarkerBaseList::RemoveMarker(CMarkerBase* marker) {
    CMarkerBase* prev = nullptr;
    for (CMarkerBase* m = mHead; m != nullptr; prev = m, m = m->GetNext()) {
        if (m != marker) {
            continue;
        }
        if (prev == nullptr) {
            mHead = m->GetNext();
        } else {
            prev->SetNext(m->GetNext());
        }
        m->SetNext(nullptr);
        return std::unique_ptr<CMarkerBase>(m);
    }
    return nullptr;
}

void CMarkerBaseList::DeleteRange(CMarkerBase* prev, CMarkerBase* first, const CMarkerBase* end) {
    while (first != end) {
        CMarkerBase* next = first->GetNext();
        delete first;
        first = next;
    }
    if (prev == nullptr) {
        mHead = first;
    } else {
        prev->SetNext(first);
    }
}

VEXO::RESULT CMarkerBaseList::SyncActive(const CMarkerBaseList* source) {
    if (source == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    if (source == this) {
        return VEXO::RES_OK;
    }
    // cursor: the first marker not yet matched; last: the last matched or inserted one (the cursor's
    // predecessor whenever the cursor is still in the list).
    CMarkerBase* last = nullptr;
    CMarkerBase* cursor = mHead;
    for (const CMarkerBase* s = source->mHead; s != nullptr; s = s->GetNext()) {
        if (cursor != nullptr && s->IsSameDef(cursor)) {
            cursor->CopyContent(s);
            last = cursor;
            cursor = cursor->GetNext();
            continue;
        }
        // Past the end the search runs over the whole list and the deletion starts at the head.
        CMarkerBase* from = cursor != nullptr ? cursor : mHead;
        CMarkerBase* fromPrev = cursor != nullptr ? last : nullptr;
        CMarkerBase* match = nullptr;
        for (CMarkerBase* m = cursor != nullptr ? cursor->GetNext() : mHead; m != nullptr; m = m->GetNext()) {
            if (s->IsSameDef(m)) {
                match = m;
                break;
            }
        }
        if (match != nullptr) {
            DeleteRange(fromPrev, from, match);
            match->CopyContent(s);
            last = match;
            cursor = match->GetNext();
            continue;
        }
        std::unique_ptr<CMarkerBase> copy = s->AllocCopy();
        if (!copy) {
            continue;
        }
        last = InsertMarker(std::move(copy), last, last == nullptr);
    }
    if (cursor != nullptr) {
        DeleteRange(last, cursor, nullptr);
    }
    return VEXO::RES_OK;
}

VEXO::RESULT CMarkerBaseList::GetNextDiff(const CMarkerBaseList* /*other*/, CMarkerBase** /*mine*/,
                                          CMarkerBase** /*theirs*/, ChangeType& /*change*/) const {
    return VEXO::RES_OK;
}

void CMarkerBase::SetIdLabel(unsigned digits) {
    SetLabel(std::to_wstring(mId).substr(0, digits).c_str());
}
