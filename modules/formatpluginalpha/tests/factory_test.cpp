#include <formats/format_factory.h>
#include <formats/map_factory.h>

#include "test_format.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace morva::formats {
namespace {

std::unique_ptr<Format> makeTestFormat(int tag) {
    return std::make_unique<testing::TestFormat>(tag);
}

int tagOf(const std::unique_ptr<Format>& format) {
    return format ? static_cast<const testing::TestFormat&>(*format).tag : -1;
}

// The registry is process-wide, so one test walks it through its whole life in order.
TEST(FormatFactory, RegisterCreateAndDefault) {
    FormatFactory& factory = FormatFactory::instance();
    EXPECT_EQ(&factory, &FormatFactory::instance());

    // Nothing registered yet: no default.
    EXPECT_EQ(factory.create("Test_First"), nullptr);
    EXPECT_THROW(
        {
            try {
                (void)factory.createDefault();
            } catch (const std::logic_error& error) {
                EXPECT_STREQ(error.what(), "Could not create Format");
                throw;
            }
        },
        std::logic_error);

    EXPECT_THROW(
        {
            try {
                factory.registerStatic("", [] { return makeTestFormat(0); });
            } catch (const std::invalid_argument& error) {
                EXPECT_STREQ(error.what(), "name must not be empty");
                throw;
            }
        },
        std::invalid_argument);

    // The first name becomes the default; a second one does not change it.
    EXPECT_FALSE(factory.registerStatic("Test_First", [] { return makeTestFormat(1); }));
    EXPECT_FALSE(factory.registerStatic("Test_Second", [] { return makeTestFormat(2); }));
    EXPECT_EQ(tagOf(factory.createDefault()), 1);
    EXPECT_EQ(tagOf(factory.create("Test_Second")), 2);
    EXPECT_EQ(factory.create("test_second"), nullptr);  // names compare bytewise
    EXPECT_EQ(factory.create("Never_Registered"), nullptr);

    // Replacing hands back the old creator and the default follows the new one.
    FormatFactory::Creator old = factory.registerStatic("Test_First", [] { return makeTestFormat(3); });
    ASSERT_TRUE(old);
    EXPECT_EQ(tagOf(old()), 1);
    EXPECT_EQ(tagOf(factory.createDefault()), 3);

    // A creator that makes nothing leaves the default without a format.
    factory.registerStatic("Test_First", [] { return std::unique_ptr<Format>(); });
    EXPECT_THROW((void)factory.createDefault(), std::logic_error);
    factory.registerStatic("Test_First", FormatFactory::Creator());
    EXPECT_THROW((void)factory.create("Test_First"), std::bad_function_call);
    factory.registerStatic("Test_First", [] { return makeTestFormat(1); });

    // Creation from several threads while another name is registered.
    std::vector<std::thread> threads;
    std::vector<int> tags(8, 0);
    for (std::size_t i = 0; i < tags.size(); ++i) {
        threads.emplace_back([&factory, &tags, i] {
            for (int round = 0; round < 200; ++round) {
                tags[i] = tagOf(factory.createDefault());
            }
        });
    }
    factory.registerStatic("Test_Third", [] { return makeTestFormat(4); });
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(tags, std::vector<int>(8, 1));
}

TEST(FormatFactory, SystemPath) {
    const std::string before = FormatFactory::formatsGlobalSystemPath();
    FormatFactory::setFormatsGlobalSystemPath("/opt/test/system");
    EXPECT_EQ(FormatFactory::formatsGlobalSystemPath(), "/opt/test/system");
    FormatFactory::setFormatsGlobalSystemPath(before);
}

Map* makeTestMap() {
    return new testing::TestMap(7);
}
Map* makeOtherMap() {
    return new testing::TestMap(8);
}

TEST(MapFactory, FirstRegistrationStays) {
    MapFactory& factory = MapFactory::instance();
    EXPECT_EQ(&factory, &MapFactory::Instance());
    EXPECT_EQ(factory.create("Test_Map"), nullptr);
    EXPECT_EQ(factory.create(nullptr), nullptr);
    EXPECT_TRUE(factory.registerStatic("Test_Map", makeTestMap));
    EXPECT_FALSE(factory.registerStatic("Test_Map", makeOtherMap));
    const std::unique_ptr<Map> map(factory.create("Test_Map"));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getType(), 7);
    EXPECT_EQ(factory.create("Never_Registered"), nullptr);
}

}  // namespace
}  // namespace morva::formats
