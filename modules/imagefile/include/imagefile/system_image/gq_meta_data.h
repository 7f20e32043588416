#pragma once
// The gas-quantification parts: CGQInputMetaData (slot 29) holds the input parameters, CGQResultMetaData
// (slot 30) the results. Both sit under the one node "gasQuantification", as "gqInputData" and
// "gqResultData"; the input part owns the node's status nodes.

#include <imagefile/records/gq_meta_data.h>
#include <imagefile/system_image/system_image_part.h>

class CGQInputMetaData final : public CSystemImagePart {
public:
    ~CGQInputMetaData() override;

    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    VEXO::RESULT Unload() override;
    VEXO::RESULT InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) override;
    VEXO::RESULT ExtractDataBlock(VEXO::CResourceValue& value, unsigned version,
                                  EXTRACT_STATE_T state) override;
    void* GetDataBlockBasePtr() override { return &mRecord; }
    const void* GetDataBlockBasePtr() const override { return &mRecord; }
    unsigned GetDataBlockSize() const override { return sizeof(mRecord); }
    VEXO::RESULT GenerateEXIF(_exif_data_t& exif, EXTRACT_TYPE_T type, EXTRACT_STATE_T state) override;
    VEXO::RESULT InsertEXIF(VEXO::CResourceValue& exif) override;
    VEXO::RESULT SetInvalid() override;
    VEXO::RESULT Push() override;
    VEXO::RESULT Pop() override;
    VEXO::RESULT PrintData(unsigned indent, Printer printer) override;
    using CSystemImagePart::PrintData;

    // A plausible record for tests and demonstrations; the part is not marked updated.
    void GenerateTestData();
    const GQ_INPUT_META_DATA_T& GetInputData() const { return mRecord; }

private:
    alignas(8) GQ_INPUT_META_DATA_T mRecord{};
    GQ_INPUT_META_DATA_T mPushed{};
    VEXO::CServerResource* mSubtree = nullptr;
};

class CGQResultMetaData final : public CSystemImagePart {
public:
    ~CGQResultMetaData() override;

    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    VEXO::RESULT Unload() override;
    VEXO::RESULT InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) override;
    VEXO::RESULT ExtractDataBlock(VEXO::CResourceValue& value, unsigned version,
                                  EXTRACT_STATE_T state) override;
    void* GetDataBlockBasePtr() override { return &mRecord; }
    const void* GetDataBlockBasePtr() const override { return &mRecord; }
    unsigned GetDataBlockSize() const override { return sizeof(mRecord); }
    VEXO::RESULT GenerateEXIF(_exif_data_t& exif, EXTRACT_TYPE_T type, EXTRACT_STATE_T state) override;
    VEXO::RESULT InsertEXIF(VEXO::CResourceValue& exif) override;
    VEXO::RESULT SetInvalid() override;
    VEXO::RESULT Push() override;
    VEXO::RESULT Pop() override;
    VEXO::RESULT PrintData(unsigned indent, Printer printer) override;
    using CSystemImagePart::PrintData;

    const GQ_RESULT_META_DATA_T& GetResultData() const { return mRecord; }

private:
    alignas(8) GQ_RESULT_META_DATA_T mRecord{};
    GQ_RESULT_META_DATA_T mPushed{};
    VEXO::CServerResource* mSubtree = nullptr;
};
