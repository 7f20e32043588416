// SysImg: the text comment, the description of the text-comment part.

#include <formats/alpha/sysimg.h>

#include <stdexcept>
#include <system_error>

#include <imagefile/system_image/textcomment_data.h>
#include <morva/utf.h>

namespace morva::formats::alpha {

namespace {

CTextCommentData& commentPart(CSystemImagePart* part) {
    auto* comment = dynamic_cast<CTextCommentData*>(part);
    if (comment == nullptr) {
        throw std::system_error(make_error_code(VEXO::ERR_NOT_FOUND), "No text-comment part");
    }
    return *comment;
}

}  // namespace

std::string SysImg::getTextComment() const {
    auto [result, text] = commentPart(part(SYSIMG_TEXT_COMMENT_DATA)).GetDescription();
    if (result != VEXO::RES_OK) {
        throw std::system_error(make_error_code(result), "Text comment could not be read");
    }
    return std::string(text.View());
}

void SysImg::setTextComment(std::string_view comment) {
    // The library keeps the text up to its first zero.
    for (std::size_t at = 0; at < comment.size();) {
        const auto decoded = decodeUtf8(comment.substr(at));
        if (comment[at] == '\0' || decoded.length == 0) {
            throw std::invalid_argument("Text comment holds a zero or a byte that is no UTF-8");
        }
        at += decoded.length;
    }
    auto& part = commentPart(this->part(SYSIMG_TEXT_COMMENT_DATA));
    if (const auto result = part.SetDescription(CText(comment)); result != VEXO::RES_OK) {
        throw std::system_error(make_error_code(result), "Text comment could not be written");
    }
}

}  // namespace morva::formats::alpha
