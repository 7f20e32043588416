#pragma once
// The pixel nodes of the overlay and colour-scheme parts: "overlayPixels" under "imageOverlayData" and
// "pixelMask" under "altColorSchemeData". Both take the image lock on every access.

#include <imagefile/system_image/sysimg_instr.h>

// The overlay's compressed pixel block. Writing keeps the part's header (or, without an overlay, a fresh
// one: endianTest 0x0035, format 1, visible 1) and inserts it with the given block.
class CResSysimgImageOverlayPixels : public CResSysimgBase {
public:
    CResSysimgImageOverlayPixels(const VEXO::CResourcePath& path, SYSIMG_PART_NAME_T slot,
                                 CSystemImageContainer* container, SYSIMG_TYPE_T imageType);
    VEXO::RESULT GetImpl(VEXO::CResourceValue& value) const override;
    VEXO::RESULT SetImpl(VEXO::CResourceValue& value, bool& changed) override;

private:
    SysimgPartRef mRef;
};

// The colour scheme's mask block, read raw. A write of more than 32 contiguous bytes replaces the mask;
// anything shorter is ignored.
class CResSysimgAltColorMaskPixels : public CResSysimgBase {
public:
    CResSysimgAltColorMaskPixels(const VEXO::CResourcePath& path, CSystemImageContainer* container,
                                 SYSIMG_TYPE_T imageType);
    VEXO::RESULT GetImpl(VEXO::CResourceValue& value) const override;
    VEXO::RESULT SetImpl(VEXO::CResourceValue& value, bool& changed) override;

private:
    SysimgPartRef mRef;
};
