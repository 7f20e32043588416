#include "internal/frame.h"
#include "internal/handles.h"

using namespace tkv::internal;

extern "C" {

const uint8_t* TKV_ByteBuffer_getData(const TKV_ByteBuffer_* buffer) {
    return wrapExceptions([&] { return deref(toObject(buffer)).data(); });
}

size_t TKV_ByteBuffer_getSize(const TKV_ByteBuffer_* buffer) {
    return wrapExceptions([&] { return deref(toObject(buffer)).size(); });
}

void TKV_ByteBuffer_free(TKV_ByteBuffer_* buffer) {
    delete toObject(buffer);
}
}
