#pragma once
// CAltColorSchemeData (slot 18): the alternative colour scheme, a 64-byte header with its settings and an
// 8-bit mask block saying where it applies, held raw or PNG-compressed. "pixelMask" reads and writes the
// mask; reading it leaves it raw, and extraction compresses it again for the file.

#include <vector>

#include <imagefile/records/image_overlay_data.h>
#include <imagefile/system_image/system_image_part.h>

class CAltColorSchemeData final : public CSystemImagePart {
public:
    ~CAltColorSchemeData() override;

    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    VEXO::RESULT Unload() override;
    VEXO::RESULT InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) override;
    VEXO::RESULT ExtractDataBlock(VEXO::CResourceValue& value, unsigned version,
                                  EXTRACT_STATE_T state) override;
    void* GetDataBlockBasePtr() override { return &mHeader; }
    const void* GetDataBlockBasePtr() const override { return &mHeader; }
    unsigned GetDataBlockSize() const override { return sizeof(mHeader); }
    VEXO::RESULT SetRotate(int angle) override;
    VEXO::RESULT SetFlip(int flip) override;
    VEXO::RESULT SetInvalid() override;
    VEXO::RESULT Push() override;
    VEXO::RESULT Pop() override;

    ALT_COLOR_SCHEME_DATA_T& GetAltColorScheme() { return mHeader; }
    const ALT_COLOR_SCHEME_DATA_T& GetAltColorScheme() const { return mHeader; }
    // The raw mask block (expanded first when it is compressed); ERR_BAD_DATA without a mask.
    VEXO::RESULT GetColorMaskPixels(const unsigned char*& block, unsigned& size);
    // Keeps a copy of a mask block of one-byte pixels (ERR_BAD_DATA otherwise, the old mask kept).
    VEXO::RESULT SetColorMaskPixels(const unsigned char* block, unsigned size);

private:
    template <typename Transform>
    VEXO::RESULT TransformMask(const Transform& transform);
    void KeepMask(std::vector<unsigned char> mask);

    alignas(8) ALT_COLOR_SCHEME_DATA_T mHeader{};
    std::vector<unsigned char> mMask;
    ALT_COLOR_SCHEME_DATA_T mPushedHeader{};
    std::vector<unsigned char> mPushedMask;
    VEXO::CServerResource* mSubtree = nullptr;
};
