#pragma once
/* Program format of the test stand-ins for the Pawn compiler and machine. Behind the common 60-byte header
   (size, magic, stack top; see pawn_abi.h) the stand-in uses a few more little-endian fields, then a table
   of public functions and the code: instructions of two 32-bit words, an opcode and an operand. */

#include "pawn_abi.h"

enum {
    STANDIN_OFFSET_VERSION = 6, /* u8: the machine accepts only STANDIN_VERSION */
    STANDIN_OFFSET_CODE = 12,   /* u32: offset of the first instruction */
    STANDIN_OFFSET_MAIN = 28,   /* u32: code offset of the main entry, STANDIN_NO_MAIN when there is none */
    STANDIN_OFFSET_PUBLICS = 32,
    STANDIN_OFFSET_PUBLIC_COUNT = 36,
    STANDIN_VERSION = 1,
    STANDIN_NAME_SIZE = 16, /* a public entry: the name, NUL-padded, then the code offset (u32) */
    STANDIN_PUBLIC_SIZE = 20,
    STANDIN_INSTRUCTION_SIZE = 8,
    STANDIN_MAX_ARGUMENTS = 16,
    STANDIN_DEFAULT_DATA =
        256 /* memory for heap and stack behind the program unless "stack" says otherwise */
};
#define STANDIN_NO_MAIN 0xFFFFFFFFu

/* Instructions and their source words: "const n" sets the result register, "addarg i" adds argument i,
   "addlen i" adds the length of the text argument i, "sleep" stops with PAWN_ERR_SLEEP until continued,
   "fail n" ends with machine error n, "ret" ends and returns the register. */
enum standin_opcode {
    STANDIN_OP_RET = 1,
    STANDIN_OP_CONST = 2,
    STANDIN_OP_ADD_ARG = 3,
    STANDIN_OP_ADD_LENGTH = 4,
    STANDIN_OP_SLEEP = 5,
    STANDIN_OP_FAIL = 6
};

/* Machine errors of the stand-in besides those of pawn_abi.h. */
enum {
    STANDIN_ERR_STACK = 3,
    STANDIN_ERR_HEAP = 4,
    STANDIN_ERR_MEMORY = 5,
    STANDIN_ERR_FORMAT = 17,
    STANDIN_ERR_NOT_FOUND = 19,
    STANDIN_ERR_INDEX = 20,
    STANDIN_ERR_STATE = 22,
    STANDIN_ERR_PARAMETERS = 25
};
