// The nodes bound to a part's record: the whole record ("rawData"), one field (single members) and one array
// (chunk members). They find the part afresh on every access and take the image lock when made with locking.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>

#include "sysimg_lock.h"

using VEXO::CResource;
using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

constexpr unsigned kBoundNodeAttributes =
    CResource::RES_SUBSCR | CResource::RES_NOTIFY_PARENT | CResource::RES_NO_IMPL_LOCK;
constexpr unsigned kBlockAttributes = CResource::RES_READ | CResource::RES_WRITE | kBoundNodeAttributes;

unsigned MemberSize(std::uint32_t type, unsigned textLimit) {
    if (records::SiIsText(type)) {
        return textLimit + 1;
    }
    return static_cast<unsigned>(records::SiElementSize(type));
}

template <typename T>
T Load(const char* field) {
    T value;
    std::memcpy(&value, field, sizeof value);
    return value;
}

// Stores value into field unless it holds it already and unchanged writes are skipped; true when stored.
template <typename T>
bool StoreIfChanged(char* field, T value, bool skipUnchanged) {
    if (skipUnchanged && Load<T>(field) == value) {
        return false;
    }
    std::memcpy(field, &value, sizeof value);
    return true;
}

bool IsHexText(const char* text, unsigned length) {
    for (unsigned i = 0; i < length; ++i) {
        if (std::isxdigit(static_cast<unsigned char>(text[i])) == 0) {
            return false;
        }
    }
    return true;
}

// The bytes of a transparent value in one piece: borrowed when it has a single fragment, else copied.
struct TransparentBytes {
    std::unique_ptr<char[]> owned;
    const char* bytes = nullptr;
    unsigned size = 0;

    explicit TransparentBytes(const CResourceValue& value) {
        char* data = nullptr;
        unsigned revision = 0;
        if (value.GetFragmentCount() <= 1) {
            if (value.GetTransparent(&data, size, revision, CResourceValue::COPY_REFERENCE) == VEXO::RES_OK) {
                bytes = data;
            }
            return;
        }
        if (value.GetTransparent(&data, size, revision, CResourceValue::COPY_OWN) == VEXO::RES_OK) {
            owned.reset(data);
            bytes = data;
        }
    }
};

}  // namespace

CResSysimgDataBlock::CResSysimgDataBlock(const VEXO::CResourcePath& path, SYSIMG_PART_NAME_T slot,
                                         CSystemImagePart::FORCE_COPY_T forceCopy,
                                         CSystemImagePart::LOCK_NOTIFY_T lockAndNotify,
                                         CSystemImageContainer* container, SYSIMG_TYPE_T imageType)
    : CResSysimgBase(path, CResourceValue::RES_VAL_TRANSPARENT, kBlockAttributes),
      mRef{slot, container, imageType},
      mForceCopy(forceCopy),
      mLockAndNotify(lockAndNotify) {}

RESULT CResSysimgDataBlock::GetImpl(CResourceValue& value) const {
    const SysimgPartScope scope(mRef, SysimgNodeLock::kRead,
                                mLockAndNotify != CSystemImagePart::LOCK_NOTIFY_NONE);
    if (scope.Result() != VEXO::RES_OK) {
        return scope.Result();
    }
    if (mForceCopy == CSystemImagePart::FORCE_COPY_YES) {
        value.SetCopyType(CResourceValue::COPY_OWN);
    }
    return scope.Part()->ExtractDataBlock(value, 0, 0);
}

RESULT CResSysimgDataBlock::SetImpl(CResourceValue& value, bool& /*changed*/) {
    const bool locking = mLockAndNotify != CSystemImagePart::LOCK_NOTIFY_NONE;
    SysimgPartScope scope(mRef, SysimgNodeLock::kWrite, locking);
    if (scope.Result() != VEXO::RES_OK) {
        return scope.Result();
    }
    CSystemImagePart* part = scope.Part();
    const RESULT result = part->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE);
    if (!locking || result != VEXO::RES_OK) {
        return result;
    }
    part->Updated(this);
    // The subscribers may write back to the image: tell them only after the write lock is gone.
    scope.Finish();
    VEXO::OpenedNode partNode;
    CSystemImage* image = mRef.container->GetSystemImage(mRef.imageType);
    if (image != nullptr && OpenParent(partNode.out()) == VEXO::RES_OK) {
        image->NotifySubscribers(partNode.get(), RES_NO_WAIT, 0, 1, 0);
    }
    return result;
}

CResSysimgSingleMember::CResSysimgSingleMember(const VEXO::CResourcePath& path,
                                               CResourceValue::VALUE_TYPE_T valueType, unsigned textLimit,
                                               std::uint32_t memberType, unsigned attributes, unsigned offset,
                                               bool skipUnchanged, CSystemImagePart::LOCK_SYSIMG_T lock,
                                               SYSIMG_PART_NAME_T slot, CSystemImageContainer* container,
                                               SYSIMG_TYPE_T imageType)
    : CResSysimgBase(path, valueType, attributes | kBoundNodeAttributes),
      mMemberType(memberType),
      mOffset(offset),
      mLock(lock),
      mRef{slot, container, imageType},
      mSkipUnchanged(skipUnchanged),
      mTextLimit(textLimit) {
    if (records::SiIsText(memberType)) {
        StoredValue().SetLimits(textLimit);
    }
}

RESULT CResSysimgSingleMember::GetImpl(CResourceValue& value) const {
    if (mMemberType == SI_TYPE_NONE || mMemberType > SI_ASCII_HEX) {
        return VEXO::RES_OK;
    }
    const SysimgPartScope scope(mRef, SysimgNodeLock::kRead, mLock != CSystemImagePart::LOCK_SYSIMG_NONE);
    const char* field = scope.Field(mOffset, MemberSize(mMemberType, mTextLimit));
    if (field == nullptr) {
        return scope.Result() != VEXO::RES_OK ? scope.Result() : VEXO::ERR_UNSUPPORTED;
    }
    switch (mMemberType) {
        case SI_SCHAR:
            return value.Set(static_cast<int>(Load<std::int8_t>(field)));
        case SI_UCHAR:
            return value.Set(static_cast<int>(Load<std::uint8_t>(field)));
        case SI_SLONG:
        case SI_ULONG:
            return value.Set(Load<std::int32_t>(field));
        case SI_USHORT:
            return value.Set(static_cast<int>(Load<std::uint16_t>(field)));
        case SI_SSHORT:
            return value.Set(static_cast<int>(Load<std::int16_t>(field)));
        case SI_FLOAT:
            return value.Set(static_cast<double>(Load<float>(field)));
        case SI_DOUBLE:
            return value.Set(Load<double>(field));
        default: {
            const std::string text(field, strnlen(field, mTextLimit + 1));
            return value.Set(text.c_str());
        }
    }
}

RESULT CResSysimgSingleMember::SetImpl(CResourceValue& value, bool& changed) {
    changed = false;
    if (mMemberType == SI_TYPE_NONE || mMemberType > SI_ASCII_HEX) {
        return VEXO::RES_OK;
    }
    const SysimgPartScope scope(mRef, SysimgNodeLock::kWrite, mLock != CSystemImagePart::LOCK_SYSIMG_NONE);
    char* field = scope.Field(mOffset, MemberSize(mMemberType, mTextLimit));
    if (field == nullptr) {
        return scope.Result() != VEXO::RES_OK ? scope.Result() : VEXO::ERR_UNSUPPORTED;
    }
    RESULT result = VEXO::RES_OK;
    switch (mMemberType) {
        case SI_SCHAR:
            changed = StoreIfChanged(field, static_cast<std::int8_t>(value.GetInt()), mSkipUnchanged);
            break;
        case SI_UCHAR:
            changed = StoreIfChanged(field, static_cast<std::uint8_t>(value.GetInt()), mSkipUnchanged);
            break;
        case SI_SLONG:
        case SI_ULONG:
            changed = StoreIfChanged(field, static_cast<std::int32_t>(value.GetInt()), mSkipUnchanged);
            break;
        case SI_USHORT:
            changed = StoreIfChanged(field, static_cast<std::uint16_t>(value.GetInt()), mSkipUnchanged);
            break;
        case SI_SSHORT:
            changed = StoreIfChanged(field, static_cast<std::int16_t>(value.GetInt()), mSkipUnchanged);
            break;
        case SI_FLOAT:
            changed = StoreIfChanged(field, static_cast<float>(value.GetDouble()), mSkipUnchanged);
            break;
        case SI_DOUBLE:
            changed = StoreIfChanged(field, value.GetDouble(), mSkipUnchanged);
            break;
        default: {
            const char* text = value.GetAscii();
            // A hexadecimal field takes exactly its full number of digits; a shorter text is still stored.
            if (mMemberType == SI_ASCII_HEX && !IsHexText(text, mTextLimit)) {
                result = VEXO::ERR_BAD_DATA;
            }
            if (!mSkipUnchanged || std::strncmp(field, text, mTextLimit) != 0) {
                std::strncpy(field, text, mTextLimit);
                field[mTextLimit] = '\0';
                changed = result == VEXO::RES_OK;
            }
            break;
        }
    }
    if (changed) {
        scope.Part()->Updated(this);
    }
    return result;
}

CResSysimgChunkMember::CResSysimgChunkMember(const VEXO::CResourcePath& path, unsigned length,
                                             unsigned offset, CSystemImagePart::LOCK_SYSIMG_T lock,
                                             SYSIMG_PART_NAME_T slot, CSystemImageContainer* container,
                                             SYSIMG_TYPE_T imageType)
    : CResSysimgBase(path, CResourceValue::RES_VAL_TRANSPARENT, kBlockAttributes),
      mLength(length),
      mOffset(offset),
      mLock(lock),
      mRef{slot, container, imageType} {}

RESULT CResSysimgChunkMember::GetImpl(CResourceValue& value) const {
    const SysimgPartScope scope(mRef, SysimgNodeLock::kRead, mLock != CSystemImagePart::LOCK_SYSIMG_NONE);
    const char* field = scope.Field(mOffset, mLength);
    if (field == nullptr) {
        return scope.Result() != VEXO::RES_OK ? scope.Result() : VEXO::ERR_UNSUPPORTED;
    }
    return value.Set(field, mLength, CResourceValue::COPY_OWN, 0);
}

RESULT CResSysimgChunkMember::SetImpl(CResourceValue& value, bool& changed) {
    changed = false;
    const TransparentBytes incoming(value);
    if (incoming.bytes == nullptr || incoming.size != mLength) {
        return VEXO::ERR_BAD_DATA;
    }
    const SysimgPartScope scope(mRef, SysimgNodeLock::kWrite, mLock != CSystemImagePart::LOCK_SYSIMG_NONE);
    char* field = scope.Field(mOffset, mLength);
    if (field == nullptr) {
        return scope.Result() != VEXO::RES_OK ? scope.Result() : VEXO::ERR_UNSUPPORTED;
    }
    if (std::memcmp(field, incoming.bytes, mLength) != 0) {
        std::memcpy(field, incoming.bytes, mLength);
        changed = true;
        scope.Part()->Updated(this);
    }
    return VEXO::RES_OK;
}
