#include <filter_chain/generic_pipeline.h>

namespace morva::filterChain {

GenericPipeline* GenericPipeline::create(const char* name) {
    return new GenericPipeline(name);
}

GenericPipeline::GenericPipeline(const char* name) : Pipeline(name) {}

GenericPipeline::~GenericPipeline() = default;

FilterResult GenericPipeline::compile() {
    return merge(GenericFilter::compile(), Pipeline::compile());
}

const char* GenericPipeline::getDescription() const {
    return "Default pipeline";
}

void GenericPipeline::release() {
    delete this;
}

}  // namespace morva::filterChain
