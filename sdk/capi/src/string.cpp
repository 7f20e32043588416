#include <tkv/tkv.h>

#include <string>

struct TKV_String_ : std::string {};

extern "C" {

TKV_String_* TKV_String_createFrom(const char* text) {
    if (!text) {
        return nullptr;
    }
    auto* string = new TKV_String_;
    string->assign(text);
    return string;
}

const char* TKV_String_get(const TKV_String_* string) { return string ? string->c_str() : nullptr; }

void TKV_String_free(TKV_String_* string) { delete string; }
}
