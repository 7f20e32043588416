#pragma once
// CUnsupportedPart: the part of a slot whose part class this library does not build yet. It gets its node
// and the base Init like any part, so the tree shows the part node, but holds no record: every part
// operation answers ERR_UNSUPPORTED, and the image hands the records of its tag to the unknown-data part.

#include <imagefile/system_image/system_image_part.h>

class CUnsupportedPart final : public CSystemImagePart {
public:
    void* GetDataBlockBasePtr() override { return nullptr; }
    const void* GetDataBlockBasePtr() const override { return nullptr; }
    unsigned GetDataBlockSize() const override { return 0; }
};
