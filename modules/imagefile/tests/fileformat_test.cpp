#include <imagefile/fileformat.h>

#include <imagefile/image_buffer.h>
#include <imagefile/output_file_handler.h>
#include <imagefile/qvz/qvz_format.h>

#include <gtest/gtest.h>

#include <tkv_testing/temp_folder.h>

#include <ostream>

#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using VEXO::CFileFormat;
using VEXO::CImageBuffer;
using VEXO::CResourceValue;
using VEXO::RESULT;

// ---- Detection ----

std::string Head(const std::string& start, std::size_t size = 64) {
    std::string bytes = start;
    bytes.resize(size, 'x');
    return bytes;
}

struct DetectCase {
    const char* label;
    std::string bytes;
    CFileFormat::FILEFORMAT_T mode;
    RESULT error;
};

void PrintTo(const DetectCase& c, std::ostream* out) {
    *out << c.label;
}

class Detection : public ::testing::TestWithParam<DetectCase> {};

TEST_P(Detection, FirstSixtyFourBytes) {
    const DetectCase& c = GetParam();
    RESULT error = 0xDEAD;
    EXPECT_EQ(CFileFormat::GetFileFormat(c.bytes.data(), c.bytes.size(), error), c.mode);
    EXPECT_EQ(error, c.error);

    // The stream form sees the same and stays after the 64 bytes it read.
    std::istringstream in(c.bytes.size() >= 64 ? c.bytes + "tail" : c.bytes);
    error = 0xDEAD;
    EXPECT_EQ(CFileFormat::GetFileFormat(in, error), c.mode);
    EXPECT_EQ(error, c.error);
    if (c.bytes.size() >= 64) {
        EXPECT_EQ(in.tellg(), 64);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Detection,
    ::testing::Values(
        DetectCase{"container", Head(std::string("QVZ\0", 4)), CFileFormat::FILEFORMAT_QVZ, 0},
        DetectCase{"jpeg", Head("\xFF\xD8\xFF\xE1"), CFileFormat::FILEFORMAT_JPEG, 0},
        DetectCase{"png", Head("\x89PNG\r\n"), CFileFormat::FILEFORMAT_PNG_READ, 0},
        DetectCase{"second form", Head(std::string("JQD\0", 4)), CFileFormat::FILEFORMAT_JQD, 0},
        DetectCase{"JQD and a letter", Head("JQDX"), CFileFormat::FILEFORMAT_NONE, VEXO::ERR_UNSUPPORTED},
        DetectCase{"QVZ and a letter", Head("QVZX"), CFileFormat::FILEFORMAT_NONE, VEXO::ERR_UNSUPPORTED},
        DetectCase{"garbage", Head("garbage"), CFileFormat::FILEFORMAT_NONE, VEXO::ERR_UNSUPPORTED},
        DetectCase{"63 bytes of a container", Head(std::string("QVZ\0", 4), 63), CFileFormat::FILEFORMAT_NONE,
                   VEXO::ERR_FILE_TRUNCATED},
        DetectCase{"two bytes", std::string("\xFF\xD8"), CFileFormat::FILEFORMAT_NONE,
                   VEXO::ERR_FILE_TRUNCATED},
        DetectCase{"empty", std::string(), CFileFormat::FILEFORMAT_NONE, VEXO::ERR_FILE_TRUNCATED}),
    [](const auto& info) {
        std::string name = info.param.label;
        for (char& ch : name) {
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

TEST(Detection, NullBytesAndMissingPath) {
    RESULT error = 0;
    EXPECT_EQ(CFileFormat::GetFileFormat(nullptr, 64, error), CFileFormat::FILEFORMAT_NONE);
    EXPECT_EQ(error, VEXO::ERR_FILE_TRUNCATED);
    EXPECT_EQ(CFileFormat::GetFileFormat("/nonexistent/dir/image.qvz", error), CFileFormat::FILEFORMAT_NONE);
    EXPECT_EQ(error, VEXO::ERR_CANT_OPEN_FOR_READING);
    EXPECT_EQ(CFileFormat::GetFileFormat(static_cast<const char*>(nullptr), error),
              CFileFormat::FILEFORMAT_NONE);
    EXPECT_EQ(error, VEXO::ERR_CANT_OPEN_FOR_READING);
}

// ---- Dispatch ----

TEST(Dispatch, ModesWithoutAFormat) {
    for (const unsigned mode : {0u, 7u /* container range, no row */, 28u, 29u, 32u, 34u, 35u, 1000u}) {
        RESULT error = 0;
        std::unique_ptr<CFileFormat> object(
            CFileFormat::GetFileObject(static_cast<CFileFormat::FILEFORMAT_T>(mode), error));
        if (mode == 7u) {
            continue;  // served by the container
        }
        EXPECT_EQ(object, nullptr) << mode;
        EXPECT_EQ(error, VEXO::ERR_UNSUPPORTED_TYPE) << mode;
    }
}

TEST(Dispatch, EveryContainerModeGetsTheContainer) {
    for (unsigned mode = 1; mode <= 11; ++mode) {
        RESULT error = 0xDEAD;
        std::unique_ptr<CFileFormat> object(
            CFileFormat::GetFileObject(static_cast<CFileFormat::FILEFORMAT_T>(mode), error));
        EXPECT_NE(object, nullptr) << mode;
        EXPECT_EQ(error, VEXO::RES_OK) << mode;
    }
}

TEST(Dispatch, ExceptionsBecomeCodes) {
    EXPECT_EQ(VEXO::ToErrorCode(nullptr), VEXO::RES_OK);
    EXPECT_EQ(VEXO::ToErrorCode(std::make_exception_ptr(std::bad_alloc())), VEXO::ERR_OUT_OF_MEMORY);
    EXPECT_EQ(VEXO::ToErrorCode(std::make_exception_ptr(std::runtime_error("x"))), VEXO::ERR_UNDEFINED);
    EXPECT_EQ(VEXO::ToErrorCode(std::make_exception_ptr(42)), VEXO::ERR_UNDEFINED);
}

// ---- Generic path and memory forms, through a small format of the test's own ----

// Writes every visible part's bytes; reads the whole stream into one part. Can fail or throw part-way.
class ByteFormat : public CFileFormat {
public:
    using CFileFormat::ReadFile;
    using CFileFormat::WriteFile;

    enum class Failure { none, code, exception, badAlloc, silentStreamError };
    Failure failure = Failure::none;

    RESULT ReadFile(CImageBuffer& buffer, std::istream& in, unsigned /*imageIndex*/) override {
        const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return buffer.AddPart(CImageBuffer::PART_FILE_IMAGE, all.data(), static_cast<unsigned>(all.size()), 0,
                              CResourceValue::COPY_OWN);
    }

    RESULT WriteFile(const CImageBuffer& buffer, std::ostream& out) override {
        for (unsigned i = 0; i < buffer.GetNumParts(); ++i) {
            CResourceValue* value = nullptr;
            buffer.GetPartValue(i, value);
            char* bytes = nullptr;
            unsigned size = 0;
            unsigned revision = 0;
            value->GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE);
            out.write(bytes, size);
            if (i == 0) {
                switch (failure) {
                    case Failure::none:
                        break;
                    case Failure::code:
                        return VEXO::ERR_CANT_COMPRESS;
                    case Failure::exception:
                        throw std::runtime_error("writer broke");
                    case Failure::badAlloc:
                        throw std::bad_alloc();
                    case Failure::silentStreamError:
                        out.setstate(std::ios::badbit);
                        return VEXO::RES_OK;
                }
            }
        }
        return VEXO::RES_OK;
    }
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class SafeOutput : public ::testing::Test {
protected:
    void SetUp() override {
        target = folder / "image.qvz";
        ASSERT_EQ(
            buffer.AddPart(static_cast<QVZ_TAG_MAIN_T>(32), 1, "NEW-", 4, 100, CResourceValue::COPY_OWN),
            VEXO::RES_OK);
        ASSERT_EQ(
            buffer.AddPart(static_cast<QVZ_TAG_MAIN_T>(34), 1, "CONTENT", 7, 100, CResourceValue::COPY_OWN),
            VEXO::RES_OK);
    }

    RESULT Write(CFileFormat::OVERWRITE_T overwrite,
                 ByteFormat::Failure failure = ByteFormat::Failure::none) {
        format.failure = failure;
        return format.WriteFile(buffer, target.c_str(), overwrite);
    }

    tkv_test::TempFolder temp;
    const fs::path& folder = temp.path();
    fs::path target;
    CImageBuffer buffer;
    ByteFormat format;
};

TEST_F(SafeOutput, RefuseCreatesANewFileOnly) {
    ASSERT_EQ(Write(CFileFormat::OVERWRITE_REFUSE), VEXO::RES_OK);
    EXPECT_EQ(ReadAll(target), "NEW-CONTENT");
    EXPECT_EQ(Listing(folder), std::set<std::string>{"image.qvz"});

    WriteAll(target, "OLD");
    EXPECT_EQ(Write(CFileFormat::OVERWRITE_REFUSE), VEXO::ERR_DUPLICATED_FILENAME);
    EXPECT_EQ(ReadAll(target), "OLD");
    EXPECT_EQ(Listing(folder), std::set<std::string>{"image.qvz"});
}

TEST_F(SafeOutput, ReplaceSwapsInTheCompleteFileAndLeavesOtherFilesAlone) {
    WriteAll(target, "OLD");
    WriteAll(folder / "image.qvz_tmp", "UNRELATED");  // a name the old scheme used as its backup
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(Write(CFileFormat::OVERWRITE_REPLACE), VEXO::RES_OK);
    EXPECT_EQ(ReadAll(target), "NEW-CONTENT");
    EXPECT_EQ(ReadAll(folder / "image.qvz_tmp"), "UNRELATED");
    EXPECT_EQ(Listing(folder), (std::set<std::string>{"image.qvz", "image.qvz_tmp"}));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);  // the replaced file's permissions carry over
}

struct FailureCase {
    const char* name;
    ByteFormat::Failure failure;
    RESULT expected;
};

// Short, stable test names for ctest (gtest would print the raw bytes, padding and pointers included).
void PrintTo(const FailureCase& failure, std::ostream* out) {
    *out << failure.name;
}

class SafeOutputFailure : public SafeOutput, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SafeOutputFailure, OldContentSurvivesAFailedReplace) {
    WriteAll(target, "OLD");
    EXPECT_EQ(Write(CFileFormat::OVERWRITE_REPLACE, GetParam().failure), GetParam().expected);
    EXPECT_EQ(ReadAll(target), "OLD");
    EXPECT_EQ(Listing(folder), std::set<std::string>{"image.qvz"});
}

TEST_P(SafeOutputFailure, NoFileAppearsAfterAFailedCreate) {
    EXPECT_EQ(Write(CFileFormat::OVERWRITE_REFUSE, GetParam().failure), GetParam().expected);
    EXPECT_TRUE(Listing(folder).empty());
}

TEST_P(SafeOutputFailure, AFailedAppendIsCutBack) {
    WriteAll(target, "OLD");
    EXPECT_EQ(Write(CFileFormat::OVERWRITE_APPEND, GetParam().failure), GetParam().expected);
    EXPECT_EQ(ReadAll(target), "OLD");
    // Appending to a file that was not there leaves nothing behind.
    fs::remove(target);
    EXPECT_EQ(Write(CFileFormat::OVERWRITE_APPEND, GetParam().failure), GetParam().expected);
    EXPECT_TRUE(Listing(folder).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Writers, SafeOutputFailure,
    ::testing::Values(FailureCase{"code", ByteFormat::Failure::code, VEXO::ERR_CANT_COMPRESS},
                      FailureCase{"exception", ByteFormat::Failure::exception, VEXO::ERR_UNDEFINED},
                      FailureCase{"badAlloc", ByteFormat::Failure::badAlloc, VEXO::ERR_OUT_OF_MEMORY},
                      FailureCase{"silentStreamError", ByteFormat::Failure::silentStreamError,
                                  VEXO::ERR_CANT_WRITE_FILE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SafeOutput, AppendAndInPlace) {
    WriteAll(target, "OLD:");
    ASSERT_EQ(Write(CFileFormat::OVERWRITE_APPEND), VEXO::RES_OK);
    EXPECT_EQ(ReadAll(target), "OLD:NEW-CONTENT");

    // In place: written over the start of the existing file, the rest stays.
    WriteAll(target, "0123456789ABCDEFGH");
    ASSERT_EQ(Write(static_cast<CFileFormat::OVERWRITE_T>(4)), VEXO::RES_OK);
    EXPECT_EQ(ReadAll(target), "NEW-CONTENTBCDEFGH");
    // A failing in-place write keeps what it wrote (the file is patched where it lies).
    WriteAll(target, "0123456789ABCDEFGH");
    EXPECT_EQ(Write(static_cast<CFileFormat::OVERWRITE_T>(4), ByteFormat::Failure::code),
              VEXO::ERR_CANT_COMPRESS);
    EXPECT_EQ(ReadAll(target), "NEW-456789ABCDEFGH");
    fs::remove(target);
    EXPECT_EQ(Write(static_cast<CFileFormat::OVERWRITE_T>(4)), VEXO::ERR_CANT_OPEN_FOR_WRITING);
    EXPECT_TRUE(Listing(folder).empty());
}

TEST_F(SafeOutput, RefusedRequests) {
    WriteAll(target, "OLD");
    EXPECT_EQ(Write(CFileFormat::OVERWRITE_FORMAT), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(ReadAll(target), "OLD");
    EXPECT_EQ(
        format.WriteFile(buffer, (folder / "missing" / "x.qvz").c_str(), CFileFormat::OVERWRITE_REPLACE),
        VEXO::ERR_CANT_OPEN_FOR_WRITING);
    EXPECT_EQ(format.WriteFile(buffer, static_cast<const char*>(nullptr), CFileFormat::OVERWRITE_REPLACE),
              VEXO::ERR_CANT_OPEN_FOR_WRITING);
    fs::create_directory(folder / "sub");
    EXPECT_EQ(format.WriteFile(buffer, (folder / "sub").c_str(), CFileFormat::OVERWRITE_REPLACE),
              VEXO::ERR_CANT_OPEN_FOR_WRITING);
    EXPECT_EQ(Listing(folder), (std::set<std::string>{"image.qvz", "sub"}));
}

TEST_F(SafeOutput, HandlerStates) {
    VEXO::COutputFileHandler handler;
    EXPECT_FALSE(handler.IsHolding());
    EXPECT_EQ(handler.Commit(), VEXO::ERR_WRONG_STATE);
    ASSERT_EQ(handler.OpenCheckFile(target.c_str(), CFileFormat::OVERWRITE_REPLACE), VEXO::RES_OK);
    EXPECT_EQ(handler.OpenCheckFile(target.c_str(), CFileFormat::OVERWRITE_REPLACE),
              VEXO::ERR_ALREADY_OPENED);
    // While writing, the bytes go to a hidden sibling, never to the target.
    EXPECT_EQ(fs::path(handler.GetWorkingName()).parent_path(), folder);
    EXPECT_NE(fs::path(handler.GetWorkingName()), target);
    handler << "partial";
    EXPECT_FALSE(fs::exists(target));
    // A refusing write loses against a file that appears before it completes.
    VEXO::COutputFileHandler racing;
    ASSERT_EQ(racing.OpenCheckFile(target.c_str(), CFileFormat::OVERWRITE_REFUSE), VEXO::RES_OK);
    racing << "racing";
    ASSERT_EQ(handler.Commit(), VEXO::RES_OK);
    EXPECT_EQ(racing.Commit(), VEXO::ERR_DUPLICATED_FILENAME);
    EXPECT_EQ(ReadAll(target), "partial");
    EXPECT_EQ(Listing(folder), std::set<std::string>{"image.qvz"});
}

TEST_F(SafeOutput, MemoryAndPathReading) {
    char* block = nullptr;
    unsigned size = 0;
    EXPECT_EQ(format.WriteFile(buffer, nullptr, size), VEXO::ERR_BAD_DATA);
    ASSERT_EQ(format.WriteFile(buffer, &block, size), VEXO::RES_OK);
    const std::unique_ptr<char[]> owned(block);
    EXPECT_EQ(std::string(block, size), "NEW-CONTENT");
    format.failure = ByteFormat::Failure::badAlloc;
    EXPECT_EQ(format.WriteFile(buffer, &block, size), VEXO::ERR_OUT_OF_MEMORY);

    CImageBuffer read;
    ASSERT_EQ(format.ReadFile(read, owned.get(), size, 0), VEXO::RES_OK);
    CResourceValue* value = nullptr;
    ASSERT_EQ(read.GetPartValue(CImageBuffer::PART_FILE_IMAGE, value), VEXO::RES_OK);
    EXPECT_EQ(value->GetSize(), size);
    EXPECT_EQ(format.ReadFile(read, static_cast<const char*>(nullptr), 4, 0), VEXO::ERR_BAD_POINTER);

    WriteAll(target, "on disk");
    CImageBuffer fromPath;
    ASSERT_EQ(format.ReadFile(fromPath, target.c_str(), 0), VEXO::RES_OK);
    ASSERT_EQ(fromPath.GetPartValue(CImageBuffer::PART_FILE_IMAGE, value), VEXO::RES_OK);
    EXPECT_EQ(value->GetSize(), 7u);
    EXPECT_EQ(format.ReadFile(fromPath, (folder / "missing").c_str(), 0), VEXO::ERR_CANT_OPEN_FOR_READING);
}

}  // namespace
