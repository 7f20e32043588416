#pragma once
// Named values that travel through pins instead of an image: a filter that computes settings for the
// filters after it (a colour scale, say) publishes them as one of these, and receivers look each value up by
// name. The list is sorted by name and free of duplicates when built, and never changes afterwards, so any
// number of threads may read it.

#include <string_view>
#include <vector>

#include <filter_chain/frame_objects.h>
#include <filter_chain/parameter.h>
#include <morva/span.h>

namespace morva::filterChain {

// Byte-wise order of names as unsigned bytes; a prefix sorts first ("A" < "a", "scale" < "scaleMax").
struct CompareParameters {
    bool operator()(const Parameter& a, const Parameter& b) const noexcept;
};

class ParametersObject : public Object {
public:
    // Takes the parameters over (the caller's vector is left empty), sorts them by name and stamps the
    // object now, frame index 0. Throws std::invalid_argument "Duplicate parameters found: <name>" for the
    // first name that occurs twice.
    explicit ParametersObject(std::vector<Parameter>&& parameters);
    ~ParametersObject() override;

    // The parameter of exactly that name, null when there is none; valid while the object lives.
    const Parameter* find(std::string_view name) const noexcept;
    // All parameters in sorted order.
    span<const Parameter> getParameters() const noexcept { return {parameters_.data(), parameters_.size()}; }

private:
    std::vector<Parameter> parameters_;
};

}  // namespace morva::filterChain
