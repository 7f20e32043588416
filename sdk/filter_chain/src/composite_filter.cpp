#include <filter_chain/composite_filter.h>

#include <stdexcept>
#include <utility>

#include <filter_chain/pipeline.h>

namespace morva::filterChain {

namespace {

// The pipeline's context of that kind, when it holds one, is the only one the parts may share.
template <typename Context>
void requireParentContext(const std::shared_ptr<Context>& held, const std::shared_ptr<Context>& given,
                          const char* message) {
    if (held != nullptr && held.get() != given.get()) {
        throw std::invalid_argument(message);
    }
}

template <typename Context, typename Read>
std::shared_ptr<Context> firstPartContext(const std::vector<std::reference_wrapper<const Filter>>& parts,
                                          Read read) {
    for (const Filter& part : parts) {
        if (std::shared_ptr<Context> context = read(part)) {
            return context;
        }
    }
    return {};
}

}  // namespace

CompositeFilter::CompositeFilter() {
    setType(FilterType::composite);
}

void CompositeFilter::addedToPipeline() {
    Pipeline* pipeline = getPipelinePtr();
    for (Filter& part : getFilters()) {
        pipeline->addFilter(&part);
    }
}

void CompositeFilter::removedFromPipeline() {
    for (Filter& part : getFilters()) {
        part.setPipeline(nullptr);
    }
}

FilterResult CompositeFilter::compile() {
    FilterResult result;
    for (Filter& part : getFilters()) {
        merge(result, part.compile());
    }
    return result;
}

std::shared_ptr<GLContext> CompositeFilter::getGLContext() const {
    return firstPartContext<GLContext>(getFilters(), [](const Filter& part) { return part.getGLContext(); });
}

std::shared_ptr<CLContext> CompositeFilter::getCLContext() const {
    return firstPartContext<CLContext>(getFilters(), [](const Filter& part) { return part.getCLContext(); });
}

void CompositeFilter::setGLContext(const std::shared_ptr<GLContext>& context) {
    if (const Pipeline* pipeline = getPipeline()) {
        requireParentContext(pipeline->getGLContext(), context, "GLContext differs from parent pipeline");
    }
    for (Filter& part : getFilters()) {
        part.setGLContext(context);
    }
}

void CompositeFilter::setGLContext(std::shared_ptr<GLContext>&& context) {
    setGLContext(static_cast<const std::shared_ptr<GLContext>&>(context));
}

void CompositeFilter::setCLContext(const std::shared_ptr<CLContext>& context) {
    if (const Pipeline* pipeline = getPipeline()) {
        requireParentContext(pipeline->getCLContext(), context, "CLContext differs from parent pipeline");
    }
    for (Filter& part : getFilters()) {
        part.setCLContext(context);
    }
}

void CompositeFilter::setCLContext(std::shared_ptr<CLContext>&& context) {
    setCLContext(static_cast<const std::shared_ptr<CLContext>&>(context));
}

std::vector<std::reference_wrapper<Filter>> CompositeFilter::getFilters() {
    // The parts are the subclass's own objects: mutable whenever the composite is.
    std::vector<std::reference_wrapper<Filter>> parts;
    for (const Filter& part : std::as_const(*this).getFilters()) {
        parts.emplace_back(const_cast<Filter&>(part));
    }
    return parts;
}

}  // namespace morva::filterChain
