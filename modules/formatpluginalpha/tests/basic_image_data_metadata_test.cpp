// The basic-data facet's forwarded metadata: the text comment (refused texts leave it alone) and the
// creation date's offset.

#include <stdexcept>
#include <string>

#include "basic_image_data_test_support.h"

namespace morva::formats::alpha::test {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

TEST_F(BasicImageDataTest, TextCommentRefusesWhatItCannotKeep) {
    const std::string comment = "K\xC3\xBChlturm \xE2\x9C\x93 north side";
    data.setTextComment(comment);
    EXPECT_EQ(data.getTextComment(), comment);
    for (const auto& refused : {"a\0b"s, "\xFF"s, "\xC3"s}) {
        EXPECT_THROW(data.setTextComment(refused), std::invalid_argument);
        EXPECT_EQ(data.getTextComment(), comment);
    }
}

TEST_F(BasicImageDataTest, CreationDateWithAndWithoutOffset) {
    const ImageTimePoint time(1622550645s + 250ms);
    data.setImageCreationDateInfo(time, 120);
    EXPECT_EQ(data.getImageCreationTimePoint(), time);
    EXPECT_EQ(data.getImageCreationTimeZoneOffset(), 120);
    data.setImageCreationDateInfo(time, std::nullopt);
    EXPECT_EQ(data.getImageCreationTimeZoneOffset(), 0);
}

}  // namespace
}  // namespace morva::formats::alpha::test
