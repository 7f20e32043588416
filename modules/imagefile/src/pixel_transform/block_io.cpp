// Borrowing source blocks and placing output blocks for the pixel-block transforms.

#include "block_io.h"

#include <cstring>
#include <functional>
#include <limits>
#include <new>

namespace VEXO::pixel_block {
namespace {

bool Overlaps(const void* a, std::uint64_t aSize, const void* b, std::uint64_t bSize) {
    const auto aBegin = reinterpret_cast<std::uintptr_t>(a);
    const auto bBegin = reinterpret_cast<std::uintptr_t>(b);
    return aBegin < bBegin + bSize && bBegin < aBegin + aSize;
}

}  // namespace

RESULT ReadSource(const CResourceValue& value, SourceBlock& source) {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    const bool fragmented =
        value.Type() == CResourceValue::RES_VAL_TRANSPARENT && value.GetFragmentCount() > 1;
    const RESULT result = value.GetTransparent(
        &bytes, size, revision, fragmented ? CResourceValue::COPY_OWN : CResourceValue::COPY_REFERENCE);
    if (Failed(result)) {
        return result;
    }
    if (fragmented) {
        source.gathered.reset(bytes);
    }
    if (bytes == nullptr || size < kGeometricInfoSize) {
        return ERR_BAD_DATA;
    }
    source.bytes = reinterpret_cast<const unsigned char*>(bytes);
    source.size = size;
    source.revision = revision;
    std::memcpy(&source.info, bytes, kGeometricInfoSize);
    return RES_OK;
}

RESULT OutputBlock::Prepare(CResourceValue& destination, std::uint64_t size, const SourceBlock& source) {
    if (size > std::numeric_limits<unsigned>::max()) {
        return ERR_BAD_PARAMETER;
    }
    mDestination = &destination;
    mSize = size;
    char* existing = nullptr;
    unsigned existingSize = 0;
    unsigned existingRevision = 0;
    if (destination.Type() == CResourceValue::RES_VAL_TRANSPARENT && destination.GetFragmentCount() == 1 &&
        !Failed(destination.GetTransparent(&existing, existingSize, existingRevision,
                                           CResourceValue::COPY_REFERENCE)) &&
        existing != nullptr && existingSize >= size &&
        !Overlaps(existing, existingSize, source.bytes, source.size)) {
        mBytes = reinterpret_cast<unsigned char*>(existing);
        return RES_OK;
    }
    mOwned.reset(new (std::nothrow) char[size]);
    if (!mOwned) {
        return ERR_OUT_OF_MEMORY;
    }
    mBytes = reinterpret_cast<unsigned char*>(mOwned.get());
    return RES_OK;
}

RESULT OutputBlock::Commit(const GEOMETRIC_INFO_T& info, unsigned revision) {
    std::memcpy(mBytes, &info, kGeometricInfoSize);
    if (!mOwned) {
        return RES_OK;
    }
    if (mDestination->Type() != CResourceValue::RES_VAL_TRANSPARENT) {
        mDestination->SetType(CResourceValue::RES_VAL_TRANSPARENT);
    }
    const RESULT result = mDestination->Set(mOwned.get(), static_cast<unsigned>(mSize),
                                            CResourceValue::COPY_TAKE_OVER, revision);
    if (!Failed(result)) {
        mOwned.release();
    }
    return result;
}

}  // namespace VEXO::pixel_block
