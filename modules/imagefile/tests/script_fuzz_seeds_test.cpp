// The seed corpus of the script_program fuzz target, compiled by the stand-in compiler: programs that run,
// sleep, fail or cannot push their texts, and images the loader or the machine refuses. The committed seeds
// must equal what the compiler makes today; with TKV_WRITE_FUZZ_SEEDS=1 the test writes them instead.

#include <imagefile/measure_script.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <tkv_testing/seed_corpus.h>
#include "pawn_standin/standin_fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

class ScriptFuzzSeeds : public script_test::ScriptTest {
protected:
    Bytes Compiled(const std::string& source) {
        VEXO::CScript script(VEXO::CScript::SCRIPT_TYPE_MEASUREMENT);
        EXPECT_EQ(script.Init(script_test::kStandinFolder.c_str()), VEXO::RES_OK);
        EXPECT_EQ(script.Compile(WriteSource("seed.p", source).c_str()), VEXO::RES_OK) << source;
        const void* code = nullptr;
        unsigned size = 0;
        const VEXO::RESULT got = script.GetCode(&code, size);
        EXPECT_EQ(got, VEXO::RES_OK);
        if (got != VEXO::RES_OK || code == nullptr) {
            return {};
        }
        const auto* bytes = static_cast<const unsigned char*>(code);
        return Bytes(bytes, bytes + size);
    }
};

void Put32(Bytes& image, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        image[offset + i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

TEST_F(ScriptFuzzSeeds, AreTheCompilersPrograms) {
    const std::string functions =
        "public main\nconst 5\nret\n"
        "public sum\naddarg 0\naddlen 1\nret\n"
        "public nap\nsleep\naddarg 0\nret\n"
        "public broken\nfail 7\n";
    std::map<std::string, Bytes> seeds;
    seeds["main.amx"] = Compiled("public main\nconst 5\nret\n");
    seeds["functions.amx"] = Compiled(functions);
    seeds["no_room_for_texts.amx"] = Compiled("memory 0\n" + functions);
    // The seeds below are edits of these at fixed offsets.
    for (const char* name : {"main.amx", "functions.amx"}) {
        ASSERT_GT(seeds[name].size(), std::size_t{STANDIN_OFFSET_PUBLIC_COUNT} + 4) << name;
    }

    Bytes trailing = seeds["main.amx"];
    trailing.resize(trailing.size() + 16, 0x5A);  // still within the stack top
    seeds["trailing_data.amx"] = trailing;

    Bytes truncated = seeds["functions.amx"];
    truncated.pop_back();
    seeds["truncated.amx"] = truncated;

    Bytes wrongVersion = seeds["main.amx"];
    wrongVersion[STANDIN_OFFSET_VERSION] = 2;  // refused by the machine, not by the loader
    seeds["wrong_version.amx"] = wrongVersion;

    Bytes publics = seeds["functions.amx"];
    Put32(publics, STANDIN_OFFSET_PUBLIC_COUNT, 0x10000000u);  // a table far past the image
    seeds["public_table_past_end.amx"] = publics;

    tkv_test::ExpectStoredSeeds("script_program", seeds, 512);
}

}  // namespace
