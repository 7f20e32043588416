// The part list of an image buffer: adding, looking up, hiding and removing parts.

#include <imagefile/image_buffer.h>

#include <memory>
#include <new>

namespace VEXO {

namespace {

bool IsType(const CImageBuffer::PART_T& part, std::uint32_t type) {
    return part.type == type;
}

bool IsQvzTag(const CImageBuffer::PART_T& part, std::uint32_t tag) {
    return part.type == CImageBuffer::PART_QVZ_TAG && part.mainTag == tag;
}

bool IsJqdTag(const CImageBuffer::PART_T& part, std::uint32_t tag) {
    return part.type == CImageBuffer::PART_JQD_TAG && part.mainTag == tag;
}

bool HasMainTag(const CImageBuffer::PART_T& part, std::uint32_t tag) {
    return part.mainTag == tag;
}

std::uint32_t TagKey(int tag) {
    return static_cast<std::uint32_t>(tag);
}

}  // namespace

CImageBuffer::CImageBuffer(std::uint32_t readFlags) : mReadFlags(readFlags) {
    // A mode is allowed when any of its rows is (the PNG mode has one allowed row among three).
    for (const FORMAT_LOOKUP_T* row = gpFormatLookup; row->name != nullptr; ++row) {
        if (row->mode < CFileFormat::kModeCount && row->allowedByDefault) {
            mAllowed[row->mode] = true;
        }
    }
    UpdateSupportedArray();
}

CImageBuffer::~CImageBuffer() {
    RemoveParts(false);
}

// ---- Adding ----

RESULT CImageBuffer::AppendValue(PART_TYPE_T type, std::uint32_t mainTag, std::uint16_t subTag,
                                 const char* bytes, unsigned size, unsigned version,
                                 CResourceValue::COPY_TYPE_T copyType, FREE_CALLBACK_T freeCallback,
                                 WRITE_HINT_T hint) {
    std::unique_ptr<CResourceValue> value;
    std::unique_ptr<PART_T> part;
    try {
        value = std::make_unique<CResourceValue>(bytes, size, copyType, CResourceValue::HINT_NONE, version);
        part = std::make_unique<PART_T>();
    } catch (const std::bad_alloc&) {
        if (!value && copyType == CResourceValue::COPY_TAKE_OVER) {
            delete[] bytes;  // handed over: the buffer answers for it even when it cannot keep it
        }
        return ERR_OUT_OF_MEMORY;
    }
    if (value->GetSize() != size) {
        return ERR_OUT_OF_MEMORY;
    }
    part->type = type;
    part->mainTag = mainTag;
    part->subTag = subTag;
    part->hint = hint;
    part->freeCallback = freeCallback;
    part->value = value.release();
    Append(part.release());
    return RES_OK;
}

void CImageBuffer::Append(PART_T* part) {
    part->next = nullptr;
    if (mTail != nullptr) {
        mTail->next = part;
    } else {
        mHead = part;
    }
    mTail = part;
}

RESULT CImageBuffer::AddPart(QVZ_TAG_MAIN_T mainTag, std::uint16_t subTag, const char* bytes, unsigned size,
                             unsigned version, CResourceValue::COPY_TYPE_T copyType,
                             FREE_CALLBACK_T freeCallback, WRITE_HINT_T hint) {
    return AppendValue(PART_QVZ_TAG, TagKey(mainTag), subTag, bytes, size, version, copyType, freeCallback,
                       hint);
}

RESULT CImageBuffer::AddPart(JQD_TAG_MAIN_T mainTag, std::uint16_t subTag, const char* bytes, unsigned size,
                             unsigned version, CResourceValue::COPY_TYPE_T copyType,
                             FREE_CALLBACK_T freeCallback, WRITE_HINT_T hint) {
    return AppendValue(PART_JQD_TAG, TagKey(mainTag), subTag, bytes, size, version, copyType, freeCallback,
                       hint);
}

RESULT CImageBuffer::AddPart(PART_TYPE_T type, const char* bytes, unsigned size, unsigned version,
                             CResourceValue::COPY_TYPE_T copyType, FREE_CALLBACK_T freeCallback,
                             WRITE_HINT_T hint) {
    return AppendValue(type, 0, 0, bytes, size, version, copyType, freeCallback, hint);
}

RESULT CImageBuffer::AddPart(PART_TYPE_T type, const CResourceValue& value) {
    try {
        auto copy = std::make_unique<CResourceValue>(value);
        if (copy->GetSize() != value.GetSize()) {
            return ERR_OUT_OF_MEMORY;
        }
        auto part = std::make_unique<PART_T>();
        part->type = type;
        part->value = copy.release();
        Append(part.release());
        return RES_OK;
    } catch (const std::bad_alloc&) {
        return ERR_OUT_OF_MEMORY;
    }
}

RESULT CImageBuffer::AddPart(PART_T* part) {
    if (part == nullptr) {
        return ERR_BAD_POINTER;
    }
    Append(part);
    return RES_OK;
}

// ---- Looking up ----

CImageBuffer::PART_T* CImageBuffer::FindFirst(PartMatch match, std::uint32_t key, PART_T** previous) const {
    PART_T* before = nullptr;
    for (PART_T* part = mHead; part != nullptr; before = part, part = part->next) {
        if (match(*part, key)) {
            if (previous != nullptr) {
                *previous = before;
            }
            return part;
        }
    }
    return nullptr;
}

// The first match decides: a hidden first match is "not found", not skipped.
RESULT CImageBuffer::LookUp(PartMatch match, std::uint32_t key, CResourceValue*& value,
                            std::uint16_t* subTag) const {
    if (mHead == nullptr) {
        return ERR_BAD_POINTER;
    }
    const PART_T* part = FindFirst(match, key, nullptr);
    if (part == nullptr || !part->visible) {
        return ERR_BAD_PARAMETER;
    }
    value = part->value;
    if (subTag != nullptr) {
        *subTag = part->subTag;
    }
    return RES_OK;
}

RESULT CImageBuffer::GetPartValue(PART_TYPE_T type, CResourceValue*& value) const {
    return LookUp(&IsType, type, value, nullptr);
}

RESULT CImageBuffer::GetPartValue(QVZ_TAG_MAIN_T mainTag, CResourceValue*& value,
                                  std::uint16_t* subTag) const {
    return LookUp(&IsQvzTag, TagKey(mainTag), value, subTag);
}

RESULT CImageBuffer::GetPartValue(JQD_TAG_MAIN_T mainTag, CResourceValue*& value,
                                  std::uint16_t* subTag) const {
    return LookUp(&IsJqdTag, TagKey(mainTag), value, subTag);
}

RESULT CImageBuffer::GetPartValue(unsigned index, CResourceValue*& value) const {
    const PART_T* part = GetPartByIndex(index);
    if (part == nullptr) {
        return ERR_BAD_POINTER;
    }
    value = part->value;
    return RES_OK;
}

RESULT CImageBuffer::GetFirstPartValue(QVZ_TAG_MAIN_T mainTag, CResourceValue*& value) {
    mCursor = nullptr;
    mCursorSet = false;
    return GetNextPartValue(mainTag, value);
}

RESULT CImageBuffer::GetNextPartValue(QVZ_TAG_MAIN_T mainTag, CResourceValue*& value) {
    PART_T* start = mCursorSet ? (mCursor != nullptr ? mCursor->next : nullptr) : mHead;
    mCursorSet = true;
    for (PART_T* part = start; part != nullptr; part = part->next) {
        if (IsQvzTag(*part, TagKey(mainTag))) {
            if (!part->visible) {
                break;
            }
            mCursor = part;
            value = part->value;
            return RES_OK;
        }
    }
    // The cursor stays on the part after the previous match; past the end it stays at the end.
    mCursor = start;
    if (start == nullptr) {
        mCursor = mTail;
    }
    return ERR_BAD_PARAMETER;
}

unsigned CImageBuffer::GetNumParts() const {
    unsigned count = 0;
    for (const PART_T* part = mHead; part != nullptr; part = part->next) {
        count += part->visible ? 1 : 0;
    }
    return count;
}

CImageBuffer::PART_T* CImageBuffer::GetPartByIndex(unsigned index, PART_T** previous) const {
    PART_T* before = nullptr;
    unsigned visibleSeen = 0;
    for (PART_T* part = mHead; part != nullptr; before = part, part = part->next) {
        if (!part->visible) {
            continue;
        }
        if (visibleSeen == index) {
            if (previous != nullptr) {
                *previous = before;
            }
            return part;
        }
        ++visibleSeen;
    }
    return nullptr;
}

CImageBuffer::PART_TYPE_T CImageBuffer::GetPartType(unsigned index) const {
    const PART_T* part = GetPartByIndex(index);
    return part != nullptr ? part->type : PART_NONE;
}

std::uint32_t CImageBuffer::GetPartTag(unsigned index) const {
    const PART_T* part = GetPartByIndex(index);
    return part != nullptr && part->type == PART_QVZ_TAG ? part->mainTag : 0;
}

std::uint16_t CImageBuffer::GetPartSubtag(unsigned index) const {
    const PART_T* part = GetPartByIndex(index);
    return part != nullptr ? part->subTag : 0;
}

CImageBuffer::WRITE_HINT_T CImageBuffer::GetPartHint(unsigned index) const {
    const PART_T* part = GetPartByIndex(index);
    return part != nullptr ? part->hint : HINT_NONE;
}

std::uint64_t CImageBuffer::GetPartsSize() const {
    std::uint64_t total = 0;
    for (const PART_T* part = mHead; part != nullptr; part = part->next) {
        if (!part->visible || part->value == nullptr) {
            continue;
        }
        char* bytes = nullptr;
        unsigned size = 0;
        unsigned revision = 0;
        if (part->value->GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE) == RES_OK &&
            bytes != nullptr) {
            total += size;
        }
    }
    return total;
}

// ---- Removing ----

void CImageBuffer::Release(PART_T* part, bool freeValue) {
    if (part->freeCallback != nullptr) {
        part->freeCallback(part->value);
    }
    if (freeValue) {
        delete part->value;
    }
    delete part;
}

void CImageBuffer::Unlink(PART_T* part, PART_T* previous, bool freeValue) {
    if (previous != nullptr) {
        previous->next = part->next;
    } else {
        mHead = part->next;
    }
    if (mTail == part) {
        mTail = previous;
    }
    if (mCursor == part) {
        // Iteration goes on after the predecessor; with none it starts again at the (new) head.
        mCursor = previous;
        mCursorSet = mCursorSet && previous != nullptr;
    }
    Release(part, freeValue);
}

RESULT CImageBuffer::RemoveMatch(PartMatch match, std::uint32_t key, bool freeValue) {
    if (mHead == nullptr) {
        return RES_OK;
    }
    PART_T* previous = nullptr;
    PART_T* part = FindFirst(match, key, &previous);
    if (part == nullptr || !part->visible) {
        return ERR_BAD_PARAMETER;
    }
    Unlink(part, previous, freeValue);
    return RES_OK;
}

RESULT CImageBuffer::RemovePart(PART_TYPE_T type, bool freeValue) {
    return RemoveMatch(&IsType, type, freeValue);
}

RESULT CImageBuffer::RemovePart(QVZ_TAG_MAIN_T mainTag, bool freeValue) {
    return RemoveMatch(&IsQvzTag, TagKey(mainTag), freeValue);
}

RESULT CImageBuffer::RemovePart(JQD_TAG_MAIN_T mainTag, bool freeValue) {
    return RemoveMatch(&IsJqdTag, TagKey(mainTag), freeValue);
}

RESULT CImageBuffer::RemovePart(unsigned index, bool freeValue) {
    PART_T* previous = nullptr;
    PART_T* part = GetPartByIndex(index, &previous);
    if (part != nullptr) {
        Unlink(part, previous, freeValue);
    }
    return RES_OK;
}

void CImageBuffer::RemoveParts(bool keepOffsets) {
    PART_T* kept = nullptr;
    PART_T* part = mHead;
    while (part != nullptr) {
        PART_T* next = part->next;
        if (keepOffsets && kept == nullptr && part->type == PART_IMAGE_OFFSETS) {
            kept = part;
        } else {
            Release(part, true);
        }
        part = next;
    }
    mHead = mTail = kept;
    if (kept != nullptr) {
        kept->next = nullptr;
    }
    mCursor = nullptr;
    mCursorSet = false;
}

RESULT CImageBuffer::SetVisible(QVZ_TAG_MAIN_T mainTag, bool visible) {
    PART_T* part = FindFirst(&HasMainTag, TagKey(mainTag), nullptr);
    if (part != nullptr) {
        part->visible = visible;
    }
    return RES_OK;
}

RESULT CImageBuffer::SetVisible(PART_TYPE_T type, bool visible) {
    PART_T* part = FindFirst(&IsType, type, nullptr);
    if (part != nullptr) {
        part->visible = visible;
    }
    return RES_OK;
}

// ---- Desired pixel properties ----

RESULT CImageBuffer::SetDesiredPixelProperties(PART_TYPE_T type, const PIXEL_PROPERTIES_T& properties) {
    if (type >= kPartTypeCount) {
        return ERR_OUT_OF_RANGE;
    }
    mPropertiesByType[type] = properties;
    return RES_OK;
}

RESULT CImageBuffer::SetDesiredPixelProperties(QVZ_TAG_MAIN_T mainTag, const PIXEL_PROPERTIES_T& properties) {
    if (TagKey(mainTag) >= kMainTagCount) {
        return ERR_OUT_OF_RANGE;
    }
    mPropertiesByTag[TagKey(mainTag)] = properties;
    return RES_OK;
}

RESULT CImageBuffer::GetDesiredPixelProperties(PART_TYPE_T type, PIXEL_PROPERTIES_T& properties) const {
    if (type >= kPartTypeCount) {
        return ERR_OUT_OF_RANGE;
    }
    properties = mPropertiesByType[type];
    return RES_OK;
}

RESULT CImageBuffer::GetDesiredPixelProperties(QVZ_TAG_MAIN_T mainTag, PIXEL_PROPERTIES_T& properties) const {
    if (TagKey(mainTag) >= kMainTagCount) {
        return ERR_OUT_OF_RANGE;
    }
    properties = mPropertiesByTag[TagKey(mainTag)];
    return RES_OK;
}

}  // namespace VEXO
