#pragma once
// The processing step of a pipeline, reduced for now to the instance name that results and log lines
// report. Pins, parameters, state and the update operations join it later under the names kept here.

#include <string>
#include <string_view>

namespace morva::filterChain {

class Filter {
public:
    virtual ~Filter();

    const char* getName() const noexcept { return name_.c_str(); }
    void setName(std::string_view name) { name_ = name; }

protected:
    Filter() = default;
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

private:
    std::string name_;
};

}  // namespace morva::filterChain
