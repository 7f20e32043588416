#include <vexo/resource_value_set.h>

#include <new>

namespace VEXO {

RESULT CResourceValueSet::AddVal(const CResourceValue& value) {
    try {
        mValues.push_back(value);
    } catch (const std::bad_alloc&) {
        return ERR_OUT_OF_MEMORY;
    }
    return RES_OK;
}

RESULT CResourceValueSet::GetValueByIndex(unsigned index, CResourceValue& value) const {
    if (index >= mValues.size()) {
        return ERR_BAD_PARAMETER;
    }
    value = mValues[index];
    return RES_OK;
}

}  // namespace VEXO
