/* Test stand-in for the Pawn abstract machine "amx.so": runs the instruction set of standin_program.h over a
   program image held in caller memory, with pushed arguments kept in the instance record and pushed texts on
   a heap behind the program. It keeps a journal of the calls for the tests. */

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "standin_program.h"

#define EXPORT __attribute__((visibility("default")))

enum { NATIVES_CONSOLE = 1, NATIVES_CORE = 2, INIT_MARK = 0x5354414E };

typedef struct {
    unsigned char* base;
    uint32_t size;
    uint32_t stackTop;
    uint32_t heapStart;
    uint32_t heap;
    uint32_t code;
    uint32_t publics;
    uint32_t publicCount;
    int64_t resume; /* code offset to continue at, -1 when not sleeping */
    int32_t result;
    uint32_t argumentCount;
    int32_t arguments[STANDIN_MAX_ARGUMENTS];
    uint32_t natives;
    uint32_t mark;
} machine_t;

_Static_assert(sizeof(machine_t) <= PAWN_AMX_RECORD_SIZE, "the record the caller allocates must hold it");

static char gJournal[8192];

static void journal(const char* format, ...) {
    size_t used = strlen(gJournal);
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(gJournal + used, sizeof gJournal - used, format, arguments);
    va_end(arguments);
}

static uint32_t get32(const unsigned char* bytes) {
    return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

static int32_t cell_at(const machine_t* machine, uint32_t offset) {
    int32_t cell;
    memcpy(&cell, machine->base + offset, sizeof cell);
    return cell;
}

static machine_t* machine_of(void* amx) {
    machine_t* machine = (machine_t*)amx;
    return machine != NULL && machine->mark == INIT_MARK ? machine : NULL;
}

EXPORT uint16_t* amx_Align16(uint16_t* value) {
    const unsigned char* bytes = (const unsigned char*)value;
    const uint16_t host = (uint16_t)(bytes[0] | bytes[1] << 8);
    *value = host;
    return value;
}

EXPORT uint32_t* amx_Align32(uint32_t* value) {
    *value = get32((const unsigned char*)value);
    return value;
}

EXPORT int amx_Init(void* amx, void* program) {
    machine_t* machine = (machine_t*)amx;
    unsigned char* base = (unsigned char*)program;
    uint32_t size = get32(base + PAWN_OFFSET_SIZE);
    int status = 0;
    if (base[PAWN_OFFSET_MAGIC] != (PAWN_MAGIC & 0xFF) || base[PAWN_OFFSET_MAGIC + 1] != (PAWN_MAGIC >> 8) ||
        base[STANDIN_OFFSET_VERSION] != STANDIN_VERSION) {
        status = STANDIN_ERR_FORMAT;
    } else {
        memset(machine, 0, sizeof *machine);
        machine->base = base;
        machine->size = size;
        machine->stackTop = get32(base + PAWN_OFFSET_STACK_TOP);
        machine->heapStart = machine->heap = (size + 3u) & ~3u;
        machine->code = get32(base + STANDIN_OFFSET_CODE);
        machine->publics = get32(base + STANDIN_OFFSET_PUBLICS);
        machine->publicCount = get32(base + STANDIN_OFFSET_PUBLIC_COUNT);
        machine->resume = -1;
        if ((uint64_t)machine->publics + (uint64_t)machine->publicCount * STANDIN_PUBLIC_SIZE > size ||
            machine->code > size || machine->stackTop < size) {
            status = STANDIN_ERR_FORMAT;
        } else {
            machine->mark = INIT_MARK;
        }
    }
    journal("Init=%d;", status);
    return status;
}

static int set_natives(void* amx, uint32_t bit, int on, const char* name) {
    machine_t* machine = machine_of(amx);
    journal("%s;", name);
    if (machine == NULL) {
        return STANDIN_ERR_STATE;
    }
    machine->natives = on ? (machine->natives | bit) : (machine->natives & ~bit);
    return 0;
}

EXPORT int amx_ConsoleInit(void* amx) {
    return set_natives(amx, NATIVES_CONSOLE, 1, "ConsoleInit");
}
EXPORT int amx_CoreInit(void* amx) {
    return set_natives(amx, NATIVES_CORE, 1, "CoreInit");
}
EXPORT int amx_ConsoleCleanup(void* amx) {
    return set_natives(amx, NATIVES_CONSOLE, 0, "ConsoleCleanup");
}
EXPORT int amx_CoreCleanup(void* amx) {
    return set_natives(amx, NATIVES_CORE, 0, "CoreCleanup");
}

EXPORT int amx_Cleanup(void* amx) {
    machine_t* machine = machine_of(amx);
    journal("Cleanup;");
    if (machine == NULL) {
        return STANDIN_ERR_STATE;
    }
    machine->mark = 0;
    return 0;
}

EXPORT int amx_FindPublic(void* amx, const char* name, int* index) {
    machine_t* machine = machine_of(amx);
    uint32_t i;
    if (machine == NULL) {
        return STANDIN_ERR_STATE;
    }
    for (i = 0; i < machine->publicCount; ++i) {
        const char* entry = (const char*)machine->base + machine->publics + i * STANDIN_PUBLIC_SIZE;
        if (strncmp(entry, name, STANDIN_NAME_SIZE) == 0 && strlen(name) < STANDIN_NAME_SIZE) {
            *index = (int)i;
            journal("FindPublic %s=%d;", name, *index);
            return 0;
        }
    }
    journal("FindPublic %s=none;", name);
    return STANDIN_ERR_NOT_FOUND;
}

EXPORT int amx_Push(void* amx, pawn_cell value) {
    machine_t* machine = machine_of(amx);
    if (machine == NULL) {
        return STANDIN_ERR_STATE;
    }
    if (machine->argumentCount == STANDIN_MAX_ARGUMENTS) {
        journal("Push %d=full;", (int)value);
        return STANDIN_ERR_STACK;
    }
    machine->arguments[machine->argumentCount++] = value;
    journal("Push %d;", (int)value);
    return 0;
}

/* Texts go onto the heap unpacked, one character a cell; only that form is supported. */
EXPORT int amx_PushString(void* amx, pawn_cell* amxAddress, pawn_cell** physicalAddress, const char* text,
                          int pack, int useWchar) {
    machine_t* machine = machine_of(amx);
    uint64_t cells = (uint64_t)strlen(text) + 1;
    uint32_t address;
    uint64_t i;
    if (machine == NULL) {
        return STANDIN_ERR_STATE;
    }
    if (pack != 0 || useWchar != 0) {
        return STANDIN_ERR_PARAMETERS;
    }
    if (machine->heap + cells * sizeof(pawn_cell) > machine->stackTop) {
        journal("PushString %s=heap;", text);
        return STANDIN_ERR_HEAP;
    }
    if (machine->argumentCount == STANDIN_MAX_ARGUMENTS) {
        journal("PushString %s=full;", text);
        return STANDIN_ERR_STACK;
    }
    address = machine->heap;
    for (i = 0; i < cells; ++i) {
        const pawn_cell cell = (unsigned char)text[i];
        memcpy(machine->base + address + i * sizeof cell, &cell, sizeof cell);
    }
    machine->heap += (uint32_t)(cells * sizeof(pawn_cell));
    machine->arguments[machine->argumentCount++] = (int32_t)address;
    *amxAddress = (pawn_cell)address;
    if (physicalAddress != NULL) {
        *physicalAddress = (pawn_cell*)(void*)(machine->base + address);
    }
    journal("PushString %s@%u;", text, address);
    return 0;
}

EXPORT int amx_Release(void* amx, pawn_cell amxAddress) {
    machine_t* machine = machine_of(amx);
    journal("Release %d;", (int)amxAddress);
    if (machine == NULL) {
        return STANDIN_ERR_STATE;
    }
    if ((uint32_t)amxAddress >= machine->heapStart && (uint32_t)amxAddress < machine->heap) {
        machine->heap = (uint32_t)amxAddress;
    }
    return 0;
}

/* The length of the text at a heap address, or -1 when it does not lie within the used heap. */
static int32_t text_length(const machine_t* machine, int32_t address) {
    uint32_t offset = (uint32_t)address;
    int32_t length = 0;
    if (offset < machine->heapStart || offset >= machine->heap) {
        return -1;
    }
    for (; offset + sizeof(pawn_cell) <= machine->heap; offset += sizeof(pawn_cell)) {
        if (cell_at(machine, offset) == 0) {
            return length;
        }
        ++length;
    }
    return -1;
}

static int finish(machine_t* machine, int status, pawn_cell* returnValue) {
    if (status != PAWN_ERR_SLEEP) {
        machine->argumentCount = 0;
        machine->resume = -1;
    }
    if (status == 0 && returnValue != NULL) {
        *returnValue = machine->result;
    }
    journal("=%d ret %d;", status, (int)machine->result);
    return status;
}

EXPORT int amx_Exec(void* amx, pawn_cell* returnValue, int index) {
    machine_t* machine = machine_of(amx);
    uint64_t offset;
    if (machine == NULL) {
        return STANDIN_ERR_STATE;
    }
    journal("Exec %d", index);
    if (machine->natives != (NATIVES_CONSOLE | NATIVES_CORE)) {
        return finish(machine, STANDIN_ERR_NOT_FOUND, returnValue);
    }
    if (index == PAWN_EXEC_CONTINUE) {
        if (machine->resume < 0) {
            return finish(machine, STANDIN_ERR_STATE, returnValue);
        }
        offset = (uint64_t)machine->resume;
    } else {
        if (index == PAWN_EXEC_MAIN) {
            offset = get32(machine->base + STANDIN_OFFSET_MAIN);
        } else if (index >= 0 && (uint32_t)index < machine->publicCount) {
            offset = get32(machine->base + machine->publics + (uint32_t)index * STANDIN_PUBLIC_SIZE +
                           STANDIN_NAME_SIZE);
        } else {
            return finish(machine, STANDIN_ERR_INDEX, returnValue);
        }
        if (offset == STANDIN_NO_MAIN) {
            return finish(machine, STANDIN_ERR_INDEX, returnValue);
        }
        machine->result = 0;
    }
    for (;; offset += STANDIN_INSTRUCTION_SIZE) {
        uint32_t opcode;
        int32_t operand;
        if (offset < machine->code || offset + STANDIN_INSTRUCTION_SIZE > machine->size) {
            return finish(machine, STANDIN_ERR_MEMORY, returnValue);
        }
        opcode = get32(machine->base + offset);
        operand = (int32_t)get32(machine->base + offset + 4);
        switch (opcode) {
            case STANDIN_OP_RET:
                return finish(machine, 0, returnValue);
            case STANDIN_OP_CONST:
                machine->result = operand;
                break;
            case STANDIN_OP_ADD_ARG:
                if (operand < 0 || (uint32_t)operand >= machine->argumentCount) {
                    return finish(machine, STANDIN_ERR_PARAMETERS, returnValue);
                }
                machine->result += machine->arguments[operand];
                break;
            case STANDIN_OP_ADD_LENGTH: {
                int32_t length = -1;
                if (operand >= 0 && (uint32_t)operand < machine->argumentCount) {
                    length = text_length(machine, machine->arguments[operand]);
                }
                if (length < 0) {
                    return finish(machine, STANDIN_ERR_PARAMETERS, returnValue);
                }
                machine->result += length;
                break;
            }
            case STANDIN_OP_SLEEP:
                machine->resume = (int64_t)(offset + STANDIN_INSTRUCTION_SIZE);
                return finish(machine, PAWN_ERR_SLEEP, returnValue);
            case STANDIN_OP_FAIL:
                return finish(machine, operand, returnValue);
            default:
                return finish(machine, STANDIN_ERR_FORMAT, returnValue);
        }
    }
}

/* For the tests: the calls since the last reset, each ended by ';'. */
EXPORT const char* standin_amx_journal(void) {
    return gJournal;
}

EXPORT void standin_amx_journal_reset(void) {
    gJournal[0] = '\0';
}
