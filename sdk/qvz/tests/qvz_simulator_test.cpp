#include <qvz/qvz_simulator.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include <imagefile/qvz/qvz_format.h>
#include <imagefile/records/basic_image_data.h>

#include "container_reading.h"

namespace morva::qvz {
namespace {

// The template's presentation: level 19016, span 2224, of which 1224 are used by the ramp.
constexpr std::int32_t kRampStart = 18404;
constexpr std::int32_t kRampRange = 1224;

template <typename T>
T readAt(Bytes bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

tagVEXOFILEINDEX entryOf(Bytes container, std::size_t index) {
    return readAt<tagVEXOFILEINDEX>(container, 64 + 32 * index);
}

BASIC_IMAGE_DATA_T basicOf(Bytes container) {
    return readAt<BASIC_IMAGE_DATA_T>(container, entryOf(container, 0).dataOffset);
}

std::vector<std::int16_t> irPixelsOf(Bytes container) {
    const tagVEXOFILEINDEX entry = entryOf(container, 1);
    std::vector<std::int16_t> pixels((entry.dataSize - 32) / 2);
    std::memcpy(pixels.data(), container.data() + entry.dataOffset + 32, pixels.size() * 2);
    return pixels;
}

std::vector<std::uint8_t> visualPixelsOf(Bytes container) {
    const tagVEXOFILEINDEX entry = entryOf(container, 2);
    return {container.data() + entry.dataOffset + 32, container.data() + entry.dataOffset + entry.dataSize};
}

std::vector<std::uint8_t> bytesOf(Bytes container) {
    return {container.begin(), container.end()};
}

TEST(QVZSimulator, ContainerWithVisualRecord) {
    QVZSimulator simulator;
    simulator.setTimeZoneOffset(std::chrono::minutes{120});
    simulator.create({16, 12}, {8, 6});
    EXPECT_EQ(simulator.getIrSize(), (Size{16, 12}));
    EXPECT_EQ(simulator.getDcSize(), (Size{8, 6}));
    const Bytes container = simulator.getQVZData();
    ASSERT_EQ(container.size(), 160u + 2476u + 32u + 16 * 12 * 2 + 32u + 8 * 6 * 3);

    const auto header = readAt<tagVEXOFILEHEAD>(container, 0);
    EXPECT_EQ(std::memcmp(container.data(), "QVZ\0", 4), 0);
    EXPECT_EQ(std::string(header.creator, sizeof header.creator), std::string("CAP_DEVICE_R3\0\0\0", 16));
    EXPECT_EQ(header.version, 100u);
    EXPECT_EQ(header.indexOffset, 64u);
    EXPECT_EQ(header.indexEntries, 3u);
    EXPECT_EQ(header.nextIndexId, 3u);
    EXPECT_EQ(readAt<std::uint16_t>(container, 36), 1);
    EXPECT_EQ(header.imageSize, 0u);
    EXPECT_EQ(header.headerCrc, 0u);

    struct Expected {
        std::uint16_t mainTag;
        std::uint32_t version;
        std::uint32_t offset;
        std::uint32_t size;
    };
    const std::array<Expected, 3> entries{{
        {32, 116, 160, 2476},
        {1, 101, 2636, 16 * 12 * 2 + 32},
        {14, 101, 2636 + 16 * 12 * 2 + 32, 8 * 6 * 3 + 32},
    }};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const tagVEXOFILEINDEX entry = entryOf(container, i);
        EXPECT_EQ(entry.mainTag, entries[i].mainTag) << i;
        EXPECT_EQ(entry.subTag, 0) << i;
        EXPECT_EQ(entry.version, entries[i].version) << i;
        EXPECT_EQ(entry.dataOffset, entries[i].offset) << i;
        EXPECT_EQ(entry.dataSize, entries[i].size) << i;
        EXPECT_EQ(entry.indexId, 0u) << i;
        EXPECT_EQ(entry.dataCrc, 0u) << i;
    }

    const BASIC_IMAGE_DATA_T basic = basicOf(container);
    EXPECT_EQ(basic.geometricInfo.pixelSize, 2);
    EXPECT_EQ(basic.geometricInfo.imageWidth, 16);
    EXPECT_EQ(basic.geometricInfo.imageHeight, 12);
    EXPECT_EQ(basic.geometricInfo.lastValidX, 15);
    EXPECT_EQ(basic.geometricInfo.lastValidY, 11);
    EXPECT_EQ(basic.geometricInfo.detectorDeep, 16);
    EXPECT_EQ(basic.geometricInfo.stripeFields, 0);
    EXPECT_FLOAT_EQ(basic.objectParams.emissivity, 0.95f);
    EXPECT_FLOAT_EQ(basic.objectParams.ambTemp, 293.15f);
    EXPECT_FLOAT_EQ(basic.objectParams.relHum, 0.5f);
    EXPECT_FLOAT_EQ(basic.calibParams.R, 15922.948f);
    EXPECT_FLOAT_EQ(basic.calibParams.B, 1416.3f);
    EXPECT_FLOAT_EQ(basic.calibParams.F, 1.0f);
    EXPECT_EQ(basic.presentParams.level, 19016);
    EXPECT_EQ(basic.presentParams.span, 2224);
    EXPECT_STREQ(basic.distrData.imgName, "Live");
    EXPECT_EQ(basic.distrData.imageFreq, 60);
    EXPECT_EQ(basic.imageInfo.timeZoneBias, -120);
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    EXPECT_LE(std::abs(static_cast<long long>(basic.imageInfo.imageTime) - now), 5);
    EXPECT_LT(basic.imageInfo.imageMilliTime, 1000u);

    // The IR geometry is the basic one; the visual one has 3-byte pixels and its own size.
    const auto irGeometry = readAt<GEOMETRIC_INFO_T>(container, 2636);
    EXPECT_EQ(std::memcmp(&irGeometry, &basic.geometricInfo, sizeof irGeometry), 0);
    const auto visualGeometry = readAt<GEOMETRIC_INFO_T>(container, entries[2].offset);
    EXPECT_EQ(visualGeometry.pixelSize, 3);
    EXPECT_EQ(visualGeometry.imageWidth, 8);
    EXPECT_EQ(visualGeometry.imageHeight, 6);
    EXPECT_EQ(visualGeometry.lastValidX, 7);
    EXPECT_EQ(visualGeometry.detectorDeep, 16);
}

TEST(QVZSimulator, ContainerWithoutVisualRecord) {
    QVZSimulator simulator(false);
    simulator.create({4, 3}, {8, 6});
    const Bytes container = simulator.getQVZData();
    ASSERT_EQ(container.size(), 128u + 2476u + 32u + 4 * 3 * 2);
    EXPECT_EQ(readAt<tagVEXOFILEHEAD>(container, 0).indexEntries, 2u);
    EXPECT_EQ(entryOf(container, 0).dataOffset, 128u);
    EXPECT_EQ(entryOf(container, 1).dataOffset, 2604u);
    EXPECT_EQ(entryOf(container, 1).dataSize, 56u);
    simulator.updateNextFrame();
    EXPECT_EQ(simulator.getQVZData().size(), container.size());
}

// Every frame of two cycles against a model of the moving band: image row r shows band row r - c + h
// (h = height / 10, c the frame's position) when that is a band row, else the ramp.
class MovingBand : public testing::TestWithParam<Size> {};

TEST_P(MovingBand, EntersAtTheTopAndLeavesAtTheBottom) {
    const Size size = GetParam();
    const int bandRows = size.height / 10;
    const int step = kRampRange / size.height;
    const int bandStep = bandRows > 0 ? kRampRange / bandRows : 0;
    QVZSimulator simulator;
    simulator.create(size, {4, 2});
    const std::vector<std::int16_t> first = irPixelsOf(simulator.getQVZData());
    for (int frame = 0; frame < 2 * (size.height + bandRows) + 1; ++frame) {
        simulator.updateNextFrame();
        const int position = frame % (size.height + bandRows);
        const std::vector<std::int16_t> pixels = irPixelsOf(simulator.getQVZData());
        for (int row = 0; row < size.height; ++row) {
            const int bandRow = row - position + bandRows;
            const int expected = bandRow >= 0 && bandRow < bandRows ? kRampStart + bandRow * bandStep
                                                                    : kRampStart + row * step;
            for (int column = 0; column < size.width; ++column) {
                ASSERT_EQ(pixels[static_cast<std::size_t>(row * size.width + column)], expected)
                    << "frame " << frame << " row " << row << " column " << column;
            }
        }
        if (position == 0) {
            EXPECT_EQ(pixels, first) << frame;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MovingBand,
                         testing::Values(Size{8, 9},     // no band
                                         Size{3, 10},    // one band row
                                         Size{5, 24},    // two band rows
                                         Size{2, 240}),  // the template's height
                         [](const testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// Full-range YCbCr of pure red, green and blue.
constexpr std::array<std::uint8_t, 3> kRed{77, 85, 255};
constexpr std::array<std::uint8_t, 3> kGreen{149, 43, 21};
constexpr std::array<std::uint8_t, 3> kBlue{29, 255, 107};

std::vector<std::uint8_t> rows(std::initializer_list<std::array<std::uint8_t, 3>> line, int count) {
    std::vector<std::uint8_t> bytes;
    for (int row = 0; row < count; ++row) {
        for (const auto& pixel : line) {
            bytes.insert(bytes.end(), pixel.begin(), pixel.end());
        }
    }
    return bytes;
}

TEST(QVZSimulator, RainbowOfThreePixelsMovesOnePixelEveryFifthFrame) {
    QVZSimulator simulator;
    simulator.create({4, 4}, {3, 2});
    const std::vector<std::uint8_t> start = rows({kRed, kGreen, kBlue}, 2);
    EXPECT_EQ(visualPixelsOf(simulator.getQVZData()), start);
    for (int frame = 1; frame <= 4; ++frame) {
        simulator.updateNextFrame();
        EXPECT_EQ(visualPixelsOf(simulator.getQVZData()), start) << frame;
    }
    simulator.updateNextFrame();
    EXPECT_EQ(visualPixelsOf(simulator.getQVZData()), rows({kGreen, kBlue, kRed}, 2));
    for (int frame = 6; frame <= 10; ++frame) {
        simulator.updateNextFrame();
    }
    EXPECT_EQ(visualPixelsOf(simulator.getQVZData()), rows({kBlue, kRed, kGreen}, 2));
    // Past the width the line starts over unrotated.
    for (int frame = 11; frame <= 15; ++frame) {
        simulator.updateNextFrame();
    }
    EXPECT_EQ(visualPixelsOf(simulator.getQVZData()), start);
}

// Full-range YCbCr by the integer formula, a Cb or Cr of 256 stored as 255.
std::array<std::uint8_t, 3> ycc(int r, int g, int b) {
    const auto limit = [](int v) { return static_cast<std::uint8_t>(v > 255 ? 255 : v); };
    return {limit((77 * r + 150 * g + 29 * b + 128) >> 8), limit((-43 * r - 85 * g + 128 * b + 32896) >> 8),
            limit((128 * r - 107 * g - 21 * b + 32896) >> 8)};
}

TEST(QVZSimulator, RainbowLinesOfFewAndManyPixels) {
    struct Case {
        int width;
        std::vector<std::uint8_t> line;
    };
    const Case cases[] = {
        {1, rows({kBlue}, 1)},
        {2, rows({kGreen, kBlue}, 1)},
        // Thirds of 255 between the pure colours.
        {9, rows({kRed, ycc(170, 85, 0), ycc(85, 170, 0), kGreen, ycc(0, 170, 85), ycc(0, 85, 170), kBlue,
                  ycc(85, 0, 170), ycc(170, 0, 85)},
                 1)},
    };
    for (const Case& test : cases) {
        QVZSimulator simulator;
        simulator.create({4, 4}, {test.width, 1});
        EXPECT_EQ(visualPixelsOf(simulator.getQVZData()), test.line) << test.width;
    }
}

TEST(QVZSimulator, TimestampAloneKeepsPixelsAndBandPosition) {
    QVZSimulator withStamps;
    QVZSimulator without;
    withStamps.create({4, 20}, {3, 1});
    without.create({4, 20}, {3, 1});
    for (int frame = 0; frame < 7; ++frame) {
        withStamps.updateNextFrame();
        withStamps.updateTimestamp();
        without.updateNextFrame();
    }
    withStamps.setTimeZoneOffset(std::chrono::minutes{-90});
    withStamps.updateTimestamp();
    EXPECT_EQ(irPixelsOf(withStamps.getQVZData()), irPixelsOf(without.getQVZData()));
    EXPECT_EQ(visualPixelsOf(withStamps.getQVZData()), visualPixelsOf(without.getQVZData()));
    EXPECT_EQ(basicOf(withStamps.getQVZData()).imageInfo.timeZoneBias, 90);
    EXPECT_EQ(basicOf(withStamps.getQVZData()).distrData.imageFreq, 60);
}

TEST(QVZSimulator, CreateAgainRebuildsForNewSizes) {
    QVZSimulator simulator;
    simulator.create({4, 20}, {3, 1});
    for (int frame = 0; frame < 12; ++frame) {
        simulator.updateNextFrame();
    }
    simulator.create({6, 30}, {5, 2});
    QVZSimulator fresh;
    fresh.create({6, 30}, {5, 2});
    for (int frame = 0; frame < 6; ++frame) {
        simulator.updateNextFrame();
        fresh.updateNextFrame();
        EXPECT_EQ(irPixelsOf(simulator.getQVZData()), irPixelsOf(fresh.getQVZData())) << frame;
        EXPECT_EQ(visualPixelsOf(simulator.getQVZData()), visualPixelsOf(fresh.getQVZData())) << frame;
    }
}

TEST(QVZSimulator, RefusedSizesLeaveThePreviousContainer) {
    struct Case {
        Size ir;
        Size visual;
        const char* message;
    };
    const Case cases[] = {
        {{0, 5}, {3, 1}, "Size dimensions must be greater than 0"},
        {{4, 4}, {3, -1}, "Size dimensions must be greater than 0"},
        {{65536, 10}, {3, 1}, "Size dimensions must not exceed USHRT_MAX (65535)"},
        {{4, 4}, {10, 65536}, "Size dimensions must not exceed USHRT_MAX (65535)"},
        // Offsets of the index are 32-bit; such containers are refused before anything is allocated.
        {{65535, 65535}, {3, 1}, "Container size must not exceed INT32_MAX (2147483647)"},
        {{4, 4}, {40000, 20000}, "Container size must not exceed INT32_MAX (2147483647)"},
    };
    QVZSimulator simulator;
    simulator.create({4, 20}, {3, 1});
    simulator.updateNextFrame();
    const std::vector<std::uint8_t> before = bytesOf(simulator.getQVZData());
    for (const Case& test : cases) {
        try {
            simulator.create(test.ir, test.visual);
            ADD_FAILURE() << test.message;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), test.message);
        }
        EXPECT_EQ(bytesOf(simulator.getQVZData()), before) << test.message;
        EXPECT_EQ(simulator.getIrSize(), (Size{4, 20}));
    }
}

TEST(QVZSimulator, UpdatesBeforeCreateAreRefused) {
    QVZSimulator simulator;
    EXPECT_THROW(simulator.updateNextFrame(), std::logic_error);
    EXPECT_THROW(simulator.updateTimestamp(), std::logic_error);
    EXPECT_TRUE(simulator.getQVZData().empty());
}

// A synthetic frame read by the container reader, written by the container writer in either byte order and
// read again gives the same blocks as the frame holds.
TEST(QVZSimulator, FrameSurvivesTheContainerReaderAndWriter) {
    QVZSimulator simulator;
    simulator.create({24, 20}, {9, 4});
    for (int frame = 0; frame < 8; ++frame) {
        simulator.updateNextFrame();
    }
    const std::vector<std::uint8_t> container = bytesOf(simulator.getQVZData());
    std::vector<test::TaggedBlock> expected;
    for (std::size_t i = 0; i < 3; ++i) {
        const tagVEXOFILEINDEX entry = entryOf(container, i);
        expected.push_back(
            {entry.mainTag,
             entry.version,
             {container.begin() + entry.dataOffset, container.begin() + entry.dataOffset + entry.dataSize}});
    }

    VEXO::RESULT result = 0;
    EXPECT_EQ(test::readContainer(container, result), expected);
    ASSERT_EQ(result, VEXO::RES_OK);

    VEXO::CImageBuffer buffer(VEXO::CImageBuffer::READ_LOAD_PARTS);
    VEXO::CQVZfileFormat reader;
    ASSERT_EQ(reader.ReadFile(buffer, reinterpret_cast<const char*>(container.data()),
                              static_cast<unsigned>(container.size()), 0),
              VEXO::RES_OK);
    for (const bool littleEndian : {false, true}) {
        const std::vector<std::uint8_t> file = test::writeContainer(buffer, littleEndian, result);
        ASSERT_EQ(result, VEXO::RES_OK);
        EXPECT_EQ(test::readContainer(file, result), expected) << littleEndian;
        EXPECT_EQ(result, VEXO::RES_OK);
    }
}

}  // namespace
}  // namespace morva::qvz
