#pragma once
// The box's power results: per raw value its temperature and fourth power, kept between evaluations in the
// calling thread's table until the converter is set up again, and the convective plus radiative sums over
// the pixels hotter (power) and not hotter (power loss) than the ambient temperature. Also the size of one
// pixel at the object distance for the box's dimensions.

#include <cstdint>
#include <memory>

class CBasicImageData;

namespace VEXO {

class CMeasureConv;

// Temperature sums of one walk, as 32-bit floats.
struct BoxPowerSums {
    float p1 = 0.0f;  // sum of T - Ta over pixels hotter than Ta
    float n1 = 0.0f;  // the same over the others (0 or negative)
    float p4 = 0.0f;  // sum of T^4 - Ta^4 where positive
    float n4 = 0.0f;

    void Add(float t, float t4, float ambient, float ambient4) {
        if (t - ambient > 0.0f) {
            p1 += t - ambient;
        } else {
            n1 += t - ambient;
        }
        if (t4 - ambient4 > 0.0f) {
            p4 += t4 - ambient4;
        } else {
            n4 += t4 - ambient4;
        }
    }
};

class CBoxPowerTable {
public:
    static constexpr unsigned kValues = 65536;

    CBoxPowerTable();
    CBoxPowerTable(const CBoxPowerTable&) = delete;
    CBoxPowerTable& operator=(const CBoxPowerTable&) = delete;

    // The calling thread's table.
    static CBoxPowerTable& ForThisThread();

    // Keeps the entries only when they were filled through conv at initialisation count, which the caller
    // also remembered (known); otherwise every entry is forgotten.
    void Prepare(const CMeasureConv& conv, bool known);
    // T (Kelvin) and T^4 of raw value v, converted now when not known yet; clipped tells that this
    // conversion left the calibrated range.
    void Lookup(const CMeasureConv& conv, std::uint16_t v, float& t, float& t4, bool& clipped);

private:
    std::unique_ptr<float[]> mT;
    std::unique_ptr<float[]> mT4;
    const CMeasureConv* mConv = nullptr;
    std::int32_t mInitCount = 0;
};

// Power and power loss (watts) of the sums with the image's lens, width and object parameters; false
// (nothing written) without an image or with an image width of 0.
bool BoxPowerOfSums(const BoxPowerSums& sums, const CBasicImageData* image, double& power, double& loss);

// The side of one pixel at distance for a field of view of fov degrees across pixels.
double BoxPixelPitch(float fov, int pixels, float distance);

}  // namespace VEXO
