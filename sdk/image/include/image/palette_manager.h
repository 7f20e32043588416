#pragma once
// The built-in palettes and palette files. The manager holds no state: each built-in palette is made on
// first use and lives until the process ends, so the references it hands out stay valid that long.

#include <image/palette.h>
#include <morva/result.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace morva::image {

class PaletteManager {
public:
    static PaletteManager& instance();

    const Palette& getIron() const;
    const Palette& getGlacier() const;
    const Palette& getBlackhot() const;
    const Palette& getBw() const;
    const Palette& getColdest() const;
    const Palette& getColorWheelRedhot() const;
    const Palette& getColorWheel6() const;
    const Palette& getColorWheel12() const;
    const Palette& getDoubleRainbow() const;
    const Palette& getMagma() const;
    const Palette& getRainbow() const;
    const Palette& getRainHC() const;
    const Palette& getWhitehot() const;
    const Palette& getHottest() const;

    // The fourteen built-in palettes in the order of the getters above.
    std::vector<std::reference_wrapper<const Palette>> getDefaultPalettes() const;

    // Older names ("gray", "Rainbow HC", "default", any letter case) to built-in names; others unchanged.
    std::string mapMorvaPaletteName(const std::string& name) const;
    // The built-in palette of that (mapped) name, any letter case; null when there is none.
    const Palette* getPaletteByName(const std::string& name) const;

    // The palette of a palette file; empty when the file cannot be read or holds no colour table.
    std::optional<Palette> openPalette(const std::filesystem::path& path) const;

    // The same reading with the reason when there is no palette: std::errc::filename_too_long for a path
    // longer than the reader takes (never cut, which could name another file); otherwise a "VEXO internal"
    // code: the reader's not-found code, its read or size error, or ERR_BAD_DATA for a file without a
    // colour table. A relative path without ".." is also looked for in the library's system folders, but
    // only once a system path has been set (SystemInit): never in a shared temporary folder.
    static Result<Palette> readPaletteFile(const std::filesystem::path& path);

    PaletteManager(const PaletteManager&) = delete;
    PaletteManager& operator=(const PaletteManager&) = delete;

private:
    PaletteManager() = default;
};

}  // namespace morva::image
