#pragma once
// Element-wise arithmetic, comparison and bit operations on host buffers, for client code that holds host
// images; OpenCV works on headers laid over the buffers' own memory, so operands are never copied.
//
// Results keep the operands' element type and channel count; integer results are rounded and saturated
// (200 + 100 on u8c1 is 255), floating-point ones are not. A number meets only the first channel (the
// others meet 0), except as a factor of * and /, which scales every channel.
//
// Errors are thrown as std::system_error:
// - two buffers of different width, height or pixel type: generic invalid argument, nothing changed;
// - a pixel type without OpenCV type, or pixels OpenCV cannot lay a header over (no memory, a stride
//   shorter than a row or not a multiple of the element, memory not aligned to the element): invalid
//   argument;
// - a new arithmetic result of a pixel type OpenCV does not hand back (u8c2, s16c1, s32c1, f16c1, f64c1):
//   invalid argument; the compound forms work on those in place;
// - comparisons of buffers with several channels: errc::unsupportedPixelType (the mask has one channel).
// An element type that OpenCV's operation itself refuses leaves as OpenCV's exception.

#include <filter_chain/cpu_buffer.h>

namespace morva::filterChain {

// New buffers of the left operand's pixel type.
CPUBuffer operator+(const CPUBuffer& a, const CPUBuffer& b);
CPUBuffer operator+(const CPUBuffer& a, double s);
CPUBuffer operator+(double s, const CPUBuffer& a);
CPUBuffer operator-(const CPUBuffer& a, const CPUBuffer& b);
CPUBuffer operator-(const CPUBuffer& a, double s);
// s - pixel in the first channel, 0 - pixel in the others.
CPUBuffer operator-(double s, const CPUBuffer& a);
CPUBuffer operator*(const CPUBuffer& a, const CPUBuffer& b);
CPUBuffer operator*(const CPUBuffer& a, double s);
CPUBuffer operator*(double s, const CPUBuffer& a);
CPUBuffer operator/(const CPUBuffer& a, const CPUBuffer& b);
CPUBuffer operator/(const CPUBuffer& a, double s);
// s divided by each element.
CPUBuffer operator/(double s, const CPUBuffer& a);

// In place: nothing is allocated; a keeps its size, stride, colour space and frame id.
CPUBuffer& operator+=(CPUBuffer& a, const CPUBuffer& b);
CPUBuffer& operator+=(CPUBuffer& a, const double& s);
CPUBuffer& operator-=(CPUBuffer& a, const CPUBuffer& b);
CPUBuffer& operator-=(CPUBuffer& a, const double& s);
CPUBuffer& operator*=(CPUBuffer& a, const CPUBuffer& b);
CPUBuffer& operator*=(CPUBuffer& a, const double& s);
CPUBuffer& operator/=(CPUBuffer& a, const CPUBuffer& b);
// s = 0 is not refused: floating-point elements become infinite or NaN.
CPUBuffer& operator/=(CPUBuffer& a, const double& s);

// u8c1 masks: 255 where the relation holds, 0 where it does not.
CPUBuffer operator==(const CPUBuffer& a, const CPUBuffer& b);
CPUBuffer operator==(const CPUBuffer& a, double s);
CPUBuffer operator==(double s, const CPUBuffer& a);
CPUBuffer operator!=(const CPUBuffer& a, const CPUBuffer& b);
CPUBuffer operator!=(const CPUBuffer& a, double s);
CPUBuffer operator!=(double s, const CPUBuffer& a);

// On the raw bytes of the elements, whatever the pixel type; v is converted to the element type.
CPUBuffer operator&(const CPUBuffer& a, const CPUBuffer& b);
CPUBuffer operator&(const CPUBuffer& a, unsigned char v);
CPUBuffer operator&(unsigned char v, const CPUBuffer& a);
CPUBuffer operator|(const CPUBuffer& a, const CPUBuffer& b);
CPUBuffer operator|(const CPUBuffer& a, unsigned char v);
CPUBuffer operator|(unsigned char v, const CPUBuffer& a);
CPUBuffer operator^(const CPUBuffer& a, const CPUBuffer& b);
CPUBuffer operator^(const CPUBuffer& a, unsigned char v);
CPUBuffer operator^(unsigned char v, const CPUBuffer& a);
CPUBuffer operator~(const CPUBuffer& a);

}  // namespace morva::filterChain
