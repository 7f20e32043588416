#include <tkv/tkv.h>

#include <stdio.h>

int main(void) {
    TKV_String_* s = TKV_String_createFrom("thermal SDK");
    printf("%s\n", TKV_String_get(s));
    TKV_String_free(s);
    return 0;
}
