#pragma once
// The process-wide registry of pipeline kinds ("Pipeline" and "CLPipeline" from the start), and the builder
// of whole pipelines from JSON descriptions.
//
// The registry has no lock: a registration must not overlap with any other call on the factory.

#include <memory>

#include <filter_chain/enums.h>
#include <filter_chain/filter.h>
#include <filter_chain/pipeline.h>

namespace morva::filterChain {

class PipelineFactory {
public:
    // Makes a new pipeline of the given name, owned by the caller, or null.
    using Creator = Pipeline* (*)(const char* name);

    // The factory, built on the first call with its two kinds registered.
    static PipelineFactory& instance();

    PipelineFactory(const PipelineFactory&) = delete;
    PipelineFactory& operator=(const PipelineFactory&) = delete;
    ~PipelineFactory();

    // False (logged), keeping the registry as it is, when the kind is taken.
    bool registerStatic(const char* kind, Creator creator);

    // A new pipeline of the kind, owned by the caller and ended with release(); null, silently, for an
    // unknown kind.
    Pipeline* create(const char* kind, const char* name) const;
    // The kind for the device: "GLPipeline" for OpenGL, "CLPipeline" for OpenCL, "Pipeline" otherwise. For
    // CUDA the pipeline's CUDA engine is created and its failure thrown (std::system_error), the pipeline
    // released first. Empty when the kind is not registered.
    std::unique_ptr<Pipeline, FilterRelease> create(DeviceType device, const char* name) const;

    // Builds the whole pipeline a JSON description gives, or throws: std::invalid_argument for a null text,
    // a description without its pipeline node and members of the wrong JSON kind; std::runtime_error for
    // text that is no JSON, unknown kinds and filter types, plug-in folders refused by the filter factory,
    // and pins that cannot be found or connected. Nothing built survives a throw. Plug-ins named by the text
    // load only from folders the filter factory trusts. Never null; the caller ends the pipeline with
    // release().
    Pipeline* createFromJSON(const char* json);

private:
    PipelineFactory();

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

}  // namespace morva::filterChain
