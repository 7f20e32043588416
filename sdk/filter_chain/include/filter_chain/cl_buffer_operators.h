#pragma once
// Element-wise arithmetic, comparison and bit operations on OpenCL buffers, for client code that holds device
// images. Each operator runs an OpenCL filter of the chain (the constant arithmetic, constant logic and
// threshold filters made by the factory for gpuOpencl; the two-input arithmetic and logic filters built
// directly) that it keeps, with a sink on its output, for the life of the process. The pixel values are the
// filters'.
//
// A result is a device copy of the filter's output on the left operand's context, so it stays valid when the
// operator runs again; the compound forms work in place and return the left operand.
//
// Errors are thrown:
// - no filter for the interface from the factory: std::invalid_argument "pointer is null" (the next call
//   tries again);
// - a number before - or /, and == or != between two buffers: generic operation not supported;
// - two buffers of different width, height or pixel type: generic invalid argument; bound to different
//   contexts: errc::openClContextMismatch;
// - == with a number on a pixel type other than u8c1, u16c1, s32c1, f32c1: errc::unsupportedPixelType;
// - a failed run: std::system_error with its code (logged first by the forms with a number or a byte); a run
//   that leaves no OpenCL buffer behind: errc::bufferEmpty.
//
// Each operator serialises its own runs (forms that only swap the operands share the lock of the form they
// call); different operators run concurrently.

#include <filter_chain/cl_buffer.h>

namespace morva::filterChain {

// The number reaches the filter as the nearest float.
CLBuffer operator+(const CLBuffer& a, double s);
CLBuffer operator-(const CLBuffer& a, double s);
CLBuffer operator*(const CLBuffer& a, double s);
CLBuffer operator/(const CLBuffer& a, double s);
CLBuffer operator+(double s, const CLBuffer& a);
CLBuffer operator*(double s, const CLBuffer& a);
// Not offered: throw operation not supported.
CLBuffer operator-(double s, const CLBuffer& a);
CLBuffer operator/(double s, const CLBuffer& a);

CLBuffer& operator+=(CLBuffer& a, const double& s);
CLBuffer& operator-=(CLBuffer& a, const double& s);
CLBuffer& operator*=(CLBuffer& a, const double& s);
CLBuffer& operator/=(CLBuffer& a, const double& s);

// The number becomes the element type: truncated toward zero (numbers beyond the 32-bit range saturate) and
// cut to the low 8 or 16 bits for u8c1 and u16c1, so 300 compares with 44 and -1 with 65535; rounded to the
// nearest float for f32c1.
CLBuffer operator==(const CLBuffer& a, double s);
CLBuffer operator==(double s, const CLBuffer& a);
// ~(a == s).
CLBuffer operator!=(const CLBuffer& a, double s);
CLBuffer operator!=(double s, const CLBuffer& a);
// Not offered: throw operation not supported.
CLBuffer operator==(const CLBuffer& a, const CLBuffer& b);
CLBuffer operator!=(const CLBuffer& a, const CLBuffer& b);

CLBuffer operator+(const CLBuffer& a, const CLBuffer& b);
CLBuffer operator-(const CLBuffer& a, const CLBuffer& b);
CLBuffer operator*(const CLBuffer& a, const CLBuffer& b);
CLBuffer operator/(const CLBuffer& a, const CLBuffer& b);
// A failure may come after a was handed to the filter.
CLBuffer& operator+=(CLBuffer& a, const CLBuffer& b);
CLBuffer& operator-=(CLBuffer& a, const CLBuffer& b);
CLBuffer& operator*=(CLBuffer& a, const CLBuffer& b);
CLBuffer& operator/=(CLBuffer& a, const CLBuffer& b);

// The byte is handed to the filter as an unsigned 8-bit value.
CLBuffer operator&(const CLBuffer& a, unsigned char v);
CLBuffer operator&(unsigned char v, const CLBuffer& a);
CLBuffer operator|(const CLBuffer& a, unsigned char v);
CLBuffer operator|(unsigned char v, const CLBuffer& a);
CLBuffer operator^(const CLBuffer& a, unsigned char v);
CLBuffer operator^(unsigned char v, const CLBuffer& a);
CLBuffer operator~(const CLBuffer& a);
CLBuffer operator&(const CLBuffer& a, const CLBuffer& b);
CLBuffer operator|(const CLBuffer& a, const CLBuffer& b);
CLBuffer operator^(const CLBuffer& a, const CLBuffer& b);

}  // namespace morva::filterChain
