#pragma once
// CImageOverlayData (slot 21 over the infrared image, slot 22 over the visual image): an 8-byte header and
// the overlay's PNG-compressed pixel block, owned by the part. "overlayPixels" reads and writes the block.

#include <vector>

#include <imagefile/records/image_overlay_data.h>
#include <imagefile/system_image/system_image_part.h>

class CImageOverlayData final : public CSystemImagePart {
public:
    ~CImageOverlayData() override;

    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    VEXO::RESULT Unload() override;
    VEXO::RESULT InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) override;
    VEXO::RESULT ExtractDataBlock(VEXO::CResourceValue& value, unsigned version,
                                  EXTRACT_STATE_T state) override;
    void* GetDataBlockBasePtr() override { return mRecord.empty() ? nullptr : mRecord.data(); }
    const void* GetDataBlockBasePtr() const override { return mRecord.empty() ? nullptr : mRecord.data(); }
    unsigned GetDataBlockSize() const override { return static_cast<unsigned>(mRecord.size()); }
    VEXO::RESULT SetCrop(double zoomX, double zoomY, double panFractionX, double panFractionY) override;
    using CSystemImagePart::SetCrop;
    VEXO::RESULT SetRotate(int angle) override;
    VEXO::RESULT SetFlip(int flip) override;
    VEXO::RESULT SetInvalid() override;
    VEXO::RESULT Push() override;
    VEXO::RESULT Pop() override;

    // The compressed pixel block after the header; ERR_BAD_DATA without an overlay.
    VEXO::RESULT GetOverlayPixels(const unsigned char*& block, unsigned& size) const;
    // The header, or null without an overlay.
    const IMAGE_OVERLAY_DATA_T* GetOverlayHeader() const;

private:
    template <typename Transform>
    VEXO::RESULT TransformPixels(const Transform& transform);

    std::vector<unsigned char> mRecord;
    std::vector<unsigned char> mPushed;
    VEXO::CServerResource* mSubtree = nullptr;
};
