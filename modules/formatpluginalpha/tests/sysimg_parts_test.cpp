// SysImg isotherm and alarm lookups over the measurement record a fresh image sets up.

#include <imagefile/measurement/a_humidity.h>
#include <imagefile/measurement/m_isotherm.h>

#include "sysimg_test_support.h"

namespace morva::formats::alpha::test {
namespace {

TEST(SysImgParts, IsothermsAreCountedAndWalkedByActiveSlot) {
    SysImg image;
    EXPECT_EQ(image.getIsothermCount(), 0u);
    EXPECT_EQ(image.getFirst(), std::make_pair(0u, false));
    for (const unsigned id : {3u, 7u}) {
        auto [isotherm, found] = image.getIsotherm(id);
        ASSERT_NE(isotherm, nullptr) << id;
        EXPECT_FALSE(found);
        isotherm->SetActive(true);
    }
    EXPECT_EQ(image.getIsothermCount(), 2u);
    EXPECT_EQ(image.getFirst(), std::make_pair(3u, true));
    EXPECT_EQ(image.getNext(3), std::make_pair(7u, true));
    EXPECT_EQ(image.getNext(7), std::make_pair(0u, false));
    EXPECT_EQ(image.getNext(14), std::make_pair(0u, false));
    EXPECT_EQ(image.getIsotherm(15).first, nullptr);
}

TEST(SysImgParts, AlarmsAreFoundByTheirIndicatorIsotherm) {
    SysImg image;
    auto* alarm = image.getHumidityAlarm(1).first;
    ASSERT_NE(alarm, nullptr);
    const auto indicator = alarm->GetIsoIndicatorId();
    EXPECT_EQ(image.getHumidityAlarmFromIsoId(indicator).first, alarm);
    EXPECT_EQ(image.getHumidityAlarmFromIsoId(indicator + 100).first, nullptr);
    EXPECT_FALSE(image.getInsulationAlarmFromIsoId(indicator + 100).second);
}

}  // namespace
}  // namespace morva::formats::alpha::test
