// The binary, flash temporary, map and image folders: each has its default while empty and takes what is set.
#include <vexo/system_config.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct FolderCase {
    const char* name;
    const char* (*get)();
    void (*set)(const char*);
    const char* defaultWithSystemR;  // the default while the system folder is "/r"
};

const FolderCase kFolders[] = {
    {"Binary", &getBinaryPath, &setBinaryPath, "/VEXO/usr"},
    {"FlashTmp", &getFlashTmpPath, &setFlashTmpPath, "/r/tmp"},
    {"Map", &getMapPath, &setMapPath, "/r/maps"},
    {"Img", &getImgPath, &setImgPath, "/VEXO/images"},
    {"ExtImg", &getExtImgPath, &setExtImgPath, "/VEXO/images"},
};

class SystemFolders : public ::testing::TestWithParam<FolderCase> {
protected:
    void TearDown() override {
        setSysPath(mOldSys.c_str());
        GetParam().set(mOld.c_str());
    }

    const std::string mOldSys = getSysPath();
    const std::string mOld = GetParam().get();
};

TEST_P(SystemFolders, AnEmptyFolderGetsItsDefaultOnceAndAGivenOneIsKept) {
    const FolderCase& folder = GetParam();
    setSysPath("/r");
    folder.set(nullptr);
    EXPECT_STREQ(folder.get(), folder.defaultWithSystemR);
    setSysPath("/other");
    EXPECT_STREQ(folder.get(), folder.defaultWithSystemR);  // a default keeps what it got at its first read
    folder.set("/given");
    EXPECT_STREQ(folder.get(), "/given");
}

INSTANTIATE_TEST_SUITE_P(Paths, SystemFolders, ::testing::ValuesIn(kFolders),
                         [](const ::testing::TestParamInfo<FolderCase>& info) { return info.param.name; });

}  // namespace
