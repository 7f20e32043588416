#include <morva/format.h>

#include <sstream>

namespace morva::detail {

std::string writeToString(void (*write)(std::ostream&, const void*), const void* context) {
    std::ostringstream stream;
    write(stream, context);
    return std::move(stream).str();
}

}  // namespace morva::detail
