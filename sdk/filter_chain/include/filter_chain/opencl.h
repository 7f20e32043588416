#pragma once
// The Khronos C++ wrapper as the filter chain uses it: exceptions on, OpenCL 1.2 API. Its calls reach the
// OpenCL entry points that this library defines and resolves at run time (opencl_library.h); nothing links
// an OpenCL library.

#ifndef CL_HPP_ENABLE_EXCEPTIONS
#define CL_HPP_ENABLE_EXCEPTIONS
#endif
#ifndef CL_HPP_TARGET_OPENCL_VERSION
#define CL_HPP_TARGET_OPENCL_VERSION 120
#endif
#ifndef CL_HPP_MINIMUM_OPENCL_VERSION
#define CL_HPP_MINIMUM_OPENCL_VERSION 120
#endif
#ifndef CL_TARGET_OPENCL_VERSION
#define CL_TARGET_OPENCL_VERSION 120
#endif

#include <CL/opencl.hpp>
