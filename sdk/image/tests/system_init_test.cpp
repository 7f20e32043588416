#include <image/system_init.h>
#include <image/version.h>

#include <formats/format_factory.h>

#include <gtest/gtest.h>

#include <string>

namespace morva::image {
namespace {

TEST(SystemInit, StoresThePathWithOneEndingSlashAndPassesItToTheFormatRegistry) {
    auto& init = SystemInit::instance();
    const std::pair<const char*, const char*> cases[] = {
        {"", "./"},
        {"/opt/sdk", "/opt/sdk/"},
        {"/opt/sdk/", "/opt/sdk/"},
    };
    for (const auto& [given, stored] : cases) {
        init.setSystemPath(given);
        EXPECT_EQ(init.getSystemPath(), stored);
        EXPECT_EQ(formats::FormatFactory::formatsGlobalSystemPath(), stored);
    }
    init.resetSystemPath();
    EXPECT_EQ(init.getSystemPath(), "");
    EXPECT_EQ(formats::FormatFactory::formatsGlobalSystemPath(), "");
}

TEST(Version, NamesTheProjectReleaseAndACommit) {
    EXPECT_STREQ(getVersion(), "0.1.0");
    const std::string commit = getCommitHash();
    EXPECT_TRUE(commit == "unknown" || commit.size() == 40) << commit;
}

}  // namespace
}  // namespace morva::image
