#include <imagefile/correction_map/correction_map.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "qvz_test_support.h"

namespace {

using namespace qvz_test;
using VEXO::CImageBuffer;
using VEXO::CMap;
using VEXO::CVexoRect;

CVexoRect Rect(int l, int t, int r, int b) {
    CVexoRect rect;
    rect.Set(l, t, r, b);
    return rect;
}

// Elements numbered by position: value = (y * 1000 + x) & 0xFFFF.
void Number(CMap& map) {
    const CVexoRect r = map.GetRect();
    for (int y = r.top; y <= r.bottom; ++y) {
        for (int x = r.left; x <= r.right; ++x) {
            ASSERT_EQ(map.Set(x, y, static_cast<unsigned short>(y * 1000 + x)), VEXO::RES_OK);
        }
    }
}

unsigned short At(const CMap& map, int x, int y) {
    unsigned short value = 0;
    EXPECT_EQ(map.Get(x, y, &value), VEXO::RES_OK);
    return value;
}

// A one-row map holding the values.
CMap Row(const std::vector<unsigned short>& values, CMap::MAP_TYPE_T type = CMap::MAP_TYPE_2) {
    CMap map(type, Rect(0, 0, static_cast<int>(values.size()) - 1, 0));
    for (std::size_t i = 0; i < values.size(); ++i) {
        map.Set(static_cast<int>(i), 0, values[i]);
    }
    return map;
}

// The map as the container writer stores it in memory.
Bytes Written(const CMap& map) {
    char* bytes = nullptr;
    unsigned size = 0;
    EXPECT_EQ(map.Write(&bytes, size), VEXO::RES_OK);
    const Bytes file(bytes, bytes + size);
    delete[] bytes;
    return file;
}

// A numbered type-3 map with an offset rectangle and 12 fraction bits, written to memory.
class WrittenMap : public ::testing::Test {
protected:
    void SetUp() override {
        Number(map);
        file = Written(map);
        ASSERT_FALSE(file.empty());
    }

    CMap map{CMap::MAP_TYPE_3, Rect(10, 20, 109, 69), CText("gain"), 12};
    Bytes file;
};

TEST_F(WrittenMap, StoredBlockHoldsTypeRectangleAndFraction) {
    ASSERT_EQ(Stored16(file, EntryField(0, 0)), 3u);
    const std::size_t block = Stored32(file, EntryField(0, 12));
    GEOMETRIC_INFO_T info{};
    std::memcpy(&info, file.data() + block, sizeof info);
    EXPECT_EQ(info.pixelSize, 2);
    EXPECT_EQ(info.upperLeftX, 10);
    EXPECT_EQ(info.upperLeftY, 20);
    EXPECT_EQ(info.imageWidth, 100);
    EXPECT_EQ(info.imageHeight, 50);
    EXPECT_EQ(info.firstValidX, 10);
    EXPECT_EQ(info.lastValidX, 109);
    EXPECT_EQ(info.lastValidY, 69);
    EXPECT_EQ(info.fraction, 12);
}

TEST_F(WrittenMap, ReadFromMemoryKeepsRectangleElementsTypeAndFraction) {
    CMap read(CMap::MAP_TYPE_NONE);
    ASSERT_EQ(read.Read(file.data(), static_cast<unsigned>(file.size())), VEXO::RES_OK);
    EXPECT_EQ(read.Type(), CMap::MAP_TYPE_3);
    EXPECT_EQ(read.GetRect(), Rect(10, 20, 109, 69));
    EXPECT_EQ(read.GetCropRect(), Rect(10, 20, 109, 69));
    EXPECT_EQ(read.GetFractionBits(), 12);
    EXPECT_EQ(read.GetStoreFormat(), CMap::STORE_UNCOMPRESSED);
    EXPECT_EQ(read.GetCRC(), map.GetCRC());
    EXPECT_EQ(At(read, 109, 69), At(map, 109, 69));
}

TEST_F(WrittenMap, StreamAndPathFormsReadBackTheSameMap) {
    std::stringstream stream;
    ASSERT_EQ(map.Write(stream), VEXO::RES_OK);
    CMap fromStream(CMap::MAP_TYPE_NONE);
    ASSERT_EQ(fromStream.Read(stream), VEXO::RES_OK);
    EXPECT_EQ(fromStream.GetCRC(), map.GetCRC());
    const std::string path = TempPath("correction_map_test.qvz");
    ASSERT_EQ(map.Write(CText(path.c_str())), VEXO::RES_OK);
    ASSERT_EQ(map.Write(CText(path.c_str())), VEXO::RES_OK);  // replaces safely
    CMap fromPath(CMap::MAP_TYPE_NONE);
    ASSERT_EQ(fromPath.Read(CText(path.c_str())), VEXO::RES_OK);
    EXPECT_EQ(fromPath.GetCRC(), map.GetCRC());
    std::remove(path.c_str());
}

TEST(CorrectionMap, FloatMapsRoundTripAsFourByteElements) {
    CMap map(CMap::MAP_TYPE_FLOAT, Rect(0, 0, 2, 1));
    auto* values = new float[6 + 8]{0, 0, 0, 0, 0, 0, 0, 0, 1.5f, -2.25f, 3.0f, 0.5f, 100.0f, -7.0f};
    map.SetContent(Rect(0, 0, 2, 1), values, 8);
    const Bytes file = Written(map);
    ASSERT_FALSE(file.empty());
    const auto size = static_cast<unsigned>(file.size());
    EXPECT_EQ(Stored16(file, EntryField(0, 0)), 15u);
    EXPECT_EQ(Stored32(file, EntryField(0, 16)), 32u + 6 * 4);
    CMap read(CMap::MAP_TYPE_NONE);
    ASSERT_EQ(read.Read(file.data(), size), VEXO::RES_OK);
    EXPECT_EQ(read.Type(), CMap::MAP_TYPE_FLOAT);
    double average = 0;
    ASSERT_EQ(read.GetAverage(&average), VEXO::RES_OK);
    EXPECT_DOUBLE_EQ(average, (1.5 - 2.25 + 3.0 + 0.5 + 100.0 - 7.0) / 6);
    EXPECT_EQ(read.GetCRC(), map.GetCRC());
    EXPECT_EQ(read.Fill(1), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(read.Truncate(1), VEXO::ERR_UNSUPPORTED);
}

TEST(CorrectionMap, WrittenTypes) {
    CMap read(CMap::MAP_TYPE_NONE);
    const Bytes file = Written(CMap(CMap::MAP_TYPE_32, Rect(0, 0, 1, 1)));
    ASSERT_EQ(read.Read(file.data(), static_cast<unsigned>(file.size())), VEXO::RES_OK);
    EXPECT_EQ(read.Type(), CMap::MAP_TYPE_25);

    char* bytes = nullptr;
    unsigned size = 0;
    CMap map1(CMap::MAP_TYPE_1, Rect(0, 0, 1, 1));
    EXPECT_EQ(map1.Write(&bytes, size), VEXO::ERR_BAD_PARAMETER);
}

TEST(CorrectionMap, TypesAndTagsConvert) {
    QVZ_TAG_MAIN_T tag = QVZ_TAG_NONE;
    QVZ_MAP_SUBTAG_T subTag = QVZ_MAP_SUBTAG_T{};
    EXPECT_EQ(CMap::ConvertMapToQVZid(static_cast<CMap::MAP_TYPE_T>(9), tag, subTag),
              VEXO::ERR_BAD_PARAMETER);
    EXPECT_EQ(tag, 9);
    EXPECT_EQ(subTag, QVZ_MAP_SUBTAG_DEFAULT);
    EXPECT_EQ(CMap::ConvertMapToQVZid(CMap::MAP_TYPE_24, tag, subTag), VEXO::RES_OK);
    EXPECT_EQ(tag, 24);

    auto buffer = NewBuffer();
    AddTagged(*buffer, 34, 1, Record(4));
    AddTagged(*buffer, 1, 1, PixelBlock(2, 2));
    CMap::MAP_TYPE_T type = CMap::MAP_TYPE_NONE;
    EXPECT_EQ(CMap::ConvertQVZTagIdToMapId(*buffer, 0, type), VEXO::ERR_BAD_PARAMETER);
    EXPECT_EQ(type, CMap::MAP_TYPE_1);
    EXPECT_EQ(CMap::ConvertQVZTagIdToMapId(*buffer, 1, type), VEXO::RES_OK);
    EXPECT_EQ(type, CMap::MAP_TYPE_1);
}

TEST(CorrectionMap, ReadingABufferWithoutAMap) {
    CMap map(CMap::MAP_TYPE_NONE);
    CImageBuffer empty(2);
    EXPECT_EQ(map.Read(empty), VEXO::ERR_BAD_POINTER);
    auto noMap = NewBuffer();
    AddTagged(*noMap, 34, 1, Record(4));
    EXPECT_EQ(map.Read(*noMap), VEXO::ERR_BAD_PARAMETER);
}

TEST(CorrectionMap, ReadingMapBlocksOfEveryShape) {
    struct Case {
        const char* name;
        Bytes block;
        VEXO::RESULT code;
    };
    Bytes bigEndian = PixelBlock(3, 2, 2, 4);
    DoEndian(ppGeomEndian, bigEndian.data(), 32);
    endianSwapWords(bigEndian.data() + 32, 6);
    Bytes wrongPixelSize = PixelBlock(3, 2, 1);
    const Case cases[] = {
        {"Plain", PixelBlock(3, 2, 2, 4), VEXO::RES_OK},
        {"BigEndian", bigEndian, VEXO::RES_OK},
        {"OneByteShort",
         [] {
             Bytes b = PixelBlock(3, 2);
             b.pop_back();
             return b;
         }(),
         VEXO::ERR_BAD_DATA},
        {"OneByteLong",
         [] {
             Bytes b = PixelBlock(3, 2);
             b.push_back(0);
             return b;
         }(),
         VEXO::ERR_BAD_DATA},
        {"ShorterThanItsRecord", Record(20), VEXO::ERR_BAD_DATA},
        {"BytePixelsInAWordMap", wrongPixelSize, VEXO::ERR_BAD_DATA},
    };
    for (const Case& c : cases) {
        auto buffer = NewBuffer();
        AddTagged(*buffer, 34, 1, Record(4));
        AddTagged(*buffer, 5, 1, c.block);
        CMap read(CMap::MAP_TYPE_NONE);
        EXPECT_EQ(read.Read(*buffer), c.code) << c.name;
        EXPECT_EQ(read.Type(), CMap::MAP_TYPE_5) << c.name;  // set once a map tag is found
        if (c.code == VEXO::RES_OK) {
            CMap expected(CMap::MAP_TYPE_NONE);
            auto plain = NewBuffer();
            AddTagged(*plain, 5, 1, PixelBlock(3, 2, 2, 4));
            ASSERT_EQ(expected.Read(*plain), VEXO::RES_OK);
            EXPECT_EQ(read.GetCRC(), expected.GetCRC()) << c.name;
        } else {
            EXPECT_FALSE(read.HasStorage()) << c.name;
        }
    }
}

TEST(CorrectionMap, ReadingAnotherFormatIsRefused) {
    Bytes notContainer(64, 0);
    notContainer[0] = static_cast<char>(0xFF);
    notContainer[1] = static_cast<char>(0xD8);
    CMap map(CMap::MAP_TYPE_NONE);
    EXPECT_EQ(map.Read(notContainer.data(), 64), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(map.Read(notContainer.data(), 10), VEXO::ERR_FILE_TRUNCATED);
    EXPECT_EQ(map.Read(CText(TempPath("no-such-map.qvz").c_str())), VEXO::ERR_CANT_OPEN_FOR_READING);
    Bytes broken = WriteImage(*[] {
        auto b = NewBuffer();
        AddTagged(*b, 5, 1, PixelBlock(2, 2));
        return b;
    }());
    broken.resize(300);
    EXPECT_EQ(map.Read(broken.data(), 300), VEXO::ERR_FILE_TRUNCATED);
    const std::string path = TempPath("correction_map_broken.qvz");
    {
        std::ofstream out(path, std::ios::binary);
        out.write(broken.data(), 300);
    }
    EXPECT_EQ(map.Read(CText(path.c_str())), VEXO::ERR_BAD_DATA);
    std::remove(path.c_str());
}

TEST(CorrectionMap, ConstructionCopiesAndMoves) {
    CMap map(CMap::MAP_TYPE_4, Rect(2, 3, 5, 6), CText("offset"), 20);
    EXPECT_EQ(map.GetFractionBits(), 14);
    map.SetOrigin(CMap::ORIGIN_BOTTOM_LEFT);
    map.SetStoreFormat(CMap::STORE_PNG);
    Number(map);

    CMap copy(map);
    EXPECT_EQ(copy.GetCRC(), map.GetCRC());
    EXPECT_EQ(copy.GetRect(), map.GetRect());
    EXPECT_EQ(copy.GetFractionBits(), 14);
    EXPECT_EQ(copy.GetName().Compare(""), 0);
    EXPECT_EQ(copy.GetOrigin(), CMap::ORIGIN_TOP_LEFT);
    EXPECT_EQ(copy.GetStoreFormat(), CMap::STORE_UNCOMPRESSED);
    copy.Set(2, 3, 7);
    EXPECT_EQ(At(map, 2, 3), 3002);  // deep copy

    CMap assigned(CMap::MAP_TYPE_2, Rect(0, 0, 0, 0), CText("kept"));
    assigned = map;
    EXPECT_EQ(assigned.GetName().Compare("kept"), 0);
    EXPECT_EQ(assigned.Type(), CMap::MAP_TYPE_4);
    EXPECT_EQ(assigned.GetCRC(), map.GetCRC());
    auto& same = assigned;
    assigned = same;  // self-assignment is harmless
    EXPECT_EQ(assigned.GetCRC(), map.GetCRC());

    CMap moved(std::move(assigned));
    EXPECT_EQ(moved.GetCRC(), map.GetCRC());
    EXPECT_FALSE(assigned.HasStorage());  // NOLINT: the moved-from state is specified
    EXPECT_TRUE(assigned.GetRect().IsEmpty());
    unsigned short value = 0;
    EXPECT_EQ(assigned.Get(2, 3, &value), VEXO::ERR_OUT_OF_MEMORY);
}

TEST(CorrectionMap, ElementsAndFixedPoint) {
    CMap map(CMap::MAP_TYPE_2, Rect(10, 20, 12, 21));
    EXPECT_EQ(map.Set(12, 21, 5), VEXO::RES_OK);  // last column and row
    EXPECT_EQ(map.Set(13, 21, 5), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(map.Set(9, 20, 5), VEXO::ERR_BAD_DATA);
    unsigned short value = 0;
    EXPECT_EQ(map.Get(12, 22, &value), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(CMap(CMap::MAP_TYPE_2).Set(0, 0, 1), VEXO::ERR_OUT_OF_MEMORY);

    map.SetFractionBits(14);
    EXPECT_DOUBLE_EQ(map.FixedToDouble(0x4000), 1.0);
    EXPECT_DOUBLE_EQ(map.FixedToDouble(static_cast<short>(0xC000)), -1.0);
    EXPECT_EQ(map.DoubleToFixed(1.0), 0x4000);
    EXPECT_EQ(map.DoubleToFixed(-0.5), static_cast<short>(-0x2000));
    // Beyond the range the value saturates with its sign.
    EXPECT_EQ(map.DoubleToFixed(2.0), 32767);
    EXPECT_EQ(map.DoubleToFixed(-3.0), -32768);
    EXPECT_EQ(map.DoubleToFixed(std::nan("")), 0);
    ASSERT_EQ(map.SetFixedPoint(11, 20, -1.25), VEXO::RES_OK);
    double fixed = 0;
    ASSERT_EQ(map.GetFixedPoint(11, 20, &fixed), VEXO::RES_OK);
    EXPECT_DOUBLE_EQ(fixed, -1.25);
    EXPECT_EQ(map.GetFixedPoint(99, 20, &fixed), VEXO::ERR_BAD_DATA);

    EXPECT_EQ(map.SelectScale(static_cast<CMap::SCALE_T>(3)), VEXO::RES_OK);
    EXPECT_EQ(map.Scale(), CMap::SCALE_DEFAULT);
}

TEST(CorrectionMap, FillTruncateContainsAndDefault) {
    CMap map = Row({0x3000, 0x4123, 0x00FF});
    EXPECT_TRUE(map.Contains(0x4123));
    EXPECT_FALSE(map.Contains(7));
    map.SetType(CMap::MAP_TYPE_5);
    ASSERT_EQ(map.Truncate(0x00FF), VEXO::RES_OK);
    EXPECT_EQ(At(map, 0, 0), 0x3000);
    EXPECT_EQ(At(map, 1, 0), 0x0023);
    map.SetType(CMap::MAP_TYPE_4);
    EXPECT_EQ(map.Truncate(0x00FF), VEXO::ERR_UNSUPPORTED);
    map.SetType(CMap::MAP_TYPE_2);
    ASSERT_EQ(map.Truncate(0x0F00), VEXO::RES_OK);
    EXPECT_EQ(At(map, 0, 0), 0);
    ASSERT_EQ(map.Fill(9), VEXO::RES_OK);
    EXPECT_EQ(At(map, 2, 0), 9);
    ASSERT_EQ(map.SetDefault(), VEXO::RES_OK);
    EXPECT_TRUE(map.Contains(0));
    EXPECT_FALSE(CMap(CMap::MAP_TYPE_2).Contains(0));
    // A map whose type changes to floats does not read beyond its 16-bit storage.
    map.SetType(CMap::MAP_TYPE_FLOAT);
    double average = 0;
    EXPECT_EQ(map.GetAverage(&average), VEXO::ERR_OUT_OF_MEMORY);
    EXPECT_EQ(map.GetCRC(), 0u);
}

TEST(CorrectionMap, CombiningMaps) {
    CMap target(CMap::MAP_TYPE_2, Rect(0, 0, 3, 3));
    CMap source(CMap::MAP_TYPE_2, Rect(2, 2, 5, 5), CText("src"), 9);
    Number(source);
    ASSERT_EQ(target.Set(source), VEXO::RES_OK);
    EXPECT_EQ(At(target, 3, 3), 3003);
    EXPECT_EQ(At(target, 1, 1), 0);
    EXPECT_EQ(target.GetFractionBits(), 9);
    EXPECT_EQ(target.GetName().Compare("src"), 0);
    CMap far(CMap::MAP_TYPE_2, Rect(50, 50, 51, 51), CText("far"), 3);
    ASSERT_EQ(target.Set(far), VEXO::RES_OK);
    EXPECT_EQ(target.GetFractionBits(), 9);  // no overlap: nothing taken
    EXPECT_EQ(target.Set(CMap(CMap::MAP_TYPE_2)), VEXO::ERR_BAD_POINTER);
    EXPECT_EQ(CMap(CMap::MAP_TYPE_2).Set(source), VEXO::ERR_OUT_OF_MEMORY);

    CMap a = Row({1, 0xFFFF, 300});
    CMap b = Row({2, 2, 300});
    CMap sum = Row({0, 0, 0});
    ASSERT_EQ(sum.SetMapSum(&a, &b), VEXO::RES_OK);
    EXPECT_EQ(At(sum, 0, 0), 3);
    EXPECT_EQ(At(sum, 1, 0), 1);  // modulo 2^16
    CMap shorter = Row({0, 0});
    EXPECT_EQ(shorter.SetMapSum(&a, &b), VEXO::ERR_BAD_PARAMETER);

    CMap scaled = Row({0, 0, 0});
    ASSERT_EQ(scaled.SetScaledMap(b, 1.5), VEXO::RES_OK);
    EXPECT_EQ(At(scaled, 0, 0), 3);
    EXPECT_EQ(At(scaled, 2, 0), 450);
    EXPECT_EQ(shorter.SetScaledMap(b, 2.0), VEXO::ERR_BAD_PARAMETER);
    EXPECT_EQ(scaled.SetScaledMap(b, 1e30), VEXO::RES_OK);  // no overflow
}

TEST(CorrectionMap, FlipMovesTheOriginCornerOnly) {
    CMap map(CMap::MAP_TYPE_2, Rect(0, 0, 2, 1));
    Number(map);
    map.SetOrigin(CMap::ORIGIN_TOP_LEFT);
    ASSERT_EQ(map.Flip(CMap::ORIGIN_BOTTOM_RIGHT), VEXO::RES_OK);
    EXPECT_EQ(At(map, 0, 0), 1002);
    EXPECT_EQ(At(map, 2, 1), 0);
    EXPECT_EQ(map.GetOrigin(), CMap::ORIGIN_TOP_LEFT);
    map.SetOrigin(CMap::ORIGIN_TOP_RIGHT);
    ASSERT_EQ(map.Flip(CMap::ORIGIN_TOP_LEFT), VEXO::RES_OK);  // horizontal only
    EXPECT_EQ(At(map, 0, 0), 1000);
    map.SetOrigin(static_cast<CMap::ORIGIN_T>(7));
    ASSERT_EQ(map.Flip(CMap::ORIGIN_BOTTOM_LEFT), VEXO::RES_OK);
    EXPECT_EQ(At(map, 0, 0), 1000);
}

TEST(CorrectionMap, DownSampleKeepsEveryOtherElementFromTheSecond) {
    CMap square(CMap::MAP_TYPE_2, Rect(4, 8, 7, 11));
    Number(square);
    square.SetCropRect(Rect(4, 8, 7, 11));
    ASSERT_EQ(square.DownSample(1), VEXO::RES_OK);
    EXPECT_EQ(square.GetRect(), Rect(4, 8, 5, 9));
    EXPECT_EQ(square.GetCropRect(), Rect(4, 8, 5, 9));
    EXPECT_EQ(At(square, 4, 8), 9005);  // columns and rows 1 and 3 of the old map
    EXPECT_EQ(At(square, 5, 9), 11007);
    EXPECT_EQ(square.DownSample(2), VEXO::ERR_BAD_PARAMETER);
    EXPECT_EQ(square.DownSample(40), VEXO::ERR_BAD_PARAMETER);
}

TEST(CorrectionMap, ResampleRatios) {
    CMap wide(CMap::MAP_TYPE_2, Rect(0, 0, 63, 31));
    CVexoRect target = Rect(0, 0, 3, 1);
    ASSERT_EQ(wide.Resample(target), VEXO::RES_OK);  // ratio 16 reaches the target
    EXPECT_EQ(wide.GetRect(), Rect(0, 0, 3, 1));
    CMap odd(CMap::MAP_TYPE_2, Rect(0, 0, 5, 5));
    CVexoRect third = Rect(0, 0, 1, 1);
    EXPECT_EQ(odd.Resample(third), VEXO::ERR_BAD_DATA);
    CVexoRect skewed = Rect(0, 0, 2, 0);
    EXPECT_EQ(odd.Resample(skewed), VEXO::ERR_BAD_DATA);
    CVexoRect same = Rect(0, 0, 5, 0);
    EXPECT_EQ(odd.Resample(same), VEXO::RES_OK);

    // A width ratio of 65538 is no ratio of 2, even where its low 16 bits are.
    CMap veryWide(CMap::MAP_TYPE_2, Rect(0, 0, 2 * 65538 - 1, 1));
    CVexoRect pair = Rect(0, 0, 1, 0);
    EXPECT_EQ(veryWide.Resample(pair), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(veryWide.GetRect(), Rect(0, 0, 2 * 65538 - 1, 1));
}

TEST(CorrectionMapStatistics, MedianOfTheWholeMap) {
    unsigned short median = 0;
    EXPECT_EQ(Row({1, 2, 3, 4}).GetMedian(&median), VEXO::RES_OK);
    EXPECT_EQ(median, 2);
    EXPECT_EQ(Row({3, 1, 2}).GetMedian(&median), VEXO::RES_OK);
    EXPECT_EQ(median, 2);
    EXPECT_EQ(Row({1, 1, 4, 4}).GetMedian(&median), VEXO::RES_OK);
    EXPECT_EQ(median, 2);
}

TEST(CorrectionMapStatistics, MedianWithPercentilesOfARectangle) {
    CMap spread = Row({10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
    unsigned short median = 0;
    unsigned short high = 0;
    unsigned short low = 0;
    ASSERT_EQ(spread.GetMedian(spread.GetRect(), &median, &high, &low, 0.0, 0.2), VEXO::RES_OK);
    EXPECT_EQ(median, 55);  // between the two middle values
    EXPECT_EQ(low, 30);     // the 3rd smallest
    EXPECT_EQ(high, 80);    // the 3rd largest
    EXPECT_EQ(spread.GetMedian(spread.GetRect(), &median, &high, &low, 0.0, 1.0), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(spread.GetMedian(Rect(50, 0, 60, 0), &median), VEXO::ERR_BAD_DATA);
}

TEST(CorrectionMapStatistics, AverageRoundsPerRowThenOverTheRows) {
    unsigned short average = 0;
    ASSERT_EQ(Row({1, 1, 2}).GetAverage(&average), VEXO::RES_OK);
    EXPECT_EQ(average, 1);
    CMap twoRows(CMap::MAP_TYPE_2, Rect(0, 0, 1, 1));
    twoRows.Set(0, 0, 1);
    twoRows.Set(1, 0, 2);  // row average (3 + 1) / 2 = 2
    twoRows.Set(0, 1, 5);
    twoRows.Set(1, 1, 5);  // 5
    ASSERT_EQ(twoRows.GetAverage(&average), VEXO::RES_OK);
    EXPECT_EQ(average, 4);  // (7 + 1) / 2
    double mean = 0;
    ASSERT_EQ(twoRows.GetAverage(&mean), VEXO::RES_OK);
    EXPECT_DOUBLE_EQ(mean, 3.25);
}

TEST(CorrectionMapStatistics, StandardDeviation) {
    double deviation = 0;
    ASSERT_EQ(Row({2, 4, 4, 4, 5, 5, 7, 9}).GetStdDev(&deviation), VEXO::RES_OK);
    EXPECT_DOUBLE_EQ(deviation, 2.0);
}

TEST(CorrectionMapStatistics, CropRectangleIsClippedToTheMap) {
    CMap cropped = Row({6, 6, 6});
    cropped.SetCropRect(Rect(-100, -100, 1000, 1000));
    unsigned short average = 0;
    ASSERT_EQ(cropped.GetAverage(&average), VEXO::RES_OK);
    EXPECT_EQ(average, 6);
    unsigned short median = 0;
    ASSERT_EQ(cropped.GetMedian(&median), VEXO::RES_OK);
    EXPECT_EQ(median, 6);
    cropped.SetCropRect(Rect(1, 0, 1, 0));
    double deviation = -1;
    ASSERT_EQ(cropped.GetStdDev(&deviation), VEXO::RES_OK);
    EXPECT_EQ(deviation, 0.0);
}

TEST(CorrectionMapStatistics, RegionClippedToNothingIsRefused) {
    CMap map = Row({6, 6, 6});
    unsigned short average = 0;
    EXPECT_EQ(map.GetAverage(Rect(5, 5, 9, 9), &average), VEXO::ERR_BAD_PARAMETER);
    // One element is a region.
    EXPECT_EQ(CMap(CMap::MAP_TYPE_2, Rect(0, 0, 0, 0)).GetAverage(Rect(0, 0, 0, 0), &average), VEXO::RES_OK);
}

TEST(CorrectionMap, ChecksumSeesEveryElement) {
    CMap map(CMap::MAP_TYPE_2, Rect(0, 0, 9, 9));
    Number(map);
    const std::uint32_t before = map.GetCRC();
    map.Set(9, 9, 1);
    EXPECT_NE(map.GetCRC(), before);
    EXPECT_EQ(CMap(CMap::MAP_TYPE_2).GetCRC(), 0u);
}

TEST(CorrectionMap, RectangleAndContent) {
    CMap map(CMap::MAP_TYPE_2, Rect(0, 0, 3, 1));
    Number(map);
    ASSERT_EQ(map.SetRect(Rect(10, 10, 11, 13)), VEXO::RES_OK);  // same area keeps the elements
    EXPECT_EQ(At(map, 11, 10), 1);
    ASSERT_EQ(map.SetRect(Rect(0, 0, 4, 4)), VEXO::RES_OK);
    EXPECT_EQ(map.GetCropRect(), Rect(0, 0, 4, 4));
    EXPECT_EQ(map.Set(4, 4, 1), VEXO::RES_OK);
    ASSERT_EQ(map.SetRect(CVexoRect()), VEXO::RES_OK);
    EXPECT_FALSE(map.HasStorage());

    auto* storage = new unsigned short[4]{9, 8, 7, 6};
    map.SetContent(Rect(1, 1, 2, 1), storage, 2);
    EXPECT_EQ(At(map, 1, 1), 7);
    map.InvalidateContent();
    EXPECT_FALSE(map.HasStorage());
    EXPECT_TRUE(map.GetRect().IsEmpty());
    delete[] storage;  // now the caller's again

    CMap outOfRange(CMap::MAP_TYPE_2, Rect(70000, 0, 70001, 0));
    char* bytes = nullptr;
    unsigned size = 0;
    EXPECT_EQ(outOfRange.Write(&bytes, size), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(CMap(CMap::MAP_TYPE_2).Write(&bytes, size), VEXO::ERR_OUT_OF_MEMORY);
}

TEST(CorrectionMap, StoreFormatsAskForCodecs) {
    FakeCodecs codecs;
    CodecScope scope(codecs);
    CMap map(CMap::MAP_TYPE_6, Rect(0, 0, 3, 2));
    Number(map);
    map.SetStoreFormat(CMap::STORE_JPEG_LS);
    const Bytes file = Written(map);
    ASSERT_FALSE(file.empty());
    const auto size = static_cast<unsigned>(file.size());
    EXPECT_EQ(codecs.lastSubTag, QVZ_SUBTAG_JPEG_LS);
    EXPECT_EQ(Stored16(file, EntryField(0, 2)), QVZ_SUBTAG_JPEG_LS);
    CMap read(CMap::MAP_TYPE_NONE);
    ASSERT_EQ(read.Read(file.data(), size), VEXO::RES_OK);
    EXPECT_EQ(read.GetStoreFormat(), CMap::STORE_JPEG_LS);
    EXPECT_EQ(read.GetCRC(), map.GetCRC());
}

// The correction_map_read fuzz target caps its input; a 4096 x 4096 map, stored PNG-compressed in a small
// file, still reads whole from memory and from a stream.
TEST(CorrectionMap, ALargeCompressedMapReadsWhole) {
    CMap map(CMap::MAP_TYPE_2, Rect(0, 0, 4095, 4095));
    for (int i = 0; i < 4096; ++i) {
        ASSERT_EQ(map.Set(i, i, static_cast<unsigned short>(i + 1)), VEXO::RES_OK);
    }
    ASSERT_EQ(map.Set(4095, 0, 7), VEXO::RES_OK);
    map.SetStoreFormat(CMap::STORE_PNG);
    const Bytes file = Written(map);
    ASSERT_FALSE(file.empty());
    const auto size = static_cast<unsigned>(file.size());
    EXPECT_LT(file.size(), 4096u * 4096u * 2u);

    CMap read(CMap::MAP_TYPE_NONE);
    ASSERT_EQ(read.Read(file.data(), size), VEXO::RES_OK);
    EXPECT_EQ(read.GetRect(), Rect(0, 0, 4095, 4095));
    EXPECT_EQ(read.GetCRC(), map.GetCRC());
    EXPECT_EQ(At(read, 4095, 4095), 4096);
    EXPECT_EQ(At(read, 4095, 0), 7);
    std::istringstream stream(std::string(file.begin(), file.end()));
    CMap fromStream(CMap::MAP_TYPE_NONE);
    ASSERT_EQ(fromStream.Read(stream), VEXO::RES_OK);
    EXPECT_EQ(fromStream.GetCRC(), map.GetCRC());
}

}  // namespace

// Rectangles come from callers too: one ending at the largest coordinate must not run a loop past it.
TEST(CorrectionMap, RegionsEndingAtTheLargestCoordinate) {
    constexpr int kLast = std::numeric_limits<int>::max();
    CMap edge(CMap::MAP_TYPE_2, Rect(kLast - 1, kLast - 1, kLast, kLast));
    ASSERT_TRUE(edge.HasStorage());
    ASSERT_EQ(edge.Set(kLast, kLast, 8), VEXO::RES_OK);
    ASSERT_EQ(edge.Set(kLast - 1, kLast, 8), VEXO::RES_OK);
    unsigned short average = 0;
    ASSERT_EQ(edge.GetAverage(&average), VEXO::RES_OK);
    EXPECT_EQ(average, 4);
    double mean = 0;
    ASSERT_EQ(edge.GetAverage(&mean), VEXO::RES_OK);
    EXPECT_DOUBLE_EQ(mean, 4.0);
    unsigned short median = 0;
    ASSERT_EQ(edge.GetMedian(&median), VEXO::RES_OK);
    EXPECT_EQ(median, 4);
    double deviation = 0;
    ASSERT_EQ(edge.GetStdDev(&deviation), VEXO::RES_OK);
    EXPECT_DOUBLE_EQ(deviation, 4.0);

    CMap copy(CMap::MAP_TYPE_2, Rect(kLast - 1, kLast - 1, kLast, kLast));
    ASSERT_EQ(copy.Set(edge), VEXO::RES_OK);
    EXPECT_EQ(copy.GetCRC(), edge.GetCRC());
}
