#pragma once
// Helpers for the tests of single parts: a standalone image without a tree, records as values, and the
// bytes a value holds.

#include <cstring>
#include <vector>

#include <imagefile/system_image/system_image_container.h>
#include <vexo/resource_value.h>

#include <gtest/gtest.h>

namespace part_test {

using Bytes = std::vector<char>;

// The bytes of a record as it lies in memory.
template <typename T>
Bytes RecordBytes(const T& record) {
    Bytes bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

inline VEXO::CResourceValue RecordValue(const Bytes& bytes, unsigned revision = 100) {
    return VEXO::CResourceValue(bytes.data(), static_cast<unsigned>(bytes.size()),
                                VEXO::CResourceValue::COPY_OWN, VEXO::CResourceValue::HINT_NONE, revision);
}

inline Bytes BytesOf(const VEXO::CResourceValue& value) {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    value.GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE);
    return bytes != nullptr ? Bytes(bytes, bytes + size) : Bytes();
}

// The part of slot in a standalone image without a resource tree.
template <typename Part>
struct TreelessPart {
    CSystemImageContainerTreeless container;
    CSystemImage* image = nullptr;
    Part* part = nullptr;
    explicit TreelessPart(SYSIMG_PART_NAME_T slot) {
        EXPECT_EQ(container.InitStandalone({}), VEXO::RES_OK);
        image = container.GetCurrentSysimg();
        part = dynamic_cast<Part*>(image->GetPart(slot));
        EXPECT_NE(part, nullptr);
        // Push and Pop need a distribution state that is not 0.
        image->SetDistrState(1);
    }
    Bytes Extract() const {
        VEXO::CResourceValue out(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
        EXPECT_EQ(part->ExtractDataBlock(out, 0, EXTRACT_STATE_T{}), VEXO::RES_OK);
        return BytesOf(out);
    }
    VEXO::RESULT Insert(const Bytes& bytes, unsigned revision = 100) {
        VEXO::CResourceValue value = RecordValue(bytes, revision);
        return part->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE);
    }
};

}  // namespace part_test
