#include "internal/frame.h"
#include "internal/handles.h"

#include <string>

using namespace tkv::internal;

extern "C" {

TKV_String_* TKV_String_createFrom(const char* text) {
    return wrapExceptions([&] { return toHandle<TKV_String_>(new std::string(&deref(text))); });
}

const char* TKV_String_get(const TKV_String_* string) {
    return wrapExceptions([&] { return deref(toObject(string)).c_str(); });
}

void TKV_String_free(TKV_String_* string) {
    delete toObject(string);
}
}
