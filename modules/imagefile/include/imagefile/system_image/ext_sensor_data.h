#pragma once
// CExternalSensorData (slot 19): a fixed set of general external-sensor readings made at Init (their number
// shared by all images), published below "general", written as a variable-length record of the active
// readings and updated from such a record.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <imagefile/system_image/ext_sensor.h>
#include <imagefile/system_image/system_image_part.h>

class CExternalSensorData final : public CSystemImagePart {
public:
    using SensorList = std::vector<std::unique_ptr<CExtSensor>>;

    static constexpr unsigned kRevision = 0x0100;
    static constexpr unsigned kHeaderSize = 8;
    static constexpr unsigned kEntryHeaderSize = 16;
    static constexpr std::uint16_t kDefaultGeneralCount = 8;
    // Entry revision per sensor type.
    static constexpr std::array<std::uint16_t, 2> mExtSensRev{0, 0x0101};

    CExternalSensorData();
    ~CExternalSensorData() override;

    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    VEXO::RESULT Unload() override;
    VEXO::RESULT InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) override;
    VEXO::RESULT ExtractDataBlock(VEXO::CResourceValue& value, unsigned version,
                                  EXTRACT_STATE_T state) override;
    void* GetDataBlockBasePtr() override { return nullptr; }
    const void* GetDataBlockBasePtr() const override { return nullptr; }
    unsigned GetDataBlockSize() const override { return 0; }
    VEXO::RESULT SetInvalid() override;
    VEXO::RESULT Push() override;
    VEXO::RESULT Pop() override;

    // ERR_BAD_DATA without a sensor list.
    VEXO::RESULT GetDataBlockInfo(unsigned& revision, unsigned& size, bool& present) const;
    const SensorList* GetExtSensorList() const { return mList.get(); }
    CExtSensor* GetExtSensor(EXT_SENSOR_TYPE_T type, unsigned id, bool& active) const;
    CEGeneral* GetGeneralExtSens(unsigned id, bool& active) const;
    unsigned GetExtSensorDataSize(EXT_SENSOR_TYPE_T type, unsigned id) const;

    // Raises the maximum of type 0 or 1 to count (never lowers it); shared by all images.
    static void SetExtSensDataCount(unsigned type, std::uint16_t count);
    static std::uint16_t GetExtSensDataCount(unsigned type);

private:
    void Clear();

    static std::array<std::atomic<std::uint16_t>, 2> mNumFun;

    std::unique_ptr<SensorList> mList;
    VEXO::CServerResource* mGeneralNode = nullptr;
    std::unique_ptr<SensorList> mPushed;
};
