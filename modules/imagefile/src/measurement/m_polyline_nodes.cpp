// The polyline's geometry nodes.
#include <cstring>
#include <vector>

#include <imagefile/measurement/m_polyline.h>
#include <vexo/server_resource.h>

#include "m_shape_nodes.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

// "curPos": the cursor, which must stay below the pixel count.
class CResMPolyLineCursorPos : public CResMShapeNode<CMPolyLine> {
public:
    explicit CResMPolyLineCursorPos(const MFuncNodeRef& ref)
        : CResMShapeNode("curPos", CResourceValue(0, 0, 0x7fffffff), ref) {}

protected:
    RESULT Read(const CMPolyLine& poly, CResourceValue& value) const override {
        return value.Set(static_cast<int>(poly.GetCurPos()));
    }
    RESULT Write(CMPolyLine& poly, const CResourceValue& value) override {
        // The node's limits keep the cursor at 0 or above.
        return poly.SetCurPos(static_cast<unsigned>(value.GetInt()));
    }
};

// "points": the point list as packed 4-byte records; a written list goes through SetPointsData.
class CResMPolyLinePoints : public CResMShapeNode<CMPolyLine> {
public:
    explicit CResMPolyLinePoints(const MFuncNodeRef& ref)
        : CResMShapeNode("points",
                         CResourceValue(nullptr, 0, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE),
                         ref) {}

protected:
    RESULT Read(const CMPolyLine& poly, CResourceValue& value) const override {
        const auto points = poly.GetPoints();
        return value.Set(reinterpret_cast<const char*>(points.data()),
                         static_cast<unsigned>(points.size_bytes()), CResourceValue::COPY_OWN, 0);
    }
    RESULT Write(CMPolyLine& poly, const CResourceValue& value) override {
        char* bytes = nullptr;
        unsigned size = 0;
        if (const RESULT got = value.GetAsTransparent(&bytes, size, CResourceValue::COPY_OWN);
            got != VEXO::RES_OK) {
            return got;
        }
        // Only whole points: a cut one would be read from bytes that were never written.
        if (size % sizeof(MF_POLYPT_FUNC_DEF_DATA_T) != 0) {
            delete[] bytes;
            return VEXO::ERR_BAD_DATA;
        }
        std::vector<MF_POLYPT_FUNC_DEF_DATA_T> points(size / sizeof(MF_POLYPT_FUNC_DEF_DATA_T));
        if (!points.empty()) {
            std::memcpy(points.data(), bytes, size);
        }
        delete[] bytes;
        return poly.SetPointsData(points.data(), static_cast<unsigned>(points.size()));
    }
};

}  // namespace

RESULT AddMPolylineNodes(VEXO::CServerResource* node, const MFuncNodeRef& ref,
                         VEXO::CServerResource*& points) {
    if (const RESULT added = VEXO::AddChild(node, new CResMPolyLineCursorPos(ref)); added != VEXO::RES_OK) {
        return added;
    }
    auto* made = new CResMPolyLinePoints(ref);
    if (const RESULT added = VEXO::AddChildAndOpen(node, made); added != VEXO::RES_OK) {
        return added;
    }
    points = made;
    return VEXO::RES_OK;
}
