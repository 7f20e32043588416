// JPEG carriers stored by SysImg read by decoders that are not ours: djpeg decodes the picture, Pillow opens
// it, and a walk of the segments up to the scan finds the "VEXO" APP1 pieces whose payloads, joined in order,
// are the container our reader loads with the stored image's IR and basic parts.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <tkv_testing/temp_folder.h>

#include "sysimg_test_support.h"

namespace morva::formats::alpha::test {
namespace {

// The system's interpreter, where python3-pil installs Pillow (a python3 earlier on PATH may lack it).
constexpr char kPython[] = "/usr/bin/python3";

// Prints "<width> <height> <pieces>" and writes the joined payloads of the carrier's APP1 "VEXO" pieces
// (id, version, index, last index, then data) to the second argument; exits non-zero on a broken walk.
constexpr char kWalkScript[] = R"(import sys
from PIL import Image
path, out = sys.argv[1], sys.argv[2]
with Image.open(path) as image:
    image.load()
    width, height = image.size
data = open(path, 'rb').read()
assert data[:2] == b'\xff\xd8', 'no SOI'
at, pieces = 2, []
while True:
    assert data[at] == 0xFF, 'no marker at %d' % at
    while data[at] == 0xFF:
        at += 1
    marker = data[at]
    at += 1
    if marker == 0xDA:
        break
    length = int.from_bytes(data[at:at + 2], 'big')
    assert length >= 2 and at + length <= len(data), 'bad segment length'
    payload = data[at + 2:at + length]
    if marker == 0xE1 and payload[:5] == b'VEXO\0':
        pieces.append((payload[6], payload[7], payload[8:]))
    at += length
assert pieces, 'no VEXO segment'
for number, (index, last, _) in enumerate(pieces):
    assert index == number and last == len(pieces) - 1, 'pieces out of order'
open(out, 'wb').write(b''.join(piece for _, _, piece in pieces))
print(width, height, len(pieces))
)";

std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// What a command printed on its standard output, and whether it exited with 0.
bool run(const std::string& command, std::string& output) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return false;
    }
    char chunk[1024];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0;) {
        output.append(chunk, n);
    }
    return ::pclose(pipe) == 0;
}

Bytes fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SysImgJpegDecode, IndependentDecodersReadTheCarrierAndItsContainer) {
    if (std::system("command -v djpeg >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "djpeg (libjpeg-turbo-progs) is not installed";
    }
    if (std::system((std::string(kPython) + " -c 'import PIL' >/dev/null 2>&1").c_str()) != 0) {
        GTEST_SKIP() << kPython << " with Pillow (python3-pil) is not installed";
    }
    // An IR part larger than one segment holds: the container spans several pieces.
    qvz::QVZSimulator simulator(true);
    simulator.create({320, 240}, {40, 30});
    const auto frame = simulator.getQVZData();
    SysImg image;
    ASSERT_FALSE(image.loadImage(span<const unsigned char>(frame), true));
    const auto* pixels = image.getVisualpixels();
    ASSERT_NE(pixels, nullptr);
    const auto& header = *(reinterpret_cast<const _geometric_info_t*>(pixels) - 1);
    auto picture = allocateGeometricInfo(static_cast<int>(VEXO::PixelBytes(header)), header);
    std::memcpy(picture.get() + 1, pixels, VEXO::PixelBytes(header));

    tkv_test::TempFolder folder;
    const auto jpeg = folder / "carrier.jpg";
    ASSERT_FALSE(image.storeImage(jpeg, std::move(picture), image::FileFormat::jpeg));

    const auto ppm = folder / "carrier.ppm";
    std::string ignored;
    ASSERT_TRUE(run("djpeg -ppm -outfile " + quoted(ppm) + " " + quoted(jpeg) + " 2>&1", ignored)) << ignored;
    const auto decoded = fileBytes(ppm);
    std::ostringstream ppmHeader;
    ppmHeader << "P6\n" << header.imageWidth << ' ' << header.imageHeight << "\n255\n";
    const auto headerText = ppmHeader.str();
    ASSERT_GE(decoded.size(), headerText.size());
    EXPECT_EQ(std::string(decoded.begin(), decoded.begin() + static_cast<long>(headerText.size())),
              headerText);
    EXPECT_EQ(decoded.size(), headerText.size() + std::size_t{header.imageWidth} * header.imageHeight * 3);

    const auto script = folder / "walk.py";
    std::ofstream(script) << kWalkScript;
    const auto container = folder / "container.qvz";
    std::string output;
    ASSERT_TRUE(run(
        std::string(kPython) + " " + quoted(script) + " " + quoted(jpeg) + " " + quoted(container) + " 2>&1",
        output))
        << output;
    std::istringstream fields(output);
    unsigned width = 0;
    unsigned height = 0;
    unsigned pieces = 0;
    ASSERT_TRUE(fields >> width >> height >> pieces) << output;
    EXPECT_EQ(width, header.imageWidth);
    EXPECT_EQ(height, header.imageHeight);
    EXPECT_GE(pieces, 2u);

    const auto joined = fileBytes(container);
    SysImg reloaded;
    ASSERT_FALSE(reloaded.loadImage(span<const unsigned char>(joined), true));
    const auto expected = snapshot(image);
    EXPECT_EQ(snapshot(reloaded).ir, expected.ir);
    EXPECT_EQ(snapshot(reloaded).basic, expected.basic);
}

}  // namespace
}  // namespace morva::formats::alpha::test
