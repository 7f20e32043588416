#include <filter_chain/filter_wrapper.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <filter_chain/cpu_buffer.h>

#include "test_filters.h"

namespace morva::filterChain {
namespace {

// Which filters were released, in order, by their names.
std::vector<std::string>& releases() {
    static std::vector<std::string> names;
    return names;
}

class WrappedPass : public testing::PassFilter {
public:
    static const char* getInterfaceName() noexcept { return "WrapperTestPass"; }
    void release() override {
        releases().emplace_back(getName());
        delete this;
    }
};

// Registered under an interface name whose filter is not the wrapped class.
class WrongType : public testing::PassFilter {
public:
    static const char* getInterfaceName() noexcept { return "WrapperTestWrongType"; }
};

class CountedPass : public testing::PassFilter {
    void release() override {
        releases().emplace_back("wrong type");
        delete this;
    }
};

// Nothing is registered under this name.
class Unregistered : public testing::PassFilter {
public:
    static const char* getInterfaceName() noexcept { return "WrapperTestUnregistered"; }
};

class FilterWrapperTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        FilterFactory& factory = FilterFactory::instance();
        factory.registerDynamic(WrappedPass::getInterfaceName(),
                                [] { return static_cast<Filter*>(new WrappedPass); });
        factory.registerDynamic(WrongType::getInterfaceName(),
                                [] { return static_cast<Filter*>(new CountedPass); });
    }
    void SetUp() override { releases().clear(); }
};

TEST_F(FilterWrapperTest, TheFilterFeedsAnInlineSink) {
    CPUBuffer buffer(4, 2, PixelType::u8c1);
    {
        FilterWrapper<WrappedPass> wrapper;
        ASSERT_NE(wrapper.typedFilter(), nullptr);
        EXPECT_STREQ(wrapper.typedFilter()->getName(), "Filter");
        EXPECT_STREQ(wrapper.sink()->getName(), "Sink filter");
        EXPECT_TRUE(wrapper.sink()->isInline());
        ASSERT_EQ(wrapper.input(), wrapper.typedFilter()->input);
        EXPECT_EQ(wrapper.typedFilter()->output->getConnected(), wrapper.sink()->getInputPin());

        ASSERT_TRUE(isSuccess(wrapper.input()->receive(buffer)));
        EXPECT_EQ(wrapper.sink()->getBuffer(), &buffer);  // a reference, not a copy

        wrapper.typedFilter()->setInline(true);
        CPUBuffer inPlace(2, 2, PixelType::u16c1);
        inPlace.setDirty();
        ASSERT_TRUE(isSuccess(wrapper.input()->receiveInline(inPlace)));
        EXPECT_EQ(wrapper.sink()->getInlineBuffer(), &inPlace);
    }
    // The wrapper released the filter it made, once.
    EXPECT_EQ(releases(), (std::vector<std::string>{"Filter"}));
}

TEST_F(FilterWrapperTest, NoFilterOfTheClassThrowsAndKeepsNothing) {
    EXPECT_THROW(
        {
            try {
                FilterWrapper<Unregistered> wrapper;
            } catch (const std::invalid_argument& error) {
                EXPECT_STREQ(error.what(), "pointer is null");
                throw;
            }
        },
        std::invalid_argument);
    EXPECT_THROW(FilterWrapper<WrongType> wrapper, std::invalid_argument);
    EXPECT_EQ(releases(), (std::vector<std::string>{"wrong type"}));
}

}  // namespace
}  // namespace morva::filterChain
