#pragma once
// The IR block made from an image buffer, shared by the pixel insertion and the super-resolution update:
// both refuse a buffer before anything of the image changes.

#include <system_error>
#include <variant>

#include <filter_chain/cpu_buffer_view.h>
#include <formats/alpha/sysimg.h>

namespace morva::formats::alpha {

// Index of an IR block made from a buffer.
tagVEXOFILEINDEX irBlockIndex(const _geometric_info_t& block);

// A raw IR block of the buffer's pixels with the basic data's geometry given the buffer's size. A pixel
// type other than u16c1 or a basic pixel size other than 2 is "Invalid pixel format" (logged); a size outside
// 1 to 65535, rows past the stride or no pixels are an invalid argument.
std::variant<std::error_code, GeometricInfoPtr> makeIrBlock(const filterChain::CPUBufferView& view,
                                                            const _geometric_info_t& basicGeometry);

}  // namespace morva::formats::alpha
