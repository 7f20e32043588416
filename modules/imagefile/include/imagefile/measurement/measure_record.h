#pragma once
// What a measurement function asks of the record that holds the image's functions (the measurement data
// part): which function is the image's reference and the delta it measured, and the frame the raw pixels
// are laid out in, and which function a tree node of a type and id stands for. The record implements it;
// CMeasureRecordState is the plain state that answers it, for a record to keep and for functions used without
// an image.

#include <cstdint>
#include <span>

#include <imagefile/measurement/measure_func_types.h>
#include <imagefile/radiometry/temperature.h>
#include <imagefile/vexo_rect.h>
#include <vexo/result_codes.h>

class CMarkerBaseList;
class CMeasureFunc;

class IMeasureRecord {
public:
    virtual ~IMeasureRecord() = default;

    // MFUNC_NONE and 0 when there is no reference function.
    virtual void GetReferenceFunc(MFUNC_TYPE_T& type, unsigned& id) const = 0;
    virtual VEXO::RESULT SetReferenceFunc(MFUNC_TYPE_T type, unsigned id) = 0;
    // The reference function's result minus its reference temperature, in Kelvin (0 K: no correction).
    virtual VEXO::CTemperature GetReferenceTempDelta() const = 0;
    virtual VEXO::RESULT SetReferenceTempDelta(const VEXO::CTemperature& delta) = 0;
    // The raw pixel array is this rectangle's width wide.
    virtual VEXO::CVexoRect GetFramebufRect() const = 0;
    // The record's function of this type and id; null when it holds none (a node's function was removed).
    virtual CMeasureFunc* GetMFunc(MFUNC_TYPE_T type, unsigned id) const = 0;
    // The functions in evaluation order; null when the record keeps no list.
    virtual CMarkerBaseList* GetMFuncList() = 0;
    // A node changed a function's definition.
    virtual void MarkUpdated() = 0;
    // The valid grid: one byte per frame pixel, 0 leaving the pixel out; empty without a valid grid.
    virtual std::span<const std::uint8_t> GetGridMap() const { return {}; }
    // Whether type-3 functions are ellipses (their folder is then "mellipse").
    virtual bool GetUseEllipse() const { return false; }
};

class CMeasureRecordState : public IMeasureRecord {
public:
    void GetReferenceFunc(MFUNC_TYPE_T& type, unsigned& id) const override {
        type = mRefType;
        id = mRefId;
    }
    VEXO::RESULT SetReferenceFunc(MFUNC_TYPE_T type, unsigned id) override {
        mRefType = type;
        mRefId = id;
        return VEXO::RES_OK;
    }
    VEXO::CTemperature GetReferenceTempDelta() const override { return mRefDelta; }
    VEXO::RESULT SetReferenceTempDelta(const VEXO::CTemperature& delta) override {
        mRefDelta = delta;
        return VEXO::RES_OK;
    }
    VEXO::CVexoRect GetFramebufRect() const override { return mFramebuf; }
    void SetFramebufRect(const VEXO::CVexoRect& rect) { mFramebuf = rect; }
    // The plain state holds no functions.
    CMeasureFunc* GetMFunc(MFUNC_TYPE_T /*type*/, unsigned /*id*/) const override { return nullptr; }
    CMarkerBaseList* GetMFuncList() override { return nullptr; }
    void MarkUpdated() override {}
    std::span<const std::uint8_t> GetGridMap() const override { return mGridMap; }
    // Not owned; a map shorter than the frame is not applied.
    void SetGridMap(std::span<const std::uint8_t> map) { mGridMap = map; }
    bool GetUseEllipse() const override { return mUseEllipse; }
    void SetUseEllipse(bool use) { mUseEllipse = use; }

private:
    MFUNC_TYPE_T mRefType = MFUNC_NONE;
    unsigned mRefId = 0;
    VEXO::CTemperature mRefDelta{0.0};
    VEXO::CVexoRect mFramebuf;
    std::span<const std::uint8_t> mGridMap;
    bool mUseEllipse = false;
};
