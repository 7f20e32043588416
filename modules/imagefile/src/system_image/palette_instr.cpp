// "readFile" and "colors" of the palette part.

#include <imagefile/system_image/palette_instr.h>

#include <cstring>
#include <string>

#include <imagefile/radiometry/palette.h>
#include <imagefile/radiometry/palette_file.h>
#include <imagefile/system_image/palette_data.h>
#include <vexo/opened_node.h>
#include <vexo/platform/syslog.h>

#include "fixed_text.h"
#include "sysimg_lock.h"

using VEXO::CResourcePath;
using VEXO::CResourceValue;
using VEXO::OpenedNode;
using VEXO::RESULT;

namespace {

constexpr unsigned kLoadAttributes = VEXO::CResource::RES_READ_WORLD | VEXO::CResource::RES_WRITE_WORLD |
                                     VEXO::CResource::RES_PERSISTENT | VEXO::CResource::RES_SYNC |
                                     VEXO::CResource::RES_SUBSCR | VEXO::CResource::RES_NO_IMPL_LOCK;
constexpr unsigned kColorsAttributes =
    VEXO::CResource::RES_READ | VEXO::CResource::RES_SUBSCR | VEXO::CResource::RES_NO_IMPL_LOCK;

// The settings of the current palette that a new palette keeps.
struct KeptSetting {
    const char* node;
    std::size_t offset;
};
constexpr KeptSetting kKeptSettings[] = {
    {"reversed", offsetof(PALETTE_DATA_T, reversed)},
    {"useExtremes", offsetof(PALETTE_DATA_T, useExtremes)},
    {"useUnderOverflow", offsetof(PALETTE_DATA_T, useUnderOverflow)},
};

// A name that stays inside the folder it is looked up in: no folder part, no "..".
bool IsBareName(const char* name) {
    return VEXO::IsContainedPaletteName(name) && std::strchr(name, '/') == nullptr &&
           std::strcmp(name, ".") != 0;
}

bool IsResultCode(RESULT result) {
    return (result & 0xFF000000u) == 0x64000000u;
}

// Reads the bare name from the palette folders, in their order; only those, never the working folder.
bool ReadFromPaletteFolders(VEXO::CPalette& palette, const char* name) {
    const VEXO::PaletteFolders folders = VEXO::DefaultPaletteFolders();
    const bool hasExtension = std::strchr(name, '.') != nullptr;
    for (const std::string* folder : {&folders.system, &folders.binaryEtc}) {
        if (folder->empty()) {
            continue;
        }
        const std::string path = *folder + "/" + name + (hasExtension ? "" : ".pal");
        const RESULT read = palette.ReadFile(path.c_str(), VEXO::PaletteFolders{});
        if (read == VEXO::CPalette::kFileNotFound) {
            continue;
        }
        if (IsResultCode(read) || palette.GetPaletteData() == nullptr) {
            return false;
        }
        // The record names the file as the client did, not by where it was found.
        sysimg::SetFixedText(palette.GetPaletteData()->filename, name);
        return true;
    }
    return false;
}

}  // namespace

CResSysimgPaletteLoad::CResSysimgPaletteLoad(const CResourcePath& path)
    : CResSysimgBase(path, CResourceValue(kDefault), kLoadAttributes) {}

RESULT CResSysimgPaletteLoad::SetImpl(CResourceValue& value, bool& changed) {
    const char* name = value.GetAscii();
    VEXO::CPalette palette;
    if (std::strcmp(name, kDefault) == 0) {
        if (palette.DefaultRamp() != VEXO::RES_OK) {
            return VEXO::ERR_CANT_READ_FILE;
        }
    } else if (!IsBareName(name)) {
        VEXO::SysLogExt::PrintF(2, "%s(name=%s): not a palette name", __PRETTY_FUNCTION__, name);
        return VEXO::ERR_CANT_READ_FILE;
    } else if (!ReadFromPaletteFolders(palette, name)) {
        return VEXO::ERR_CANT_READ_FILE;
    }

    OpenedNode part;
    RESULT result = OpenParent(part.out());
    if (result != VEXO::RES_OK) {
        return result;
    }
    auto* header = reinterpret_cast<unsigned char*>(palette.GetPaletteData());
    OpenedNode settings;
    if (part->OpenChild(CResourcePath("paletteData"), settings.out()) == VEXO::RES_OK) {
        for (const KeptSetting& kept : kKeptSettings) {
            OpenedNode node;
            CResourceValue current;
            if (settings->OpenChild(CResourcePath(kept.node), node.out()) == VEXO::RES_OK &&
                node->Get(current) == VEXO::RES_OK) {
                header[kept.offset] = static_cast<unsigned char>(current.GetInt());
            }
        }
    }
    CResourceValue record;
    result = palette.GetAsResourceValue(record, CResourceValue::COPY_REFERENCE);
    if (result != VEXO::RES_OK) {
        return result;
    }
    OpenedNode rawData;
    result = part->OpenChild(CResourcePath("rawData"), rawData.out());
    if (result != VEXO::RES_OK) {
        return result;
    }
    result = rawData->Set(record);
    if (result != VEXO::RES_OK) {
        return result;
    }
    Lock();
    result = CServerResource::SetImpl(value, changed);
    Unlock();
    return result;
}

CResSysimgPaletteColors::CResSysimgPaletteColors(const CResourcePath& path, CSystemImageContainer* container,
                                                 SYSIMG_TYPE_T imageType)
    : CResSysimgBase(path, CResourceValue::RES_VAL_TRANSPARENT, kColorsAttributes),
      mRef{SYSIMG_PALETTE_DATA, container, imageType} {}

RESULT CResSysimgPaletteColors::GetImpl(CResourceValue& value) const {
    const SysimgNodeLock lock(mRef.container, mRef.imageType, SysimgNodeLock::kRead, true);
    if (lock.Result() != VEXO::RES_OK) {
        return lock.Result();
    }
    auto* palette = dynamic_cast<CPaletteData*>(mRef.Part());
    const PALETTE_DATA_T* header = palette != nullptr ? palette->GetPaletteData() : nullptr;
    if (header == nullptr || header->noOfColors == 0) {
        return VEXO::ERR_BAD_DATA;
    }
    const unsigned bytes = header->noOfColors * static_cast<unsigned>(records::kPaletteColorSize);
    return value.Set(reinterpret_cast<const char*>(palette->GetPaletteColors()), bytes,
                     CResourceValue::COPY_OWN, records::kPaletteDataRevision);
}
