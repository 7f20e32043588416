#pragma once
// The device-neutral pipeline: members of any device mix, the input pins convert between them.

#include <filter_chain/pipeline.h>

namespace morva::filterChain {

class GenericPipeline : public Pipeline, public GenericFilter {
public:
    // A new pipeline on the heap, owned by the caller and ended with release().
    static GenericPipeline* create(const char* name);

    explicit GenericPipeline(const char* name);
    ~GenericPipeline() override;

    // Exactly the outcome of compiling the members.
    FilterResult compile() override;
    const char* getDescription() const override;
    void release() override;
};

}  // namespace morva::filterChain
