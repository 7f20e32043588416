#pragma once
// CVisualMarkerData (slots 9 and 10): the visual markers of an image (spots, arrows, boxes), published as
// "<part>.<kind>.<id>.<leaf>". Slot 9 ("visualMarkers") holds the markers of the visual image, whose frame
// may differ from the reference rectangle (the record is then written in reference coordinates); slot 10
// ("irMarkers") those of the thermal image. The set of markers is fixed at Init from the process-wide
// counts; a record only changes their content and active flags.
//
// The record: an 8-byte header (byte-order mark 1, header size 8, entry header size 16, 0) and entries, each
// a 16-byte header (entry size, 0 in the last; revision; data size; label size; property offset; kind; id;
// 0), the marker's 16-bit coordinates, its label as 32-bit characters with a terminating zero padded to 8
// bytes, and the colour property (type 1, size 0, red, green, blue, 0). Records of either byte order are
// read; a record whose structure does not hold together is refused whole and the markers keep their content.
//
// No lock of its own: the image calls it under its lock, the leaves take the image lock themselves.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <imagefile/measurement/marker_base.h>
#include <imagefile/measurement/visual_marker.h>
#include <imagefile/system_image/system_image_part.h>
#include <imagefile/vexo_rect.h>

class CVSpot;
class CVArrow;
class CVBox;

class CVisualMarkerData final : public CSystemImagePart {
public:
    static constexpr unsigned kKinds = 4;  // indexed by VMARKER_TYPE_T; entry 0 unused
    static constexpr std::uint16_t kRecordRevision = 0x100;
    static constexpr std::uint16_t kRecordHdrSize = 8;
    static constexpr std::uint16_t kEntryHdrSize = 16;
    static constexpr std::uint16_t kPropHdrSize = 4;
    static constexpr std::uint16_t kPropColor = 1;
    // Bytes of marker data in an entry and the entry revision written, by kind.
    static constexpr std::array<std::uint16_t, kKinds> kDataSize{0, 4, 12, 8};
    static constexpr std::array<std::uint16_t, kKinds> kEntryRevision{0, 0x100, 0x100, 0x100};

    CVisualMarkerData() = default;
    ~CVisualMarkerData() override;

    // What the image calls: the full Init with the rectangles of the slot's descriptor. Slot 9 takes the
    // secondary rectangle as its frame (the primary one when empty) and the primary one as its reference
    // (the secondary one when empty); slot 10 the primary rectangle for both.
    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    // Announces base.spot/arrow/box.maxCount to the configuration (unless the image ignores it), takes the
    // counts found in the capability tree below base ("image.sysimg." + path), makes the kind folders and
    // markers 1..n of each kind at their default places. An empty frame (a stand-alone image) bounds the
    // coordinates only by their 16 bits. Answers CreatePart's result.
    VEXO::RESULT InitMarkers(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                             const char* path, const VEXO::CVexoRect& frame, const VEXO::CVexoRect& reference,
                             CSystemImage* image, CSystemImageContainer* container, SYSIMG_TYPE_T imageType);
    VEXO::RESULT Unload() override;

    // ERR_BAD_DATA for no bytes, a revision outside 0x100-0x1FF or a record that does not hold together;
    // nothing changes then. Entries of unknown kinds or revisions and those beyond a kind's markers are
    // passed over; an entry whose position the marker refuses leaves that marker inactive. Every marker no
    // entry matches becomes inactive.
    VEXO::RESULT InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) override;
    // ERR_NOT_FOUND (value untouched) when no marker is active. A marker outside the record area gets no
    // entry; the record is cut to the entries written.
    VEXO::RESULT ExtractDataBlock(VEXO::CResourceValue& value, unsigned version,
                                  EXTRACT_STATE_T state) override;
    // Size of the record with every active marker; ERR_BAD_DATA without a marker list (after a second Pop).
    // revision and present are set only for a size above 0.
    VEXO::RESULT GetDataBlockInfo(unsigned& revision, unsigned& size, bool& present) const;
    void* GetDataBlockBasePtr() override { return nullptr; }
    const void* GetDataBlockBasePtr() const override { return nullptr; }
    unsigned GetDataBlockSize() const override { return 0; }

    // Rescales the active markers when part is the visual pixel part; keeps factor and shift for the record
    // when this part is rescaled. Answers 0.
    VEXO::RESULT SetRescaleFactor(SYSIMG_PART_NAME_T part, double factor, int dx, int dy) override;
    // Keeps the part of the frame that the zoom and pan leave (ERR_BAD_DATA, nothing changes, when it would
    // leave the frame); the markers keep their places. A part made without a frame answers 0.
    VEXO::RESULT SetCrop(double zoomX, double zoomY, double panX, double panY) override;
    using CSystemImagePart::SetCrop;
    VEXO::RESULT SetRotate(int angle) override;
    VEXO::RESULT SetFlip(int flip) override;
    VEXO::RESULT SetInvalid() override;
    VEXO::RESULT Push() override;
    VEXO::RESULT Pop() override;

    static std::uint16_t GetVisualMarkerDataSize(unsigned kind) {
        return kind < kKinds ? kDataSize[kind] : 0;
    }
    // Process-wide maximum count of markers per kind, read by the next Init.
    static std::uint16_t GetMaxCount(unsigned kind);
    static void SetMaxCount(unsigned kind, std::uint16_t count);

    CMarkerBaseList* GetVMarkerList() const { return mLive.get(); }
    CVisualMarker* GetVMarker(VMARKER_TYPE_T kind, unsigned id, bool& active) const;
    CVSpot* GetVSpot(unsigned id, bool& active) const;
    CVArrow* GetVArrow(unsigned id, bool& active) const;
    CVBox* GetVBox(unsigned id, bool& active) const;
    void GetFramebufRect(VEXO::CVexoRect& frame) const { frame = mFrame; }
    VEXO::RESULT SetFramebufRect(const VEXO::CVexoRect& frame);
    // How many markers of the kind Init made.
    unsigned MarkerCount(unsigned kind) const { return kind < kKinds ? mMade[kind] : 0; }

private:
    struct Parsed;
    // The record as entries; false when it does not hold together.
    bool Parse(const char* bytes, std::size_t size, std::vector<Parsed>& entries) const;
    std::unique_ptr<CVisualMarker> MakeMarker(const Parsed& entry, unsigned id) const;
    VEXO::CServerResource* KindFolder(unsigned kind) const {
        return kind < kKinds ? mKindFolders[kind] : nullptr;
    }
    void CloseFolders();

    static std::array<std::atomic<std::uint16_t>, kKinds> mNumFun;

    std::unique_ptr<CMarkerBaseList> mLive;
    std::array<VEXO::CServerResource*, kKinds> mKindFolders{};
    std::array<unsigned, kKinds> mMade{};
    VEXO::CVexoRect mFrame;
    bool mFramed = false;  // made with an image frame (not a stand-alone part)
    double mFactor = 1.0;
    int mDx = 0;
    int mDy = 0;
    bool mRescaled = false;
    std::unique_ptr<CMarkerBaseList> mSaved;
};

// The marker part of slot 9 or 10 of the container's image of that type; null when there is none.
CVisualMarkerData* GetMarkerData(CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
                                 SYSIMG_PART_NAME_T part);
