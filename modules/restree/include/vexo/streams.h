#pragma once
// Streams for the tree text form: files, and texts held in memory.

#include <fstream>
#include <sstream>
#include <string>

#include <vexo/resource_tree.h>

namespace VEXO {

class CFileInputStream final : public CResourceTree::CInputStream {
public:
    explicit CFileInputStream(const char* path);
    bool IsOpen() const { return mStream.is_open(); }
    std::uint64_t GetSize() const override { return mSize; }
    std::istream& GetStdStream() override { return mStream; }
    CText GetDebugName() const override { return CText(mPath.c_str()); }

private:
    std::string mPath;
    std::ifstream mStream;
    std::uint64_t mSize = 0;
};

// Creates or truncates the file.
class CFileOutputStream final : public CResourceTree::COutputStream {
public:
    explicit CFileOutputStream(const char* path);
    bool IsOpen() const { return mStream.is_open(); }
    // Checksums what the file holds so far (read back from the file).
    RESULT AppendHash(CHashFunc& hash, HashWriter writer, void* userData) override;
    std::ostream& GetStdStream() override { return mStream; }
    CText GetDebugName() const override { return CText(mPath.c_str()); }
    RESULT Finish();  // flushes and closes; ERR_CANT_WRITE_FILE when something was lost

private:
    std::string mPath;
    std::ofstream mStream;
};

class CStringInputStream final : public CResourceTree::CInputStream {
public:
    explicit CStringInputStream(std::string text) : mSize(text.size()), mStream(std::move(text)) {}
    std::uint64_t GetSize() const override { return mSize; }
    std::istream& GetStdStream() override { return mStream; }
    CText GetDebugName() const override { return CText("<string>"); }

private:
    std::uint64_t mSize;
    std::istringstream mStream;
};

class CStringOutputStream final : public CResourceTree::COutputStream {
public:
    RESULT AppendHash(CHashFunc& hash, HashWriter writer, void* userData) override;
    std::ostream& GetStdStream() override { return mStream; }
    CText GetDebugName() const override { return CText("<string>"); }
    std::string Str() const { return mStream.str(); }

private:
    std::ostringstream mStream;
};

}  // namespace VEXO
