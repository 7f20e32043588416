#pragma once
// The image-processing engine's context as the filter chain holds it: a polymorphic object owned by the
// OpenCL context. The engine's own header takes this one's place once the engine is part of the build.

namespace qel {

class Context {
public:
    Context() = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    virtual ~Context() = default;
};

}  // namespace qel
