// Writes the seed corpora of the fuzz targets when MORVA_QVZ_SEED_DIR names the module's fuzz/corpus
// folder; skipped otherwise. The seeds are committed, so this runs only when they are to be renewed.

#include "temp_folder.h"
#include "zip_builder.h"

#include <morva/filesystem.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace morva::qvz::test {
namespace {

void writeSeed(const std::filesystem::path& file, std::string_view text) {
    ASSERT_FALSE(filesystem::createDirectories(file.parent_path()));
    ASSERT_FALSE(
        filesystem::writeFile(file, Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
}

void writeSeed(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    writeSeed(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

TEST(SeedCorpus, Write) {
    const char* target = std::getenv("MORVA_QVZ_SEED_DIR");
    if (target == nullptr || *target == '\0') {
        GTEST_SKIP() << "MORVA_QVZ_SEED_DIR not set";
    }
    const std::filesystem::path corpus(target);
    const auto calib = corpus / "calibration_parse";
    writeSeed(calib / "typical.txt",
              "# calibration of range 0\r\n"
              ".calib.ccase.0.TMax double 393.15\r\n"
              ".calib.ccase.0.TMin double 253.15\r\n"
              ".calib.ccase.0.precision int32 1\r\n"
              ".calib.ccase.0.name text \"High gain\"\r\n"
              ".calib.ccase.0.enabled bool true\r\n"
              "\r\n"
              ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.R double 14906.216\r\n"
              "# CRC32 1234abcd\r\n");
    writeSeed(calib / "lf_only.txt",
              "a double 1.5\na double 2.5\nb int32 -2147483648\nc bool TRUE\nlast text \"x\"");
    writeSeed(calib / "malformed.txt",
              "a double abc\r\nb int32 99999999999\r\nc bool\r\nd text \"\r\ne float 1\r\n  f  text \"v\"\r\n"
              "# double 3\r\n# CRC32 \r\n\r\r\n");
    writeSeed(calib / "short_text.txt", "a text\r\n");

    TempFolder temp;
    const auto zip = corpus / "zip_read";
    const auto archive = [&](const char* name) { return ZipBuilder(temp.path() / name); };
    writeSeed(zip / "plain.zip", archive("plain.zip")
                                     .add("calib.rsc", ".calib.a double 1\r\n")
                                     .addFolder("models/")
                                     .add("models/net.bin", std::string(5000, 'n'))
                                     .add("stored.txt", "stored", true)
                                     .finish());
    writeSeed(zip / "empty.zip", archive("empty.zip").finish());
    writeSeed(zip / "bad_crc.zip", archive("bad_crc.zip").addRaw("x", "hello", 1, 5).finish());
    writeSeed(zip / "short_entry.zip",
              archive("short.zip").addRaw("x", "hello", crcOf("hello"), 50).finish());
    writeSeed(
        zip / "names.zip",
        archive("names.zip").add("../up", "1").add("/abs/x", "2").add("a\\..\\b", "3").add("", "4").finish());
}

}  // namespace
}  // namespace morva::qvz::test
