#pragma once
// The input format (size and pixel type) of a filter's last completed run, which device filters compare
// with each new input to know when their size-dependent state must go.

#include <filter_chain/enums.h>

namespace morva::filterChain {

class Buffer;

class PreviousInputFormat {
public:
    PixelType getPreviousPixelType() const noexcept { return previousPixelType_; }
    void setPreviousPixelType(PixelType pixelType) noexcept { previousPixelType_ = pixelType; }
    int getPreviousWidth() const noexcept { return previousWidth_; }
    void setPreviousWidth(int width) noexcept { previousWidth_ = width; }
    int getPreviousHeight() const noexcept { return previousHeight_; }
    void setPreviousHeight(int height) noexcept { previousHeight_ = height; }

protected:
    bool isPreviousFormat(const Buffer& input) const;
    void rememberFormat(const Buffer& input);

private:
    PixelType previousPixelType_ = PixelType::undefined;
    int previousWidth_ = 0;
    int previousHeight_ = 0;
};

}  // namespace morva::filterChain
