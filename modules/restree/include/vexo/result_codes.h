#pragma once
// 32-bit result codes of the image-record and resource-tree library. 0 is success; library codes carry 0x64
// in the top byte, then a category byte, then a detail word. Resource codes use 0xAB01xxxx and 0xAB02xxxx.

#include <cstdint>

namespace VEXO {

using RESULT = std::uint32_t;

inline constexpr RESULT RES_OK = 0;

// Family and category bytes.
inline constexpr RESULT ERR_FAMILY = 0x64000000;
inline constexpr RESULT ERR_CATEGORY_MASK = 0xFFFF0000;

inline constexpr RESULT ERR_UNDEFINED = 0x64000001;

inline constexpr RESULT ERR_IO = 0x64010000;
inline constexpr RESULT ERR_ALREADY_OPENED = 0x64010001;
inline constexpr RESULT ERR_ALREADY_CLOSED = 0x64010002;
inline constexpr RESULT ERR_CANT_OPEN_FILE = 0x64010003;
inline constexpr RESULT ERR_CANT_OPEN_FOR_READING = 0x64010004;
inline constexpr RESULT ERR_CANT_OPEN_FOR_WRITING = 0x64010005;
inline constexpr RESULT ERR_CANT_WRITE_FILE = 0x64010009;
inline constexpr RESULT ERR_CANT_READ_FILE = 0x6401000A;
inline constexpr RESULT ERR_CANT_WRITE_SOCKET = 0x6401000D;
inline constexpr RESULT ERR_CANT_READ_SOCKET = 0x6401000E;
inline constexpr RESULT ERR_FILE_TRUNCATED = 0x6401000F;
inline constexpr RESULT ERR_JPEG_LIB = 0x64011000;
inline constexpr RESULT ERR_SQL_LIB = 0x64012000;

inline constexpr RESULT ERR_ILLEGAL_MODE = 0x64030000;

inline constexpr RESULT ERR_OUT_OF_MEMORY = 0x64040000;
inline constexpr RESULT ERR_NO_DISK_SPACE = 0x64040001;
inline constexpr RESULT ERR_CANNOT_GET_HANDLE = 0x64040002;

inline constexpr RESULT ERR_UNSUPPORTED = 0x64060000;
inline constexpr RESULT ERR_UNSUPPORTED_VERSION = 0x64060001;
inline constexpr RESULT ERR_UNSUPPORTED_TYPE = 0x64060002;
inline constexpr RESULT ERR_UNSUPPORTED_FEATURE = 0x64060003;

inline constexpr RESULT ERR_BAD_DATA = 0x64070000;
inline constexpr RESULT ERR_BAD_PARAMETER = 0x64070001;
inline constexpr RESULT ERR_BAD_POINTER = 0x64070002;
inline constexpr RESULT ERR_OUT_OF_RANGE = 0x64070003;
inline constexpr RESULT ERR_BAD_OFFSET = 0x64070004;
inline constexpr RESULT ERR_BAD_TOKEN = 0x64070005;
inline constexpr RESULT ERR_BAD_HEADER = 0x64070006;
inline constexpr RESULT ERR_CANT_COMPRESS = 0x64070007;
inline constexpr RESULT ERR_CANT_DECOMPRESS = 0x64070008;
inline constexpr RESULT ERR_BAD_CHECKSUM = 0x64070009;
inline constexpr RESULT ERR_UNCALIBRATED = 0x6407000A;

inline constexpr RESULT ERR_TIMEOUT = 0x64080000;

inline constexpr RESULT ERR_WRONG_STATE = 0x64090000;
inline constexpr RESULT ERR_UNDEFINED_STATE = 0x64090001;
inline constexpr RESULT ERR_NOT_COMPLETED = 0x64090002;
inline constexpr RESULT ERR_UNINITIALIZED = 0x64090003;
inline constexpr RESULT ERR_EXECUTION_FAILED = 0x64090004;

inline constexpr RESULT ERR_DUPLICATE = 0x640B0000;
inline constexpr RESULT ERR_DUPLICATED_FILENAME = 0x640B0001;
inline constexpr RESULT ERR_NO_CHANGE = 0x640B0002;

inline constexpr RESULT ERR_PERMISSION_DENIED = 0x640C0000;

inline constexpr RESULT ERR_NOT_FOUND = 0x640D0000;
inline constexpr RESULT ERR_FILE_NOT_FOUND = 0x640D0001;
inline constexpr RESULT ERR_LOOKUP_FAILED = 0x640D0002;

inline constexpr RESULT ERR_INTERRUPTED = 0x640F0000;

// Resource-tree codes.
inline constexpr RESULT ERR_RES_NOT_OPEN = 0xAB010001;
inline constexpr RESULT ERR_RES_NOT_CLOSED = 0xAB010002;
inline constexpr RESULT ERR_RES_WRONG_TYPE = 0xAB010003;
inline constexpr RESULT ERR_RES_NOT_IN_TREE = 0xAB010004;
inline constexpr RESULT ERR_RES_NOT_UNIQUE = 0xAB010005;
inline constexpr RESULT ERR_RES_DUPLICATE_SUBSCRIBER = 0xAB010006;
inline constexpr RESULT ERR_RES_NO_SUBSCRIPTION = 0xAB010007;
inline constexpr RESULT ERR_RES_NO_KEY_MATCH = 0xAB010008;

// Resource-set codes.
inline constexpr RESULT ERR_SET_NOT_LISTED = 0xAB020003;
inline constexpr RESULT ERR_SET_DUPLICATE = 0xAB020004;

inline constexpr bool Failed(RESULT code) noexcept {
    return code != RES_OK;
}

}  // namespace VEXO

extern "C" {
// Sets *text to the fixed English text of a code and returns 0: first the code's own row, then the row of its
// family (the code with its low 12 bits cleared). Returns 0x640D0000 and leaves *text alone when neither
// exists (0 never has a text), 0x64070002 for a null text pointer.
std::uint32_t res_interpret_errcode(std::uint32_t code, const char** text);
}
