#pragma once
// The bytes of a record value handed to a part: borrowed when the value holds them in one piece, else
// copied (a value built of fragments), so a part always sees one contiguous block.

#include <memory>

#include <vexo/resource_value.h>

namespace sysimg {

struct RecordBytes {
    const unsigned char* data = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    std::unique_ptr<char[]> owned;

    // The byte access's failure, else 0 (data null and size 0 for an empty value).
    VEXO::RESULT Take(const VEXO::CResourceValue& value) {
        char* bytes = nullptr;
        VEXO::RESULT result =
            value.GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE);
        if (result == VEXO::RES_OK && bytes == nullptr && value.GetFragmentCount() > 1) {
            result = value.GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_OWN);
            owned.reset(bytes);
        }
        if (result != VEXO::RES_OK) {
            size = 0;
            return result;
        }
        data = reinterpret_cast<const unsigned char*>(bytes);
        if (data == nullptr) {
            size = 0;
        }
        return VEXO::RES_OK;
    }
};

}  // namespace sysimg
