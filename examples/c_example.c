/* A small C client: errors, strings, byte buffers and point lists of the thermal-camera SDK. */
#include <tkv/tkv.h>

#include <stdio.h>

static void printLastError(const char* after) {
    printf("%s: code %d, category \"%s\", message \"%s\"\n", after, (int)TKV_getLastErrorCode(),
           TKV_getLastErrorCategory(), TKV_getLastErrorMessage());
}

static void showErrors(void) {
    TKV_Error_ error;
    TKV_String_* message;

    /* Every call reports through the calling thread's last error; a null handle is an invalid argument. */
    if (TKV_String_get(NULL) == NULL) {
        printLastError("TKV_String_get(NULL)");
    }
    error = TKV_getLastError();
    message = TKV_getErrorMessage(error);
    printf("  the category's own text for code %d: \"%s\"\n", (int)error.code, TKV_String_get(message));
    TKV_String_free(message);
    printf("  condition: %d (%s)\n", (int)TKV_getErrorCondition(error),
           TKV_getErrorCondition(error) == TKV_ErrorCondition_other ? "other" : "listed");
}

static void showStrings(void) {
    TKV_String_* text = TKV_String_createFrom("thermal SDK");
    printf("string: \"%s\"\n", TKV_String_get(text));
    printLastError("after a success");
    TKV_String_free(text);
}

static void showByteBuffers(void) {
    /* Buffers come from other functions; one the client owns is freed, and freeing NULL is harmless. */
    TKV_ByteBuffer_free(NULL);
    printf("byte buffer size of NULL: %lu\n", (unsigned long)TKV_ByteBuffer_getSize(NULL));
    printLastError("TKV_ByteBuffer_getSize(NULL)");
}

static void showPointList(void) {
    const TKV_Point_ corners[4] = {{0, 0}, {639, 0}, {639, 479}, {0, 479}};
    TKV_ListPoint_* list = TKV_ListPoint_create();
    size_t i;
    TKV_Point_ outside;

    TKV_ListPoint_addPoints(list, corners, 4);
    printf("point list of %lu:", (unsigned long)TKV_ListPoint_size(list));
    for (i = 0; i < TKV_ListPoint_size(list); ++i) {
        TKV_Point_ point = TKV_ListPoint_item(list, i);
        printf(" (%d, %d)", (int)point.x, (int)point.y);
    }
    printf("\n");
    outside = TKV_ListPoint_item(list, 4);
    printf("item 4 gives (%d, %d)\n", (int)outside.x, (int)outside.y);
    printLastError("  and reports");
    TKV_ListPoint_free(list);
}

int main(void) {
    showErrors();
    showStrings();
    showByteBuffers();
    showPointList();
    return 0;
}
