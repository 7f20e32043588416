#include <image/palette_manager.h>

#include <formats/alpha/errors.h>
#include <image/system_init.h>
#include <imagefile/radiometry/palette.h>
#include <imagefile/radiometry/palette_file.h>
#include <morva/strings.h>
#include <vexo/result_codes.h>
#include <vexo/system_config.h>

#include <cstdint>
#include <cstring>
#include <system_error>
#include <utility>

#include "builtin_palettes.h"

namespace morva::image {

namespace {

Ycbcr fromYCrCb(std::uint8_t y, std::uint8_t cr, std::uint8_t cb) {
    return {y, cb, cr};
}

// A reader that made a colour table, as a palette; the header's special colours are Y, Cr, Cb.
Palette fromReader(const VEXO::CPalette& reader) {
    const PALETTE_DATA_T& header = *reader.GetPaletteData();
    Palette palette;
    palette.name.assign(header.description, ::strnlen(header.description, sizeof header.description));
    palette.stretch = header.stretch;
    palette.method = PaletteMethod{header.method == 1 ? 1 : 0};
    palette.overflowColor = fromYCrCb(header.overflowColorY, header.overflowColorCr, header.overflowColorCb);
    palette.underflowColor =
        fromYCrCb(header.underflowColorY, header.underflowColorCr, header.underflowColorCb);
    palette.aboveSpanColor =
        fromYCrCb(header.aboveSpanColorY, header.aboveSpanColorCr, header.aboveSpanColorCb);
    palette.belowSpanColor =
        fromYCrCb(header.belowSpanColorY, header.belowSpanColorCr, header.belowSpanColorCb);
    palette.isothermColor1 =
        fromYCrCb(header.isotherm1ColorY, header.isotherm1ColorCr, header.isotherm1ColorCb);
    palette.isothermColor2 =
        fromYCrCb(header.isotherm2ColorY, header.isotherm2ColorCr, header.isotherm2ColorCb);
    // The table's entries are Y, Cb, Cr already; the reader's count never exceeds what it allocated.
    const YCBCR_T* colors = reader.GetPaletteColors();
    const unsigned count = reader.GetNoOfColors();
    palette.colors.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        palette.colors.push_back({colors[i].Y, colors[i].Cb, colors[i].Cr});
    }
    return palette;
}

// Without a system path the library's folders default to places this process does not own, so a bare
// name is then looked for nowhere but where it points.
VEXO::PaletteFolders lookupFolders() {
    VEXO::PaletteFolders folders;
    if (!SystemInit::instance().getSystemPath().empty()) {
        folders.system = getSysPath();
        folders.binaryEtc = getBinaryPath();
    }
    return folders;
}

}  // namespace

PaletteManager& PaletteManager::instance() {
    static PaletteManager manager;
    return manager;
}

const Palette& PaletteManager::getIron() const {
    return builtin::palette(builtin::Id::iron);
}
const Palette& PaletteManager::getGlacier() const {
    return builtin::palette(builtin::Id::glacier);
}
const Palette& PaletteManager::getBlackhot() const {
    return builtin::palette(builtin::Id::blackhot);
}
const Palette& PaletteManager::getBw() const {
    return builtin::palette(builtin::Id::bw);
}
const Palette& PaletteManager::getColdest() const {
    return builtin::palette(builtin::Id::coldest);
}
const Palette& PaletteManager::getColorWheelRedhot() const {
    return builtin::palette(builtin::Id::colorWheelRedhot);
}
const Palette& PaletteManager::getColorWheel6() const {
    return builtin::palette(builtin::Id::colorWheel6);
}
const Palette& PaletteManager::getColorWheel12() const {
    return builtin::palette(builtin::Id::colorWheel12);
}
const Palette& PaletteManager::getDoubleRainbow() const {
    return builtin::palette(builtin::Id::doubleRainbow);
}
const Palette& PaletteManager::getMagma() const {
    return builtin::palette(builtin::Id::magma);
}
const Palette& PaletteManager::getRainbow() const {
    return builtin::palette(builtin::Id::rainbow);
}
const Palette& PaletteManager::getRainHC() const {
    return builtin::palette(builtin::Id::rainHC);
}
const Palette& PaletteManager::getWhitehot() const {
    return builtin::palette(builtin::Id::whitehot);
}
const Palette& PaletteManager::getHottest() const {
    return builtin::palette(builtin::Id::hottest);
}

std::vector<std::reference_wrapper<const Palette>> PaletteManager::getDefaultPalettes() const {
    std::vector<std::reference_wrapper<const Palette>> palettes;
    palettes.reserve(builtin::kCount);
    for (int id = 0; id < builtin::kCount; ++id) {
        palettes.emplace_back(builtin::palette(static_cast<builtin::Id>(id)));
    }
    return palettes;
}

std::string PaletteManager::mapMorvaPaletteName(const std::string& name) const {
    if (equalCaseInsensitive(name, "gray")) {
        return getBw().name;
    }
    if (equalCaseInsensitive(name, "Rainbow HC")) {
        return getRainHC().name;
    }
    if (equalCaseInsensitive(name, "default")) {
        return getBw().name;
    }
    return name;
}

const Palette* PaletteManager::getPaletteByName(const std::string& name) const {
    const std::string mapped = mapMorvaPaletteName(name);
    for (const Palette& palette : getDefaultPalettes()) {
        if (equalCaseInsensitive(palette.name, mapped)) {
            return &palette;
        }
    }
    return nullptr;
}

std::optional<Palette> PaletteManager::openPalette(const std::filesystem::path& path) const {
    Result<Palette> read = readPaletteFile(path);
    if (!read) {
        return std::nullopt;
    }
    return std::move(read).value();
}

Result<Palette> PaletteManager::readPaletteFile(const std::filesystem::path& path) {
    const std::string name = path.string();
    if (name.size() > VEXO::kMaxPalettePathChars) {
        return std::make_error_code(std::errc::filename_too_long);
    }
    VEXO::CPalette reader;
    const VEXO::RESULT code = reader.ReadFile(name.c_str(), lookupFolders());
    if (reader.GetPaletteData() != nullptr) {
        return fromReader(reader);
    }
    // Without a table the answer is the not-found code (which a file with nothing in it gives too), a
    // read or size error, out of memory, or a mask of missing sections.
    if (code == VEXO::CPalette::kFileNotFound) {
        return formats::alpha::make_error_code(VEXO::ERR_FILE_NOT_FOUND);
    }
    return formats::alpha::make_error_code(code > VEXO::PALETTE_MISSING_ALL ? code : VEXO::ERR_BAD_DATA);
}

}  // namespace morva::image
