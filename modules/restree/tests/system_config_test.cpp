#include <vexo/system_config.h>

#include <vexo/hash.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include <tkv_testing/seed_corpus.h>
#include <tkv_testing/temp_folder.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using VEXO::CResource;
using VEXO::CResourcePath;
using VEXO::CResourceTree;
using VEXO::CResourceValue;
using VEXO::CServerResource;
using VEXO::CServerResourceTree;
using VEXO::CSystemCapability;
using VEXO::CSystemConfig;

// Adds a plain node (or reuses it) at an absolute path, level by level.
CServerResource* Entry(CResourceTree& tree, const std::string& path) {
    CResource* node = tree.OpenRoot();
    std::size_t start = 1;
    while (start <= path.size()) {
        const std::size_t dot = path.find('.', start);
        const std::string name =
            path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        CResource* child = nullptr;
        if (node->OpenChild(CResourcePath(name.c_str()), &child) != VEXO::RES_OK) {
            auto* made = new CServerResource(CResourcePath(name.c_str()), CResource::RES_ENTRY,
                                             CResource::RES_DEFAULT);
            EXPECT_EQ(VEXO::AddChildAndOpen(static_cast<CServerResource*>(node), made), VEXO::RES_OK);
            child = made;
        }
        node->Close();
        node = child;
        if (dot == std::string::npos) {
            break;
        }
        start = dot + 1;
    }
    node->Close();
    return static_cast<CServerResource*>(node);
}

void Value(CResourceTree& tree, const std::string& parent, const char* name, const CResourceValue& value) {
    EXPECT_EQ(VEXO::AddChild(Entry(tree, parent),
                             new CServerResource(CResourcePath(name), value, CResource::RES_DEFAULT)),
              VEXO::RES_OK);
}

// A feature described below a capability branch.
void Describe(CResourceTree& tree, const std::string& branch, const std::string& feature, bool enabled) {
    Value(tree, branch + "." + feature, "enabled", CResourceValue(enabled));
}

CResourceValue Read(CResourceTree& tree, const char* path) {
    CResource* node = nullptr;
    CResourceValue value;
    if (tree.OpenResource(CResourcePath(path), &node) == VEXO::RES_OK) {
        node->Get(value);
        node->Close();
    }
    return value;
}

class Capabilities : public ::testing::Test {
protected:
    void SetUp() override {
        Entry(tree, ".registry");
        ASSERT_EQ(caps.Init(), VEXO::RES_OK);
    }

    CServerResourceTree tree;
    CSystemCapability caps{&tree};
};

TEST_F(Capabilities, InitMakesTheBranchesAndChangesNothingTheSecondTime) {
    for (const char* path : {".registry.caps.config", ".caps.config", ".caps.hw"}) {
        CResource* node = nullptr;
        ASSERT_EQ(tree.OpenResource(CResourcePath(path), &node), VEXO::RES_OK) << path;
        node->Close();
    }
    ASSERT_EQ(caps.AddHwCapability("gps", true), VEXO::RES_OK);
    EXPECT_EQ(caps.Init(), VEXO::RES_OK);
    EXPECT_TRUE(caps.CapabilityExist("gps"));

    CServerResourceTree bare;  // no "registry"
    EXPECT_NE(CSystemCapability(&bare).Init(), VEXO::RES_OK);
}

TEST_F(Capabilities, AvailabilityFollowsHardwareAndConfiguration) {
    struct Case {
        const char* feature;
        int hw;      // -1 not described, else the enabled flag
        int config;  // likewise
        bool available;
    };
    const Case cases[] = {
        {"hwOnly", 1, -1, true},        {"hwOnConfigOff", 1, 0, false}, {"hwOnConfigOn", 1, 1, true},
        {"configOnly", -1, 1, true},    {"configOff", -1, 0, false},    {"neither", -1, -1, false},
        {"hwOffConfigOn", 0, 1, false}, {"hwOff", 0, -1, false},
    };
    for (const Case& c : cases) {
        if (c.hw >= 0) {
            ASSERT_EQ(caps.AddHwCapability(CResourcePath(c.feature), c.hw == 1), VEXO::RES_OK);
        }
        if (c.config >= 0) {
            Describe(tree, ".caps.config", c.feature, c.config == 1);
        }
        EXPECT_EQ(caps.CapabilityExist(CResourcePath(c.feature)), c.available) << c.feature;
    }
}

TEST_F(Capabilities, AFeatureNodeWithoutEnabledIsNotDescribed) {
    Entry(tree, ".caps.config.bare");
    ASSERT_EQ(caps.AddHwCapability("bareHw", true), VEXO::RES_OK);
    Entry(tree, ".caps.config.bareHw");
    EXPECT_FALSE(caps.CapabilityExist("bare"));
    EXPECT_TRUE(caps.CapabilityExist("bareHw"));
}

TEST_F(Capabilities, ADescribedHardwareFeatureKeepsItsFirstFlag) {
    ASSERT_EQ(caps.AddHwCapability("hwOnly", true), VEXO::RES_OK);
    ASSERT_EQ(caps.AddHwCapability("hwOnly", false), VEXO::RES_OK);
    EXPECT_TRUE(caps.CapabilityExist("hwOnly"));
}

TEST_F(Capabilities, AskingTheGlobalTreeThisProcessLacksFindsEveryFeature) {
    EXPECT_TRUE(caps.CapabilityExist("neither", 1));
}

TEST_F(Capabilities, HardwareValuesGateConfiguredValues) {
    ASSERT_EQ(caps.AddHwCapability("image.sysimg.measureFuncs.spot", true), VEXO::RES_OK);
    ASSERT_EQ(caps.AddHwCapabilityValue("image.sysimg.measureFuncs.spot.maxCount", CResourceValue(0)),
              VEXO::RES_OK);
    Value(tree, ".caps.config.image.sysimg.measureFuncs.spot", "maxCount", CResourceValue(20));
    CResourceValue value;
    EXPECT_EQ(caps.GetCapabilityValue("image.sysimg.measureFuncs.spot.maxCount", value),
              VEXO::ERR_UNSUPPORTED_FEATURE);

    ASSERT_EQ(caps.AddHwCapability("image.sysimg.measureFuncs.mbox", true), VEXO::RES_OK);
    ASSERT_EQ(caps.AddHwCapabilityValue("image.sysimg.measureFuncs.mbox.maxCount", CResourceValue(10)),
              VEXO::RES_OK);
    Value(tree, ".caps.config.image.sysimg.measureFuncs.mbox", "maxCount", CResourceValue(20));
    ASSERT_EQ(caps.GetCapabilityValue("image.sysimg.measureFuncs.mbox.maxCount", value), VEXO::RES_OK);
    EXPECT_EQ(value.GetInt(), 20);
    ASSERT_EQ(caps.GetHwCapabilityValue("image.sysimg.measureFuncs.mbox.maxCount", value), VEXO::RES_OK);
    EXPECT_EQ(value.GetInt(), 10);
    ASSERT_EQ(caps.GetConfigValue("image.sysimg.measureFuncs.spot.maxCount", value), VEXO::RES_OK);
    EXPECT_EQ(value.GetInt(), 20);

    // An unavailable feature, and a value the configuration does not hold.
    EXPECT_EQ(caps.GetCapabilityValue("image.sysimg.gps.maxCount", value), VEXO::ERR_UNSUPPORTED_FEATURE);
    ASSERT_EQ(caps.AddHwCapability("image.sysimg.alarms", true), VEXO::RES_OK);
    EXPECT_NE(caps.GetCapabilityValue("image.sysimg.alarms.maxCount", value), VEXO::RES_OK);
    EXPECT_NE(caps.GetCapabilityValue("image.sysimg.alarms.maxCount", value), VEXO::ERR_UNSUPPORTED_FEATURE);
}

TEST(CapabilitiesWithoutTree, EverythingExistsAndNoValueReads) {
    const CSystemCapability caps(nullptr);
    CResourceValue value;
    EXPECT_TRUE(caps.CapabilityExist("image.sysimg.gps"));
    EXPECT_EQ(caps.GetCapabilityValue("image.sysimg.gps.maxCount", value), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(caps.GetConfigValue("x.y", value), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(caps.AddHwCapability("x", true), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(caps.AddHwCapabilityValue("x.y", CResourceValue(1)), VEXO::ERR_UNSUPPORTED);
}

TEST(SystemConfig, ChecksumKinds) {
    struct Case {
        const char* text;
        unsigned kind;
    };
    const Case cases[] = {{nullptr, 2},       {"", 2},      {"CRC03:CRC05", 5}, {"CRC04", 4},
                          {"CRC01:CRC05", 2}, {"CRC03", 3}, {"other", 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(CSystemConfig::ChecksumKind(c.text), c.kind) << (c.text != nullptr ? c.text : "null");
    }
}

std::string WithChecksum(const std::string& text) {
    const auto hash = VEXO::CHashFunc::Create("CRC32");
    char line[32];
    std::snprintf(line, sizeof line, "# CRC32 %08x\n", hash->Calc(text.data(), text.size()));
    return text + line;
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The process's own tree and configuration are process-wide and load once: the case that sees them before
// the supervisor set them up comes first, and the others share one loading, whichever runs first.
TEST(SupervisorTree, BeforeSetUpFeaturesExistAndConfigurationIsUnsupported) {
    CServerResourceTree* tree = VEXO::CSupervisor::GetLocalResourceTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(VEXO::CSupervisor::GetLocalResourceTree(), tree);
    CSystemConfig config;
    const CSystemCapability caps{};
    CResourceValue value;
    EXPECT_TRUE(caps.CapabilityExist("image.sysimg.gps"));
    EXPECT_EQ(caps.GetCapabilityValue("image.sysimg.gps.maxCount", value), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(config.AddConfig("image.sysimg.gps", false), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(config.Init(), VEXO::RES_OK);  // no folder registered
    EXPECT_EQ(config.AddConfigValue("image.sysimg.gps.maxCount", CResourceValue(0)), VEXO::ERR_UNSUPPORTED);
}

// What the supervisor's tree creation provides, then this unit's configuration folder loaded: three files
// (one of another unit) and a sub-folder.
class SupervisorTreeLoaded : public ::testing::Test {
protected:
    struct Loaded {
        CServerResourceTree* tree = VEXO::CSupervisor::GetLocalResourceTree();
        tkv_test::TempFolder temp;
        bool capabilitiesBeforeLoading = true;
        VEXO::RESULT initResult = VEXO::ERR_UNDEFINED;  // the first step that failed, or 0

        Loaded() {
            Entry(*tree, ".registry");
            Value(*tree, ".version.product", "serial", CResourceValue("SN1"));
            initResult = CSystemCapability().Init();
            if (initResult != VEXO::RES_OK) {
                return;
            }
            capabilitiesBeforeLoading = CSystemCapability().CapabilityExist("image.sysimg.gps");
            const fs::path& folder = temp.path();
            fs::create_directory(folder / "sub");  // folders are skipped
            const std::string head = "#\n# Generated at 2024-01-02 03:04:05\n#\n";
            WriteFile(folder / "10.cfg",
                      WithChecksum(head + "# ID SN1\n.caps entry\n.caps.config entry\n"
                                          ".caps.config.name text \"A\"\n"
                                          ".caps.config.revision int32 1\n"
                                          ".caps.config.image entry\n.caps.config.image.sysimg entry\n"
                                          ".caps.config.image.sysimg.gps entry\n"
                                          ".caps.config.image.sysimg.gps.enabled bool true\n"));
            WriteFile(folder / "8.cfg",
                      WithChecksum(head + "# ID SN2\n.caps.config.name text \"wrong unit\"\n"));
            WriteFile(folder / "9.cfg", WithChecksum(head + "\n.caps.config.name text \"B\"\n"
                                                            ".caps.config.revision int32 2\n# ID SN1\n"));
            initResult = CSystemConfig::AddPath(folder.c_str(), "CRC03:CRC05");
            if (initResult == VEXO::RES_OK) {
                initResult = CSystemConfig().Init();
            }
        }
    };

    static const Loaded& Once() {
        static const Loaded loaded;
        return loaded;
    }

    void SetUp() override { ASSERT_EQ(loaded.initResult, VEXO::RES_OK); }

    const Loaded& loaded = Once();
    CServerResourceTree& tree = *loaded.tree;
    const fs::path& folder = loaded.temp.path();
    CSystemConfig config;
    const CSystemCapability caps{};
};

TEST_F(SupervisorTreeLoaded, UnitFilesAreMergedInOrderAndDeleted) {
    EXPECT_FALSE(loaded.capabilitiesBeforeLoading);  // the registry set up, nothing configured yet
    EXPECT_STREQ(Read(tree, ".caps.config.name").GetAscii(), "A 1 + B 2");
    EXPECT_FALSE(fs::exists(folder / "10.cfg"));
    EXPECT_FALSE(fs::exists(folder / "8.cfg"));  // another unit's file goes unread
    EXPECT_FALSE(fs::exists(folder / "9.cfg"));
    EXPECT_TRUE(fs::exists(folder / "sub"));
    EXPECT_EQ(config.Init(), VEXO::RES_OK);  // once per process
}

TEST_F(SupervisorTreeLoaded, RegisteredFeaturesTakeTheConfigurationsWordOverTheCallersFlag) {
    EXPECT_EQ(config.AddConfig("image.sysimg.gps", false), VEXO::RES_OK);
    EXPECT_TRUE(Read(tree, ".caps.config.image.sysimg.gps.enabled").GetBool());
    EXPECT_EQ(config.AddConfig("image.sysimg.pantilt", false), VEXO::RES_OK);
    EXPECT_FALSE(Read(tree, ".caps.config.image.sysimg.pantilt.enabled").GetBool());
    EXPECT_EQ(config.AddConfig("image.sysimg.pantilt", true), VEXO::RES_OK);  // the first word stays
    EXPECT_FALSE(Read(tree, ".caps.config.image.sysimg.pantilt.enabled").GetBool());
    EXPECT_EQ(config.AddConfigValue("image.sysimg.gps.maxCount", CResourceValue(3)), VEXO::RES_OK);

    CResourceValue value;
    EXPECT_TRUE(caps.CapabilityExist("image.sysimg.gps"));
    EXPECT_FALSE(caps.CapabilityExist("image.sysimg.pantilt"));
    ASSERT_EQ(caps.GetCapabilityValue("image.sysimg.gps.maxCount", value), VEXO::RES_OK);
    EXPECT_EQ(value.GetInt(), 3);
}

// The id line is checked against the unit's serial number.
TEST_F(SupervisorTreeLoaded, VerifyIdReadsTheIdLineAnywhereInTheFile) {
    const tkv_test::TempFolder other;
    const fs::path& folder = other.path();
    CText id;
    WriteFile(folder / "late.cfg", "text before\n# ID SN1 and more\n");
    EXPECT_EQ(CSystemConfig::VerifyID((folder / "late.cfg").c_str(), id), VEXO::RES_OK);
    EXPECT_STREQ(id.AsChar(), "SN1");
    WriteFile(folder / "long.cfg", "# ID " + std::string(300, 'S') + "\n");
    EXPECT_EQ(CSystemConfig::VerifyID((folder / "long.cfg").c_str(), id), VEXO::ERR_ILLEGAL_MODE);
    EXPECT_EQ(CSystemConfig::VerifyID((folder / "missing.cfg").c_str(), id), VEXO::ERR_BAD_DATA);
}

// The seed corpus of the system_config fuzz target: a byte choosing the checksum kinds, then two files
// separated by a NUL byte.
TEST(SystemConfigSeedCorpus, StoredSeedsMatchTheWriter) {
    const auto seed = [](char kinds, const std::string& first, const std::string& second) {
        return std::string(1, kinds) + first + std::string(1, '\0') + second;
    };
    const std::string head = "#\n# Generated at 2024-01-02 03:04:05\n#\n";
    const std::string config =
        ".caps entry\n.caps.config entry\n.caps.config.name text \"A\"\n"
        ".caps.config.revision int32 1\n.caps.config.image entry\n"
        ".caps.config.image.enabled bool true\n";
    const std::map<std::string, std::string> seeds = {
        {"both_valid.bin", seed(2, WithChecksum(head + "# ID SN1\n" + config),
                                WithChecksum("\n.caps.config.name text \"B\"\n# ID SN1\n"))},
        {"other_unit.bin", seed(6, WithChecksum(head + "# ID SN2\n" + config), "# ID\n")},
        {"bad_checksum.bin", seed(0, head + "# ID SN1\n" + config + "# CRC32 00000000\n", "")},
        {"no_checksum.bin", seed(1, "# ID SN1\n" + config, "# ID  \t SN1 trailing\n")},
        {"long_id.bin", seed(3, "# ID " + std::string(70, 'S') + "\n", "text\n# ID SN1")},
    };
    tkv_test::ExpectStoredSeeds("system_config", seeds, 4096);
}

// Saves the system, include and temporary folders and TMPDIR, and puts them back after the case.
class SystemPaths : public ::testing::Test {
protected:
    void TearDown() override {
        if (mOldEnv) {
            ::setenv("TMPDIR", mOldEnv->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
        setSysPath(mOldSys.c_str());
        setIncludePath(mOldInclude.c_str());
        setTmpPath(mOldTmp.c_str());
    }

    const std::string mOldSys = getSysPath();
    const std::string mOldInclude = getIncludePath();
    const std::string mOldTmp = getTmpPath();
    const std::optional<std::string> mOldEnv =
        std::getenv("TMPDIR") != nullptr ? std::optional<std::string>(std::getenv("TMPDIR")) : std::nullopt;
};

TEST_F(SystemPaths, AnEmptyIncludeFolderIsDerivedOnceFromTheSystemFolder) {
    setSysPath("/r/bin");
    setIncludePath(nullptr);  // empty: derived again from the system folder on the next read
    EXPECT_STREQ(getIncludePath(), "/r/bin/include.d");
    setSysPath("/other");
    EXPECT_STREQ(getIncludePath(), "/r/bin/include.d");  // a derived default keeps what it got
}

TEST_F(SystemPaths, AnEmptySystemFolderIsTheDefault) {
    setSysPath(nullptr);
    EXPECT_STREQ(getSysPath(), "/VEXO/system");
}

TEST_F(SystemPaths, AnEmptyTemporaryFolderComesFromTmpdir) {
    ::setenv("TMPDIR", "/var/t", 1);
    setTmpPath(nullptr);
    EXPECT_STREQ(getTmpPath(), "/var/t");
}

TEST_F(SystemPaths, AGivenTemporaryFolderWinsOverTmpdir) {
    ::setenv("TMPDIR", "/var/t", 1);
    setTmpPath(nullptr);
    setTmpPath("/given");
    EXPECT_STREQ(getTmpPath(), "/given");
}

}  // namespace
