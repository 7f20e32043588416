// The difference's term nodes ("type0", "id1", "res0", ... and the "def" forms of the process-wide default
// pair) and its held result nodes.

#include <imagefile/measurement/m_diff.h>
#include <imagefile/measurement/m_result_nodes.h>
#include <vexo/server_resource.h>

#include "m_own_nodes.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

enum class Field { kType, kId, kResult };

// The value of one field of a term as its node shows it.
RESULT ShowField(Field field, MFUNC_TYPE_T type, unsigned id, MFRidEnum result, CResourceValue& value) {
    switch (field) {
        case Field::kType:
            return value.Set(CMeasureFunc::MFTypeToResName(type));
        case Field::kId:
            return value.Set(static_cast<int>(id));
        case Field::kResult:
            return value.Set(CMeasureFunc::PrioResToResName(result));
    }
    return VEXO::ERR_BAD_PARAMETER;
}

// Writes one field of a term through setter (the difference's or the defaults'), the others kept. Unknown
// names set type or result 0.
template <class Setter>
RESULT TakeField(Field field, const CResourceValue& value, Setter&& setter) {
    switch (field) {
        case Field::kType:
            setter(CMeasureFunc::ResNameToMFType(value.GetAscii()), CMDiff::kKeepId, CMDiff::kKeepResult);
            break;
        case Field::kId:
            setter(CMDiff::kKeepType, static_cast<unsigned>(value.GetInt()), CMDiff::kKeepResult);
            break;
        case Field::kResult:
            setter(CMDiff::kKeepType, CMDiff::kKeepId, CMeasureFunc::ResNameToPrioRes(value.GetAscii()));
            break;
    }
    return VEXO::RES_OK;
}

CResMFuncOwn* TermNode(const char* name, const MFuncNodeRef& ref, unsigned index, Field field,
                       bool defaults) {
    const CResourceValue initial = field == Field::kId ? CResourceValue(0) : CResourceValue("");
    auto get = [index, field, defaults](const CMDiff& diff, CResourceValue& value) {
        MFUNC_TYPE_T type = MFUNC_NONE;
        unsigned id = 0;
        MFRidEnum result = MFR_NONE;
        if (defaults) {
            CMDiff::GetDefaultTerm(index, type, id, result);
        } else {
            diff.GetTerm(index, type, id, result);
        }
        return ShowField(field, type, id, result, value);
    };
    auto set = [index, field, defaults](CMDiff& diff, const CResourceValue& value) {
        return TakeField(field, value, [&](MFUNC_TYPE_T type, unsigned id, MFRidEnum result) {
            if (defaults) {
                CMDiff::SetDefaultTerm(index, type, id, result);
            } else {
                diff.SetTerm(index, type, id, result);
            }
        });
    };
    return new CResMFuncOwn(name, initial, kMFuncDefAttr, ref, ShapeGetter<CMDiff>(get),
                            ShapeSetter<CMDiff>(set));
}

}  // namespace

RESULT CMDiff::AddNodes(VEXO::CServerResource* node) {
    const MFuncNodeRef ref{MFUNC_DIFF, Id(), GetMeasureRecord(), GetContainer(), GetImageType()};
    struct TermNodeDef {
        const char* name;
        unsigned index;
        Field field;
        bool defaults;
    };
    static constexpr TermNodeDef kTermNodes[] = {
        {"type0", 0, Field::kType, false},    {"type1", 1, Field::kType, false},
        {"id0", 0, Field::kId, false},        {"id1", 1, Field::kId, false},
        {"res0", 0, Field::kResult, false},   {"res1", 1, Field::kResult, false},
        {"deftype0", 0, Field::kType, true},  {"deftype1", 1, Field::kType, true},
        {"defid0", 0, Field::kId, true},      {"defid1", 1, Field::kId, true},
        {"defres0", 0, Field::kResult, true}, {"defres1", 1, Field::kResult, true},
    };
    const char* const head[] = {"active"};
    const char* const tail[] = {"parMask", "calcMask", "label"};
    RESULT result = AddMFuncDefNodes(node, ref, head, std::size(head));
    for (const TermNodeDef& def : kTermNodes) {
        if (result == VEXO::RES_OK) {
            result = VEXO::AddChild(node, TermNode(def.name, ref, def.index, def.field, def.defaults));
        }
    }
    if (result == VEXO::RES_OK) {
        result = AddMFuncDefNodes(node, ref, tail, std::size(tail));
    }
    if (result != VEXO::RES_OK || IsEmbedded()) {
        return result;
    }
    result = AddMFuncControlNodes(node, ref);
    mNodes[kValueT] =
        AddResultNode(node, new CResMFuncTempResult(kResultNames[kValueT], GetContainer(), GetImageType(),
                                                    CResMFuncTempResult::Quantity::kDifference));
    mNodes[kValueValid] = AddResultNode(node, new CResMFuncUnicodeFilter(kResultNames[kValueValid]));
    return result;
}
