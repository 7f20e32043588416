#pragma once
// An opaque C handle is the C++ object itself: the handle pointer is the object's address seen through the
// never-defined C type. HandleOf names the object type behind each handle type.

#include <tkv/tkv.h>

#include <morva/geometry.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace tkv::internal {

template <typename Handle>
struct HandleOf;

template <>
struct HandleOf<TKV_String_> {
    using type = std::string;
};
template <>
struct HandleOf<TKV_ByteBuffer_> {
    using type = std::vector<std::uint8_t>;
};
template <>
struct HandleOf<TKV_ListPoint_> {
    using type = std::vector<morva::Point>;
};

template <typename Handle>
using HandleObject = typename HandleOf<std::remove_const_t<Handle>>::type;

// The object behind a handle (null stays null); constness follows the handle.
template <typename Handle>
auto* toObject(Handle* handle) noexcept {
    using Object =
        std::conditional_t<std::is_const_v<Handle>, const HandleObject<Handle>, HandleObject<Handle>>;
    return reinterpret_cast<Object*>(handle);
}

// The handle of an object (null stays null); constness follows the object.
template <typename Handle>
Handle* toHandle(HandleObject<Handle>* object) noexcept {
    return reinterpret_cast<Handle*>(object);
}
template <typename Handle>
const Handle* toHandle(const HandleObject<Handle>* object) noexcept {
    return reinterpret_cast<const Handle*>(object);
}

}  // namespace tkv::internal
