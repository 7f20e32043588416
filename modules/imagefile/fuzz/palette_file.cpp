// Reads arbitrary bytes as a palette file, from memory and through a file on disk; the two must agree. The
// record a file leaves must hold exactly the entries it claims, and every ramp and setter must stay inside
// it.

#include <imagefile/radiometry/palette.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <tkv_testing/temp_folder.h>

namespace {

constexpr std::size_t kMaxInput = 1 << 20;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The content parsed from memory against the palette read from the same bytes on disk.
void ExpectSame(const VEXO::PaletteFileContent& content, const VEXO::CPalette& palette, VEXO::RESULT mask) {
    Check(mask == content.mask && mask <= VEXO::PALETTE_MISSING_ALL);
    Check(content.colors.size() == std::size_t{content.header.noOfColors} * 3 || !content.hasTable);
    if (!content.hasTable) {
        Check(palette.GetPaletteData() == nullptr);
        return;
    }
    Check(palette.GetNoOfColors() == content.header.noOfColors);
    Check(std::memcmp(palette.GetPaletteData(), &content.header, sizeof content.header) == 0);
    Check(content.colors.empty() ||
          std::memcmp(palette.GetPaletteColors(), content.colors.data(), content.colors.size()) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string path = tkv_test::WriteTempFile("fuzz.pal", data, size);
    if (path.empty()) {
        std::abort();
    }
    const VEXO::PaletteFileContent content = VEXO::ParsePaletteText(text, path.c_str());
    VEXO::CPalette palette;
    const VEXO::RESULT mask = palette.ReadFile(path.c_str(), VEXO::PaletteFolders{});
    ExpectSame(content, palette, mask);

    std::string name;
    char buffer[32];
    const bool named = VEXO::ParsePaletteName(text, name);
    Check(VEXO::CPalette::GetPaletteName(path.c_str(), buffer, VEXO::PaletteFolders{}) == (named ? 0u : 1u));
    Check(!named || name == buffer);

    if (palette.GetPaletteData() == nullptr) {
        return 0;
    }
    // Everything that writes into the record, on a table of whatever size the file gave.
    palette.GrayRamp();
    palette.MonochromeRamp();
    palette.ColorRamp();
    palette.SetPaletteColors(0, YCBCR_T{16, 128, 128}, 255, YCBCR_T{235, 16, 240});
    palette.SetPaletteColor(255, RGB_T{1, 2, 3});
    VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    Check(palette.GetAsResourceValue(value, VEXO::CResourceValue::COPY_OWN) == VEXO::RES_OK);
    Check(value.GetSize() == records::PaletteDataSize(static_cast<std::uint16_t>(palette.GetNoOfColors())));
    return 0;
}
