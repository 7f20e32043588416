#pragma once
// CMeasureResult (slot 4): the measurement results of an image, part node "measureResult". Init makes one
// spot result per possible spot ("spot.<id>") and one area result per possible box ("mbox.<id>"); from then
// on the set is fixed and only the results' content and activity change.
//
// Its two directions differ in their source: ExtractDataBlock writes the results block straight from the
// image's measurement functions, so a file always carries the current evaluation; InsertDataBlock fills the
// part's own results from a read block, which publish the stored values without recalculating. Entries of
// each type fill the results of that type in block order (the first spot entry fills spot 1, whatever its
// id). A block that does not hold together is refused whole (ERR_BAD_DATA) and changes nothing.
//
// No lock of its own: callers hold the image's lock, exclusively for ExtractDataBlock and GenerateEXIF,
// which put owners before the functions they own in the measurement data's list. The counts per type are
// process-wide and only grow.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <imagefile/measurement/marker_base.h>
#include <imagefile/measurement/measure_func_types.h>
#include <imagefile/system_image/system_image_part.h>

class CMeasureData;
class CMeasureFuncResult;

class CMeasureResult final : public CSystemImagePart {
public:
    static constexpr unsigned kTypeCount = 14;

    CMeasureResult() = default;
    ~CMeasureResult() override;

    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    VEXO::RESULT Unload() override;
    // Version 0x105; the size of the block ExtractDataBlock writes: 12, plus a header and the data for every
    // active function the block carries. ERR_BAD_DATA (version and size 12 set) without measurement data.
    VEXO::RESULT GetDataBlockInfo(unsigned& version, unsigned& size, bool& flag) const;
    // The block from the image's functions. ERR_BAD_DATA without measurement data.
    VEXO::RESULT ExtractDataBlock(VEXO::CResourceValue& value, unsigned version,
                                  EXTRACT_STATE_T state) override;
    // Fills the results from a block; results it does not mention are deactivated. ERR_BAD_DATA (nothing
    // changed) for a value that is no results block of major version 1 or a block that does not hold
    // together.
    VEXO::RESULT InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) override;
    // Puts the block into the EXIF record's measurement area. ERR_OUT_OF_RANGE (record unchanged) for a block
    // the area cannot hold; the extraction's failure otherwise.
    VEXO::RESULT GenerateEXIF(_exif_data_t& exif, EXTRACT_TYPE_T type, EXTRACT_STATE_T state) override;
    VEXO::RESULT Push() override;
    // ERR_WRONG_STATE without a pending push.
    VEXO::RESULT Pop() override;
    // The block is built from the functions: no bytes of its own.
    void* GetDataBlockBasePtr() override { return nullptr; }
    const void* GetDataBlockBasePtr() const override { return nullptr; }
    unsigned GetDataBlockSize() const override { return 0; }

    // The result of that type and id in the live list, or null.
    CMeasureFuncResult* GetMFunc(MFUNC_TYPE_T type, unsigned id);
    const CMeasureFuncResult* GetMFunc(MFUNC_TYPE_T type, unsigned id) const;

    // How many entries of a type a block may fill and, for spots and boxes, how many results Init makes.
    // Counts only grow; a type above 13 is ignored.
    static void SetMFuncCount(MFUNC_TYPE_T type, std::uint16_t count);
    static std::uint16_t GetMFuncCount(unsigned type);
    // Back to the counts at load (tests).
    static void ResetProcessSettings();

private:
    VEXO::CServerResource* MakeFolder(const char* name);
    void MakeResults();
    // ExtractDataBlock's walk (measure_result_write.cpp): the entries, owners first.
    void WriteEntries(CMeasureData& data, std::vector<std::uint8_t>& block) const;

    std::unique_ptr<CMarkerBaseList> mResults;
    std::unique_ptr<CMarkerBaseList> mPushed;
    VEXO::CServerResource* mSpotNode = nullptr;
    VEXO::CServerResource* mAreaNode = nullptr;

    static std::array<std::atomic<std::uint16_t>, kTypeCount> sNumFun;
};
