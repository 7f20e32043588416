#pragma once
// The CPU implementation of the conversion filter, as its users call it directly: one conversion from a
// view into a buffer, or in place with an optional scratch buffer. The CPU filter set provides it.

#include <filter_chain/conversion_filter.h>
#include <filter_chain/cpu_buffer.h>
#include <filter_chain/cpu_buffer_view.h>
#include <filter_chain/filter_result.h>

namespace morva::filterChain {

class CPUConversionFilter : public ConversionFilter {
public:
    virtual FilterResult convert(ConversionType type, const CPUBufferView& in, CPUBuffer& out) = 0;
    virtual FilterResult convertInline(ConversionType type, CPUBuffer& inOut, CPUBuffer* scratch) = 0;
};

}  // namespace morva::filterChain
