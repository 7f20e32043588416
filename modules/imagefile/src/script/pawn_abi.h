#pragma once
/* The entry points of the Pawn script compiler ("libpawnc.so") and abstract machine ("amx.so") as this module
   calls them, and the few program-image fields it reads. Plain C, so a library written in C can be checked
   against the same declarations. */

#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t pawn_cell;

/* The machine's instance record: the caller allocates it zero-filled and hands it to every machine call. */
enum { PAWN_AMX_RECORD_SIZE = 180 };

/* Program image header, little-endian in the file: total size (u32) at 0, magic (u16) at 4, stack top, the
   memory the machine needs (u32) at 24. The first 60 bytes are the header. */
enum {
    PAWN_HEADER_SIZE = 60,
    PAWN_OFFSET_SIZE = 0,
    PAWN_OFFSET_MAGIC = 4,
    PAWN_OFFSET_STACK_TOP = 24,
    PAWN_MAGIC = 0xF1E0
};

/* amx_Exec indices and results. */
enum { PAWN_EXEC_MAIN = -1, PAWN_EXEC_CONTINUE = -2 };
enum { PAWN_ERR_NONE = 0, PAWN_ERR_SLEEP = 12 };

/* Compiler. pc_compile answers 0 or 1 when it wrote the output file. */
typedef int (*pawn_print_handler)(const char* text);
typedef int (*pc_compile_fn)(int argc, char** argv);
typedef void (*pc_set_pcprintf_fn)(pawn_print_handler handler); /* null: print nothing */
typedef void (*pc_set_pcerror_fn)(FILE* errors);                /* null: drop error messages */

/* Machine. Every call answers 0 on success unless said otherwise. */
typedef int (*amx_Init_fn)(void* amx, void* program);
typedef uint16_t* (*amx_Align16_fn)(uint16_t* value); /* file order to host order, in place */
typedef uint32_t* (*amx_Align32_fn)(uint32_t* value);
typedef int (*amx_Instance_fn)(void* amx); /* amx_ConsoleInit, amx_CoreInit and the cleanups */
typedef int (*amx_FindPublic_fn)(void* amx, const char* name, int* index);
typedef int (*amx_Push_fn)(void* amx, pawn_cell value);
typedef int (*amx_PushString_fn)(void* amx, pawn_cell* amxAddress, pawn_cell** physicalAddress,
                                 const char* text, int pack, int useWchar);
typedef int (*amx_Exec_fn)(void* amx, pawn_cell* returnValue, int index);
typedef int (*amx_Release_fn)(void* amx, pawn_cell amxAddress);

#ifdef __cplusplus
}
#endif
