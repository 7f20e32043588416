// The seed corpora of the calibration-text and zip fuzz targets. The committed seeds must equal what the
// writers make today; with TKV_WRITE_FUZZ_SEEDS=1 in the environment the test writes them instead.

#include "zip_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tkv_testing/seed_corpus.h>
#include <tkv_testing/temp_folder.h>

namespace morva::qvz::test {
namespace {

constexpr std::size_t kMaxSeedBytes = 8192;

void expectSeed(const std::string& target, const std::string& name, std::string_view text) {
    tkv_test::ExpectStoredSeed(target, name, std::string(text), kMaxSeedBytes);
}

void expectSeed(const std::string& target, const std::string& name, const std::vector<std::uint8_t>& bytes) {
    tkv_test::ExpectStoredSeed(target, name, bytes, kMaxSeedBytes);
}

TEST(SeedCorpus, CalibrationText) {
    const std::string calib = "calibration_parse";
    expectSeed(calib, "typical.txt",
               "# calibration of range 0\r\n"
               ".calib.ccase.0.TMax double 393.15\r\n"
               ".calib.ccase.0.TMin double 253.15\r\n"
               ".calib.ccase.0.precision int32 1\r\n"
               ".calib.ccase.0.name text \"High gain\"\r\n"
               ".calib.ccase.0.enabled bool true\r\n"
               "\r\n"
               ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.R double 14906.216\r\n"
               "# CRC32 1234abcd\r\n");
    expectSeed(calib, "lf_only.txt",
               "a double 1.5\na double 2.5\nb int32 -2147483648\nc bool TRUE\nlast text \"x\"");
    expectSeed(
        calib, "malformed.txt",
        "a double abc\r\nb int32 99999999999\r\nc bool\r\nd text \"\r\ne float 1\r\n  f  text \"v\"\r\n"
        "# double 3\r\n# CRC32 \r\n\r\r\n");
    expectSeed(calib, "short_text.txt", "a text\r\n");
}

TEST(SeedCorpus, Zip) {
    tkv_test::TempFolder temp;
    const std::string zip = "zip_read";
    const auto archive = [&](const char* name) { return ZipBuilder(temp.path() / name); };
    expectSeed(zip, "plain.zip",
               archive("plain.zip")
                   .add("calib.rsc", ".calib.a double 1\r\n")
                   .addFolder("models/")
                   .add("models/net.bin", std::string(5000, 'n'))
                   .add("stored.txt", "stored", true)
                   .finish());
    expectSeed(zip, "empty.zip", archive("empty.zip").finish());
    expectSeed(zip, "bad_crc.zip", archive("bad_crc.zip").addRaw("x", "hello", 1, 5).finish());
    expectSeed(zip, "short_entry.zip",
               archive("short.zip").addRaw("x", "hello", crcOf("hello"), 50).finish());
    expectSeed(
        zip, "names.zip",
        archive("names.zip").add("../up", "1").add("/abs/x", "2").add("a\\..\\b", "3").add("", "4").finish());
}

// Archives for extraction to disk: names that climb, start at the root, use the other separator or meet a
// file where a folder should be; each must stay below the target folder.
TEST(SeedCorpus, ZipExtract) {
    tkv_test::TempFolder temp;
    const std::string target = "zip_extract";
    const auto archive = [&](const char* name) { return ZipBuilder(temp.path() / name); };
    expectSeed(target, "nested.zip",
               archive("nested.zip").addFolder("m/").add("m/n/x.bin", "x").add("top.txt", "t").finish());
    expectSeed(target, "climbing.zip",
               archive("climbing.zip")
                   .add("ok", "1")
                   .add("../up", "2")
                   .add("a/../../up2", "3")
                   .add("../../../../../far", "4")
                   .finish());
    expectSeed(
        target, "absolute.zip",
        archive("absolute.zip").add("/abs/x", "1").add("//twice", "2").add("\\share\\y", "3").finish());
    expectSeed(target, "backslashes.zip",
               archive("backslashes.zip").add("a\\b\\c", "1").add("..\\up", "2").add("d\\", "").finish());
    expectSeed(
        target, "file_then_folder.zip",
        archive("file_then_folder.zip").add("a", "file").add("a/b", "under a file").addFolder("a/").finish());
    expectSeed(
        target, "odd_names.zip",
        archive("odd_names.zip").add("", "empty").add(".", "dot").add("./x/./y", "y").add("x/", "").finish());
}

}  // namespace
}  // namespace morva::qvz::test
