/* Test stand-in for the Pawn compiler "libpawnc.so": assembles the tiny line language of standin_program.h
   into a program image and reports errors the way the real compiler does, into the file set with
   pc_set_pcerror. It keeps a journal of its last call for the tests. */

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "standin_program.h"

enum { MAX_PUBLICS = 32, MAX_INSTRUCTIONS = 512, MAX_LINE = 256 };

typedef struct {
    char names[MAX_PUBLICS][STANDIN_NAME_SIZE];
    uint32_t starts[MAX_PUBLICS]; /* instruction numbers */
    int publicCount;
    uint32_t code[MAX_INSTRUCTIONS][2];
    int instructionCount;
    long mainPublic;
    uint32_t memory;
    unsigned version;
    int warnings;
    int errors;
} program_t;

static pawn_print_handler gPrint = NULL;
static FILE* gErrors = NULL;
static char gJournal[4096];

static void journal(const char* format, ...) {
    size_t used = strlen(gJournal);
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(gJournal + used, sizeof gJournal - used, format, arguments);
    va_end(arguments);
}

static void message(const char* source, int line, const char* kind, int number, const char* text) {
    if (gErrors != NULL) {
        fprintf(gErrors, "%s(%d) : %s %03d: %s\n", source, line, kind, number, text);
    }
}

static void put32(unsigned char* bytes, uint32_t value) {
    int i;
    for (i = 0; i < 4; ++i) {
        bytes[i] = (unsigned char)(value >> (8 * i));
    }
}

static void emit(program_t* program, uint32_t opcode, uint32_t operand, const char* source, int line) {
    if (program->publicCount == 0) {
        message(source, line, "error", 10, "invalid function or declaration");
        ++program->errors;
    } else if (program->instructionCount == MAX_INSTRUCTIONS) {
        message(source, line, "error", 75, "input line too long");
        ++program->errors;
    } else {
        program->code[program->instructionCount][0] = opcode;
        program->code[program->instructionCount][1] = operand;
        ++program->instructionCount;
    }
}

static void assemble_line(program_t* program, char* text, const char* source, int line) {
    char word[MAX_LINE];
    char rest[MAX_LINE];
    long number = 0;
    int fields;
    rest[0] = '\0';
    fields = sscanf(text, " %255s %255[^\n]", word, rest);
    if (fields < 1 || word[0] == '#') {
        return;
    }
    while (rest[0] != '\0' && (rest[strlen(rest) - 1] == ' ' || rest[strlen(rest) - 1] == '\r')) {
        rest[strlen(rest) - 1] = '\0';
    }
    number = strtol(rest, NULL, 0);
    if (strcmp(word, "public") == 0) {
        if (program->publicCount == MAX_PUBLICS || rest[0] == '\0' || strlen(rest) >= STANDIN_NAME_SIZE) {
            message(source, line, "error", 20, "invalid symbol name");
            ++program->errors;
            return;
        }
        strcpy(program->names[program->publicCount], rest);
        program->starts[program->publicCount] = (uint32_t)program->instructionCount;
        if (strcmp(rest, "main") == 0) {
            program->mainPublic = program->publicCount;
        }
        ++program->publicCount;
    } else if (strcmp(word, "const") == 0) {
        emit(program, STANDIN_OP_CONST, (uint32_t)number, source, line);
    } else if (strcmp(word, "addarg") == 0) {
        emit(program, STANDIN_OP_ADD_ARG, (uint32_t)number, source, line);
    } else if (strcmp(word, "addlen") == 0) {
        emit(program, STANDIN_OP_ADD_LENGTH, (uint32_t)number, source, line);
    } else if (strcmp(word, "sleep") == 0) {
        emit(program, STANDIN_OP_SLEEP, 0, source, line);
    } else if (strcmp(word, "fail") == 0) {
        emit(program, STANDIN_OP_FAIL, (uint32_t)number, source, line);
    } else if (strcmp(word, "ret") == 0) {
        emit(program, STANDIN_OP_RET, 0, source, line);
    } else if (strcmp(word, "memory") == 0) {
        program->memory = (uint32_t)number;
    } else if (strcmp(word, "version") == 0) {
        program->version = (unsigned)number;
    } else if (strcmp(word, "warn") == 0) {
        message(source, line, "warning", 200, rest);
        ++program->warnings;
    } else {
        message(source, line, "error", 10, "invalid function or declaration");
        ++program->errors;
    }
}

static int write_program(const program_t* program, const char* path) {
    const uint32_t publics = PAWN_HEADER_SIZE;
    const uint32_t code = publics + (uint32_t)program->publicCount * STANDIN_PUBLIC_SIZE;
    const uint32_t size = code + (uint32_t)program->instructionCount * STANDIN_INSTRUCTION_SIZE;
    unsigned char* image = calloc(size, 1);
    FILE* output;
    int i;
    int written;
    if (image == NULL) {
        return 0;
    }
    put32(image + PAWN_OFFSET_SIZE, size);
    image[PAWN_OFFSET_MAGIC] = (unsigned char)(PAWN_MAGIC & 0xFF);
    image[PAWN_OFFSET_MAGIC + 1] = (unsigned char)(PAWN_MAGIC >> 8);
    image[STANDIN_OFFSET_VERSION] = (unsigned char)program->version;
    put32(image + STANDIN_OFFSET_CODE, code);
    put32(image + PAWN_OFFSET_STACK_TOP, size + program->memory);
    put32(image + STANDIN_OFFSET_MAIN,
          program->mainPublic < 0 ? STANDIN_NO_MAIN
                                  : code + program->starts[program->mainPublic] * STANDIN_INSTRUCTION_SIZE);
    put32(image + STANDIN_OFFSET_PUBLICS, publics);
    put32(image + STANDIN_OFFSET_PUBLIC_COUNT, (uint32_t)program->publicCount);
    for (i = 0; i < program->publicCount; ++i) {
        unsigned char* entry = image + publics + (uint32_t)i * STANDIN_PUBLIC_SIZE;
        memcpy(entry, program->names[i], STANDIN_NAME_SIZE);
        put32(entry + STANDIN_NAME_SIZE, code + program->starts[i] * STANDIN_INSTRUCTION_SIZE);
    }
    for (i = 0; i < program->instructionCount; ++i) {
        unsigned char* instruction = image + code + (uint32_t)i * STANDIN_INSTRUCTION_SIZE;
        put32(instruction, program->code[i][0]);
        put32(instruction + 4, program->code[i][1]);
    }
    output = fopen(path, "wb");
    written = output != NULL && fwrite(image, 1, size, output) == size;
    if (output != NULL && fclose(output) != 0) {
        written = 0;
    }
    free(image);
    return written;
}

__attribute__((visibility("default"))) void pc_set_pcprintf(pawn_print_handler handler) {
    gPrint = handler;
}

__attribute__((visibility("default"))) void pc_set_pcerror(FILE* errors) {
    gErrors = errors;
}

/* Arguments: the program name, "-i<include folder>", "-o<output>", the source. 0 when written, 1 when
   written with warnings, 2 on errors, 3 when the source cannot be read. */
__attribute__((visibility("default"))) int pc_compile(int argc, char** argv) {
    static program_t program;
    const char* output = NULL;
    const char* source = NULL;
    char line[MAX_LINE];
    FILE* input;
    int number = 0;
    int i;

    gJournal[0] = '\0';
    journal("argc=%d", argc);
    for (i = 0; i < argc; ++i) {
        journal("|%s", argv[i]);
        if (strncmp(argv[i], "-o", 2) == 0) {
            output = argv[i] + 2;
        } else if (i > 0 && argv[i][0] != '-') {
            source = argv[i];
        }
    }
    journal("|print=%s|errors=%s", gPrint != NULL ? "set" : "null", gErrors != NULL ? "set" : "null");
    if (gPrint != NULL) {
        gPrint("Pawn compiler stand-in\n");
    }

    memset(&program, 0, sizeof program);
    program.mainPublic = -1;
    program.memory = STANDIN_DEFAULT_DATA;
    program.version = STANDIN_VERSION;
    input = source != NULL ? fopen(source, "r") : NULL;
    if (input == NULL || output == NULL) {
        message(source != NULL ? source : "", 0, "fatal error", 100, "cannot read from file");
        if (input != NULL) {
            fclose(input);
        }
        return 3;
    }
    while (fgets(line, sizeof line, input) != NULL) {
        assemble_line(&program, line, source, ++number);
    }
    fclose(input);
    if (program.errors > 0) {
        return 2;
    }
    if (!write_program(&program, output)) {
        message(source, 0, "fatal error", 101, "cannot write the output file");
        return 3;
    }
    return program.warnings > 0 ? 1 : 0;
}

/* For the tests: the program name, arguments and handler state of the last pc_compile. */
__attribute__((visibility("default"))) const char* standin_pawnc_journal(void) {
    return gJournal;
}
