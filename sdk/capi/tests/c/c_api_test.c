#include <tkv/tkv.h>

#include <stdio.h>
#include <string.h>

int main(void) {
    TKV_String_* s = TKV_String_createFrom("hello");
    int ok = s && strcmp(TKV_String_get(s), "hello") == 0;
    TKV_String_free(s);
    printf("%d passed, %d failed\n", ok ? 1 : 0, ok ? 0 : 1);
    return ok ? 0 : 1;
}
