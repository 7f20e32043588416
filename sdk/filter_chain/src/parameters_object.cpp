#include <filter_chain/parameters_object.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace morva::filterChain {

// std::string_view compares through char_traits<char>, whose order is that of unsigned bytes.
bool CompareParameters::operator()(const Parameter& a, const Parameter& b) const noexcept {
    return std::string_view(a.getName()) < std::string_view(b.getName());
}

ParametersObject::ParametersObject(std::vector<Parameter>&& parameters) : parameters_(std::move(parameters)) {
    parameters.clear();
    std::sort(parameters_.begin(), parameters_.end(), CompareParameters());
    const auto duplicate = std::adjacent_find(
        parameters_.begin(), parameters_.end(), [](const Parameter& a, const Parameter& b) {
            return std::string_view(a.getName()) == std::string_view(b.getName());
        });
    if (duplicate != parameters_.end()) {
        throw std::invalid_argument(std::string("Duplicate parameters found: ") + duplicate->getName());
    }
    updateTimeStamp();
}

ParametersObject::~ParametersObject() = default;

const Parameter* ParametersObject::find(std::string_view name) const noexcept {
    for (const Parameter& parameter : parameters_) {
        if (std::string_view(parameter.getName()) == name) {
            return &parameter;
        }
    }
    return nullptr;
}

}  // namespace morva::filterChain
