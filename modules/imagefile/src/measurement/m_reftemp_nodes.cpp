// The reference's own nodes: "refT" sets it, "incT" smooths it; its result nodes, which it opens by name
// when it writes them.

#include <imagefile/measurement/m_reftemp.h>
#include <imagefile/measurement/m_result_nodes.h>
#include <vexo/server_resource.h>

#include "m_own_nodes.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

// "incT" is left out of the persistent settings.
constexpr unsigned kIncAttr = kMFuncDefAttr & ~0x1000u;

CResMFuncOwn::Setter RefSetter(bool smooth) {
    return ShapeSetter<CMRef>([smooth](CMRef& ref, const CResourceValue& value) {
        const double kelvin = value.GetDouble();
        if (!CMRef::IsTemperature(kelvin)) {
            return VEXO::ERR_BAD_DATA;
        }
        ref.SetRefVal(static_cast<float>(kelvin), smooth);
        return VEXO::RES_OK;
    });
}

// A result node the reference does not hold: made, given the result group, added.
RESULT AddUnheldResult(VEXO::CServerResource* node, VEXO::CServerResource* result) {
    result->SetOwnerGID(kMFuncResultGroup);
    return VEXO::AddChild(node, result);
}

}  // namespace

RESULT CMRef::AddNodes(VEXO::CServerResource* node) {
    const MFuncNodeRef ref{MFUNC_REFTEMP, Id(), GetMeasureRecord(), GetContainer(), GetImageType()};
    const char* const head[] = {"active", "label"};
    const char* const tail[] = {"parMask"};
    const CResourceValue initial(static_cast<double>(mValue), CResourceValue::HINT_KELVIN);
    RESULT result = AddMFuncDefNodes(node, ref, head, std::size(head));
    if (result == VEXO::RES_OK) {
        result = VEXO::AddChild(
            node, new CResMFuncOwn("refT", initial, kMFuncDefAttr, ref,
                                   ShapeGetter<CMRef>([](const CMRef& r, CResourceValue& value) {
                                       return value.Set(static_cast<double>(r.GetResult()));
                                   }),
                                   RefSetter(false)));
    }
    if (result == VEXO::RES_OK) {
        result =
            VEXO::AddChild(node, new CResMFuncOwn("incT", initial, kIncAttr, ref, nullptr, RefSetter(true)));
    }
    if (result == VEXO::RES_OK) {
        result = AddMFuncDefNodes(node, ref, tail, std::size(tail));
    }
    if (result != VEXO::RES_OK || IsEmbedded()) {
        return result;
    }
    result = AddMFuncControlNodes(node, ref);
    if (result == VEXO::RES_OK) {
        result = AddUnheldResult(node, new CResMFuncUnicodeFilter("valueValid"));
    }
    if (result == VEXO::RES_OK) {
        result = AddUnheldResult(node, new CResMFuncTempResult("valueT", GetContainer(), GetImageType()));
    }
    return result;
}
