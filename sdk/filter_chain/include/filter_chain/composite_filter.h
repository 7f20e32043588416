#pragma once
// The base of filters made of other filters. A subclass owns its parts and lists them in getFilters; the
// base makes them follow the composite: they join and leave its pipeline with it (as borrowed members, so
// they run as ordinary members), compile with it and get the contexts given to it. Pins, updates and the
// connections between the parts are the subclass's business.

#include <functional>
#include <memory>
#include <vector>

#include <filter_chain/filter.h>

namespace morva::filterChain {

class CompositeFilter : public virtual Filter {
public:
    void addedToPipeline() override;
    void removedFromPipeline() override;
    // Compiles every part, also after a failure; the first failure is the result.
    FilterResult compile() override;

    // The first part's context that is not empty.
    std::shared_ptr<GLContext> getGLContext() const override;
    std::shared_ptr<CLContext> getCLContext() const override;
    // A context other than the one the composite's pipeline holds throws std::invalid_argument
    // ("GLContext differs from parent pipeline", "CLContext differs from parent pipeline") before any part
    // is changed; otherwise every part gets it.
    void setGLContext(const std::shared_ptr<GLContext>& context) override;
    void setGLContext(std::shared_ptr<GLContext>&& context) override;
    void setCLContext(const std::shared_ptr<CLContext>& context) override;
    void setCLContext(std::shared_ptr<CLContext>&& context) override;

    // The parts in the subclass's order.
    virtual std::vector<std::reference_wrapper<const Filter>> getFilters() const = 0;
    virtual std::vector<std::reference_wrapper<Filter>> getFilters();

protected:
    CompositeFilter();
};

}  // namespace morva::filterChain
