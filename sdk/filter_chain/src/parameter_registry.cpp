#include <filter_chain/parameter_registry.h>

#include <sstream>
#include <stdexcept>

#include <fmt/format.h>

namespace morva::filterChain {

void ParameterRegistry::registerParameter(std::string_view name, RegisteredParameter&& parameter) {
    if (indices_.find(name) != indices_.end()) {
        throw std::invalid_argument(fmt::format("Parameter \"{}\" already registered", name));
    }
    // Room first, so that nothing can fail between entering the name and storing its entry.
    parameters_.reserve(parameters_.size() + 1);
    indices_.emplace(std::string(name), getCount());
    parameters_.push_back(std::move(parameter));
}

Parameter ParameterRegistry::getParameter(int index) const {
    if (index < 0 || index >= getCount()) {
        throw std::out_of_range(
            fmt::format("Parameter index is out of range, must be within: [0, {})", getCount()));
    }
    const auto& getter = parameters_[static_cast<std::size_t>(index)].getter;
    if (!getter) {
        throw std::invalid_argument("Unsupported parameter: " + std::to_string(index));
    }
    return getter();
}

Parameter ParameterRegistry::getParameter(std::string_view name) const {
    const auto found = indices_.find(name);
    if (found == indices_.end()) {
        throw std::invalid_argument(fmt::format("Unsupported parameter name: {}", name));
    }
    return getParameter(found->second);
}

void ParameterRegistry::setParameter(const Parameter& parameter) {
    const std::string_view name = parameter.getName();
    const auto found = indices_.find(name);
    if (found == indices_.end()) {
        throw std::invalid_argument("Unsupported parameter name: " + std::string(name));
    }
    const auto& setter = parameters_[static_cast<std::size_t>(found->second)].setter;
    if (!setter) {
        throw std::invalid_argument("Unsupported parameter: " + std::string(name));
    }
    setter(parameter);
}

void ParameterRegistry::throwWrongKind(const Parameter& parameter, const char* expected) {
    std::ostringstream message;
    message << "Parameter \"" << parameter.getName() << "\" holds " << parameter.getType() << ", not "
            << expected;
    throw std::invalid_argument(message.str());
}

}  // namespace morva::filterChain
