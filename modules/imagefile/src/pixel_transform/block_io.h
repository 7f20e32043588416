#pragma once
// Source and destination handling shared by the value-based pixel-block transforms.

#include <cstdint>
#include <memory>

#include <imagefile/geometric_info.h>
#include <vexo/resource_value.h>

namespace VEXO::pixel_block {

// A source block borrowed from its value (gathered into an own copy when the value is fragmented).
struct SourceBlock {
    const unsigned char* bytes = nullptr;
    std::uint64_t size = 0;
    unsigned revision = 0;
    GEOMETRIC_INFO_T info{};
    std::unique_ptr<char[]> gathered;

    const unsigned char* Pixels() const { return bytes + kGeometricInfoSize; }
};

// The value's own failure code, or ERR_BAD_DATA for fewer than 32 bytes; the record is copied out as stored.
RESULT ReadSource(const CResourceValue& value, SourceBlock& source);

// Where a transform writes its output block: the destination's own storage when it is big enough and apart
// from the source, else a new array handed over by Commit. An uncommitted new array is released.
class OutputBlock {
public:
    // ERR_BAD_PARAMETER for a size a value cannot hold, ERR_OUT_OF_MEMORY when the array cannot be made.
    RESULT Prepare(CResourceValue& destination, std::uint64_t size, const SourceBlock& source);
    unsigned char* Bytes() const { return mBytes; }
    unsigned char* Pixels() const { return mBytes + kGeometricInfoSize; }
    // Writes the record and, for a new array, hands it to the destination with the revision.
    RESULT Commit(const GEOMETRIC_INFO_T& info, unsigned revision);

private:
    CResourceValue* mDestination = nullptr;
    unsigned char* mBytes = nullptr;
    std::uint64_t mSize = 0;
    std::unique_ptr<char[]> mOwned;
};

}  // namespace VEXO::pixel_block
