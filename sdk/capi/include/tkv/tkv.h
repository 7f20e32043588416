/* The C interface of the thermal-camera SDK. Compiles as C99 and as C++.
 *
 * Errors: every function below runs in one frame unless its line says otherwise. On success the calling
 * thread's last error becomes code 0 with an empty message; on failure it holds the failure's code,
 * category and text, and the function returns a neutral value (NULL, 0, or a zeroed structure). A null
 * handle or required pointer fails with code 4 of the "camera" category and the message "input is null".
 * The TKV_getLast... functions read the last error without changing it; the _free functions never touch it.
 */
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

/* ---- Value structures ---- */

/* An error: its code and an opaque pointer to the category the code belongs to (NULL never names one). */
typedef struct TKV_Error_ {
    int32_t code;
    const void* category;
} TKV_Error_;

/* A pixel position. */
typedef struct TKV_Point_ {
    int32_t x;
    int32_t y;
} TKV_Point_;

/* A pixel rectangle. */
typedef struct TKV_Rectangle_ {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
} TKV_Rectangle_;

/* A circle around a pixel centre. */
typedef struct TKV_Circle_ {
    int32_t x;
    int32_t y;
    int32_t radius;
} TKV_Circle_;

/* A line across the image: a column when vertical is non-zero, else a row; only the low 8 bits of vertical
 * are read. */
typedef struct TKV_Line_ {
    int32_t position;
    int32_t vertical;
} TKV_Line_;

/* One colour as Y, Cb, Cr. */
typedef struct TKV_Ycbcr_ {
    uint8_t y;
    uint8_t cb;
    uint8_t cr;
} TKV_Ycbcr_;

/* A temperature: unit 0 Celsius, 1 Fahrenheit, 2 Kelvin. */
typedef struct TKV_ThermalValue_ {
    double value;
    int32_t unit;
    int32_t state;
} TKV_ThermalValue_;

/* A temperature range from low to high. */
typedef struct TKV_TemperatureRange_ {
    TKV_ThermalValue_ low;
    TKV_ThermalValue_ high;
} TKV_TemperatureRange_;

/* A temperature difference: unit as in TKV_ThermalValue_; a change of unit scales it without an offset. */
typedef struct TKV_ThermalDelta_ {
    double value;
    int32_t unit;
    int32_t state;
} TKV_ThermalDelta_;

/* ---- Handles ---- */

/* A text owned by the client once handed out; released with TKV_String_free. */
typedef struct TKV_String_ TKV_String_;
/* A block of bytes; one handed out as non-const is owned by the client and released with TKV_ByteBuffer_free.
 */
typedef struct TKV_ByteBuffer_ TKV_ByteBuffer_;
/* A list of points owned by the client; released with TKV_ListPoint_free. */
typedef struct TKV_ListPoint_ TKV_ListPoint_;

/* ---- Error conditions ----
 * TKV_getErrorCondition sorts any error into one of these, whatever its category: an error that matches
 * the generic errno condition of the same name (directly or through its category's equivalences) gets
 * that number; an error that matches none gets TKV_ErrorCondition_other. The numbers never change. */
typedef enum TKV_ErrorCondition_ {
    TKV_ErrorCondition_none = 0,                   /* no error (code 0) */
    TKV_ErrorCondition_invalidArgument = 1,        /* EINVAL */
    TKV_ErrorCondition_timedOut = 2,               /* ETIMEDOUT */
    TKV_ErrorCondition_permissionDenied = 3,       /* EACCES */
    TKV_ErrorCondition_operationNotPermitted = 4,  /* EPERM */
    TKV_ErrorCondition_notConnected = 5,           /* ENOTCONN */
    TKV_ErrorCondition_connectionRefused = 6,      /* ECONNREFUSED */
    TKV_ErrorCondition_connectionReset = 7,        /* ECONNRESET */
    TKV_ErrorCondition_connectionAborted = 8,      /* ECONNABORTED */
    TKV_ErrorCondition_hostUnreachable = 9,        /* EHOSTUNREACH */
    TKV_ErrorCondition_networkDown = 10,           /* ENETDOWN */
    TKV_ErrorCondition_networkUnreachable = 11,    /* ENETUNREACH */
    TKV_ErrorCondition_deviceOrResourceBusy = 12,  /* EBUSY */
    TKV_ErrorCondition_notSupported = 13,          /* ENOTSUP, EOPNOTSUPP */
    TKV_ErrorCondition_functionNotSupported = 14,  /* ENOSYS */
    TKV_ErrorCondition_noSuchFileOrDirectory = 15, /* ENOENT */
    TKV_ErrorCondition_fileExists = 16,            /* EEXIST */
    TKV_ErrorCondition_ioError = 17,               /* EIO */
    TKV_ErrorCondition_noSpaceOnDevice = 18,       /* ENOSPC */
    TKV_ErrorCondition_notEnoughMemory = 19,       /* ENOMEM */
    TKV_ErrorCondition_badMessage = 20,            /* EBADMSG */
    TKV_ErrorCondition_protocolError = 21,         /* EPROTO */
    TKV_ErrorCondition_interrupted = 22,           /* EINTR */
    TKV_ErrorCondition_tryAgain = 23,              /* EAGAIN, EWOULDBLOCK */
    TKV_ErrorCondition_operationInProgress = 24,   /* EINPROGRESS */
    TKV_ErrorCondition_operationCanceled = 25,     /* ECANCELED */
    TKV_ErrorCondition_brokenPipe = 26,            /* EPIPE */
    TKV_ErrorCondition_addressInUse = 27,          /* EADDRINUSE */
    TKV_ErrorCondition_resultOutOfRange = 28,      /* ERANGE */
    TKV_ErrorCondition_valueTooLarge = 29,         /* EOVERFLOW */
    TKV_ErrorCondition_noBufferSpace = 30,         /* ENOBUFS */
    TKV_ErrorCondition_notADirectory = 31,         /* ENOTDIR */
    TKV_ErrorCondition_isADirectory = 32,          /* EISDIR */
    TKV_ErrorCondition_directoryNotEmpty = 33,     /* ENOTEMPTY */
    TKV_ErrorCondition_filenameTooLong = 34,       /* ENAMETOOLONG */
    TKV_ErrorCondition_addressNotAvailable = 35,   /* EADDRNOTAVAIL */
    TKV_ErrorCondition_noSuchDevice = 36,          /* ENODEV */
    TKV_ErrorCondition_other = 37                  /* an error that matches none of the above */
} TKV_ErrorCondition_;

/* ---- Last error of the calling thread (these read it and never change it) ---- */

/* The calling thread's last error as code and category. */
TKV_API TKV_Error_ TKV_getLastError(void);
/* The calling thread's last error code; 0 after a success. */
TKV_API int32_t TKV_getLastErrorCode(void);
/* The name of the last error's category ("system" after a success); static text, never freed. */
TKV_API const char* TKV_getLastErrorCategory(void);
/* The last error's text ("" after a success); valid until this thread's next TKV_ call in the frame. */
TKV_API const char* TKV_getLastErrorMessage(void);

/* ---- Errors as values ---- */

/* A new string with the message of the error's code in its category; NULL category: "input is null". */
TKV_API TKV_String_* TKV_getErrorMessage(TKV_Error_ error);
/* The error's TKV_ErrorCondition_ (none for code 0); non-zero code, NULL category: fails, gives other. */
TKV_API int32_t TKV_getErrorCondition(TKV_Error_ error);

/* ---- Strings ---- */

/* A new string holding a copy of the NUL-terminated text's bytes. */
TKV_API TKV_String_* TKV_String_createFrom(const char* text);
/* The string's NUL-terminated characters, valid while the handle lives and is unchanged. */
TKV_API const char* TKV_String_get(const TKV_String_* string);
/* Releases a string the client owns; NULL is ignored; outside the frame. */
TKV_API void TKV_String_free(TKV_String_* string);

/* ---- Byte buffers ---- */

/* The address of the buffer's first byte (may be NULL when its size is 0). */
TKV_API const uint8_t* TKV_ByteBuffer_getData(const TKV_ByteBuffer_* buffer);
/* The buffer's length in bytes. */
TKV_API size_t TKV_ByteBuffer_getSize(const TKV_ByteBuffer_* buffer);
/* Releases a buffer the client owns (never one handed out as const); NULL is ignored; outside the frame. */
TKV_API void TKV_ByteBuffer_free(TKV_ByteBuffer_* buffer);

/* ---- Point lists ---- */

/* A new empty list of points. */
TKV_API TKV_ListPoint_* TKV_ListPoint_create(void);
/* Appends count points from the array in order; count 0 does nothing. */
TKV_API void TKV_ListPoint_addPoints(TKV_ListPoint_* list, const TKV_Point_* points, size_t count);
/* The number of points in the list. */
TKV_API size_t TKV_ListPoint_size(const TKV_ListPoint_* list);
/* The point at a zero-based index; an index at or past the size fails and gives {0, 0}. */
TKV_API TKV_Point_ TKV_ListPoint_item(const TKV_ListPoint_* list, size_t index);
/* Removes every point from the list. */
TKV_API void TKV_ListPoint_clear(TKV_ListPoint_* list);
/* Releases a list the client owns; NULL is ignored; outside the frame. */
TKV_API void TKV_ListPoint_free(TKV_ListPoint_* list);

/* ---- Logging ----
 * Levels: 0 off, 1 error, 2 warning, 3 info, 4 debug, 5 trace. Until set, the level comes from the
 * environment variable MORVA_LOG_LEVEL ("off", "error", "warn", "info", "debug", "trace"; unset is off). */

/* Sets the log level (0 off .. 5 trace); any other value fails and keeps the level. */
TKV_API void TKV_Logger_setLevel(int32_t level);
/* Sends lines that pass the level (no line end) to callback, on any thread; NULL restores stdout. */
TKV_API void TKV_Logger_setSink(void (*callback)(int32_t level, const char* line, void* context),
                                void* context);

#ifdef __cplusplus
}
#endif

#endif /* TKV_TKV_H */
