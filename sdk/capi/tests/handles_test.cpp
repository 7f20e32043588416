// The handle families seen from C++: a handle is the C++ object itself.
#include "internal/handles.h"
#include <tkv/tkv.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tkv::internal {
namespace {

TEST(Handles, ByteBufferIsTheVectorItself) {
    auto* bytes = new std::vector<std::uint8_t>{9, 8, 7};
    TKV_ByteBuffer_* buffer = toHandle<TKV_ByteBuffer_>(bytes);
    EXPECT_EQ(TKV_ByteBuffer_getData(buffer), bytes->data());
    EXPECT_EQ(TKV_ByteBuffer_getSize(buffer), 3u);
    EXPECT_EQ(TKV_getLastErrorCode(), 0);
    TKV_ByteBuffer_free(buffer);

    const std::vector<std::uint8_t> empty;
    EXPECT_EQ(TKV_ByteBuffer_getSize(toHandle<TKV_ByteBuffer_>(&empty)), 0u);
    EXPECT_EQ(TKV_getLastErrorCode(), 0);
}

TEST(Handles, StringIsTheLibrarysStringItself) {
    TKV_String_* string = TKV_String_createFrom("bytes \xff kept as they are");
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(*toObject(string), "bytes \xff kept as they are");
    EXPECT_EQ(TKV_String_get(string), toObject(string)->c_str());
    TKV_String_free(string);
}

TEST(Handles, ErrorMessageComesFromTheCategory) {
    const std::error_code code = std::make_error_code(std::errc::broken_pipe);
    TKV_String_* text = TKV_getErrorMessage(TKV_Error_{code.value(), &code.category()});
    EXPECT_EQ(*toObject(text), code.message());
    TKV_String_free(text);
}

TEST(Handles, PointListRefusesACountNoArrayCanHold) {
    TKV_ListPoint_* list = TKV_ListPoint_create();
    const TKV_Point_ one{1, 2};
    TKV_ListPoint_addPoints(list, &one, 1);
    // Size plus count would wrap around; nothing is read and the list stays as it was.
    TKV_ListPoint_addPoints(list, &one, SIZE_MAX);
    EXPECT_EQ(TKV_getLastErrorCode(), 4);
    EXPECT_EQ(TKV_ListPoint_size(list), 1u);
    TKV_ListPoint_free(list);
}

}  // namespace
}  // namespace tkv::internal
