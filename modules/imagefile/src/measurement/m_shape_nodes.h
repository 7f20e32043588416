#pragma once
// The geometry nodes of the line and the polyline. Like the definition nodes, a node keeps no pointer to
// its shape: each access looks it up by type and id (a removed shape answers ERR_NOT_FOUND), reads under the
// image's read lock and writes under its write lock.

#include <imagefile/measurement/m_func_nodes.h>
#include <imagefile/measurement/measure_func.h>
#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/vexo_rect.h>
#include <vexo/resource_value.h>

#include "../system_image/sysimg_lock.h"
#include "m_func_access.h"

template <class Shape>
class CResMShapeNode : public CResSysimgBase {
public:
    CResMShapeNode(const char* name, const VEXO::CResourceValue& initial, const MFuncNodeRef& ref)
        : CResSysimgBase(name, initial, kMFuncDefAttr), mRef(ref) {}

    VEXO::RESULT GetImpl(VEXO::CResourceValue& value) const override {
        const MFuncAccess<Shape> access(mRef, SysimgNodeLock::kRead);
        return access.Result() != VEXO::RES_OK ? access.Result() : Read(*access.Func(), value);
    }

    VEXO::RESULT SetImpl(VEXO::CResourceValue& value, bool& changed) override {
        changed = false;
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
            if (result == VEXO::RES_OK && mRef.Record() != nullptr) {
                mRef.Record()->MarkUpdated();
            }
        }
        changed = result == VEXO::RES_OK;
        return result;
    }

protected:
    virtual VEXO::RESULT Read(const Shape& shape, VEXO::CResourceValue& value) const = 0;
    virtual VEXO::RESULT Write(Shape& shape, const VEXO::CResourceValue& value) = 0;

private:
    MFuncNodeRef mRef;
};

// "x1", "y1", "x2", "y2", "curPos", "linePos", limited to the valid area (0..0 without a container).
VEXO::RESULT AddMLineNodes(VEXO::CServerResource* node, const MFuncNodeRef& ref, const VEXO::CVexoRect& valid,
                           bool limited);
// "curPos" and "points"; the "points" node is handed back open in points (null when it cannot be added).
VEXO::RESULT AddMPolylineNodes(VEXO::CServerResource* node, const MFuncNodeRef& ref,
                               VEXO::CServerResource*& points);
