#pragma once
// The image-processing engine's enumerations that the filter chain hands values of to the engine, numbered
// as the engine numbers them. Only what the engine adapters produce is declared here; the engine's own
// headers take this one's place once the engine is part of the build.

namespace qel {

// Element types of engine matrices. The engine numbers 0 to 13; the filter chain produces only these.
enum class ElementType : int { uint8 = 1, uint16 = 3, float32 = 12 };

// Quality profile of the engine's pipelines.
enum class FilterProfile : int { standard = 0, fast = 1, good = 2, super_good = 3, super_fast = 4 };

// The engine's super-resolution pipeline; only its back-projection mode is known to the filter chain.
class SuperResolutionFilter {
public:
    SuperResolutionFilter() = delete;
    enum class BackProjectionMode : int { disabled = 0, standard = 1, sharp = 2, mega_sharp = 3 };
};

// The engine's visual/infrared registration; only its deformation model is known to the filter chain.
class MultiModalRegistrationFilter {
public:
    MultiModalRegistrationFilter() = delete;
    enum class ProjectiveDeformation : int { euclidean = 0, similarity = 1, affine = 2 };
};

}  // namespace qel
