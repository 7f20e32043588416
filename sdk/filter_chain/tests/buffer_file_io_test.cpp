#include <filter_chain/buffer_file_io.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <filter_chain/export_filter.h>
#include <filter_chain/filter_factory.h>
#include <filter_chain/pin.h>
#include <morva/filesystem.h>
#include <tkv_testing/temp_folder.h>

namespace morva::filterChain {
namespace {

// Every byte of the image gets its own value (row, column and byte index mixed).
CPUBuffer patterned(int width, int height, PixelType type, int seed = 0) {
    CPUBuffer buffer(width, height, type);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = buffer.getData(0, y);
        for (int i = 0; i < width * buffer.getBytesPerPixel(); ++i) {
            row[i] = static_cast<std::uint8_t>(seed + 7 * y + 3 * i + 1);
        }
    }
    return buffer;
}

std::vector<std::uint8_t> packedBytes(const Buffer& buffer) {
    const int rowSize = buffer.getWidth() * buffer.getBytesPerPixel();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rowSize) * buffer.getHeight());
    EXPECT_TRUE(buffer.download(WritableBytes(bytes), rowSize, buffer.getWidth(), buffer.getHeight()));
    return bytes;
}

std::vector<std::uint8_t> rawMatrix(std::vector<std::int32_t> header, std::size_t dataBytes) {
    std::vector<std::uint8_t> bytes(header.size() * 4 + dataBytes);
    std::memcpy(bytes.data(), header.data(), header.size() * 4);
    for (std::size_t i = 0; i < dataBytes; ++i) {
        bytes[header.size() * 4 + i] = static_cast<std::uint8_t>(i + 1);
    }
    return bytes;
}

void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    ASSERT_FALSE(filesystem::writeFile(file, Bytes(bytes)));
}

template <typename Exception>
void expectThrowText(const std::function<void()>& call, const std::string& text) {
    try {
        call();
        ADD_FAILURE() << "no exception, expected " << text;
    } catch (const Exception& error) {
        EXPECT_EQ(error.what(), text);
    }
}

TEST(BufferFileIo, RawPixelFilesArePackedRows) {
    tkv_test::TempFolder folder;
    const CPUBuffer image = patterned(5, 3, PixelType::u8c3);
    ASSERT_GT(image.getStride(), 15);  // the padding must not reach the file
    savePixelData(folder / "image.raw", image);
    EXPECT_EQ(std::filesystem::file_size(folder / "image.raw"), 15u * 3);
    const CPUBuffer back = loadPixelData(folder.file("image.raw"), 5, 3, PixelType::u8c3);
    EXPECT_EQ(back.getPixelType(), PixelType::u8c3);
    EXPECT_EQ(packedBytes(back), packedBytes(image));
}

TEST(BufferFileIo, RawPixelFileErrors) {
    tkv_test::TempFolder folder;
    writeBytes(folder / "short", std::vector<std::uint8_t>(23));
    CPUBuffer buffer;
    expectThrowText<std::runtime_error>(
        [&] { loadPixelData(folder / "short", buffer, 4, 3, PixelType::u16c1); }, "Data size doesn't match");
    expectThrowText<std::invalid_argument>(
        [&] { loadPixelData(folder / "short", buffer, 0, 3, PixelType::u16c1); }, "Unsupported pixel type");
    expectThrowText<std::invalid_argument>(
        [&] { loadPixelData(folder / "short", buffer, 4, 3, PixelType::undefined); },
        "Unsupported pixel type");
    expectThrowText<std::invalid_argument>([&] { loadPixelData("", buffer, 4, 3, PixelType::u16c1); },
                                           "The filePath is empty");
    expectThrowText<std::invalid_argument>([&] { savePixelData("", buffer); }, "The fileName is empty");
    try {
        loadPixelData(folder / "missing", buffer, 4, 3, PixelType::u16c1);
        ADD_FAILURE();
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
}

// Sizes are compared in 64 bits: 4 GiB + 24 bytes is no 4 x 3 u16c1 file, and a 65536 x 65536 image (2^32
// bytes, 0 in 32 bits) is no empty file. The sparse file is never read.
TEST(BufferFileIo, RawPixelSizesAreSixtyFourBit) {
    tkv_test::TempFolder folder;
    writeBytes(folder / "big", {});
    std::error_code error;
    std::filesystem::resize_file(folder / "big", (std::uint64_t{1} << 32) + 24, error);
    if (error) {
        GTEST_SKIP() << "no sparse files here: " << error.message();
    }
    CPUBuffer buffer;
    expectThrowText<std::runtime_error>(
        [&] { loadPixelData(folder / "big", buffer, 4, 3, PixelType::u16c1); }, "Data size doesn't match");
    writeBytes(folder / "empty", {});
    expectThrowText<std::runtime_error>(
        [&] { loadPixelData(folder / "empty", buffer, 65536, 65536, PixelType::u8c1); },
        "Data size doesn't match");
    expectThrowText<std::runtime_error>(
        [&] { loadPixelData(Bytes(), buffer, 65536, 65536, PixelType::u8c1); }, "Data size doesn't match");
}

TEST(BufferFileIo, RawMatrixFileIsTheFallback) {
    tkv_test::TempFolder folder;
    const auto file = rawMatrix({0, 1, 3, 2, 5}, 30);
    writeBytes(folder / "frame.mio", file);
    const CPUBuffer buffer = load(folder / "frame.mio");
    ASSERT_EQ(buffer.getPixelType(), PixelType::u8c3);
    ASSERT_EQ(buffer.getWidth(), 5);
    ASSERT_EQ(buffer.getHeight(), 2);
    EXPECT_EQ(packedBytes(buffer), std::vector<std::uint8_t>(file.begin() + 20, file.end()));

    CPUBuffer floats;
    loadFromMemory(Bytes(rawMatrix({11, 1, 1, 2, 3}, 24)), floats);
    EXPECT_EQ(floats.getPixelType(), PixelType::f32c1);
}

// Headers never drive an allocation beyond the bytes that follow them.
TEST(BufferFileIo, RawMatrixHeadersAreBounded) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* error;
    };
    const std::string abc = "abcdefghij";
    const Case cases[] = {
        {"letters", std::vector<std::uint8_t>(abc.begin(), abc.end()), "Not a mio file"},
        {"short header", rawMatrix({0, 1, 1}, 0), "Not a mio file"},
        {"unknown element type", rawMatrix({4, 1, 1, 2, 2}, 16), "Not a mio file"},
        {"zero width", rawMatrix({0, 1, 1, 2, 0}, 0), "Not a mio file"},
        {"negative height", rawMatrix({0, 1, 1, -2, 2}, 4), "Not a mio file"},
        {"data missing", rawMatrix({2, 1, 1, 2, 2}, 7), "Not a mio file"},
        {"no frames, huge image", rawMatrix({0, 0, 1, 60000, 60000}, 0), "Not a mio file"},
        {"two channels in four", rawMatrix({0, 1, 2, 2, 2}, 8), "Not a mio file"},
        {"overflowing size", rawMatrix({12, 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff}, 8),
         "Not a mio file"},
        {"more data than the image", rawMatrix({2, 1, 3, 2, 2}, 24), "Destination buffer is too small."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPUBuffer buffer;
        try {
            loadFromMemory(Bytes(c.bytes), buffer);
            ADD_FAILURE() << "loaded";
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
}

TEST(BufferFileIo, MioElementTypesToPixelTypes) {
    using filesystem::mio::ElementType;
    EXPECT_EQ(mioTypeToPixelType(ElementType::uint16, 3), PixelType::u16c1);
    EXPECT_EQ(mioTypeToPixelType(ElementType::float32, 2), PixelType::f32c1);
    EXPECT_EQ(mioTypeToPixelType(ElementType::uint8, 1), PixelType::u8c1);
    EXPECT_EQ(mioTypeToPixelType(ElementType::uint8, 3), PixelType::u8c3);
    EXPECT_EQ(mioTypeToPixelType(ElementType::uint8, 2), PixelType::u8c4);
    EXPECT_EQ(mioTypeToPixelType(ElementType::int16, 1), PixelType::undefined);
}

TEST(BufferFileIo, EncodesAndDecodesInMemory) {
    std::vector<unsigned char> bytes;
    encodeBuffer(patterned(8, 8, PixelType::u8c1), bytes, ImageFileFormat::jpeg);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);

    encodeBuffer(patterned(4, 3, PixelType::u8c3), bytes, ImageFileFormat::png);
    EXPECT_EQ(decodeBuffer(bytes).getPixelType(), PixelType::u8c1);  // colour comes back grey

    const CPUBuffer grey16 = patterned(4, 3, PixelType::u16c1);
    encodeBuffer(grey16, bytes, ImageFileFormat::png);
    const CPUBuffer decoded = decodeBuffer(bytes);
    EXPECT_EQ(decoded.getPixelType(), PixelType::u16c1);
    EXPECT_EQ(packedBytes(decoded), packedBytes(grey16));

    expectThrowText<std::invalid_argument>([&] { encodeBuffer(grey16, bytes, ImageFileFormat::mio); },
                                           "Unsupported encoding");
    expectThrowText<std::runtime_error>([&] { decodeBuffer({1, 2, 3}); }, "Failed to decode the data");
    expectThrowText<std::runtime_error>([&] { decodeBuffer({}); }, "Failed to decode the data");
}

// Image files are read by content with their channels and depth; the numbered series appends in order.
TEST(BufferFileIo, LoadsImageFilesAndNumberedSeries) {
    tkv_test::TempFolder folder;
    std::filesystem::create_directory(folder / "seq");
    std::vector<CPUBuffer> expected;
    for (int i = 8; i <= 11; ++i) {
        expected.push_back(patterned(3 + i, 2, i % 2 == 0 ? PixelType::u8c4 : PixelType::u16c1, i));
        std::vector<unsigned char> bytes;
        encodeBuffer(expected.back(), bytes, ImageFileFormat::png);
        writeBytes(folder / "seq" / (std::to_string(i) + ".png"), bytes);
    }
    std::vector<CPUBuffer> loaded(1);
    load(folder.path(), "seq", ".png", 8, 11, loaded);
    ASSERT_EQ(loaded.size(), 5u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(loaded[i + 1].getPixelType(), expected[i].getPixelType());
        EXPECT_EQ(packedBytes(loaded[i + 1]), packedBytes(expected[i]));
    }
    load(folder.path(), "seq", ".png", 9, 8, loaded);
    EXPECT_EQ(loaded.size(), 5u);
    EXPECT_THROW(load(folder.path(), "seq", ".png", 11, 12, loaded), std::system_error);
    EXPECT_EQ(loaded.size(), 6u);  // what came before the failure stays

    std::vector<CPUBuffer> raw;
    savePixelData(folder / "seq" / "1.raw", expected[1]);
    savePixelData(folder / "seq" / "2.raw", expected[1]);
    loadPixelData(folder.path(), "seq", ".raw", 12, 2, 1, 2, PixelType::u16c1, raw);
    ASSERT_EQ(raw.size(), 2u);
    EXPECT_EQ(packedBytes(raw[1]), packedBytes(expected[1]));

    expectThrowText<std::invalid_argument>([] { load(""); }, "The filePath is empty");
}

TEST(BufferFileIo, TiffSequenceHasOnePagePerBuffer) {
    tkv_test::TempFolder folder;
    const std::vector<CPUBuffer> pages = {patterned(4, 3, PixelType::u16c1, 1),
                                          patterned(4, 3, PixelType::u16c1, 2),
                                          patterned(4, 3, PixelType::u16c1, 3)};
    saveAsTiffSequence(folder / "pages.tiff", morva::span<const CPUBuffer>(pages.data(), pages.size()));
    std::vector<cv::Mat> read;
    ASSERT_TRUE(cv::imreadmulti(folder.file("pages.tiff"), read, cv::IMREAD_UNCHANGED));
    ASSERT_EQ(read.size(), 3u);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        CPUBuffer page;
        ASSERT_TRUE(page.upload(read[i]));
        EXPECT_EQ(packedBytes(page), packedBytes(pages[i]));
    }
    expectThrowText<std::invalid_argument>([] { saveAsTiffSequence("", {}); }, "The fileName is empty");
}

TEST(BufferFileIo, WritingNeedsAnExistingDirectoryAndAFileName) {
    tkv_test::TempFolder folder;
    const CPUBuffer image = patterned(2, 2, PixelType::u8c1);
    expectThrowText<std::invalid_argument>([&] { save("no/such/dir/x", image, ImageFileFormat::png); },
                                           "Directory no/such/dir doesn't exist");
    expectThrowText<std::invalid_argument>(
        [&] { savePixelData(folder.path(), image); },
        "No file name specified - \"" + folder.path().string() + "\" is a directory path");
    expectThrowText<std::invalid_argument>([&] { save("", image, ImageFileFormat::png); },
                                           "The filePath is empty");
}

TEST(BufferFileIo, SaveReportsAMissingExportFilter) {
    if (FilterFactory::instance().create(DeviceType::undefined, ExportFilter::getInterfaceName()) !=
        nullptr) {
        GTEST_SKIP() << "an export filter is registered in this process";
    }
    tkv_test::TempFolder folder;
    expectThrowText<std::invalid_argument>(
        [&] { save(folder / "frame", patterned(2, 2, PixelType::u8c1), ImageFileFormat::png); },
        "pointer is null");
    EXPECT_FALSE(std::filesystem::exists(folder / "frame.png"));
}

}  // namespace
}  // namespace morva::filterChain
