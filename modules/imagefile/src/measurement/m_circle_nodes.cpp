// The geometry nodes of circles and ellipses.
#include <algorithm>
#include <span>

#include <imagefile/measurement/m_circle.h>
#include <imagefile/measurement/m_ellipse.h>
#include <vexo/server_resource.h>

#include "m_shape_nodes.h"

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
    RESULT placed = VEXO::ERR_NOT_FOUND;
    if (auto* circle = dynamic_cast<CMCircle*>(&func); circle != nullptr) {
        placed = circle->SetPos(g[kX], g[kY], g[kRadius]);
    } else if (auto* ellipse = dynamic_cast<CMEllipse*>(&func); ellipse != nullptr) {
        placed = ellipse->SetPos(g[kX], g[kY], g[kRadiusX], g[kRadiusY]);
    }
    return placed;
}

// Circles and ellipses share the function type; the node serves whichever the type and id find, under the
// lock of the node's own image.
class CResMCircleCoord final : public CResMShapeNode<CMeasureFunc> {
public:
    CResMCircleCoord(const char* name, Kind kind, const MFuncNodeRef& ref, const CResourceValue& initial)
        : CResMShapeNode(name, initial, ref), mKind(kind) {}

protected:
    RESULT Read(const CMeasureFunc& func, CResourceValue& value) const override {
        int g[4] = {};
        if (!Geometry(func, g)) {
            return VEXO::ERR_NOT_FOUND;
        }
        return value.Set(g[mKind]);
    }
    RESULT Write(CMeasureFunc& func, const CResourceValue& value) override {
        return Place(func, mKind, value.GetInt());
    }

private:
    Kind mKind;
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
