#pragma once
// A named graph of filters that is itself a filter. For now it keeps its members (borrowed or owned), gives
// them its recursive mutex and tracks its sources; connecting, compiling and running the graph build on
// this membership.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <filter_chain/filter.h>

namespace morva::filterChain {

class Pipeline : public virtual Filter {
public:
    // The filter name is "Pipeline"; name is the pipeline's own and must not be null.
    explicit Pipeline(const char* name);
    ~Pipeline() override;

    // The pipeline's own name (the filter name stays "Pipeline").
    const char* getName() const noexcept;

    // A null filter throws std::invalid_argument "Filter is nullptr"; a member is not added twice. The
    // filter joins (setPipeline), gets the mutex, and counts as a source when its type says so.
    void addFilter(Filter* filter);
    // Takes ownership, also of a filter that is already a member; returns the raw pointer.
    Filter* addFilter(std::unique_ptr<Filter, FilterRelease>&& filter);
    // Detaches a member; the ownership comes back when the pipeline owned it. Disconnects nothing.
    std::unique_ptr<Filter, FilterRelease> removeFilter(Filter* filter);
    bool hasFilter(const Filter* filter) const noexcept;
    int getNumFilters() const noexcept;
    Filter* getFilter(int index) const noexcept;
    std::recursive_mutex* getMutex() noexcept;

protected:
    // Prepares a device for a filter being added; an exception takes the filter out again.
    virtual void addFilterImpl(Filter& filter);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

}  // namespace morva::filterChain
