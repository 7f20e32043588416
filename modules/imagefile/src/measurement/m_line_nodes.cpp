// The line's geometry nodes.
#include <algorithm>

#include <imagefile/measurement/m_line.h>
#include <vexo/server_resource.h>

#include "m_shape_nodes.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

class CResMLineCoord : public CResMShapeNode<CMLine> {
public:
    enum Kind { kX1, kY1, kX2, kY2, kCurPos, kLinePos };

    CResMLineCoord(const char* name, Kind kind, int minimum, int maximum, const MFuncNodeRef& ref)
        : CResMShapeNode(name, CResourceValue(minimum, minimum, maximum), ref), mKind(kind) {}

protected:
    RESULT Read(const CMLine& line, CResourceValue& value) const override {
        int pos[4] = {};
        unsigned cursor = 0;
        line.GetPos(pos[0], pos[1], pos[2], pos[3], cursor);
        switch (mKind) {
            case kCurPos:
                return value.Set(static_cast<int>(cursor));
            case kLinePos:
                return value.Set(pos[0] == pos[2] ? pos[0] : pos[1]);
            default:
                return value.Set(pos[mKind]);
        }
    }

    RESULT Write(CMLine& line, const CResourceValue& value) override {
        const int v = value.GetInt();
        constexpr int K = CMLine::kKeep;
        switch (mKind) {
            case kX1:
                return line.SetPos(v, K, K, K, K);
            case kY1:
                return line.SetPos(K, v, K, K, K);
            case kX2:
                return line.SetPos(K, K, v, K, K);
            case kY2:
                return line.SetPos(K, K, K, v, K);
            case kCurPos:
                return line.SetPos(K, K, K, K, static_cast<unsigned>(v));
            case kLinePos: {
                int pos[4] = {};
                unsigned cursor = 0;
                line.GetPos(pos[0], pos[1], pos[2], pos[3], cursor);
                // A vertical line moves sideways; any other becomes horizontal at that row.
                return pos[0] == pos[2] ? line.SetPos(v, K, v, K, K) : line.SetPos(K, v, K, v, K);
            }
        }
        return VEXO::ERR_BAD_DATA;
    }

private:
    Kind mKind;
};

}  // namespace

RESULT AddMLineNodes(VEXO::CServerResource* node, const MFuncNodeRef& ref, const VEXO::CVexoRect& valid,
                     bool limited) {
    const int spanX = limited ? valid.right - valid.left : 0;
    const int spanY = limited ? valid.bottom - valid.top : 0;
    const int cursorMax = static_cast<int>(std::max(spanX, spanY) * 1.4142135623730951);
    struct Coord {
        const char* name;
        CResMLineCoord::Kind kind;
        int min;
        int max;
    };
    const Coord coords[] = {
        {"x1", CResMLineCoord::kX1, limited ? valid.left : 0, limited ? valid.right : 0},
        {"y1", CResMLineCoord::kY1, limited ? valid.top : 0, limited ? valid.bottom : 0},
        {"x2", CResMLineCoord::kX2, limited ? valid.left : 0, limited ? valid.right : 0},
        {"y2", CResMLineCoord::kY2, limited ? valid.top : 0, limited ? valid.bottom : 0},
        {"curPos", CResMLineCoord::kCurPos, 0, cursorMax},
        {"linePos", CResMLineCoord::kLinePos, 0, cursorMax},
    };
    for (const Coord& c : coords) {
        if (const RESULT added = VEXO::AddChild(node, new CResMLineCoord(c.name, c.kind, c.min, c.max, ref));
            added != VEXO::RES_OK) {
            return added;
        }
    }
    return VEXO::RES_OK;
}
