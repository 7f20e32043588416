#pragma once
// File functions of the portability layer. Wide paths are converted to UTF-8; a path that needs more than
// VEXO::kMaxPathBytes bytes fails with ENAMETOOLONG (never cut), invalid text with EILSEQ. Functions that
// "answer the system error number" give 0 on success and errno otherwise.

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace VEXO {

inline constexpr std::size_t kMaxPathBytes = 4095;

// Access bits and creation kinds of FCreateFile.
inline constexpr std::uint32_t FILE_ACCESS_READ = 1;
inline constexpr std::uint32_t FILE_ACCESS_WRITE = 2;
inline constexpr std::uint32_t CREATE_NEW_FILE = 1;     // fails when the file exists
inline constexpr std::uint32_t CREATE_ALWAYS_FILE = 2;  // creates or truncates
inline constexpr std::uint32_t OPEN_EXISTING_FILE = 3;  // fails when the file is missing
inline constexpr std::uint32_t OPEN_ALWAYS_FILE = 4;    // opens or creates
inline constexpr std::uint32_t TRUNCATE_EXISTING_FILE = 5;

// FSetFilePointer origins and failure value.
inline constexpr std::uint32_t FILE_BEGIN_ORIGIN = 0;
inline constexpr std::uint32_t FILE_CURRENT_ORIGIN = 1;
inline constexpr std::uint32_t FILE_END_ORIGIN = 2;
inline constexpr std::uint32_t INVALID_FILE_POSITION = 0xFFFFFFFF;

}  // namespace VEXO

// Opens a file; share, security, attributes and templateFile are ignored. The stream (close with fclose) or
// null with errno set (EINVAL for no access bit or an unknown creation kind).
std::FILE* FCreateFile(const wchar_t* path, std::uint32_t access, std::uint32_t share, void* security,
                       std::uint32_t creation, std::uint32_t attributes, void* templateFile);
// Reads up to length bytes and stores the count when count is given. Non-zero when bytes were read, when
// length is 0 or at end of file; 0 on a read error or null arguments.
int FReadFile(std::FILE* file, void* buffer, std::uint32_t length, std::uint32_t* count, void* overlapped);
// Writes length bytes; non-zero when all were written.
int FWriteFile(std::FILE* file, const void* buffer, std::uint32_t length, std::uint32_t* count,
               void* overlapped);
// Moves within the file (origin 0 start, 1 current, 2 end). Without high the offset is a signed 32-bit
// value, with high it is the low half of a signed 64-bit offset. Returns the low 32 bits of the new position
// and stores the high half through high; VEXO::INVALID_FILE_POSITION on failure.
std::uint32_t FSetFilePointer(std::FILE* file, std::int32_t offset, std::int32_t* high, std::uint32_t origin);

// Renames; 1 on success, 0 with the reason in errno (GetLastError).
int FMoveFile(const wchar_t* from, const wchar_t* to);
// Deletes a file; non-zero on success, 0 with the reason in errno.
int FDeleteFile(const wchar_t* path);

// Narrow (UTF-8) paths; the system error number.
int fdelete(const char* path);
int fmove(const char* from, const char* to);
// The size in bytes; 0 when the file cannot be examined.
std::uint64_t fsize(const char* path);

// Flush to disk; the system error number.
int FSyncFile(std::FILE* file);
int FSyncPath(const char* path);
int FSyncDirectory(const char* path);

// Directory helpers (mode 0700 for what they create); the system error number.
// Creates the directory and its missing parents; an existing directory is success.
int _wfmkdir(const wchar_t* path);
// The same for a path whose last component is a directory too (kept as its own name for callers).
int _wfcreatedir(const wchar_t* path);
// Copies a directory with its contents into to (created when missing); symbolic links are copied as links.
// EINVAL when to lies inside from.
int _wfcopydir(const wchar_t* from, const wchar_t* to);
// Deletes a directory with all its contents.
int _wfdeletedir(const wchar_t* path);
// Deletes the file (or with isDirectory the empty directory), then each parent left empty, walking upwards
// until one cannot be removed. The error of the first removal.
int _wfdeletepath(const wchar_t* path, bool isDirectory);
