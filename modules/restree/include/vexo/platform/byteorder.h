#pragma once
// Byte order of 64-bit IEEE 754 doubles on the wire (network order is big-endian).

namespace VEXO {

double htond(double value) noexcept;
double ntohd(double value) noexcept;

}  // namespace VEXO
