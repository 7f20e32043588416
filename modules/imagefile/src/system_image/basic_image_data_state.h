#pragma once
// The implementation state of CBasicImageData, shared by its three sources.

#include <array>
#include <memory>

#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/system_image/basic_image_data.h>
#include <vexo/resource.h>
#include <vexo/resource_set.h>

struct CBasicImageData::State {
    static constexpr unsigned kValueNodes = 19;  // 18 level/span values and typeOfLatchMode
    static constexpr unsigned kLatchModeNode = 18;
    static constexpr unsigned kSubRecords = 12;
    static constexpr unsigned kMaxSensors = 19;

    BASIC_IMAGE_DATA_T pushed{};
    std::unique_ptr<VEXO::CMeasureConv> conv;
    bool convValid = false;
    // The record's parameters as the converter last took them: a change of the record (a tree write) is
    // passed on, while what a caller set on the converter itself (a function's local parameters) stays.
    ADJUST_PAR_T takenAdjust{};
    OBJECT_PAR_T takenObject{};
    TEMP_CALIB_T takenCalib{};
    void TakeParams(const BASIC_IMAGE_DATA_T& record) {
        takenAdjust = record.adjustParams;
        takenObject = record.objectParams;
        takenCalib = record.calibParams;
    }
    CBasicImageExtraInfo* extraPart = nullptr;
    // Stands in for part 1 when the part lives without an image (no extra-info part to look up).
    alignas(8) BASIC_IMAGE_EXTRA_INFO_T ownExtra{};

    VEXO::CResource* rawData = nullptr;
    std::array<VEXO::CResource*, kValueNodes> values{};
    std::array<VEXO::CResource*, kSubRecords> subRecords{};
    VEXO::CResource* extraInfo = nullptr;
    bool subscribed = false;
    VEXO::CResourceSet levelSpanSet;
    VEXO::CResourceSet imgLowHighSet;
    VEXO::CResourceSet timeSet;

    std::array<VEXO::CResource*, kMaxSensors> sensors{};
    unsigned sensorCount = 0;
    unsigned lastOverUnderflow = OVERUNDERFLOW_BOTH;
};

namespace basic_image_data {

// Sub-record indices in kBasicImageDataSubRecords (and in State::subRecords).
enum SubRecordIndex : unsigned {
    kGeometry = 0,
    kObject = 1,
    kCalib = 2,
    kCalibInfo = 3,
    kAdjust = 4,
    kPresent = 5,
    kDisplay = 6,
    kImageInfo = 7,
    kDistr = 8,
    kExtendedImageInfo = 9,
    kWbRbf = 10,
    kExtendedPresent = 11,
};

// errStatus bits that block the member updates.
inline constexpr std::int16_t kErrStatusBlocking = 0x01 | 0x02 | 0x08;

// A raw signal as the 16 bits the record keeps: NaN and out-of-range values saturate.
std::int32_t ToSignal16(double value);
std::int32_t ToSignal16(long value);

}  // namespace basic_image_data
