// The adapter's small helpers: a value's byte block borrowed with its revision (a value of another kind is
// the library's error), a buffer written into memory, and the point move of the super-resolution update
// turning by the angle's size whichever its sign, and its clamp to half the image.

#include <cmath>
#include <limits>
#include <numbers>

#include "sysimg_test_support.h"

namespace morva::formats::alpha::test {
namespace {

TEST(SysImgHelpers, RotateTranslateTurnsMovesAndClamps) {
    constexpr double kPi = std::numbers::pi;
    struct Case {
        int x, y, dx, dy;
        double angle;
        std::uint16_t width, height;
        int px, py;
    };
    const Case cases[] = {
        {10, 0, 0, 0, kPi / 2, 100, 100, 0, 10},  // turned by the angle's size, whichever its sign
        {10, 0, 0, 0, -kPi / 2, 100, 100, 0, 10},
        {0, 10, 0, 0, kPi / 2, 100, 100, -10, 0},
        {0, 10, 0, 0, -kPi / 2, 100, 100, -10, 0},
        {10, 0, 60, 0, 0.0, 100, 100, 50, 0},         // clamped to half the width
        {-10, -3, -60, -60, 0.0, 101, 21, -50, -10},  // odd sizes halve downwards
        {7, -7, 1, 2, kPi / 4, 100, 100, 10, 2},      // truncated toward zero before the move
        {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
         std::numeric_limits<int>::min(), kPi / 3, 65535, 65535, 32767, -32767},
        {3, 4, 1, 1, std::numeric_limits<double>::quiet_NaN(), 100, 100, 4, 5},  // NaN: not turned
        {3, 4, 0, 0, std::numeric_limits<double>::infinity(), 100, 100, 3, 4},
        {3, 4, 0, 0, 0.0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto point = rotateTranslate(c.x, c.y, c.dx, c.dy, c.angle, c.width, c.height);
        EXPECT_EQ(point, VEXO::CVexoPoint(c.px, c.py)) << c.x << ", " << c.y << " by " << c.angle;
    }
}

TEST(SysImgHelpers, GetTransparentBorrowsTheBlockOrAnswersTheLibraryCode) {
    const char bytes[] = {1, 2, 3, 4, 5};
    const VEXO::CResourceValue block(bytes, sizeof(bytes), VEXO::CResourceValue::COPY_OWN,
                                     VEXO::CResourceValue::HINT_NONE, 17);
    const auto borrowed = getTransparent(block);
    ASSERT_TRUE(borrowed);
    ASSERT_NE(borrowed->data, nullptr);
    EXPECT_NE(borrowed->data, bytes);  // the value's own copy, not the caller's array
    EXPECT_EQ(Bytes(borrowed->data, borrowed->data + borrowed->size), Bytes(bytes, bytes + sizeof(bytes)));
    EXPECT_EQ(borrowed->revision, 17u);

    const VEXO::CResourceValue number(42);
    const auto refused = getTransparent(number);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), make_error_code(VEXO::ERR_ILLEGAL_MODE));

    // A typed view needs the whole record.
    EXPECT_FALSE(getTransparentObject<std::uint64_t>(block));
    const auto word = getTransparentObject<std::uint32_t>(block);
    ASSERT_TRUE(word);
    EXPECT_EQ(word->version, 17u);
}

TEST(SysImgHelpers, WriteBufferOwnsTheFileOrAnswersTheWritersCode) {
    VEXO::CImageBuffer buffer(VEXO::CImageBuffer::READ_LOAD_PARTS);
    readFrame(buffer, simulatorFrame());
    const auto written = writeBuffer(buffer);
    ASSERT_TRUE(written);
    ASSERT_NE(written->data, nullptr);
    SysImg image;
    EXPECT_FALSE(image.loadImage(
        span<const unsigned char>(reinterpret_cast<const unsigned char*>(written->data.get()), written->size),
        true));
    EXPECT_EQ(image.getGeometricInfo()->imageWidth, kIrSize.width);

    // A picture file without a picture part has nothing to write.
    VEXO::CImageBuffer empty(VEXO::CImageBuffer::READ_LOAD_PARTS);
    ASSERT_EQ(empty.AllowFormat(VEXO::CFileFormat::FILEFORMAT_PNG, true), VEXO::RES_OK);
    ASSERT_EQ(empty.SetFileMode(VEXO::CFileFormat::FILEFORMAT_PNG), VEXO::RES_OK);
    const auto refused = writeBuffer(empty);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().category(), make_error_code(VEXO::ERR_BAD_DATA).category());
}

}  // namespace
}  // namespace morva::formats::alpha::test
