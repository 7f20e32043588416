// Transparent values: storing and handing out byte blocks under the copy types, and any value's bytes.

#include <vexo/resource_value.h>

#include <cstring>
#include <new>

namespace VEXO {
namespace {

// Hands out total bytes at source under a copy type: 0 the pointer itself, 3 into the caller's array whose
// capacity comes in through size, otherwise a new own array.
RESULT CopyBytesOut(const char* source, unsigned total, char** bytes, unsigned& size,
                    CResourceValue::COPY_TYPE_T copyType) {
    if (copyType == CResourceValue::COPY_INTO_EXISTING) {
        if (*bytes == nullptr || size < total) {
            return ERR_BAD_DATA;
        }
        if (total > 0) {
            std::memcpy(*bytes, source, total);
        }
        size = total;
        return RES_OK;
    }
    if (total == 0) {
        *bytes = nullptr;
        size = 0;
        return RES_OK;
    }
    if (copyType == CResourceValue::COPY_REFERENCE) {
        *bytes = const_cast<char*>(source);
        size = total;
        return RES_OK;
    }
    char* copy = CByteBlock::Allocate(total);
    if (copy == nullptr) {
        return ERR_OUT_OF_MEMORY;
    }
    std::memcpy(copy, source, total);
    *bytes = copy;
    size = total;
    return RES_OK;
}

}  // namespace

RESULT CResourceValue::ReinterpretCopyType(COPY_TYPE_T copyType) {
    if (auto* block = std::get_if<CByteBlock>(&mContent)) {
        block->SetOwned(copyType == COPY_OWN || copyType == COPY_TAKE_OVER);
    }
    mCopyType = copyType;
    return RES_OK;
}

unsigned CResourceValue::GetFragmentCount() const {
    const auto* block = std::get_if<CByteBlock>(&mContent);
    return block != nullptr ? block->FragmentCount() : 0;
}

RESULT CResourceValue::Set(const char* bytes, unsigned size, COPY_TYPE_T copyType, unsigned revision) {
    auto* block = std::get_if<CByteBlock>(&mContent);
    if (block == nullptr) {
        return ERR_BAD_DATA;
    }
    if (size == 0) {
        block->Clear();
        mRevision = revision;
        return RES_OK;
    }
    if (bytes == nullptr) {
        return ERR_BAD_POINTER;
    }
    switch (copyType) {
        case COPY_OWN:
            if (!block->AssignCopy(bytes, size)) {
                return ERR_OUT_OF_MEMORY;
            }
            break;
        case COPY_INTO_EXISTING:
            if (!block->CopyIntoExisting(bytes, size)) {
                return ERR_BAD_DATA;
            }
            break;
        case COPY_REFERENCE:
        case COPY_TAKE_OVER:
            block->AssignForeign(const_cast<char*>(bytes), size, copyType == COPY_TAKE_OVER);
            break;
    }
    mCopyType = copyType;
    mRevision = revision;
    return RES_OK;
}

RESULT CResourceValue::AddFragment(const char* bytes, unsigned size, COPY_TYPE_T copyType) {
    auto* block = std::get_if<CByteBlock>(&mContent);
    if (block == nullptr) {
        return ERR_BAD_DATA;
    }
    if (bytes == nullptr || size == 0) {
        return ERR_BAD_PARAMETER;
    }
    if (size > CByteBlock::kMaxSize - block->Size()) {
        return ERR_OUT_OF_MEMORY;
    }
    if (copyType == COPY_OWN || copyType == COPY_INTO_EXISTING) {
        if (!block->AppendCopy(bytes, size)) {
            return ERR_OUT_OF_MEMORY;
        }
    } else {
        block->AppendForeign(const_cast<char*>(bytes), size, copyType == COPY_TAKE_OVER);
    }
    return RES_OK;
}

RESULT CResourceValue::CopyBytesFrom(const CResourceValue& other) {
    if (Type() == RES_VAL_NONE) {
        mContent.emplace<CByteBlock>();
    }
    CByteBlock& block = std::get<CByteBlock>(mContent);
    const CByteBlock& source = std::get<CByteBlock>(other.mContent);
    if (source.Size() == 0) {
        block.Clear();
        mRevision = other.mRevision;
        return RES_OK;
    }
    try {
        block = source;  // one own fragment
    } catch (const std::bad_alloc&) {
        return ERR_OUT_OF_MEMORY;
    }
    mCopyType = COPY_OWN;
    mRevision = other.mRevision;
    return RES_OK;
}

bool CResourceValue::OwnsContent() const {
    const auto* block = std::get_if<CByteBlock>(&mContent);
    return block == nullptr || block->IsSingleOwned();
}

RESULT CResourceValue::SetTaking(CResourceValue& other) {
    auto* source = std::get_if<CByteBlock>(&other.mContent);
    const VALUE_TYPE_T type = Type();
    if (this == &other || source == nullptr || source->Size() == 0 || !source->IsSingleOwned() ||
        (type != RES_VAL_TRANSPARENT && type != RES_VAL_NONE)) {
        return Set(other, false);
    }
    if (type == RES_VAL_NONE) {
        mContent.emplace<CByteBlock>();
    }
    // The same end as CopyBytesFrom: one own fragment, copy type 1, other's revision and originator.
    std::get<CByteBlock>(mContent) = std::move(*source);
    mCopyType = COPY_OWN;
    mRevision = other.mRevision;
    mOriginator = other.mOriginator;
    return RES_OK;
}

RESULT CResourceValue::GetTransparent(char** bytes, unsigned& size, unsigned& revision,
                                      COPY_TYPE_T copyType) const {
    const auto* block = std::get_if<CByteBlock>(&mContent);
    if (block == nullptr) {
        return ERR_ILLEGAL_MODE;
    }
    if (bytes == nullptr) {
        return ERR_BAD_POINTER;
    }
    const unsigned total = block->Size();
    if (copyType == COPY_REFERENCE) {
        block->Single(*bytes, size);
    } else if (copyType == COPY_INTO_EXISTING) {
        if (*bytes == nullptr || size < total) {
            return ERR_BAD_DATA;
        }
        block->Gather(*bytes);
        size = total;
    } else if (total == 0) {
        *bytes = nullptr;
        size = 0;
    } else {
        char* copy = CByteBlock::Allocate(total);
        if (copy == nullptr) {
            return ERR_OUT_OF_MEMORY;
        }
        block->Gather(copy);
        *bytes = copy;
        size = total;
    }
    revision = mRevision;
    return RES_OK;
}

RESULT CResourceValue::GetAsTransparent(char** bytes, unsigned& size, COPY_TYPE_T copyType) const {
    if (bytes == nullptr) {
        return ERR_BAD_POINTER;
    }
    switch (Type()) {
        case RES_VAL_TRANSPARENT: {
            unsigned revision = 0;
            return GetTransparent(bytes, size, revision, copyType);
        }
        case RES_VAL_BOOL:
            return CopyBytesOut(reinterpret_cast<const char*>(&std::get<bool>(mContent)), sizeof(bool), bytes,
                                size, copyType);
        case RES_VAL_INT32:
            return CopyBytesOut(reinterpret_cast<const char*>(&std::get<std::int32_t>(mContent)),
                                sizeof(std::int32_t), bytes, size, copyType);
        case RES_VAL_DOUBLE:
            return CopyBytesOut(reinterpret_cast<const char*>(&std::get<double>(mContent)), sizeof(double),
                                bytes, size, copyType);
        case RES_VAL_ASCII:
            return CopyBytesOut(std::get<std::string>(mContent).c_str(), GetSize(), bytes, size, copyType);
        case RES_VAL_UNICODE:
            return CopyBytesOut(reinterpret_cast<const char*>(std::get<std::wstring>(mContent).c_str()),
                                GetSize(), bytes, size, copyType);
        default:
            return ERR_ILLEGAL_MODE;
    }
}

}  // namespace VEXO
