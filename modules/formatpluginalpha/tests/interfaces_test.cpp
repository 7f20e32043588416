// Every interface header stands on its own.
#include <formats/basic_data.h>
#include <formats/format.h>
#include <formats/frame.h>
#include <formats/fusiondata.h>
#include <formats/map.h>
#include <formats/palettedata.h>
#include <formats/pixeldata.h>

#include <gtest/gtest.h>

#include <type_traits>

namespace morva::formats {
namespace {

TEST(Interfaces, AreAbstractWithVirtualDestructors) {
    static_assert(std::is_abstract_v<Format> && std::has_virtual_destructor_v<Format>);
    static_assert(std::is_abstract_v<Frame> && std::is_base_of_v<filterChain::Object, Frame>);
    static_assert(std::is_abstract_v<Pixeldata> && std::has_virtual_destructor_v<Pixeldata>);
    static_assert(std::is_abstract_v<Palettedata> && std::has_virtual_destructor_v<Palettedata>);
    static_assert(std::is_abstract_v<BasicData> && std::has_virtual_destructor_v<BasicData>);
    static_assert(std::is_abstract_v<Fusiondata> && std::has_virtual_destructor_v<Fusiondata>);
    static_assert(std::is_abstract_v<Map> && std::has_virtual_destructor_v<Map>);
    SUCCEED();
}

}  // namespace
}  // namespace morva::formats
