#pragma once
// The geometry nodes of the shapes. Like the definition nodes, a node keeps no pointer to its shape: each
// access looks it up by type and id (a removed shape answers ERR_NOT_FOUND), reads under the image's read
// lock and writes under its write lock.

#include <imagefile/measurement/m_func_nodes.h>
#include <imagefile/measurement/measure_func.h>
#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/vexo_rect.h>
#include <vexo/resource_value.h>

#include "../system_image/sysimg_lock.h"
#include "m_func_access.h"

// When a write tells the measurement part that it changed.
enum class MShapeMark {
    kFound,    // whenever the shape was found, whatever it answered
    kSuccess,  // only when the shape took the write
    kNever,
};

template <class Shape>
class CResMShapeNode : public CResSysimgBase {
public:
    CResMShapeNode(const char* name, const VEXO::CResourceValue& initial, const MFuncNodeRef& ref,
                   unsigned attributes = kMFuncDefAttr, MShapeMark mark = MShapeMark::kFound)
        : CResSysimgBase(name, initial, attributes), mRef(ref), mMark(mark) {}

    VEXO::RESULT GetImpl(VEXO::CResourceValue& value) const override {
        const MFuncAccess<Shape> access(mRef, SysimgNodeLock::kRead);
        return access.Result() != VEXO::RES_OK ? access.Result() : Read(*access.Func(), value);
    }

    VEXO::RESULT SetImpl(VEXO::CResourceValue& value, bool& changed) override {
        changed = false;
        // A value outside the node's published limits never reaches the image.
        if (const VEXO::RESULT limited = CheckLimits(value); limited != VEXO::RES_OK) {
            return limited;
        }
        VEXO::RESULT result = VEXO::RES_OK;
        {
            const MFuncAccess<Shape> access(mRef, SysimgNodeLock::kWrite);
            if (access.Result() != VEXO::RES_OK) {
                return access.Result();
            }
            result = Write(*access.Func(), value);
            // Moving a shape where it is already is no failure to the writer.
            if (result == VEXO::ERR_NO_CHANGE) {
                result = VEXO::RES_OK;
            }
            // The part's change counter belongs to the image: it moves under the write lock.
            if (mMark == MShapeMark::kFound || (mMark == MShapeMark::kSuccess && result == VEXO::RES_OK)) {
                if (IMeasureRecord* record = mRef.Record(); record != nullptr) {
                    record->MarkUpdated();
                }
            }
        }
        changed = result == VEXO::RES_OK;
        return result;
    }

protected:
    virtual VEXO::RESULT Read(const Shape& shape, VEXO::CResourceValue& value) const = 0;
    virtual VEXO::RESULT Write(Shape& shape, const VEXO::CResourceValue& value) = 0;

private:
    // The node's limits never change after construction, so reading them needs no lock.
    VEXO::RESULT CheckLimits(const VEXO::CResourceValue& value) const {
        const VEXO::CResourceValue& stored = StoredValue();
        int minimum = 0;
        int maximum = 0;
        if (stored.Type() != VEXO::CResourceValue::RES_VAL_INT32 ||
            value.Type() != VEXO::CResourceValue::RES_VAL_INT32 || !stored.HasLimits() ||
            stored.GetLimits(minimum, maximum) != VEXO::RES_OK) {
            return VEXO::RES_OK;
        }
        const int v = value.GetInt();
        return v < minimum || v > maximum ? VEXO::ERR_OUT_OF_RANGE : VEXO::RES_OK;
    }

    MFuncNodeRef mRef;
    MShapeMark mMark;
};

// "x", "y" of a spot, limited to the valid area's columns and rows (no limits for an empty area).
VEXO::RESULT AddMSpotCoordNodes(VEXO::CServerResource* node, const MFuncNodeRef& ref,
                                const VEXO::CVexoRect& valid);
// One spot coordinate node (which 0: x, 1: y), limited to lower..upper when limited.
VEXO::CServerResource* MakeMSpotCoordNode(int which, bool limited, int lower, int upper,
                                          const MFuncNodeRef& ref);
// "x1", "y1", "x2", "y2", "curPos", "linePos", limited to the valid area (0..0 without a container).
VEXO::RESULT AddMLineNodes(VEXO::CServerResource* node, const MFuncNodeRef& ref, const VEXO::CVexoRect& valid,
                           bool limited);
// "curPos" and "points"; the "points" node is handed back open in points (null when it cannot be added).
VEXO::RESULT AddMPolylineNodes(VEXO::CServerResource* node, const MFuncNodeRef& ref,
                               VEXO::CServerResource*& points);
