/* A C99 client of libtkv.so that sees only the public header: the frame, errors, strings, lists, logging. */
#define _POSIX_C_SOURCE 200809L

#include <tkv/tkv.h>

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int passed = 0;
static int failed = 0;

static void check(int condition, const char* what, int line) {
    if (condition) {
        ++passed;
    } else {
        ++failed;
        printf("FAILED line %d: %s\n", line, what);
    }
}
#define CHECK(condition) check((condition) != 0, #condition, __LINE__)

static int textIs(const char* text, const char* expected) {
    return text != NULL && strcmp(text, expected) == 0;
}

/* Any call that succeeds, to reset the last error. */
static void succeed(void) {
    TKV_String_free(TKV_String_createFrom("reset"));
}

static int lastErrorIsInputNull(void) {
    return TKV_getLastErrorCode() == 4 && textIs(TKV_getLastErrorCategory(), "camera") &&
           textIs(TKV_getLastErrorMessage(), "input is null");
}

/* ---- Null arguments: each case makes one call and tells whether the result was neutral. ---- */

static const TKV_Point_ somePoints[2] = {{1, 2}, {3, 4}};

static int nullStringGet(void) {
    return TKV_String_get(NULL) == NULL;
}
static int nullStringCreate(void) {
    return TKV_String_createFrom(NULL) == NULL;
}
static int nullBufferData(void) {
    return TKV_ByteBuffer_getData(NULL) == NULL;
}
static int nullBufferSize(void) {
    return TKV_ByteBuffer_getSize(NULL) == 0;
}
static int nullListSize(void) {
    return TKV_ListPoint_size(NULL) == 0;
}
static int nullListItem(void) {
    TKV_Point_ point = TKV_ListPoint_item(NULL, 0);
    return point.x == 0 && point.y == 0;
}
static int nullListClear(void) {
    TKV_ListPoint_clear(NULL);
    return 1;
}
static int nullListAdd(void) {
    TKV_ListPoint_addPoints(NULL, somePoints, 2);
    return 1;
}
static int nullPointsAdd(void) {
    TKV_ListPoint_* list = TKV_ListPoint_create();
    int neutral;
    TKV_ListPoint_addPoints(list, NULL, 2);
    neutral = TKV_getLastErrorCode() == 4;
    TKV_ListPoint_free(list);
    return neutral;
}
static int nullCategoryMessage(void) {
    TKV_Error_ error = {4, NULL};
    return TKV_getErrorMessage(error) == NULL;
}

static void testNullArguments(void) {
    struct Case {
        const char* name;
        int (*call)(void);
    };
    static const struct Case cases[] = {
        {"TKV_String_get", nullStringGet},
        {"TKV_String_createFrom", nullStringCreate},
        {"TKV_ByteBuffer_getData", nullBufferData},
        {"TKV_ByteBuffer_getSize", nullBufferSize},
        {"TKV_ListPoint_size", nullListSize},
        {"TKV_ListPoint_item", nullListItem},
        {"TKV_ListPoint_clear", nullListClear},
        {"TKV_ListPoint_addPoints list", nullListAdd},
        {"TKV_ListPoint_addPoints points", nullPointsAdd},
        {"TKV_getErrorMessage", nullCategoryMessage},
    };
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        int neutral;
        succeed();
        neutral = cases[i].call();
        if (!neutral || !lastErrorIsInputNull()) {
            printf("  case %s: neutral %d, code %d, category %s, message %s\n", cases[i].name, neutral,
                   (int)TKV_getLastErrorCode(), TKV_getLastErrorCategory(), TKV_getLastErrorMessage());
        }
        CHECK(neutral && lastErrorIsInputNull());
    }
}

/* ---- Last error ---- */

static void testSuccessResetsAndGettersDoNot(void) {
    TKV_Error_ error;
    TKV_String_get(NULL);
    /* Reading, twice, changes nothing. */
    CHECK(lastErrorIsInputNull());
    CHECK(lastErrorIsInputNull());
    error = TKV_getLastError();
    CHECK(error.code == 4 && error.category != NULL);
    CHECK(lastErrorIsInputNull());

    succeed();
    CHECK(TKV_getLastErrorCode() == 0);
    CHECK(textIs(TKV_getLastErrorMessage(), ""));
    CHECK(textIs(TKV_getLastErrorCategory(), "system"));
    CHECK(TKV_getLastError().code == 0);
}

static void testFreeLeavesTheErrorAlone(void) {
    TKV_String_* text = TKV_String_createFrom("x");
    TKV_ListPoint_* list = TKV_ListPoint_create();
    TKV_String_get(NULL);
    TKV_String_free(NULL);
    TKV_ByteBuffer_free(NULL);
    TKV_ListPoint_free(NULL);
    TKV_String_free(text);
    TKV_ListPoint_free(list);
    CHECK(lastErrorIsInputNull());
}

static void* succeedOnAnotherThread(void* result) {
    succeed();
    *(int*)result = TKV_getLastErrorCode() == 0 && textIs(TKV_getLastErrorMessage(), "");
    return NULL;
}

static void testErrorIsPerThread(void) {
    pthread_t thread;
    int otherSawSuccess = 0;
    TKV_String_get(NULL);
    CHECK(pthread_create(&thread, NULL, succeedOnAnotherThread, &otherSawSuccess) == 0);
    CHECK(pthread_join(thread, NULL) == 0);
    CHECK(otherSawSuccess);
    CHECK(lastErrorIsInputNull());
}

/* ---- Errors as values ---- */

static void testErrorMessagesAndConditions(void) {
    TKV_Error_ failure;
    TKV_Error_ success;
    TKV_Error_ nullCategory = {7, NULL};
    TKV_Error_ zero = {0, NULL};
    TKV_String_* text;

    TKV_String_get(NULL);
    failure = TKV_getLastError();
    succeed();
    success = TKV_getLastError();

    text = TKV_getErrorMessage(failure);
    CHECK(textIs(TKV_String_get(text), "Internal camera error"));
    TKV_String_free(text);
    text = TKV_getErrorMessage(success);
    CHECK(textIs(TKV_String_get(text), "Success"));
    TKV_String_free(text);

    CHECK(TKV_getErrorCondition(failure) == TKV_ErrorCondition_other);
    CHECK(TKV_getLastErrorCode() == 0);
    CHECK(TKV_getErrorCondition(success) == TKV_ErrorCondition_none);
    CHECK(TKV_getErrorCondition(zero) == TKV_ErrorCondition_none);
    CHECK(TKV_getLastErrorCode() == 0);
    /* A failed look-up must not read as "no error". */
    CHECK(TKV_getErrorCondition(nullCategory) == TKV_ErrorCondition_other);
    CHECK(lastErrorIsInputNull());
}

/* ---- Strings and lists ---- */

static void testStrings(void) {
    const char* bytes =
        "Temperatur \xc2\xb0"
        "C";
    TKV_String_* empty = TKV_String_createFrom("");
    TKV_String_* text = TKV_String_createFrom(bytes);
    CHECK(textIs(TKV_String_get(empty), ""));
    CHECK(textIs(TKV_String_get(text), bytes));
    CHECK(TKV_String_get(text) != bytes);
    CHECK(TKV_getLastErrorCode() == 0);
    TKV_String_free(text);
    TKV_String_free(empty);
}

static void testPointList(void) {
    const TKV_Point_ more[1] = {{-5, 6}};
    TKV_Point_ point;
    TKV_ListPoint_* list = TKV_ListPoint_create();
    CHECK(list != NULL && TKV_ListPoint_size(list) == 0);

    TKV_ListPoint_addPoints(list, somePoints, 2);
    TKV_ListPoint_addPoints(list, more, 1);
    TKV_ListPoint_addPoints(list, NULL, 0); /* count 0 does nothing */
    CHECK(TKV_getLastErrorCode() == 0);
    TKV_ListPoint_addPoints(NULL, NULL, 0);
    CHECK(TKV_getLastErrorCode() == 0);
    CHECK(TKV_ListPoint_size(list) == 3);
    point = TKV_ListPoint_item(list, 0);
    CHECK(point.x == 1 && point.y == 2);
    point = TKV_ListPoint_item(list, 2);
    CHECK(point.x == -5 && point.y == 6);

    point = TKV_ListPoint_item(list, 3);
    CHECK(point.x == 0 && point.y == 0);
    CHECK(TKV_getLastErrorCode() == 4 && textIs(TKV_getLastErrorCategory(), "camera"));
    CHECK(strlen(TKV_getLastErrorMessage()) > 0);
    point = TKV_ListPoint_item(list, (size_t)-1);
    CHECK(point.x == 0 && point.y == 0 && TKV_getLastErrorCode() == 4);

    TKV_ListPoint_clear(list);
    CHECK(TKV_getLastErrorCode() == 0 && TKV_ListPoint_size(list) == 0);
    TKV_ListPoint_free(list);
}

/* ---- Logging ---- */

struct SinkRecord {
    int lines;
    int lastLevel;
    char lastLine[512];
};

static void recordLine(int32_t level, const char* line, void* context) {
    struct SinkRecord* record = (struct SinkRecord*)context;
    ++record->lines;
    record->lastLevel = (int)level;
    strncpy(record->lastLine, line, sizeof record->lastLine - 1);
    record->lastLine[sizeof record->lastLine - 1] = '\0';
}

static void testLogSink(void) {
    struct SinkRecord record;
    memset(&record, 0, sizeof record);
    TKV_Logger_setSink(recordLine, &record);
    CHECK(TKV_getLastErrorCode() == 0);

    /* Failed calls are logged at debug level (4). */
    TKV_Logger_setLevel(1);
    TKV_String_get(NULL);
    CHECK(record.lines == 0);

    TKV_Logger_setLevel(4);
    TKV_String_get(NULL);
    CHECK(record.lines == 1 && record.lastLevel == 4);
    CHECK(strstr(record.lastLine, "input is null") != NULL);
    CHECK(strchr(record.lastLine, '\n') == NULL);

    /* An invalid level fails through the frame and keeps the level. */
    TKV_Logger_setLevel(6);
    CHECK(TKV_getLastErrorCode() == 4 && textIs(TKV_getLastErrorMessage(), "Invalid log level specified"));
    record.lines = 0;
    TKV_String_get(NULL);
    CHECK(record.lines == 1);
    TKV_Logger_setLevel(-1);
    CHECK(TKV_getLastErrorCode() == 4);

    TKV_Logger_setLevel(0);
    record.lines = 0;
    TKV_String_get(NULL);
    CHECK(record.lines == 0);
    TKV_Logger_setSink(NULL, NULL);
    CHECK(TKV_getLastErrorCode() == 0);
}

/* Runs failing calls with standard output sent to a file; returns what was written, or -1. */
static long stdoutBytesWhileFailing(int level) {
    long size;
    FILE* capture = tmpfile();
    int saved;
    if (capture == NULL) {
        return -1;
    }
    fflush(stdout);
    saved = dup(STDOUT_FILENO);
    dup2(fileno(capture), STDOUT_FILENO);
    if (level >= 0) {
        TKV_Logger_setLevel(level);
    }
    TKV_String_get(NULL);
    TKV_ListPoint_item(NULL, 0);
    TKV_Logger_setLevel(42);
    if (level >= 0) {
        TKV_Logger_setLevel(0);
    }
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    fseek(capture, 0, SEEK_END);
    size = ftell(capture);
    fclose(capture);
    return size;
}

static void testSilentByDefault(void) {
    /* Before anything else touches the logger: unset MORVA_LOG_LEVEL means off. */
    CHECK(stdoutBytesWhileFailing(-1) == 0);
    /* The same calls do print once the level lets them through, so the check above means something. */
    CHECK(stdoutBytesWhileFailing(4) > 0);
}

int main(void) {
    unsetenv("MORVA_LOG_LEVEL");
    testSilentByDefault();
    testNullArguments();
    testSuccessResetsAndGettersDoNot();
    testFreeLeavesTheErrorAlone();
    testErrorIsPerThread();
    testErrorMessagesAndConditions();
    testStrings();
    testPointList();
    testLogSink();
    printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
