// The box's free-form mask: setting and reading its packed form, the commands, and the announcements of its
// state to the subscribers of "freeFormState".
#include <cstring>

#include <imagefile/measurement/m_box.h>
#include <vexo/resource_value.h>

#include "m_box_nodes.h"

using VEXO::RESULT;

RESULT CMBox::SetFreeFormMask(const unsigned char* bytes, unsigned length) {
    FREE_FORM_STATE_T previous = GetFreeFormState();
    RESULT result = VEXO::RES_OK;
    if (bytes != nullptr && length > 0) {
        bool same = false;
        if (GetFreeFormState() == FREE_FORM_VALID) {
            const morva::MutexLock<morva::Mutex> lock(mCacheMutex);
            same = mPackedValid && mPackedCache.size() == length &&
                   std::memcmp(mPackedCache.data(), bytes, length) == 0;
        }
        if (!same) {
            result = mFreeForm.Create(bytes, length, mRect);
            if (result == VEXO::RES_OK) {
                InvalidateFreeFormMask();
            }
        }
        if (result == VEXO::RES_OK) {
            NotifyFreeFormChanged(FREE_FORM_CHANGING);
            previous = FREE_FORM_CHANGING;
        }
    } else if (bytes == nullptr && length == 0) {
        NotifyFreeFormChanged(FREE_FORM_CHANGING);
        mFreeForm.Clear();
        InvalidateFreeFormMask();
        previous = FREE_FORM_CHANGING;
    } else {
        result = VEXO::ERR_BAD_DATA;
    }
    CheckAndNotifyFreeFormChanged(previous);
    return result;
}

RESULT CMBox::GetFreeFormMask(const unsigned char** bytes, unsigned& length) const {
    if (GetFreeFormState() != FREE_FORM_VALID) {
        return VEXO::ERR_BAD_DATA;
    }
    const morva::MutexLock<morva::Mutex> lock(mCacheMutex);
    if (!mPackedValid) {
        if (const RESULT packed = mFreeForm.Pack(mPackedCache); packed != VEXO::RES_OK) {
            return packed;
        }
        mPackedValid = true;
    }
    if (bytes != nullptr) {
        *bytes = mPackedCache.data();
    }
    length = static_cast<unsigned>(mPackedCache.size());
    return VEXO::RES_OK;
}

RESULT CMBox::SetFreeFormCommand(FREE_FORM_CMD_T command) {
    FREE_FORM_STATE_T previous = GetFreeFormState();
    RESULT result = VEXO::RES_OK;
    switch (command) {
        case FREE_FORM_CMD_RESIZE:
            if (previous == FREE_FORM_WRONG_SIZE) {
                NotifyFreeFormChanged(FREE_FORM_CHANGING);
                if (mFreeForm.Resize(mRect) == VEXO::RES_OK) {
                    InvalidateFreeFormMask();
                    PublishFreeFormMask();
                }
                previous = FREE_FORM_CHANGING;
            }
            break;
        case FREE_FORM_CMD_CLEAR:
            NotifyFreeFormChanged(FREE_FORM_CHANGING);
            mFreeForm.Clear();
            InvalidateFreeFormMask();
            previous = FREE_FORM_CHANGING;
            break;
        default:
            result = VEXO::ERR_BAD_PARAMETER;
            break;
    }
    CheckAndNotifyFreeFormChanged(previous);
    return result;
}

void CMBox::FollowBox(const VEXO::CVexoRect& before) {
    FREE_FORM_STATE_T previous = static_cast<FREE_FORM_STATE_T>(mFreeForm.StateFor(before));
    if (mAutoResize) {
        NotifyFreeFormChanged(FREE_FORM_CHANGING);
        const bool resized = mFreeForm.Consistent() && (mFreeForm.Rect().Width() != mRect.Width() ||
                                                        mFreeForm.Rect().Height() != mRect.Height());
        if (mFreeForm.Resize(mRect) == VEXO::RES_OK && resized) {
            InvalidateFreeFormMask();
            PublishFreeFormMask();
        }
        previous = FREE_FORM_CHANGING;
    }
    CheckAndNotifyFreeFormChanged(previous);
}

bool CMBox::NotifyFreeFormChanged(FREE_FORM_STATE_T state) {
    VEXO::CServerResource* node = mFreeFormNodes[kFFState];
    return node == nullptr || AnnounceMBoxFreeFormState(node, FreeFormStateText(state)) == VEXO::RES_OK;
}

int CMBox::CheckAndNotifyFreeFormChanged(FREE_FORM_STATE_T previous) {
    const FREE_FORM_STATE_T current = GetFreeFormState();
    if (current == previous) {
        return 0;
    }
    if (mFreeFormNodes[kFFState] == nullptr) {
        return 1;
    }
    return NotifyFreeFormChanged(current) ? 1 : 0;
}

void CMBox::InvalidateFreeFormMask() {
    const morva::MutexLock<morva::Mutex> lock(mCacheMutex);
    mPackedCache.clear();
    mPackedValid = false;
}

void CMBox::PublishFreeFormMask() {
    VEXO::CServerResource* node = mFreeFormNodes[kFFMask];
    if (node == nullptr) {
        return;
    }
    const unsigned char* bytes = nullptr;
    unsigned length = 0;
    // A map that cannot be packed leaves the node as it was.
    if (GetFreeFormMask(&bytes, length) != VEXO::RES_OK) {
        return;
    }
    PublishMBoxFreeFormMask(
        node, VEXO::CResourceValue(reinterpret_cast<const char*>(bytes), length,
                                   VEXO::CResourceValue::COPY_OWN, VEXO::CResourceValue::HINT_NONE));
}
