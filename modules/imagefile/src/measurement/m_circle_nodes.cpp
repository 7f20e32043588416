// The geometry nodes of circles and ellipses. Like the definition nodes they keep no pointer to their
// function: each access looks it up by type and id, under the image's read lock for a read and its write
// lock for a write.
#include <algorithm>
#include <span>

#include <imagefile/measurement/m_circle.h>
#include <imagefile/measurement/m_ellipse.h>
#include <imagefile/system_image/sysimg_instr.h>
#include <vexo/server_resource.h>

#include "../system_image/sysimg_lock.h"
#include "m_func_access.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

// x, y, then the radius or radii.
enum Kind { kX, kY, kRadius, kRadiusX = kRadius, kRadiusY };

// The geometry of the function found, as x, y, rx, ry (a circle has rx = ry); false when it is no circle or
// ellipse.
bool Geometry(const CMeasureFunc& func, int (&g)[4]) {
    if (const auto* circle = dynamic_cast<const CMCircle*>(&func); circle != nullptr) {
        circle->GetPos(g[kX], g[kY], g[kRadiusX]);
        g[kRadiusY] = g[kRadiusX];
        return true;
    }
    if (const auto* ellipse = dynamic_cast<const CMEllipse*>(&func); ellipse != nullptr) {
        ellipse->GetPos(g[kX], g[kY], g[kRadiusX], g[kRadiusY]);
        return true;
    }
    return false;
}

RESULT Place(CMeasureFunc& func, Kind kind, int value) {
    int g[4] = {CMCircle::kKeep, CMCircle::kKeep, CMCircle::kKeep, CMCircle::kKeep};
    g[kind] = value;
    RESULT placed = VEXO::ERR_UNSUPPORTED;
    if (auto* circle = dynamic_cast<CMCircle*>(&func); circle != nullptr) {
        placed = circle->SetPos(g[kX], g[kY], g[kRadius]);
    } else if (auto* ellipse = dynamic_cast<CMEllipse*>(&func); ellipse != nullptr) {
        placed = ellipse->SetPos(g[kX], g[kY], g[kRadiusX], g[kRadiusY]);
    }
    // Placing the shape where it is already is no failure to the writer.
    return placed == VEXO::ERR_NO_CHANGE ? VEXO::RES_OK : placed;
}

class CResMCircleCoord : public CResSysimgBase {
public:
    CResMCircleCoord(const char* name, Kind kind, const MFuncNodeRef& ref, const CResourceValue& initial)
        : CResSysimgBase(name, initial, kMFuncDefAttr), mKind(kind), mRef(ref) {}

    RESULT GetImpl(CResourceValue& value) const override {
        const MFuncAccess<> access(mRef, SysimgNodeLock::kRead);
        if (access.Result() != VEXO::RES_OK) {
            return access.Result();
        }
        int g[4] = {};
        if (!Geometry(*access.Func(), g)) {
            return VEXO::ERR_NOT_FOUND;
        }
        return value.Set(g[mKind]);
    }

    RESULT SetImpl(CResourceValue& value, bool& changed) override {
        changed = false;
        const MFuncAccess<> access(mRef, SysimgNodeLock::kWrite);
        if (access.Result() != VEXO::RES_OK) {
            return access.Result();
        }
        if (const RESULT placed = Place(*access.Func(), mKind, value.GetInt()); placed != VEXO::RES_OK) {
            return placed;
        }
        if (IMeasureRecord* record = mRef.Record(); record != nullptr) {
            record->MarkUpdated();
        }
        changed = true;
        return VEXO::RES_OK;
    }

private:
    Kind mKind;
    MFuncNodeRef mRef;
};

}  // namespace

RESULT AddMCircleCoordNodes(VEXO::CServerResource* node, const MFuncNodeRef& ref, bool ellipse,
                            const VEXO::CVexoRect& valid) {
    const bool known = !valid.IsEmpty();
    const int spanX = known ? valid.right - valid.left : 0;
    const int spanY = known ? valid.bottom - valid.top : 0;
    struct Coord {
        const char* name;
        Kind kind;
        int minimum;
        int maximum;
    };
    const Coord circle[] = {
        {"x", kX, known ? valid.left : 0, known ? valid.right : 0},
        {"y", kY, known ? valid.top : 0, known ? valid.bottom : 0},
        {"radius", kRadius, known ? 1 : 0, std::min(spanX, spanY)},
    };
    const Coord oval[] = {
        circle[0],
        circle[1],
        {"radiusX", kRadiusX, known ? 1 : 0, spanX},
        {"radiusY", kRadiusY, known ? 1 : 0, spanY},
    };
    const std::span<const Coord> coords =
        ellipse ? std::span<const Coord>(oval) : std::span<const Coord>(circle);
    for (const Coord& c : coords) {
        // Without an image there are no limits to publish.
        const CResourceValue initial = known ? CResourceValue(c.minimum, c.minimum, c.maximum)
                                             : CResourceValue(CResourceValue::RES_VAL_INT32);
        if (const RESULT added = VEXO::AddChild(node, new CResMCircleCoord(c.name, c.kind, ref, initial));
            added != VEXO::RES_OK) {
            return added;
        }
    }
    return VEXO::RES_OK;
}
