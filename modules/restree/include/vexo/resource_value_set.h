#pragma once
// CResourceValueSet: an ordered list of values, each added as a copy.

#include <vector>

#include <vexo/resource_value.h>

namespace VEXO {

class CResourceValueSet {
public:
    RESULT AddVal(const CResourceValue& value);
    unsigned GetValueCount() const { return static_cast<unsigned>(mValues.size()); }
    // ERR_BAD_PARAMETER for an index past the end.
    RESULT GetValueByIndex(unsigned index, CResourceValue& value) const;
    void RemoveAll() { mValues.clear(); }

private:
    std::vector<CResourceValue> mValues;
};

}  // namespace VEXO
