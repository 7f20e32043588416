// SysImg::setRootDirectory: every global folder of the image library below one root, nothing made on disk.

#include <filesystem>
#include <string>

#include <formats/alpha/sysimg.h>
#include <gtest/gtest.h>
#include <tkv_testing/temp_folder.h>
#include <vexo/system_config.h>

namespace morva::formats::alpha::test {
namespace {

struct Folder {
    const char* name;
    const char* (*get)();
    void (*set)(const char*);
    const char* below;  // relative to the root; empty for the root itself
};

const Folder kFolders[] = {
    {"tmp", &getTmpPath, &setTmpPath, "tmp"},
    {"sys", &getSysPath, &setSysPath, "bin"},
    {"include", &getIncludePath, &setIncludePath, "inc"},
    {"binary", &getBinaryPath, &setBinaryPath, "bin"},
    {"flash tmp", &getFlashTmpPath, &setFlashTmpPath, "tmp"},
    {"map", &getMapPath, &setMapPath, "system/maps"},
    {"image", &getImgPath, &setImgPath, ""},
    {"external image", &getExtImgPath, &setExtImgPath, ""},
};

class SysImgRoot : public ::testing::Test {
protected:
    SysImgRoot() {
        for (std::size_t i = 0; i < std::size(kFolders); ++i) {
            mKept[i] = kFolders[i].get();
        }
    }
    ~SysImgRoot() override {
        for (std::size_t i = 0; i < std::size(kFolders); ++i) {
            kFolders[i].set(mKept[i].c_str());
        }
    }

private:
    std::string mKept[std::size(kFolders)];
};

TEST_F(SysImgRoot, SetsEveryFolderBelowTheRootAndCreatesNothing) {
    tkv_test::TempFolder folder;
    const auto root = (folder / "camera").generic_string();
    SysImg::setRootDirectory(root);
    for (const auto& entry : kFolders) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(std::string(entry.get()), *entry.below != '\0' ? root + "/" + entry.below : root);
    }
    EXPECT_FALSE(std::filesystem::exists(root));
}

}  // namespace
}  // namespace morva::formats::alpha::test
