#pragma once
// The tree text a record carries (text comments, visible parameters): a dump of the part's list without the
// comment lines the dump starts with. Those hold the time of the dump, so keeping them would change the
// record at every save although nothing in the image changed.

#include <cstddef>
#include <string_view>

namespace sysimg {

inline std::string_view WithoutLeadingComments(std::string_view text) {
    while (!text.empty() && text.front() == '#') {
        const std::size_t end = text.find('\n');
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return text;
}

}  // namespace sysimg
