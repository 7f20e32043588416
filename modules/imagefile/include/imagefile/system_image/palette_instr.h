#pragma once
// Tree nodes of the palette part: "readFile" loads a palette file (or the default palette) into the part,
// "colors" reads its colour table.

#include <imagefile/system_image/sysimg_instr.h>

// "readFile" under the palette part node. Takes "(default)" or the bare name of a palette file in the
// palette folders (no '/', no "..": a client cannot make it read elsewhere). A palette that loads goes to
// the sibling "rawData" keeping the current "reversed", "useExtremes" and "useUnderOverflow"; only then the
// name becomes the node's value. A name refused or a file that does not load: ERR_CANT_READ_FILE.
class CResSysimgPaletteLoad : public CResSysimgBase {
public:
    static constexpr const char* kDefault = "(default)";

    explicit CResSysimgPaletteLoad(const VEXO::CResourcePath& path);
    VEXO::RESULT SetImpl(VEXO::CResourceValue& value, bool& changed) override;
};

// "colors" under "paletteData": a copy of the colour table, 3 bytes per colour, revision 105.
class CResSysimgPaletteColors : public CResSysimgBase {
public:
    CResSysimgPaletteColors(const VEXO::CResourcePath& path, CSystemImageContainer* container,
                            SYSIMG_TYPE_T imageType);
    VEXO::RESULT GetImpl(VEXO::CResourceValue& value) const override;

private:
    SysimgPartRef mRef;
};
