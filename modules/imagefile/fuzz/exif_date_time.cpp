// Parses arbitrary bytes as an EXIF date-time ("yyyy:mm:dd hh:mm:ss") in UTC, with the size given and with
// a size one short. An accepted text must format back to its first 19 characters, a leap second to the
// second after ":59".

#include <imagefile/exif_fields.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool utc = [] { return ::setenv("TZ", "UTC", 1) == 0 && (::tzset(), true); }();
    (void)utc;
    if (size > 64) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::time_t seconds = 12345;
    if (VEXO::ParseExifDateTime(text.data(), text.size(), seconds) != VEXO::RES_OK) {
        if (seconds != 12345) {
            std::abort();  // a refused text leaves the result alone
        }
        return 0;
    }
    // Whatever was accepted formats back; a leap second (":60") as the second after ":59".
    char formatted[20] = {};
    if (VEXO::FormatExifDateTime(seconds, formatted) != VEXO::RES_OK) {
        std::abort();
    }
    if (text.compare(17, 2, "60") == 0) {
        std::string minute = text;
        minute.replace(17, 2, "59");
        std::time_t last = 0;
        if (VEXO::ParseExifDateTime(minute.data(), minute.size(), last) != VEXO::RES_OK ||
            seconds != last + 1) {
            std::abort();
        }
    } else if (text.compare(0, 19, formatted, 19) != 0) {
        std::abort();
    }
    if (size > 0) {
        std::time_t shorter = 0;
        VEXO::ParseExifDateTime(text.data(), text.size() - 1, shorter);
    }
    return 0;
}
