#pragma once
// One access of a tree node to its function under the image's lock (none for a node without a container):
// the function found by type and id, of the class the node serves.

#include <imagefile/measurement/m_func_nodes.h>
#include <imagefile/measurement/measure_func.h>
#include <vexo/result_codes.h>

#include "../system_image/sysimg_lock.h"

template <class Shape = CMeasureFunc>
class MFuncAccess {
public:
    MFuncAccess(const MFuncNodeRef& ref, SysimgNodeLock::Side side)
        : mLock(ref.container, ref.imageType, side, ref.container != nullptr) {
        if (mLock.Result() == VEXO::RES_OK) {
            mFunc = dynamic_cast<Shape*>(ref.Find());
        }
    }
    // The lock's failure, else ERR_NOT_FOUND without the function (or one of another class).
    VEXO::RESULT Result() const {
        if (mLock.Result() != VEXO::RES_OK) {
            return mLock.Result();
        }
        return mFunc == nullptr ? VEXO::ERR_NOT_FOUND : VEXO::RES_OK;
    }
    Shape* Func() const { return mFunc; }
    void Release() { mLock.Release(); }

private:
    SysimgNodeLock mLock;
    Shape* mFunc = nullptr;
};
