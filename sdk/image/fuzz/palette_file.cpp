// Arbitrary bytes as a palette file read through PaletteManager: a palette or an empty result, never a
// crash; the palette holds exactly the colours the parsed text gives, and the two entry points agree.

#include <image/palette_manager.h>
#include <imagefile/radiometry/palette_file.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    const std::string path = tkv_test::WriteTempFile("fuzz.pal", data, size);
    Check(!path.empty());
    const auto& manager = morva::image::PaletteManager::instance();
    const std::optional<morva::image::Palette> palette = manager.openPalette(path);
    const morva::Result<morva::image::Palette> read = morva::image::PaletteManager::readPaletteFile(path);
    Check(palette.has_value() == read.hasValue());

    const VEXO::PaletteFileContent content =
        VEXO::ParsePaletteText(std::string_view(reinterpret_cast<const char*>(data), size), path.c_str());
    Check(palette.has_value() == content.hasTable);
    if (palette) {
        Check(*palette == read.value());
        Check(palette->colors.size() == content.header.noOfColors);
        Check(palette->name.size() <= 31);
        Check(palette->method == morva::image::PaletteMethod{0} ||
              palette->method == morva::image::PaletteMethod{1});
    }
    return 0;
}
