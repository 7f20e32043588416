#include <imagefile/measurement/m_box_power.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include <imagefile/measurement/m_area_freq.h>
#include <imagefile/measurement/measure_func.h>
#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/system_image/basic_image_data.h>

namespace VEXO {

namespace {

// The radiative constant the cameras' power results have always been computed with.
constexpr float kRadiationFactor = 5.76e-8f;

}  // namespace

CBoxPowerTable::CBoxPowerTable()
    : mT(std::make_unique<float[]>(kValues)), mT4(std::make_unique<float[]>(kValues)) {}

CBoxPowerTable& CBoxPowerTable::ForThisThread() {
    thread_local CBoxPowerTable table;
    return table;
}

void CBoxPowerTable::Prepare(const CMeasureConv& conv, bool known) {
    if (known && mConv == &conv && mInitCount == conv.GetInitCount()) {
        return;
    }
    std::fill_n(mT.get(), kValues, 0.0f);
    std::fill_n(mT4.get(), kValues, 0.0f);
    mConv = &conv;
    mInitCount = conv.GetInitCount();
}

void CBoxPowerTable::Lookup(const CMeasureConv& conv, std::uint16_t v, float& t, float& t4, bool& clipped) {
    t = mT[v];
    t4 = mT4[v];
    clipped = false;
    if (t != 0.0f && t4 != 0.0f) {
        return;
    }
    int clip = 0;
    t = static_cast<float>(AreaTemp(conv, v, &clip));
    t4 = t * t * t * t;
    clipped = CMeasureFunc::ConvMCVvalState(clip) != MFR_STATE_VALID;
    mT[v] = t;
    mT4[v] = t4;
}

bool BoxPowerOfSums(const BoxPowerSums& sums, const CBasicImageData* image, double& power, double& loss) {
    if (image == nullptr || image->GetGeometricInfo()->imageWidth == 0) {
        return false;
    }
    const OBJECT_PAR_T* object = image->GetObjectParameters();
    const float quotient =
        image->GetCalibInfo()->lensHFoV / static_cast<float>(image->GetGeometricInfo()->imageWidth);
    const double ifov = std::tan(quotient * std::numbers::pi / 180.0);
    const auto side = static_cast<float>(object->objectDistance * ifov);
    const float surface = side * side;
    const float radiative = surface * object->emissivity * kRadiationFactor;
    const float convective = surface * object->convCoeff;
    power = convective * sums.p1 + radiative * sums.p4;
    loss = convective * sums.n1 + radiative * sums.n4;
    return true;
}

double BoxPixelPitch(float fov, int pixels, float distance) {
    const float half = fov * 0.5f;
    return 2.0 * std::tan(half * std::numbers::pi / 180.0) * distance / pixels;
}

}  // namespace VEXO
