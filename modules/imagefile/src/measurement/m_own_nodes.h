#pragma once
// Nodes of a function's own settings (the reference's temperature, the difference's terms, the script's
// text and file). Like the common definition nodes they keep no pointer to their function: each access finds
// it by type and id, reads under the image's read lock, writes under its write lock and marks the record
// updated after a write; a removed function answers ERR_NOT_FOUND. Also the small writers the functions
// without geometry share for their result nodes.

#include <functional>

#include <imagefile/measurement/m_func_nodes.h>
#include <imagefile/measurement/measure_func.h>
#include <imagefile/system_image/sysimg_instr.h>
#include <vexo/opened_node.h>
#include <vexo/resource_value.h>

class CResMFuncOwn : public CResSysimgBase {
public:
    using Getter = std::function<VEXO::RESULT(const CMeasureFunc&, VEXO::CResourceValue&)>;
    using Setter = std::function<VEXO::RESULT(CMeasureFunc&, const VEXO::CResourceValue&)>;

    // Without a getter a read gives the value the node kept from its last successful write.
    CResMFuncOwn(const char* name, const VEXO::CResourceValue& initial, unsigned attributes,
                 const MFuncNodeRef& ref, Getter get, Setter set);

    VEXO::RESULT GetImpl(VEXO::CResourceValue& value) const override;
    VEXO::RESULT SetImpl(VEXO::CResourceValue& value, bool& changed) override;

private:
    MFuncNodeRef mRef;
    Getter mGet;
    Setter mSet;
};

// Adapters from an operation on one shape class; a function of another class answers ERR_NOT_FOUND.
template <class Shape>
CResMFuncOwn::Getter ShapeGetter(std::function<VEXO::RESULT(const Shape&, VEXO::CResourceValue&)> get) {
    return [get = std::move(get)](const CMeasureFunc& func, VEXO::CResourceValue& value) {
        const auto* shape = dynamic_cast<const Shape*>(&func);
        return shape != nullptr ? get(*shape, value) : VEXO::ERR_NOT_FOUND;
    };
}
template <class Shape>
CResMFuncOwn::Setter ShapeSetter(std::function<VEXO::RESULT(Shape&, const VEXO::CResourceValue&)> set) {
    return [set = std::move(set)](CMeasureFunc& func, const VEXO::CResourceValue& value) {
        auto* shape = dynamic_cast<Shape*>(&func);
        return shape != nullptr ? set(*shape, value) : VEXO::ERR_NOT_FOUND;
    };
}

// A state with the record's result-state override applied: the override replaces a valid state, and the
// override "~" also the clipped ones.
MFR_RES_STATE_T OverrideState(MFR_RES_STATE_T state, MFR_RES_STATE_T override);

// Adds a plain bool node or folder below node.
VEXO::RESULT AddPlainNode(VEXO::CServerResource* node, const char* name, const VEXO::CResourceValue& initial,
                          unsigned attributes);
