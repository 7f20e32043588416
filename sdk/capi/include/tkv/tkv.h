/* The C interface of the thermal-camera SDK. Compiles as C99 and as C++. */
#ifndef TKV_TKV_H
#define TKV_TKV_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define TKV_API __attribute__((visibility("default")))
#else
#define TKV_API
#endif

/* A text owned by the library and handed to the client, who releases it with TKV_String_free. */
typedef struct TKV_String_ TKV_String_;

TKV_API TKV_String_* TKV_String_createFrom(const char* text);
TKV_API const char* TKV_String_get(const TKV_String_* string);
TKV_API void TKV_String_free(TKV_String_* string);

#ifdef __cplusplus
}
#endif

#endif /* TKV_TKV_H */
