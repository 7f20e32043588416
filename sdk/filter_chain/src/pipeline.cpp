#include <filter_chain/pipeline.h>

#include <algorithm>
#include <stdexcept>

namespace morva::filterChain {

struct Pipeline::Impl_ {
    std::string name;
    std::vector<Filter*> filters;
    std::vector<std::unique_ptr<Filter, FilterRelease>> ownedFilters;
    std::vector<Filter*> sourceFilters;
    std::recursive_mutex mutex;
};

Pipeline::Pipeline(const char* name) : impl_(std::make_unique<Impl_>()) {
    impl_->name = name;
    Filter::setName("Pipeline");
    setType(FilterType::pipeline);
}

Pipeline::~Pipeline() {
    // Owned members are released, borrowed ones leave.
    const std::vector<Filter*> members = impl_->filters;
    for (Filter* member : members) {
        removeFilter(member).reset();
    }
}

const char* Pipeline::getName() const noexcept {
    return impl_->name.c_str();
}

void Pipeline::addFilter(Filter* filter) {
    if (filter == nullptr) {
        throw std::invalid_argument("Filter is nullptr");
    }
    if (hasFilter(filter)) {
        return;
    }
    impl_->filters.push_back(filter);
    filter->setPipeline(this);
    try {
        addFilterImpl(*filter);
    } catch (...) {
        filter->setPipeline(nullptr);
        throw;
    }
    filter->setMutex(&impl_->mutex);
    if (filter->getType() == FilterType::source || filter->getType() == FilterType::pipeline) {
        impl_->sourceFilters.push_back(filter);
    }
    filter->addedToPipeline();
}

Filter* Pipeline::addFilter(std::unique_ptr<Filter, FilterRelease>&& filter) {
    addFilter(filter.get());
    Filter* raw = filter.get();
    impl_->ownedFilters.push_back(std::move(filter));
    return raw;
}

std::unique_ptr<Filter, FilterRelease> Pipeline::removeFilter(Filter* filter) {
    auto& filters = impl_->filters;
    if (const auto found = std::find(filters.begin(), filters.end(), filter); found != filters.end()) {
        filter->removedFromPipeline();
        filter->setMutex(nullptr);
        filters.erase(found);
        filter->setPipeline(nullptr);
    }
    std::erase(impl_->sourceFilters, filter);
    auto& owned = impl_->ownedFilters;
    const auto ownedEntry = std::find_if(owned.begin(), owned.end(),
                                         [filter](const auto& entry) { return entry.get() == filter; });
    if (ownedEntry == owned.end()) {
        return {};
    }
    std::unique_ptr<Filter, FilterRelease> ownership = std::move(*ownedEntry);
    owned.erase(ownedEntry);
    return ownership;
}

bool Pipeline::hasFilter(const Filter* filter) const noexcept {
    return std::find(impl_->filters.begin(), impl_->filters.end(), filter) != impl_->filters.end();
}

int Pipeline::getNumFilters() const noexcept {
    return static_cast<int>(impl_->filters.size());
}

Filter* Pipeline::getFilter(int index) const noexcept {
    return index < 0 || index >= getNumFilters() ? nullptr : impl_->filters[static_cast<std::size_t>(index)];
}

std::recursive_mutex* Pipeline::getMutex() noexcept {
    return &impl_->mutex;
}

void Pipeline::addFilterImpl(Filter& /*filter*/) {}

}  // namespace morva::filterChain
