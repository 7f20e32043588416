#pragma once
// CDistanceInfoData (slot 26): the scalar and map distance sources of an image. Their numbers are fixed per
// process (configuration or host); all sources are made at Init, published below "scalar" and "map", written
// as a variable-length record of the active ones and updated from such a record.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include <imagefile/system_image/di_source_map.h>
#include <imagefile/system_image/distance_info_source.h>
#include <imagefile/system_image/system_image_part.h>

class CDistanceInfoData final : public CSystemImagePart {
public:
    static constexpr unsigned kRevision = 0x0100;
    static constexpr unsigned kSourceRevision = 0x0100;
    static constexpr unsigned kHeaderSize = 8;
    static constexpr unsigned kSourceHeaderSize = 12;
    static constexpr unsigned kScalarDefSize = 12;
    static constexpr unsigned kMapDefSize = 16;

    CDistanceInfoData();
    ~CDistanceInfoData() override;

    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    VEXO::RESULT Unload() override;
    VEXO::RESULT InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) override;
    // ERR_NOT_FOUND with no active source; ERR_BAD_DATA for a map too large for the record's size fields.
    VEXO::RESULT ExtractDataBlock(VEXO::CResourceValue& value, unsigned version,
                                  EXTRACT_STATE_T state) override;
    void* GetDataBlockBasePtr() override { return nullptr; }
    const void* GetDataBlockBasePtr() const override { return nullptr; }
    unsigned GetDataBlockSize() const override { return 0; }
    VEXO::RESULT SetInvalid() override;
    VEXO::RESULT Push() override;
    VEXO::RESULT Pop() override;
    VEXO::RESULT PrintData(unsigned indent, Printer printer) override;
    using CSystemImagePart::PrintData;

    VEXO::RESULT GetDataBlockInfo(unsigned& revision, unsigned& size, bool& present) const;
    const CDistanceInfoSourceContainer* GetSources() const { return mSources.get(); }
    CDistanceInfoSource* GetDISource(DISourceType type, unsigned id, bool& active) const;
    CDISourceScalar* GetDISourceScalar(unsigned id, bool& active) const;
    CDISourceMap* GetDISourceMap(unsigned id, bool& active) const;
    unsigned GetDISourceDataSize(unsigned type, unsigned id) const;
    static unsigned GetDISourceDataRev(unsigned type);

    // Raises the maximum of type 0 or 1 to count (never lowers it); shared by all images.
    static void SetDISourceCount(unsigned type, std::uint16_t count);
    static std::uint16_t GetDISourceCount(unsigned type);
    // Replaces the maximum (the configuration's value); for the part's Init and tests.
    static void ResetDISourceCount(unsigned type, std::uint16_t count);

private:
    void Clear();
    void MakeSources(DISourceType type, VEXO::CServerResource* parent);

    static std::array<std::atomic<std::uint16_t>, 2> mNumSources;

    VEXO::CServerResource* mScalarNode = nullptr;
    VEXO::CServerResource* mMapNode = nullptr;
    std::unique_ptr<CDistanceInfoSourceContainer> mSources;
    std::unique_ptr<CDistanceInfoSourceContainer> mPushed;
};
