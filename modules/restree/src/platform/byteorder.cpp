#include <vexo/platform/byteorder.h>

#include <morva/endian.h>

namespace VEXO {

double htond(double value) noexcept {
    return morva::filesystem::hostToBigEndian(value);
}

double ntohd(double value) noexcept {
    return morva::filesystem::hostToBigEndian(value);
}

}  // namespace VEXO
