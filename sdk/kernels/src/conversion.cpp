#include <kernels/conversion.h>

#include <opencv2/core.hpp>

namespace morva::imageProcessing {

void Conversion::convert(const float* source, int sourceStride, std::uint16_t* destination,
                         int destinationStride, int width, int height) {
    if (width < 1 || height < 1) {
        return;
    }
    // Headers over the caller's memory: OpenCV's conversion rounds to nearest and saturates.
    const cv::Mat in(height, width, CV_32FC1, const_cast<float*>(source),
                     static_cast<std::size_t>(sourceStride));
    cv::Mat out(height, width, CV_16UC1, destination, static_cast<std::size_t>(destinationStride));
    in.convertTo(out, CV_16U);
}

}  // namespace morva::imageProcessing
