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

template <class Shape>
class CResMShapeNode : public CResSysimgBase {
public:
    CResMShapeNode(const char* name, const VEXO::CResourceValue& initial, const MFuncNodeRef& ref)
        : CResSysimgBase(name, initial, kMFuncDefAttr), mRef(ref) {}

    VEXO::RESULT GetImpl(VEXO::CResourceValue& value) const override {
        const SysimgNodeLock lock(mRef.container, mRef.imageType, SysimgNodeLock::kRead,
                                  mRef.container != nullptr);
        if (lock.Result() != VEXO::RES_OK) {
            return lock.Result();
        }
        const auto* shape = dynamic_cast<const Shape*>(mRef.Find());
        return shape != nullptr ? Read(*shape, value) : VEXO::ERR_NOT_FOUND;
    }

    VEXO::RESULT SetImpl(VEXO::CResourceValue& value, bool& changed) override {
        changed = false;
        VEXO::RESULT result = VEXO::RES_OK;
        {
            const SysimgNodeLock lock(mRef.container, mRef.imageType, SysimgNodeLock::kWrite,
                                      mRef.container != nullptr);
            if (lock.Result() != VEXO::RES_OK) {
                return lock.Result();
            }
            auto* shape = dynamic_cast<Shape*>(mRef.Find());
            if (shape == nullptr) {
                return VEXO::ERR_NOT_FOUND;
            }
            result = Write(*shape, value);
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
