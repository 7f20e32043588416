#pragma once
// The pixel parts of a system image: CPixelData (infrared, difference and background pixels, slots 5, 17,
// 28), CVisualPixelData (visual pixels, slot 6) and CGWESPixelData (frame-buffer snapshots, slots 23, 24).
// A pixel part owns no pixels: they live in the values of the host's frame-buffer nodes, handed over in the
// slot's SYSIMG_FRAMEBUF_T. The part checks, converts and rescales the blocks a file read gives it, writes
// them there, applies crop, rotation and flip to them, publishes the block header as "geometricInfo" and
// keeps one pushed copy.

#include <cstdint>

#include <imagefile/geometric_info.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/system_image/system_image_part.h>
#include <morva/annotated_mutex.h>
#include <vexo/resource_value.h>

namespace VEXO {
class CResource;
}

// What the three pixel parts share: the nodes taken from the descriptor, the target size, the last rescale,
// the pushed copy and the view of the current block that the field nodes read.
class CPixelPartBase : public CSystemImagePart {
public:
    static constexpr const SI_STRUCT_METADATA_T* mMetaGeomInfo = records::kMetaGeometricInfo;

    CPixelPartBase();
    ~CPixelPartBase() override;

    // The current block, read afresh from the block node; null (size 0) when there is none in one piece.
    // The pointer stays valid while the node's value is unchanged.
    void* GetDataBlockBasePtr() override;
    const void* GetDataBlockBasePtr() const override;
    unsigned GetDataBlockSize() const override;
    // Null unless the block holds its header and every pixel the header announces, so no reader of the
    // header runs past a short block.
    const GEOMETRIC_INFO_T* GetGeometricInfo() const {
        const auto* header = static_cast<const GEOMETRIC_INFO_T*>(GetDataBlockBasePtr());
        const std::uint64_t size = GetDataBlockSize();
        return header != nullptr && size >= VEXO::kGeometricInfoSize && size >= VEXO::PixelBlockBytes(*header)
                   ? header
                   : nullptr;
    }
    // The factor of the last stored rescale; x and y receive its first valid column and row.
    double GetRescaleFactor(std::int32_t& x, std::int32_t& y) const {
        x = mFirstValidX;
        y = mFirstValidY;
        return mRescaleFactor;
    }
    const VEXO::CResourceValue& GetPushedCopy() const { return mPushed; }

protected:
    // Base Init, the descriptor's nodes (the primary ones; the secondary ones too when withSecondary), the
    // target size of the primary or secondary rectangle, the status nodes and the "geometricInfo" subtree.
    VEXO::RESULT InitPixelPart(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                               const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                               CSystemImageContainer* container, SYSIMG_TYPE_T imageType, bool withSecondary);
    void CloseNodes();
    // The node whose block GetDataBlockBasePtr shows.
    virtual VEXO::CResource* BlockNode() const { return mPrimary[0]; }
    // Rescales source to the target size into out (left empty without a target or at the same size). store
    // keeps the factor and the first valid column and row.
    VEXO::RESULT RescaleToTarget(const VEXO::CResourceValue& source, VEXO::CResourceValue& out, bool store);
    // Crop (fractional pan), rotate or flip the block of node; the node keeps its value when the transform
    // fails or node is null.
    static void CropNode(VEXO::CResource* node, double zoomX, double zoomY, double panX, double panY);
    static void RotateNode(VEXO::CResource* node, int angle);
    static void FlipNode(VEXO::CResource* node, int flip);
    void ClearPushed() { mPushed = VEXO::CResourceValue(VEXO::CResourceValue::RES_VAL_TRANSPARENT); }
    bool IsCurrentImage() const;

    VEXO::CServerResource* mGeomNode = nullptr;
    VEXO::CResource* mPrimary[3] = {};
    VEXO::CResource* mSecondary[3] = {};
    VEXO::CResource* mAlternate = nullptr;  // not opened
    std::uint32_t mTargetWidth = 0;
    std::uint32_t mTargetHeight = 0;
    double mRescaleFactor = 1.0;
    std::int32_t mFirstValidX = 0;
    std::int32_t mFirstValidY = 0;
    VEXO::CResourceValue mPushed{VEXO::CResourceValue::RES_VAL_TRANSPARENT};

private:
    // Reads node into the view unless the view holds the same block already (so that a pointer handed out
    // stays valid); the view's single piece. A server node is compared only when its value changed since
    // the last comparison, or after a writable pointer to the view went out.
    void RefreshView(VEXO::CResource* node, char*& bytes, unsigned& size) const;
    void ClearView() const MORVA_REQUIRES(mViewMutex);

    mutable morva::Mutex mViewMutex;
    mutable VEXO::CResourceValue mView MORVA_GUARDED_BY(mViewMutex);
    // The stamp of the server node's value the view was last compared with (0: none).
    mutable std::uint64_t mViewStamp MORVA_GUARDED_BY(mViewMutex) = 0;
    // A writable pointer to the view went out: its bytes may differ from the node's until it is replaced.
    mutable bool mViewWritable MORVA_GUARDED_BY(mViewMutex) = false;
};

// Infrared, difference and background pixels: 16-bit signal blocks of revision 100-199.
class CPixelData final : public CPixelPartBase {
public:
    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    VEXO::RESULT Unload() override;
    // Checks revision, size and byte order (a block of the other order is swapped in place), rescales to the
    // target size and writes the block to the chosen node.
    VEXO::RESULT InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) override;
    // The chosen node's block, its header completed from the image's basic geometry.
    VEXO::RESULT ExtractDataBlock(VEXO::CResourceValue& value, unsigned version,
                                  EXTRACT_STATE_T state) override;
    VEXO::RESULT SetCrop(double fx, double fy, double ox, double oy) override;
    using CSystemImagePart::SetCrop;
    VEXO::RESULT SetRotate(int angle) override;
    VEXO::RESULT SetFlip(int flip) override;
    VEXO::RESULT Push() override;
    VEXO::RESULT Pop() override;
    VEXO::RESULT ResetPushed() override;

private:
    // The main node while the image is the container's current one, else the alternate node.
    VEXO::CResource* ChosenNode() const;
};

// Visual pixels: read from the preferred source node, written to the main (secondary) node; blocks inserted
// while the image is not current wait in the pushed copy.
class CVisualPixelData final : public CPixelPartBase {
public:
    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    VEXO::RESULT Unload() override;
    VEXO::RESULT InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) override;
    VEXO::RESULT ExtractDataBlock(VEXO::CResourceValue& value, unsigned version,
                                  EXTRACT_STATE_T state) override;
    VEXO::RESULT SetCrop(double fx, double fy, double ox, double oy) override;
    using CSystemImagePart::SetCrop;
    VEXO::RESULT SetRotate(int angle) override;
    VEXO::RESULT SetFlip(int flip) override;
    VEXO::RESULT Push() override;
    // Writes the pushed block to the main node: a JPEG-coded block is decoded first (reduced when the target
    // is much smaller), and either is rescaled to the target size.
    VEXO::RESULT Pop() override;
    VEXO::RESULT ResetPushed() override;

private:
    VEXO::CResource* MainNode() const { return mSecondary[0]; }
    VEXO::RESULT DecodeCompressed(const char* block, unsigned size, VEXO::CResourceValue& decoded) const;
};

// A snapshot of the source frame buffer taken at push; its pixels exist only as the pushed copy.
class CGWESPixelData final : public CPixelPartBase {
public:
    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    VEXO::RESULT Unload() override;
    VEXO::RESULT ExtractDataBlock(VEXO::CResourceValue& value, unsigned version,
                                  EXTRACT_STATE_T state) override;
    // The pushed copy, only while pushed and holding more than the header.
    void* GetDataBlockBasePtr() override;
    const void* GetDataBlockBasePtr() const override;
    unsigned GetDataBlockSize() const override;
    VEXO::RESULT Push() override;
    VEXO::RESULT Pop() override;
    VEXO::RESULT ResetPushed() override;
};
