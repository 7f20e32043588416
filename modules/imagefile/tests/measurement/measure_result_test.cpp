// The measurement result part on a 12 x 8 image: the results block written from evaluated functions and
// read back through an image file, the other byte order, entries filling results of their type in block
// order, refusal of blocks that do not hold together (the image's other parts still load), and the EXIF
// measurement area with its capacity.

#include <imagefile/measurement/measure_result.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include <imagefile/exif_data.h>
#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/measurement/m_box.h>
#include <imagefile/measurement/m_isotherm.h>
#include <imagefile/measurement/m_spot.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/measurement/measure_func_result.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource_tree.h>

#include "../qvz_test_support.h"

#include <measure_geometry_fuzz.h>

#include "measure_settings_scope.h"

#include <gtest/gtest.h>

namespace {

using qvz_test::Bytes;

constexpr std::uint16_t kWidth = 12;
constexpr std::uint16_t kHeight = 8;
constexpr int kResultTag = 37;
constexpr unsigned kBlockVersion = 0x105;

// A file of the 12 x 8 image with signals spread over the range and the extra records given.
Bytes ImageFile(const std::vector<Bytes>& resultRecords = {}) {
    std::vector<std::uint16_t> signals(kWidth * kHeight);
    for (std::size_t i = 0; i < signals.size(); ++i) {
        signals[i] = static_cast<std::uint16_t>(9000 + 37 * i);
    }
    std::vector<measure_fuzz::TaggedPart> parts;
    for (const Bytes& record : resultRecords) {
        parts.push_back({kResultTag, kBlockVersion, record});
    }
    return measure_fuzz::ImageFile(measure_fuzz::BasicRecord(kWidth, kHeight), kWidth, kHeight, signals,
                                   parts);
}

// Functions the image can hold; the results part holds 3 spots and 2 boxes.
void SetCounts() {
    CMeasureData::ResetProcessSettings();
    CMeasureResult::ResetProcessSettings();
    for (const auto& [type, count] :
         {std::pair{MFUNC_SPOT, 4}, std::pair{MFUNC_BOX, 6}, std::pair{MFUNC_ISOTHERM, 1}}) {
        CMeasureData::SetMFuncCount(type, static_cast<std::uint16_t>(count));
    }
    CMeasureResult::SetMFuncCount(MFUNC_SPOT, 3);
    CMeasureResult::SetMFuncCount(MFUNC_BOX, 2);
}

// A standalone image recalled from a file.
struct Image {
    VEXO::CServerResourceTree tree;
    CSystemImageContainer images{&tree};

    void Load(const Bytes& file) { ASSERT_EQ(measure_fuzz::RecallFile(images, file), VEXO::RES_OK); }
    CSystemImage* Sysimg() { return images.GetCurrentSysimg(); }
    CMeasureData* Data() { return Sysimg()->GetMeasureData(); }
    CMeasureResult* Results() {
        return dynamic_cast<CMeasureResult*>(Sysimg()->GetPart(SYSIMG_MEASURE_RESULT));
    }
    const CMeasureFuncResult* Result(MFUNC_TYPE_T type, unsigned id) { return Results()->GetMFunc(type, id); }
};

constexpr MFRidEnum kAllIds[] = {MFR_VALUE, MFR_MAX,  MFR_MAXPOS, MFR_MIN, MFR_MINPOS,
                                 MFR_AVG,   MFR_SDEV, MFR_MEDIAN, MFR_RAW, MFR_ISO};
constexpr MFRidEnum kSpotIds[] = {MFR_VALUE, MFR_RAW};
constexpr MFRidEnum kBoxIds[] = {MFR_MAX, MFR_MIN, MFR_AVG, MFR_SDEV, MFR_MEDIAN};

// The results of ids with their states, Kelvin and raw values, and both positions, as the queries answer.
template <typename T>
std::vector<double> Snapshot(const T& result, std::span<const MFRidEnum> ids = kAllIds) {
    std::vector<double> out{static_cast<double>(result.IsActive())};
    for (MFRidEnum id : ids) {
        double kelvin = -1.0;
        double raw = -1.0;
        out.push_back(result.GetResult(static_cast<MFRidEnum>(id), kelvin, true));
        out.push_back(static_cast<float>(kelvin));
        out.push_back(result.GetResult(static_cast<MFRidEnum>(id), raw, false));
        out.push_back(std::trunc(raw));
    }
    for (MFRidEnum id : {MFR_MAXPOS, MFR_MINPOS}) {
        int x = -1;
        int y = -1;
        out.push_back(result.GetMxMnPos(id, x, y));
        out.insert(out.end(), {static_cast<double>(x), static_cast<double>(y)});
    }
    return out;
}

// Little-endian stores into a block made by hand.
void Put16(Bytes& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}
void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    Put16(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
    Put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}
std::uint16_t Get16(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

struct SpotEntry {
    std::uint16_t id;
    float kelvin;
    std::int32_t raw;
    std::uint16_t revision = 0x100;
    std::uint16_t ownerType = 0;
    std::uint16_t ownerId = 0;
};

// A block of spot entries, each 36 + 16 bytes, the last with size 0.
Bytes SpotBlock(const std::vector<SpotEntry>& entries) {
    Bytes block(12 + 52 * entries.size(), 0);
    Put16(block, 0, 1);
    Put16(block, 2, 12);
    Put16(block, 4, 36);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t at = 12 + 52 * i;
        const SpotEntry& e = entries[i];
        Put16(block, at, i + 1 < entries.size() ? 52 : 0);
        Put16(block, at + 2, e.revision);
        Put16(block, at + 4, 16);
        Put16(block, at + 10, MFUNC_SPOT);
        Put16(block, at + 12, e.id);
        Put16(block, at + 14, e.ownerType);
        Put16(block, at + 16, e.ownerId);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &e.kelvin, 4);
        Put32(block, at + 36, bits);
        Put32(block, at + 40, static_cast<std::uint32_t>(e.raw));
        Put32(block, at + 44, MFR_STATE_VALID);
    }
    return block;
}

// The block in the other byte order, turned field by field from the layout of each entry's type.
Bytes OtherOrder(Bytes block) {
    const auto turn = [&block](std::size_t at, int width) {
        std::reverse(block.begin() + static_cast<std::ptrdiff_t>(at),
                     block.begin() + static_cast<std::ptrdiff_t>(at + width / 8));
        return at + width / 8;
    };
    const auto turnAll = [&turn](std::size_t at, std::initializer_list<std::pair<int, int>> runs) {
        for (const auto& [width, count] : runs) {
            for (int i = 0; i < count; ++i) {
                at = turn(at, width);
            }
        }
    };
    std::size_t at = 12;
    while (at < block.size()) {
        const std::uint16_t size = Get16(block, at);
        const std::uint16_t type = Get16(block, at + 10);
        turnAll(at, {{16, 12}, {32, 3}});
        if (type == MFUNC_SPOT) {
            turnAll(at + 36, {{32, 3}, {16, 2}});
        } else if (type == MFUNC_ISOTHERM) {
            turnAll(at + 36, {{32, 6}});
        } else {
            turnAll(at + 36, {{32, 9}, {16, 4}, {32, 9}, {16, 2}, {32, 1}});
        }
        if (size == 0) {
            break;
        }
        at += size;
    }
    turnAll(0, {{16, 6}});
    return block;
}

class MeasureResultTest : public ::testing::Test {
protected:
    measure_test::MeasureSettingsScope settings;

    void SetUp() override {
        SetCounts();
        image.Load(ImageFile());
        ASSERT_NE(image.Results(), nullptr);
        ASSERT_NE(image.Data(), nullptr);
    }
    void TearDown() override {
        CMeasureData::ResetProcessSettings();
        CMeasureResult::ResetProcessSettings();
    }
    // Spots 1 and 2 and box 1 active and evaluated, everything else inactive.
    void Evaluate() {
        CMeasureData& data = *image.Data();
        for (CMarkerBase* func = data.GetMFuncList()->GetMarkerList(); func != nullptr;
             func = func->GetNext()) {
            func->SetActive(false);
        }
        bool active = false;
        CMSpot* spot1 = data.GetMSpot(1, active);
        CMSpot* spot2 = data.GetMSpot(2, active);
        CMBox* box = data.GetMBox(1, active);
        ASSERT_EQ(spot1->SetPos(4, 3), VEXO::RES_OK);
        ASSERT_EQ(spot2->SetPos(9, 5), VEXO::RES_OK);
        ASSERT_EQ(box->SetPos(2, 1, 6, 5), VEXO::RES_OK);
        box->SetCalcMask(0xFFFF);
        CBasicImageData* basic = image.Sysimg()->GetBasicImageData();
        VEXO::CMeasureConv* conv = basic->GetMeasureConv();
        const auto* pixels = reinterpret_cast<const unsigned short*>(
            static_cast<const char*>(image.Sysimg()->GetPart(SYSIMG_PIXEL_DATA)->GetDataBlockBasePtr()) +
            sizeof(GEOMETRIC_INFO_T));
        for (CMeasureFunc* func : std::initializer_list<CMeasureFunc*>{spot1, spot2, box}) {
            func->SetActive(true);
            func->PreCalc(basic, conv, pixels, nullptr);
            ASSERT_EQ(func->FinalCalc(conv, nullptr), VEXO::RES_OK);
        }
    }
    Bytes Extract() {
        VEXO::CResourceValue out(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
        EXPECT_EQ(image.Results()->ExtractDataBlock(out, 0, EXTRACT_STATE_T{}), VEXO::RES_OK);
        EXPECT_EQ(out.GetRevision(), kBlockVersion);
        return qvz_test::PartBytes(out);
    }
    VEXO::RESULT Insert(const Bytes& block, unsigned version = kBlockVersion) {
        VEXO::CResourceValue value(block.data(), static_cast<unsigned>(block.size()),
                                   VEXO::CResourceValue::COPY_OWN, VEXO::CResourceValue::HINT_NONE, version);
        return image.Results()->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE);
    }
    // Snapshots of spots 1 to 3 and boxes 1 and 2 of the results part.
    std::vector<std::vector<double>> Results() {
        std::vector<std::vector<double>> all;
        for (unsigned id = 1; id <= 3; ++id) {
            all.push_back(Snapshot(*image.Result(MFUNC_SPOT, id)));
        }
        for (unsigned id = 1; id <= 2; ++id) {
            all.push_back(Snapshot(*image.Result(MFUNC_BOX, id)));
        }
        return all;
    }

    Image image;
};

TEST_F(MeasureResultTest, ResultsSurviveAnImageFileAndMatchTheFunctions) {
    Evaluate();
    // The part writes the block only for the EXIF carrier; here it goes into a container of its own.
    const Bytes block = Extract();
    EXPECT_EQ(block.size(), 12u + 2 * 52 + 124);

    Image copy;
    copy.Load(ImageFile({block}));
    bool active = false;
    // Temperatures travel as floats and raw values as integers; the snapshot rounds both alike.
    for (unsigned id : {1u, 2u}) {
        EXPECT_EQ(Snapshot(*copy.Result(MFUNC_SPOT, id), kSpotIds),
                  Snapshot(*image.Data()->GetMSpot(id, active), kSpotIds))
            << id;
    }
    const std::vector<double> box = Snapshot(*copy.Result(MFUNC_BOX, 1), kBoxIds);
    EXPECT_EQ(box, Snapshot(*image.Data()->GetMBox(1, active), kBoxIds));
    EXPECT_NE(box[1], MFR_STATE_UNDEF) << "maximum";
    double maxRaw = 0.0;
    image.Data()->GetMBox(1, active)->GetResult(MFR_MAX, maxRaw, false);
    EXPECT_FALSE(copy.Result(MFUNC_SPOT, 3)->IsActive());
    EXPECT_FALSE(copy.Result(MFUNC_BOX, 2)->IsActive());

    // The leaves show what was read.
    VEXO::OpenedNode leaf;
    ASSERT_EQ(copy.tree.OpenResource(
                  VEXO::CResourcePath(".image.sysimgInstances.main.measureResult.mbox.1.maxS"), leaf.out()),
              VEXO::RES_OK);
    VEXO::CResourceValue maxS;
    ASSERT_EQ(leaf->Get(maxS), VEXO::RES_OK);
    EXPECT_EQ(maxS.GetInt(), static_cast<int>(maxRaw));
}

TEST_F(MeasureResultTest, TheOtherByteOrderReadsTheSame) {
    Evaluate();
    const Bytes block = Extract();
    ASSERT_EQ(Insert(block), VEXO::RES_OK);
    const auto host = Results();
    ASSERT_EQ(Insert(SpotBlock({})), VEXO::RES_OK);
    ASSERT_NE(Results(), host);
    ASSERT_EQ(Insert(OtherOrder(block)), VEXO::RES_OK);
    EXPECT_EQ(Results(), host);
}

TEST_F(MeasureResultTest, EntriesFillTheResultsOfTheirTypeInBlockOrder) {
    ASSERT_EQ(Insert(SpotBlock({{7, 300.5f, 1234},
                                {2, 301.0f, 1, 0x200},                 // another major revision: skipped
                                {3, 302.0f, 2, 0x100, MFUNC_SPOT, 9},  // owner not in the block: skipped
                                {4, 303.0f, 3, 0x1FF, MFUNC_SPOT, 7},  // owned by the first entry
                                {5, 304.0f, 4},
                                {6, 305.0f, 5}})),  // beyond the three spot results
              VEXO::RES_OK);
    double kelvin = 0.0;
    double raw = 0.0;
    const CMeasureFuncResult* spot1 = image.Result(MFUNC_SPOT, 1);
    EXPECT_EQ(spot1->GetResult(MFR_VALUE, kelvin, true), MFR_STATE_VALID);
    EXPECT_EQ(spot1->GetResult(MFR_VALUE, raw, false), MFR_STATE_VALID);
    EXPECT_EQ(std::vector<double>({kelvin, raw}), std::vector<double>({300.5, 1234}));
    const CMeasureFuncResult* spot2 = image.Result(MFUNC_SPOT, 2);
    spot2->GetResult(MFR_VALUE, kelvin, true);
    EXPECT_EQ(kelvin, 303.0);
    unsigned ownerType = 0;
    unsigned ownerId = 0;
    spot2->GetOwnerFunc(ownerType, ownerId);
    EXPECT_EQ(std::vector<unsigned>({ownerType, ownerId}), std::vector<unsigned>({MFUNC_SPOT, 1}));
    image.Result(MFUNC_SPOT, 3)->GetResult(MFR_VALUE, kelvin, true);
    EXPECT_EQ(kelvin, 304.0);
    EXPECT_TRUE(image.Result(MFUNC_SPOT, 3)->IsActive());
    EXPECT_FALSE(image.Result(MFUNC_BOX, 1)->IsActive());

    // A header alone deactivates every result.
    ASSERT_EQ(Insert(SpotBlock({})), VEXO::RES_OK);
    EXPECT_FALSE(image.Result(MFUNC_SPOT, 1)->IsActive());
}

TEST_F(MeasureResultTest, BlocksThatDoNotHoldTogetherAreRefusedWhole) {
    const Bytes good = SpotBlock({{1, 300.0f, 10}, {2, 310.0f, 20}});
    ASSERT_EQ(Insert(good), VEXO::RES_OK);
    const auto before = Results();
    struct Case {
        const char* name;
        std::size_t at;  // 16-bit field patched, or the size cut to with width 0
        int width;
        std::uint32_t value;
        unsigned version = kBlockVersion;
    };
    const Case cases[] = {
        {"shorter than the header", 11, 0, 0},
        {"last entry's data cut", good.size() - 1, 0, 0},
        {"second entry's header cut", 12 + 52 + 20, 0, 0},
        {"byte-order mark neither", 0, 16, 2},
        {"header size", 2, 16, 16},
        {"entry header too short", 4, 16, 10},
        {"entry header too long", 4, 16, 40},
        {"entry size past the end", 12, 16, 200},
        {"entry size inside its header", 12, 16, 20},
        {"entry size shorter than header and data", 12, 16, 50},
        {"data size beyond the entry", 12 + 4, 16, 17},
        {"last data size beyond the block", 12 + 52 + 4, 16, 0xFFFF},
        {"major version 2", 0, 16, 1, 0x205},
        {"major version 0", 0, 16, 1, 0x005},
    };
    for (const Case& c : cases) {
        Bytes block = good;
        if (c.width == 0) {
            block.resize(c.at);
        } else {
            Put16(block, c.at, static_cast<std::uint16_t>(c.value));
        }
        EXPECT_EQ(Insert(block, c.version), VEXO::ERR_BAD_DATA) << c.name;
        EXPECT_EQ(Results(), before) << c.name;
    }
    // Not a block at all: no bytes.
    EXPECT_EQ(Insert(Bytes()), VEXO::ERR_BAD_DATA);
}

TEST_F(MeasureResultTest, ACorruptBlockIsRefusedWhileTheOtherPartsLoad) {
    Bytes corrupt = SpotBlock({{1, 300.0f, 10}});
    Put16(corrupt, 12, 500);
    Image copy;
    copy.Load(ImageFile({corrupt}));
    EXPECT_NE(copy.Sysimg()->GetBasicImageData(), nullptr);
    EXPECT_NE(copy.Sysimg()->GetPart(SYSIMG_PIXEL_DATA)->GetDataBlockBasePtr(), nullptr);
    EXPECT_FALSE(copy.Result(MFUNC_SPOT, 1)->IsActive());
    EXPECT_EQ(copy.Results()->GetDistrCountInserted(), 0u);
}

TEST_F(MeasureResultTest, ExifAreaHoldsTheBlockUpToItsCapacity) {
    Evaluate();
    _exif_data_t exif{};
    std::memset(exif.makerData, 0xEE, sizeof exif.makerData);
    ASSERT_EQ(image.Results()->GenerateEXIF(exif, EXTRACT_TYPE_T{}, EXTRACT_STATE_T{}), VEXO::RES_OK);
    const Bytes block = Extract();
    EXPECT_EQ(exif.makerDataSize, 1024u);
    ASSERT_EQ(Bytes(exif.makerData, exif.makerData + block.size()), block);
    EXPECT_EQ(static_cast<unsigned char>(exif.makerData[block.size()]), 0xEE);
    // Header: mark, sizes; then spot 1 (36 + 16, revision 0x100), spot 2, and box 1 last with size 0.
    EXPECT_EQ(std::vector<int>({Get16(block, 0), Get16(block, 2), Get16(block, 4), Get16(block, 6)}),
              std::vector<int>({1, 12, 36, 0}));
    const std::size_t offsets[] = {12, 64, 116};
    std::vector<std::vector<int>> headers;
    for (std::size_t at : offsets) {
        headers.push_back({Get16(block, at), Get16(block, at + 2), Get16(block, at + 4),
                           Get16(block, at + 10), Get16(block, at + 12)});
    }
    EXPECT_EQ(headers, (std::vector<std::vector<int>>{
                           {52, 0x100, 16, 1, 1}, {52, 0x100, 16, 1, 2}, {0, 0x100, 88, 2, 1}}));

    // 12 + 4 spots, 6 boxes and an isotherm make exactly 1024 bytes: one too many for the area.
    CMeasureData& data = *image.Data();
    for (CMarkerBase* func = data.GetMFuncList()->GetMarkerList(); func != nullptr; func = func->GetNext()) {
        const bool chosen = (func->FuncType() == MFUNC_SPOT && func->Id() <= 4) ||
                            (func->FuncType() == MFUNC_BOX && func->Id() <= 6) ||
                            (func->FuncType() == MFUNC_ISOTHERM && func->Id() == 1);
        func->SetActive(chosen);
    }
    unsigned version = 0;
    unsigned size = 0;
    bool flag = false;
    ASSERT_EQ(image.Results()->GetDataBlockInfo(version, size, flag), VEXO::RES_OK);
    ASSERT_EQ(size, 1024u);
    const _exif_data_t before = exif;
    EXPECT_EQ(image.Results()->GenerateEXIF(exif, EXTRACT_TYPE_T{}, EXTRACT_STATE_T{}),
              VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(std::memcmp(&exif, &before, sizeof exif), 0);
    bool active = false;
    data.GetMIsotherm(1, active)->SetActive(false);
    EXPECT_EQ(image.Results()->GenerateEXIF(exif, EXTRACT_TYPE_T{}, EXTRACT_STATE_T{}), VEXO::RES_OK);
}

TEST(MeasureResultCounts, OnlyGrow) {
    CMeasureResult::ResetProcessSettings();
    CMeasureResult::SetMFuncCount(MFUNC_SPOT, 4);
    CMeasureResult::SetMFuncCount(MFUNC_SPOT, 2);
    CMeasureResult::SetMFuncCount(static_cast<MFUNC_TYPE_T>(14), 3);
    EXPECT_EQ(CMeasureResult::GetMFuncCount(MFUNC_SPOT), 4u);
    EXPECT_EQ(CMeasureResult::GetMFuncCount(14), 0u);
    EXPECT_EQ(CMeasureResult::GetMFuncCount(MFUNC_FREEFORM_CHUNK), 1u);
    CMeasureResult::ResetProcessSettings();
}

}  // namespace
