#include <filter_chain/pipeline_factory.h>

#include <filter_chain/cl_pipeline.h>
#include <filter_chain/filter_result.h>
#include <filter_chain/generic_pipeline.h>
#include <morva/log.h>

#include <map>
#include <string>
#include <string_view>

namespace morva::filterChain {
namespace {

Pipeline* createGeneric(const char* name) {
    return GenericPipeline::create(name);
}

Pipeline* createOpenCl(const char* name) {
    return CLPipeline::create(name);
}

const char* kindFor(DeviceType device) noexcept {
    switch (device) {
        case DeviceType::gpuOpengl:
            return "GLPipeline";
        case DeviceType::gpuOpencl:
        case DeviceType::cpuOpencl:
            return "CLPipeline";
        default:
            return "Pipeline";
    }
}

}  // namespace

// Kind names ordered byte-wise; entries are never removed.
struct PipelineFactory::Impl_ {
    std::map<std::string, Creator, std::less<>> kinds;
};

PipelineFactory::PipelineFactory() : impl_(std::make_unique<Impl_>()) {
    registerStatic("Pipeline", &createGeneric);
    registerStatic("CLPipeline", &createOpenCl);
}

PipelineFactory::~PipelineFactory() = default;

PipelineFactory& PipelineFactory::instance() {
    static PipelineFactory factory;
    return factory;
}

bool PipelineFactory::registerStatic(const char* kind, Creator creator) {
    if (!impl_->kinds.emplace(kind, creator).second) {
        log::error("[PipelineFactory::registerStatic]: A pipeline {} with that name is already registered",
                   kind);
        return false;
    }
    return true;
}

Pipeline* PipelineFactory::create(const char* kind, const char* name) const {
    const auto entry = impl_->kinds.find(std::string_view(kind));
    return entry != impl_->kinds.end() ? entry->second(name) : nullptr;
}

std::unique_ptr<Pipeline, FilterRelease> PipelineFactory::create(DeviceType device, const char* name) const {
    std::unique_ptr<Pipeline, FilterRelease> pipeline(create(kindFor(device), name));
    if (pipeline != nullptr && device == DeviceType::gpuCuda) {
        throwOnFailure(pipeline->createCudaEngine());  // no engine can be made: throws, the pointer releases
    }
    return pipeline;
}

}  // namespace morva::filterChain
