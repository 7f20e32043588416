#pragma once
// A standalone image for the tests of single parts, and values made from record bytes.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_container.h>

namespace part_test {

using Bytes = std::vector<char>;

template <typename T>
Bytes BytesOf(const T& record) {
    Bytes bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

inline Bytes BytesOfValue(const VEXO::CResourceValue& value) {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    value.GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE);
    return bytes != nullptr ? Bytes(bytes, bytes + size) : Bytes();
}

inline VEXO::CResourceValue ValueOf(const Bytes& bytes, unsigned revision) {
    return VEXO::CResourceValue(bytes.data(), static_cast<unsigned>(bytes.size()),
                                VEXO::CResourceValue::COPY_OWN, VEXO::CResourceValue::HINT_NONE, revision);
}

// The part of a slot of a standalone image, as its class.
template <typename Part>
struct StandaloneImage {
    CSystemImageContainerTreeless container;
    CSystemImage* image = nullptr;
    Part* part = nullptr;
    explicit StandaloneImage(SYSIMG_PART_NAME_T slot) {
        EXPECT_EQ(container.InitStandalone({}), VEXO::RES_OK);
        image = container.GetCurrentSysimg();
        part = dynamic_cast<Part*>(image->GetPart(slot));
        EXPECT_NE(part, nullptr);
        EXPECT_TRUE(part != nullptr && part->IsInitialized());
    }
};

}  // namespace part_test
