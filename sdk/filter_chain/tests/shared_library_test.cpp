#include <filter_chain/global_shared_library.h>
#include <filter_chain/shared_library.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <tkv_testing/temp_folder.h>

namespace fc = morva::filterChain;
using fc::GlobalSharedLibrary;
using fc::SharedLibrary;

namespace {

// A small library built with the tests; it exports the data symbol "exports".
const std::string testLibrary = std::string(TKV_TEST_PLUGIN_DIR) + "/valid.so";
constexpr const char* missingPath = "/nonexistent/libtkv-missing.so";

template <typename Call>
std::string thrownText(Call call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "nothing thrown";
}

TEST(SharedLibrary, LoadsLooksUpAndFrees) {
    SharedLibrary library(testLibrary);
    ASSERT_TRUE(library.isLoaded());
    EXPECT_TRUE(static_cast<bool>(library));
    EXPECT_EQ(std::string(library.getName()), testLibrary);
    void* record = library.getSymbol("exports");
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(library.contains(record));
    EXPECT_EQ(library.getSymbol("no_such_symbol"), nullptr);

    SharedLibrary moved(std::move(library));
    EXPECT_FALSE(library.isLoaded());
    EXPECT_STREQ(library.getName(), "");
    EXPECT_EQ(moved.getSymbol("exports"), record);

    moved.free();
    EXPECT_FALSE(moved.isLoaded());
    EXPECT_STREQ(moved.getName(), "");
    moved.free();  // harmless on an empty object
}

TEST(SharedLibrary, FailedLoadKeepsTheNameAndDropsThePreviousLibrary) {
    SharedLibrary library;
    EXPECT_STREQ(library.getName(), "");
    EXPECT_EQ(library.getSymbol("exports"), nullptr);
    ASSERT_TRUE(library.load(testLibrary, SharedLibrary::Binding::Lazy));
    EXPECT_FALSE(library.load(missingPath, SharedLibrary::Binding::Now));
    EXPECT_THAT(SharedLibrary::takeLoaderError(), ::testing::HasSubstr("libtkv-missing.so"));
    EXPECT_FALSE(library.isLoaded());
    EXPECT_STREQ(library.getName(), missingPath);
    EXPECT_EQ(library.getSymbol("exports"), nullptr);
    EXPECT_FALSE(library.contains(&library));

    EXPECT_FALSE(library.load(static_cast<const char*>(nullptr), SharedLibrary::Binding::Now));
    EXPECT_STREQ(library.getName(), missingPath);  // a null name changes nothing
    EXPECT_FALSE(SharedLibrary(static_cast<const char*>(nullptr)).isLoaded());

    library = SharedLibrary(testLibrary);
    EXPECT_TRUE(library.isLoaded());
    library = SharedLibrary();
    EXPECT_FALSE(library.isLoaded());
}

TEST(SharedLibrary, LoadFromDirectoryTakesOnlyPlainSoFiles) {
    tkv_test::TempFolder folder("tkv-shlib");
    std::filesystem::copy_file(testLibrary, folder / "a.so");
    std::filesystem::copy_file(testLibrary, folder / "b.so.1");
    std::filesystem::copy_file(testLibrary, folder / "c.txt");
    std::ofstream(folder / "broken.so") << "not a library";

    const std::vector<SharedLibrary> libraries = SharedLibrary::loadFromDirectory(folder.path().string());
    ASSERT_EQ(libraries.size(), 1u);
    EXPECT_EQ(std::string(libraries[0].getName()), folder.file("a.so"));

    EXPECT_TRUE(SharedLibrary::loadFromDirectory(folder.file("no-such-folder")).empty());
    EXPECT_TRUE(SharedLibrary::loadFromDirectory(static_cast<const char*>(nullptr)).empty());
}

TEST(GlobalSharedLibrary, TriesTheCandidatesInOrderOnFirstUse) {
    GlobalSharedLibrary global({missingPath});
    EXPECT_FALSE(global.fetch().isLoaded());
    EXPECT_FALSE(global.fetch().isLoaded());  // tried again, still missing
    global.appendSearchPath(testLibrary);
    global.prependSearchPath("/nonexistent/first.so");
    EXPECT_EQ(global.getSearchPaths(),
              (std::vector<std::string>{"/nonexistent/first.so", missingPath, testLibrary}));

    SharedLibrary& library = global.fetch();
    ASSERT_TRUE(library.isLoaded());
    EXPECT_EQ(std::string(library.getName()), testLibrary);
    EXPECT_EQ(&global.fetch(), &library);

    const std::string loaded = "Library has already been loaded";
    EXPECT_EQ(thrownText([&] { global.load(); }), loaded);
    EXPECT_EQ(thrownText([&] { global.loadFrom(testLibrary); }), loaded);
    EXPECT_EQ(thrownText([&] { global.prependSearchPath("x"); }),
              loaded + " - search paths should be prepended before first usage");
    EXPECT_EQ(thrownText([&] { global.appendSearchPath("x"); }),
              loaded + " - search paths should be appended before first usage");
    EXPECT_THROW(global.load(), std::logic_error);
    EXPECT_EQ(global.getSearchPaths().size(), 3u);
}

TEST(GlobalSharedLibrary, LoadAndLoadFromReportMissingLibraries) {
    GlobalSharedLibrary empty;
    EXPECT_FALSE(empty.fetch().isLoaded());
    EXPECT_EQ(thrownText([&] { empty.load(); }), "Could not load library from any of the search paths: []");

    GlobalSharedLibrary global({missingPath, "libtkv-missing.so"});
    EXPECT_EQ(thrownText([&] { global.load(); }), "Could not load library from any of the search paths: [" +
                                                      std::string(missingPath) + ", libtkv-missing.so]");
    EXPECT_EQ(thrownText([&] { global.loadFrom(missingPath); }),
              "Could not load library " + std::string(missingPath));
    EXPECT_THROW(global.loadFrom(missingPath), std::runtime_error);
    EXPECT_EQ(global.getSearchPaths().size(), 2u);

    global.loadFrom(testLibrary);  // the list is not consulted
    EXPECT_TRUE(global.fetch().isLoaded());
}

TEST(GlobalSharedLibrary, DefaultCandidatesForAName) {
    const std::vector<std::string> paths = GlobalSharedLibrary::getDefaultSearchPathsFor("X");
    ASSERT_EQ(paths.size(), GlobalSharedLibrary::getDefaultSearchDirectories().size());
    EXPECT_EQ(paths.front(), "/usr/lib/libX.so");
    EXPECT_EQ(paths[4], "/usr/lib/x86_64-linux-gnu/libX.so");
    EXPECT_EQ(paths.back(), "./libX.so");
}

// Threads that fetch at once load the library once and all see the same loaded object.
TEST(GlobalSharedLibraryStress, ConcurrentFetchesLoadOnce) {
    for (int round = 0; round < 20; ++round) {
        GlobalSharedLibrary global({missingPath, testLibrary});
        std::vector<const SharedLibrary*> seen(8, nullptr);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            threads.emplace_back([&global, &seen, i] {
                const SharedLibrary& library = global.fetch();
                if (library.isLoaded() && library.getSymbol("exports") != nullptr) {
                    seen[i] = &library;
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (const SharedLibrary* library : seen) {
            EXPECT_EQ(library, &global.fetch());
        }
    }
}

}  // namespace
