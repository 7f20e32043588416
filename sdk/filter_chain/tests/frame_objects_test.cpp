#include <filter_chain/frame_objects.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace morva::filterChain {
namespace {

TEST(FrameId, EqualOnlyWhenTimeAndIndexAgree) {
    EXPECT_EQ((FrameId{5, 1}), (FrameId{5, 1}));
    EXPECT_NE((FrameId{5, 1}), (FrameId{6, 1}));
    EXPECT_NE((FrameId{5, 1}), (FrameId{5, 2}));
}

TEST(FrameId, HelpersStampNowAndAdvanceTheIndexWithWrap) {
    const std::int64_t before = steadyNowNanoseconds();
    const FrameId next = nextFrameId({0, std::numeric_limits<std::uint64_t>::max()});
    EXPECT_EQ(next.frameIndex, 0u);
    EXPECT_GE(next.timeStamp, before);
    EXPECT_EQ(updatedTimeStamp({1, 41}).frameIndex, 41u);
    EXPECT_GE(updatedTimeStamp({1, 41}).timeStamp, before);
    EXPECT_EQ(toFrameIdNow(9).frameIndex, 9u);
}

TEST(Object, StartsAtZeroAndSetDirtyAdvancesTheFrame) {
    Object object;
    EXPECT_EQ(object.getFrameId(), (FrameId{0, 0}));
    object.setDirty();
    EXPECT_EQ(object.getFrameIndex(), 1u);
    EXPECT_GT(object.getTimeStamp(), 0);
    Object copy = object;
    EXPECT_EQ(copy.getFrameId(), object.getFrameId());
}

TEST(BinaryDataObject, TakesAVectorOverWithoutCopying) {
    std::vector<std::uint8_t> bytes{1, 2, 3, 4, 5};
    const std::uint8_t* storage = bytes.data();
    BinaryDataObject object(std::move(bytes));
    EXPECT_EQ(object.getBytes().data(), storage);
    EXPECT_EQ(object.getBytes().size(), 5u);
    EXPECT_EQ(object.getOwnedBytes().data(), storage);
    EXPECT_EQ(object.getFrameIndex(), 0u);
    EXPECT_GT(object.getTimeStamp(), 0);
}

TEST(BinaryDataObject, AttachedBytesArePresentedButNeverCopiedOrOwned) {
    const std::uint8_t caller[10] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    BinaryDataObject attached = BinaryDataObject::attachTo(Bytes(caller));
    EXPECT_EQ(attached.getBytes().data(), caller);
    EXPECT_EQ(attached.getBytes().size(), 10u);
    EXPECT_TRUE(attached.getOwnedBytes().empty());
    const BinaryDataObject copy = attached;
    EXPECT_EQ(copy.getBytes().size(), 0u);
    BinaryDataObject moved = std::move(attached);
    EXPECT_EQ(moved.getBytes().data(), caller);
}

TEST(BinaryDataObject, CopyAssignmentGivesAPrivateCopyAndLeavesCallerMemoryAlone) {
    const std::uint8_t caller[3] = {7, 7, 7};
    BinaryDataObject target = BinaryDataObject::attachTo(Bytes(caller));
    BinaryDataObject source(std::vector<std::uint8_t>{1, 2});
    source.setFrameIndex(4);
    target = source;
    ASSERT_EQ(target.getBytes().size(), 2u);
    EXPECT_NE(target.getBytes().data(), source.getBytes().data());
    EXPECT_EQ(target.getBytes()[1], 2);
    EXPECT_EQ(target.getFrameIndex(), 4u);
    EXPECT_EQ(caller[0], 7);
    auto& self = target;
    target = self;
    EXPECT_EQ(target.getBytes().data(), target.getOwnedBytes().data());
}

}  // namespace
}  // namespace morva::filterChain
