#pragma once
// Read-only views of one result of the image's results part: each read finds the result of the node's
// function type and id afresh under the image's read lock and shows one value of it, so a view never holds
// a copy that could go stale. A missing container or result answers ERR_BAD_POINTER. Only get is theirs: the
// attribute word grants nobody the set right, so a write through the tree is refused (ERR_UNSUPPORTED) and
// the results change only through their own operations.

#include <imagefile/measurement/measure_func_types.h>
#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/system_image/system_image_types.h>
#include <vexo/resource_value.h>

class CMeasureFuncResult;
class CSystemImageContainer;

class CResMFuncResultBase : public CResSysimgBase {
public:
    static constexpr unsigned kAttr = 0x111;

    VEXO::RESULT GetImpl(VEXO::CResourceValue& value) const final;

protected:
    CResMFuncResultBase(const VEXO::CResourcePath& path, const VEXO::CResourceValue& initial,
                        MFUNC_TYPE_T type, unsigned id, MFRidEnum resultId, CSystemImageContainer* container,
                        SYSIMG_TYPE_T imageType);
    // Reads the view's value from the result, under the lock.
    virtual VEXO::RESULT Read(const CMeasureFuncResult& result, VEXO::CResourceValue& value) const = 0;
    MFRidEnum ResultId() const { return mResultId; }

private:
    MFUNC_TYPE_T mType;
    unsigned mId;
    MFRidEnum mResultId;
    CSystemImageContainer* mContainer;
    SYSIMG_TYPE_T mImageType;
};

// The result in Kelvin.
class CResMFuncResultTemp final : public CResMFuncResultBase {
public:
    CResMFuncResultTemp(const VEXO::CResourcePath& path, MFUNC_TYPE_T type, unsigned id, MFRidEnum resultId,
                        CSystemImageContainer* container, SYSIMG_TYPE_T imageType);

protected:
    VEXO::RESULT Read(const CMeasureFuncResult& result, VEXO::CResourceValue& value) const override;
};

// The result in signal units.
class CResMFuncResultDouble final : public CResMFuncResultBase {
public:
    CResMFuncResultDouble(const VEXO::CResourcePath& path, MFUNC_TYPE_T type, unsigned id, MFRidEnum resultId,
                          CSystemImageContainer* container, SYSIMG_TYPE_T imageType);

protected:
    VEXO::RESULT Read(const CMeasureFuncResult& result, VEXO::CResourceValue& value) const override;
};

// The result in signal units, truncated toward zero.
class CResMFuncResultInt final : public CResMFuncResultBase {
public:
    CResMFuncResultInt(const VEXO::CResourcePath& path, MFUNC_TYPE_T type, unsigned id, MFRidEnum resultId,
                       CSystemImageContainer* container, SYSIMG_TYPE_T imageType);

protected:
    VEXO::RESULT Read(const CMeasureFuncResult& result, VEXO::CResourceValue& value) const override;
};

// x or y of an area's maximum or minimum position: ERR_BAD_POINTER for a result that is no area result,
// ERR_UNDEFINED_STATE for a position nobody measured.
class CResMFuncResultCoord final : public CResMFuncResultBase {
public:
    enum TYPE_T { kX = 0, kY = 1 };

    CResMFuncResultCoord(const VEXO::CResourcePath& path, MFUNC_TYPE_T type, unsigned id, MFRidEnum resultId,
                         TYPE_T coord, CSystemImageContainer* container, SYSIMG_TYPE_T imageType);

protected:
    VEXO::RESULT Read(const CMeasureFuncResult& result, VEXO::CResourceValue& value) const override;

private:
    TYPE_T mCoord;
};

// The state mark of the result, narrow or wide.
class CResMFuncResultAsciiFilter final : public CResMFuncResultBase {
public:
    CResMFuncResultAsciiFilter(const VEXO::CResourcePath& path, MFUNC_TYPE_T type, unsigned id,
                               MFRidEnum resultId, CSystemImageContainer* container, SYSIMG_TYPE_T imageType);

protected:
    VEXO::RESULT Read(const CMeasureFuncResult& result, VEXO::CResourceValue& value) const override;
};
class CResMFuncResultUnicodeFilter final : public CResMFuncResultBase {
public:
    CResMFuncResultUnicodeFilter(const VEXO::CResourcePath& path, MFUNC_TYPE_T type, unsigned id,
                                 MFRidEnum resultId, CSystemImageContainer* container,
                                 SYSIMG_TYPE_T imageType);

protected:
    VEXO::RESULT Read(const CMeasureFuncResult& result, VEXO::CResourceValue& value) const override;
};
