#pragma once
// A detector correction map; created empty and filled by load.

#include <cstddef>
#include <cstdint>

namespace morva::formats {

class Map {
public:
    virtual ~Map() = default;

    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    // Fraction bits of the fixed-point values.
    virtual int getFractionBits() const = 0;
    virtual void* getPixelData() = 0;
    // The same storage as getPixelData.
    virtual float* getFloatData() = 0;
    virtual bool load(const char* data, std::size_t length) = 0;
    virtual int getType() = 0;
};

}  // namespace morva::formats
