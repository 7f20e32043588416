#pragma once
// COutputFileHandler: the output stream a format writes into when the target is a path. It never leaves a
// half-written file in place of a good one:
// - refuse (0) and replace (2): the bytes go to a fresh temporary file beside the target (same folder, so
//   the final rename stays on one file system); Commit flushes, syncs and closes it and only then renames it
//   onto the target, so the target holds either its old content or the complete new one. No file besides
//   the temporary one is touched; a failed write or Rollback removes it.
// - append (3): the bytes go to the end of the target; Rollback truncates it back to its old length.
// - in place (larger values): the existing file is opened for reading and writing without truncation;
//   bytes written before a failure stay (as a format patching its own file expects).

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include <imagefile/fileformat.h>
#include <vexo/result_codes.h>

namespace VEXO {

class COutputFileHandler : public std::ostream {
public:
    COutputFileHandler();
    COutputFileHandler(const COutputFileHandler&) = delete;
    COutputFileHandler& operator=(const COutputFileHandler&) = delete;
    // Rolls back anything not committed.
    ~COutputFileHandler() override;

    // Prepares the stream for the path. ERR_ALREADY_OPENED when a file is held, ERR_UNSUPPORTED for
    // OVERWRITE_FORMAT, ERR_DUPLICATED_FILENAME when the path exists and overwrite is OVERWRITE_REFUSE,
    // ERR_CANT_OPEN_FOR_WRITING when the file cannot be made or opened.
    RESULT OpenCheckFile(const char* path, CFileFormat::OVERWRITE_T overwrite);
    // Makes the written bytes the file's content. ERR_CANT_WRITE_FILE when they cannot all be stored
    // (the handler then rolls back), ERR_DUPLICATED_FILENAME when a refusing write finds that the path
    // appeared meanwhile.
    RESULT Commit();
    // Undoes the write as far as the mode allows and forgets the file.
    void Rollback();

    bool IsHolding() const { return mKind != Kind::idle; }
    // The file the bytes go to now (the temporary file while replacing); empty when idle.
    const std::string& GetWorkingName() const { return mWorkingName; }

private:
    enum class Kind { idle, create, replace, append, inPlace };
    class FdStreambuf;

    RESULT OpenTemporary(const std::string& path, bool replacing);
    RESULT OpenExisting(const std::string& path, bool append);
    void Attach(int fd);
    int Detach();  // flushes and gives up the descriptor; -1 when none
    void Forget();

    std::unique_ptr<FdStreambuf> mBuffer;
    Kind mKind = Kind::idle;
    std::string mTargetName;      // the path asked for
    std::string mWorkingName;     // temporary file, or the target itself
    std::int64_t mOldLength = 0;  // append: the length to truncate back to
};

}  // namespace VEXO
