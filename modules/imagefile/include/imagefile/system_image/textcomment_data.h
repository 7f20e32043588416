#pragma once
// CTextCommentData (slot 7): free-text comment entries (a label and a value each) and an image
// description. With part nodes the entries live in the tree under "curr" and the record is made from and
// parsed into them (a 12-byte header and the entries' tree text form); without nodes the part keeps the
// last inserted record as it came and the description as a member.

#include <utility>
#include <vector>

#include <imagefile/records/textcomment_data.h>
#include <imagefile/system_image/system_image_part.h>
#include <vexo/resource_path.h>
#include <vexo/text.h>

class CTextCommentData final : public CSystemImagePart {
public:
    // Record lines (nodes) a record's text may hold; a longer text is refused before it is parsed.
    static constexpr unsigned kMaxTextNodes = 1000;

    CTextCommentData() = default;
    ~CTextCommentData() override;

    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    VEXO::RESULT Unload() override;
    VEXO::RESULT InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) override;
    // 0x640D0000 when "curr" holds no entry.
    VEXO::RESULT ExtractDataBlock(VEXO::CResourceValue& value, unsigned version,
                                  EXTRACT_STATE_T state) override;
    void* GetDataBlockBasePtr() override { return mStored.empty() ? nullptr : mStored.data(); }
    const void* GetDataBlockBasePtr() const override { return mStored.empty() ? nullptr : mStored.data(); }
    unsigned GetDataBlockSize() const override { return static_cast<unsigned>(mStored.size()); }
    VEXO::RESULT GenerateEXIF(_exif_data_t& exif, EXTRACT_TYPE_T type, EXTRACT_STATE_T state) override;
    VEXO::RESULT InsertEXIF(VEXO::CResourceValue& exif) override;
    VEXO::RESULT SetInvalid() override;
    VEXO::RESULT Push() override;
    VEXO::RESULT Pop() override;
    using CSystemImagePart::PrintData;
    VEXO::RESULT PrintData(unsigned indent, Printer printer) override;

    std::pair<VEXO::RESULT, CText> GetDescription() const;
    VEXO::RESULT SetDescription(const CText& text);
    // Deletes every child of the node at path below the part node; 0 also when there is no such node.
    VEXO::RESULT DeleteTree(const VEXO::CResourcePath& path);

    const TEXTCOMMENT_HEADER_T& GetHeader() const { return mHeader; }

private:
    VEXO::RESULT InsertText(const char* text, std::size_t length);

    std::vector<char> mStored;
    TEXTCOMMENT_HEADER_T mHeader{};
    VEXO::CServerResource* mCurr = nullptr;
    VEXO::CServerResource* mCurrPushed = nullptr;
    VEXO::CServerResource* mDescription = nullptr;
    VEXO::CResourceValue mPushedDescription;
    CText mDescriptionText;
};
