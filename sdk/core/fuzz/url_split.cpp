// Splits arbitrary text as a URL. Only "Invalid URL" may be thrown; an accepted text must give parts that
// join into a text which splits back into the same parts, with a port from 0 to 65535.

#include <morva/url.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    morva::UrlParts parts;
    try {
        parts = morva::splitUrl(text);
    } catch (const std::invalid_argument& error) {
        if (std::strcmp(error.what(), "Invalid URL") != 0) {
            std::abort();
        }
        return 0;
    }
    if (parts.authority && parts.authority->port &&
        (*parts.authority->port < 0 || *parts.authority->port > 65535)) {
        std::abort();
    }
    if (morva::splitUrl(morva::joinUrl(parts)) != parts) {
        std::abort();
    }
    return 0;
}
