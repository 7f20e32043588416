#pragma once
// The visible-parameter list nodes: "list" and "listPushed" make every created child an entry with a
// "param" leaf; "param" holds a path below "image.sysimg" and accepts only one that names an existing value
// node there. Both mark the visible-parameters part of their image updated on a change.

#include <imagefile/system_image/sysimg_instr.h>

class CResVisibleParamsEntry : public CResSysimgBase {
public:
    CResVisibleParamsEntry(const VEXO::CResourcePath& path, CSystemImageContainer* container,
                           SYSIMG_TYPE_T imageType);
    VEXO::RESULT CreateImpl(VEXO::CServerResource* entry) override;

private:
    SysimgPartRef mRef;
};

class CResVisibleParam : public CResSysimgBase {
public:
    CResVisibleParam(const VEXO::CResourcePath& path, CSystemImageContainer* container,
                     SYSIMG_TYPE_T imageType);
    // ERR_BAD_DATA for anything but the path of an existing value node below "image.sysimg".
    VEXO::RESULT SetImpl(VEXO::CResourceValue& value, bool& changed) override;

    // Whether text is a relative path of plain elements: not empty, no empty element (so neither a leading
    // dot, which would make it absolute, nor ".."), no blank or control character.
    static bool IsPlainRelativePath(const char* text);

private:
    SysimgPartRef mRef;
};
