#pragma once
// CHashFunc: a named running checksum over bytes, as the tree text form appends it ("# CRC32 <hex>").

#include <cstddef>
#include <cstdint>
#include <memory>

namespace VEXO {

class CHashFunc {
public:
    virtual ~CHashFunc() = default;
    // The name written in the checksum line, e.g. "CRC32".
    virtual const char* Name() const = 0;
    // The checksum of one byte range.
    std::uint32_t Calc(const void* data, std::size_t size) {
        Reset();
        return Update(data, size);
    }
    // For ranges that come in pieces: Reset, then Update with each piece; each answer covers all pieces so
    // far.
    virtual void Reset() = 0;
    virtual std::uint32_t Update(const void* data, std::size_t size) = 0;

    // The hash of that name (null means CRC-32, case ignored); null for "NONE" or an unknown name.
    static std::unique_ptr<CHashFunc> Create(const char* name);
    static bool IsNone(const char* name);
};

}  // namespace VEXO
