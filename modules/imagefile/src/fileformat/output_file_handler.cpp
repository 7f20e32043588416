#include <imagefile/output_file_handler.h>

#include <morva/filesystem.h>

#include <vexo/failure_log.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <streambuf>
#include <string>
#include <vector>

namespace VEXO {

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;
constexpr std::size_t kNameHintChars = 64;  // of the target's name in the temporary name

bool WriteAll(int fd, const char* bytes, std::size_t count) {
    return !morva::filesystem::writeAll(fd,
                                        morva::Bytes(reinterpret_cast<const std::uint8_t*>(bytes), count));
}

bool CloseChecked(int fd) {
    // Linux releases the descriptor even when close reports an error; retrying would close another file.
    return ::close(fd) == 0 || errno == EINTR;
}

// The process's file-creation mask, read without changing it (umask() would race with other threads).
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
        }
    }
    return 022;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Publishes the finished temporary file at target without replacing an existing file.
int LinkNoReplace(const std::string& temporary, const std::string& target) {
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // File systems without the no-replace rename: a hard link fails on an existing name as well.
    if (::link(temporary.c_str(), target.c_str()) == 0) {
        ::unlink(temporary.c_str());
        return 0;
    }
    return errno;
}

// Undoes an append: the file gets its old length back, or goes when the append made it.
void CutBack(const std::string& path, std::int64_t oldLength) {
    if (oldLength < 0) {
        ::unlink(path.c_str());
    } else if (::truncate(path.c_str(), static_cast<off_t>(oldLength)) != 0) {
        VEXO_FAIL(ERR_CANT_WRITE_FILE, "cannot cut %s back to %lld bytes", path.c_str(),
                  static_cast<long long>(oldLength));
    }
}

}  // namespace

// A buffered output stream buffer over a descriptor; remembers a failed write.
class COutputFileHandler::FdStreambuf : public std::streambuf {
public:
    explicit FdStreambuf(int fd) : mFd(fd), mBuffer(kBufferBytes) { ResetPutArea(); }

    int fd() const { return mFd; }
    bool failed() const { return mFailed; }
    // Drops the bytes not yet written.
    void Discard() { ResetPutArea(); }
    bool Flush() {
        if (mFailed) {
            return false;
        }
        const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
        ResetPutArea();
        if (pending > 0 && !WriteAll(mFd, mBuffer.data(), pending)) {
            mFailed = true;
        }
        return !mFailed;
    }

protected:
    int_type overflow(int_type ch) override {
        if (!Flush()) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }

    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        if (count <= 0) {
            return 0;
        }
        const auto room = static_cast<std::streamsize>(epptr() - pptr());
        if (count <= room) {
            std::memcpy(pptr(), bytes, static_cast<std::size_t>(count));
            pbump(static_cast<int>(count));
            return count;
        }
        // Large blocks skip the buffer.
        if (!Flush() || !WriteAll(mFd, bytes, static_cast<std::size_t>(count))) {
            mFailed = true;
            return 0;
        }
        return count;
    }

    int sync() override { return Flush() ? 0 : -1; }

    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode which) override {
        if ((which & std::ios_base::out) == 0) {
            return pos_type(off_type(-1));
        }
        if (direction == std::ios_base::cur && offset == 0) {
            const off_t here = ::lseek(mFd, 0, SEEK_CUR);
            return here < 0 ? pos_type(off_type(-1)) : pos_type(here + (pptr() - pbase()));
        }
        if (!Flush()) {
            return pos_type(off_type(-1));
        }
        const int whence = direction == std::ios_base::beg   ? SEEK_SET
                           : direction == std::ios_base::cur ? SEEK_CUR
                                                             : SEEK_END;
        const off_t target = ::lseek(mFd, static_cast<off_t>(offset), whence);
        return target < 0 ? pos_type(off_type(-1)) : pos_type(target);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }

private:
    void ResetPutArea() { setp(mBuffer.data(), mBuffer.data() + mBuffer.size()); }

    int mFd;
    std::vector<char> mBuffer;
    bool mFailed = false;
};

COutputFileHandler::COutputFileHandler() : std::ostream(nullptr) {}

COutputFileHandler::~COutputFileHandler() {
    Rollback();
}

RESULT COutputFileHandler::OpenCheckFile(const char* path, CFileFormat::OVERWRITE_T overwrite) {
    if (IsHolding()) {
        return ERR_ALREADY_OPENED;
    }
    if (path == nullptr || *path == '\0') {
        return VEXO_FAIL(ERR_CANT_OPEN_FOR_WRITING, "no path given");
    }
    const std::string target(path);
    struct stat existing {};
    const bool exists = ::lstat(path, &existing) == 0;
    switch (overwrite) {
        case CFileFormat::OVERWRITE_REFUSE:
            if (exists) {
                return ERR_DUPLICATED_FILENAME;
            }
            return OpenTemporary(target, false);
        case CFileFormat::OVERWRITE_FORMAT:
            return ERR_UNSUPPORTED;
        case CFileFormat::OVERWRITE_REPLACE:
            if (exists && S_ISDIR(existing.st_mode)) {
                return VEXO_FAIL(ERR_CANT_OPEN_FOR_WRITING, "%s is a folder", path);
            }
            return OpenTemporary(target, exists);
        case CFileFormat::OVERWRITE_APPEND:
            return OpenExisting(target, true);
        default:
            return OpenExisting(target, false);
    }
}

RESULT COutputFileHandler::OpenTemporary(const std::string& path, bool replacing) {
    std::string name = NameOf(path);
    if (name.size() > kNameHintChars) {
        name.resize(kNameHintChars);
    }
    std::string pattern = FolderOf(path) + "/." + name + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return VEXO_FAIL(ERR_CANT_OPEN_FOR_WRITING, "cannot create a file beside %s (errno %d)", path.c_str(),
                         errno);
    }
    // mkstemp makes the file private; give it the permissions the target has, or a new file would get.
    struct stat target {};
    const mode_t mode =
        replacing && ::stat(path.c_str(), &target) == 0 ? (target.st_mode & 07777) : (0666 & ~CurrentUmask());
    ::fchmod(fd, mode);
    mKind = replacing ? Kind::replace : Kind::create;
    mTargetName = path;
    mWorkingName = pattern;
    Attach(fd);
    return RES_OK;
}

RESULT COutputFileHandler::OpenExisting(const std::string& path, bool append) {
    int flags = O_RDWR | O_CLOEXEC;
    if (append) {
        flags |= O_CREAT;
    }
    struct stat before {};
    const bool existed = ::stat(path.c_str(), &before) == 0;
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        return VEXO_FAIL(ERR_CANT_OPEN_FOR_WRITING, "cannot open %s (errno %d)", path.c_str(), errno);
    }
    if (append) {
        const off_t end = ::lseek(fd, 0, SEEK_END);
        if (end < 0) {
            ::close(fd);
            return VEXO_FAIL(ERR_CANT_OPEN_FOR_WRITING, "cannot seek in %s", path.c_str());
        }
        mOldLength = existed ? static_cast<std::int64_t>(end) : -1;  // -1: made here, removed on rollback
    }
    mKind = append ? Kind::append : Kind::inPlace;
    mTargetName = path;
    mWorkingName = path;
    Attach(fd);
    return RES_OK;
}

void COutputFileHandler::Attach(int fd) {
    mBuffer = std::make_unique<FdStreambuf>(fd);
    rdbuf(mBuffer.get());
    clear();
}

int COutputFileHandler::Detach() {
    if (!mBuffer) {
        return -1;
    }
    const int fd = mBuffer->fd();
    rdbuf(nullptr);
    mBuffer.reset();
    return fd;
}

void COutputFileHandler::Forget() {
    mKind = Kind::idle;
    mTargetName.clear();
    mWorkingName.clear();
    mOldLength = 0;
}

RESULT COutputFileHandler::Commit() {
    if (!IsHolding()) {
        return ERR_WRONG_STATE;
    }
    const bool throughTemporary = mKind == Kind::create || mKind == Kind::replace;
    bool stored = !fail() && mBuffer->Flush();
    // The temporary file replaces a good file: its bytes must be on disk before the rename.
    if (stored && throughTemporary) {
        stored = ::fsync(mBuffer->fd()) == 0;
    }
    if (!stored) {
        Rollback();
        return VEXO_FAIL(ERR_CANT_WRITE_FILE, "writing failed, %s left as it was", mTargetName.c_str());
    }
    const int fd = Detach();
    if (!CloseChecked(fd)) {
        mBuffer.reset();
        if (throughTemporary) {
            ::unlink(mWorkingName.c_str());
        } else if (mKind == Kind::append) {
            CutBack(mWorkingName, mOldLength);
        }
        const std::string target = mTargetName;
        Forget();
        return VEXO_FAIL(ERR_CANT_WRITE_FILE, "closing failed for %s", target.c_str());
    }
    RESULT result = RES_OK;
    if (mKind == Kind::replace) {
        if (::rename(mWorkingName.c_str(), mTargetName.c_str()) != 0) {
            result =
                VEXO_FAIL(ERR_CANT_WRITE_FILE, "cannot replace %s (errno %d)", mTargetName.c_str(), errno);
        }
    } else if (mKind == Kind::create) {
        const int error = LinkNoReplace(mWorkingName, mTargetName);
        if (error == EEXIST) {
            result = ERR_DUPLICATED_FILENAME;
        } else if (error != 0) {
            result =
                VEXO_FAIL(ERR_CANT_WRITE_FILE, "cannot create %s (errno %d)", mTargetName.c_str(), error);
        }
    }
    if (result != RES_OK && throughTemporary) {
        ::unlink(mWorkingName.c_str());
    }
    Forget();
    return result;
}

void COutputFileHandler::Rollback() {
    if (!IsHolding()) {
        return;
    }
    if (mBuffer) {
        // In place the bytes written so far stay, as the file is patched where it lies; elsewhere they go.
        if (mKind == Kind::inPlace) {
            mBuffer->Flush();
        } else {
            mBuffer->Discard();
        }
    }
    const int fd = Detach();
    switch (mKind) {
        case Kind::create:
        case Kind::replace:
            ::close(fd);
            ::unlink(mWorkingName.c_str());
            break;
        case Kind::append:
            ::close(fd);
            CutBack(mWorkingName, mOldLength);
            break;
        case Kind::inPlace:
            ::close(fd);
            break;
        case Kind::idle:
            break;
    }
    setstate(std::ios_base::badbit);
    Forget();
}

}  // namespace VEXO
