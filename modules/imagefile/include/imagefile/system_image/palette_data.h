#pragma once
// CPaletteData (slot 2): the image's colour palette as one record, a 112-byte header and its colour table.
// Reads revisions 103 to 105 in either byte order and writes 105 (104 into files); anything unusable gives
// way to the built-in default palette, so the part always holds a record after Init.

#include <cstdint>
#include <memory>

#include <imagefile/records/palette_data.h>
#include <imagefile/system_image/system_image_part.h>

class CPaletteData final : public CSystemImagePart {
public:
    CPaletteData();
    ~CPaletteData() override;

    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    VEXO::RESULT Unload() override;
    VEXO::RESULT InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) override;
    // Revision 0 gives the record in revision 105, 104 in the file revision; others ERR_BAD_DATA.
    VEXO::RESULT ExtractDataBlock(VEXO::CResourceValue& value, unsigned version,
                                  EXTRACT_STATE_T state) override;
    void* GetDataBlockBasePtr() override { return mRecord.get(); }
    const void* GetDataBlockBasePtr() const override { return mRecord.get(); }
    unsigned GetDataBlockSize() const override { return mSize; }
    VEXO::RESULT SetInvalid() override;
    VEXO::RESULT Push() override;
    VEXO::RESULT Pop() override;
    VEXO::RESULT PrintData(unsigned indent, Printer printer) override;
    using CSystemImagePart::PrintData;

    // The default palette in place of the current one.
    VEXO::RESULT SetDefault();

    PALETTE_DATA_T* GetPaletteData() { return reinterpret_cast<PALETTE_DATA_T*>(mRecord.get()); }
    const PALETTE_DATA_T* GetPaletteData() const {
        return reinterpret_cast<const PALETTE_DATA_T*>(mRecord.get());
    }
    // The colour table behind the header; null without a record.
    unsigned char* GetPaletteColors() {
        return mRecord ? mRecord.get() + records::kPaletteHeaderSize : nullptr;
    }

    // In-place conversions of a whole record (header in host order) of size bytes to revision 105.
    static void ConvertFrom103(unsigned char* record, unsigned size);
    static void ConvertFrom104(unsigned char* record, unsigned size);

private:
    void Trace(unsigned revision) const;

    std::unique_ptr<unsigned char[]> mRecord;
    unsigned mSize = 0;
    std::unique_ptr<unsigned char[]> mPushed;
    unsigned mPushedSize = 0;
    VEXO::CServerResource* mPaletteDataNode = nullptr;
};
