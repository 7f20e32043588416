// The spot's coordinate nodes.
#include <imagefile/measurement/m_spot.h>
#include <vexo/server_resource.h>

#include "m_shape_nodes.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

class CResMSpotCoord final : public CResMShapeNode<CMSpot> {
public:
    CResMSpotCoord(int which, const CResourceValue& initial, const MFuncNodeRef& ref)
        : CResMShapeNode(which == 0 ? "x" : "y", initial, ref), mWhich(which) {}

protected:
    RESULT Read(const CMSpot& spot, CResourceValue& value) const override {
        int pos[2] = {};
        spot.GetPos(pos[0], pos[1]);
        return value.Set(pos[mWhich]);
    }
    RESULT Write(CMSpot& spot, const CResourceValue& value) override {
        int pos[2] = {CMSpot::kKeep, CMSpot::kKeep};
        pos[mWhich] = value.GetInt();
        return spot.SetPos(pos[0], pos[1]);
    }

private:
    int mWhich;
};

}  // namespace

VEXO::CServerResource* MakeMSpotCoordNode(int which, bool limited, int lower, int upper,
                                          const MFuncNodeRef& ref) {
    // Without an image there are no limits to publish.
    const CResourceValue initial =
        limited ? CResourceValue(lower, lower, upper) : CResourceValue(CResourceValue::RES_VAL_INT32);
    return new CResMSpotCoord(which, initial, ref);
}

RESULT AddMSpotCoordNodes(VEXO::CServerResource* node, const MFuncNodeRef& ref,
                          const VEXO::CVexoRect& valid) {
    const bool known = !valid.IsEmpty();
    const int limits[2][2] = {{valid.left, valid.right}, {valid.top, valid.bottom}};
    for (int which = 0; which < 2; ++which) {
        if (const RESULT added = VEXO::AddChild(
                node, MakeMSpotCoordNode(which, known, limits[which][0], limits[which][1], ref));
            added != VEXO::RES_OK) {
            return added;
        }
    }
    return VEXO::RES_OK;
}
