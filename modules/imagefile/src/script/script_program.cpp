// Loading compiled programs from files and from memory: the header is checked and the program memory
// bounded before anything is allocated for it.

#include <imagefile/measure_script.h>

#include <morva/endian.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include <vexo/failure_log.h>

#include "script_internal.h"

namespace VEXO {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

template <typename Value>
Value FieldAt(const unsigned char* header, std::size_t offset) {
    Value value;
    std::memcpy(&value, header + offset, sizeof value);
    return value;
}

// A little-endian field of an image in memory, whatever the host order.
std::uint32_t LittleEndianAt(const unsigned char* bytes, std::size_t offset, std::size_t width) {
    return width == 2 ? morva::filesystem::loadLittleEndian<std::uint16_t>(bytes + offset)
                      : morva::filesystem::loadLittleEndian<std::uint32_t>(bytes + offset);
}

}  // namespace

RESULT CScript::CheckHeader(unsigned int magic, unsigned int totalSize, unsigned int stackTop) {
    if (magic != PAWN_MAGIC) {
        return VEXO_FAIL(ERR_BAD_DATA, "not a program: magic 0x%04x", magic);
    }
    if (totalSize < PAWN_HEADER_SIZE || stackTop < totalSize) {
        return VEXO_FAIL(ERR_BAD_DATA, "bad program sizes: total %u, stack top %u", totalSize, stackTop);
    }
    if (stackTop > kMaxProgramMemory) {
        return VEXO_FAIL(ERR_BAD_DATA, "program memory of %u bytes above the limit of %u", stackTop,
                         kMaxProgramMemory);
    }
    return RES_OK;
}

RESULT CScript::KeepProgramCopy(const unsigned char* memory, unsigned int size) {
    Memory copy(new (std::nothrow) unsigned char[size]);
    if (copy == nullptr) {
        return VEXO_FAIL(ERR_OUT_OF_MEMORY, "no memory for a program copy of %u bytes", size);
    }
    std::memcpy(copy.get(), memory, size);
    mProgramCopy = std::move(copy);
    mProgramSize = size;
    return RES_OK;
}

RESULT CScript::LoadProgram(const char* path) {
    if (mMachineLibrary == nullptr) {
        return VEXO_FAIL(ERR_UNSUPPORTED, "no script machine loaded");
    }
    const auto align16 = script::LookUp<amx_Align16_fn>(mMachineLibrary, "amx_Align16");
    const auto align32 = script::LookUp<amx_Align32_fn>(mMachineLibrary, "amx_Align32");
    if (script::LookUp<amx_Init_fn>(mMachineLibrary, "amx_Init") == nullptr || align16 == nullptr ||
        align32 == nullptr) {
        return VEXO_FAIL(ERR_UNSUPPORTED, "the script machine lacks amx_Init or amx_Align16/32");
    }
    File file(path != nullptr ? std::fopen(path, "rb") : nullptr);
    if (file == nullptr) {
        return VEXO_FAIL(ERR_NOT_FOUND, "cannot open program %s", path != nullptr ? path : "(null)");
    }
    unsigned char header[PAWN_HEADER_SIZE];
    if (std::fread(header, 1, sizeof header, file.get()) != sizeof header) {
        return VEXO_FAIL(ERR_BAD_DATA, "program %s shorter than its header", path);
    }
    auto magic = FieldAt<std::uint16_t>(header, PAWN_OFFSET_MAGIC);
    auto totalSize = FieldAt<std::uint32_t>(header, PAWN_OFFSET_SIZE);
    auto stackTop = FieldAt<std::uint32_t>(header, PAWN_OFFSET_STACK_TOP);
    align16(&magic);
    align32(&totalSize);
    align32(&stackTop);
    if (const RESULT checked = CheckHeader(magic, totalSize, stackTop); checked != RES_OK) {
        return checked;
    }

    Memory memory(new (std::nothrow) unsigned char[stackTop]());
    if (memory == nullptr) {
        return VEXO_FAIL(ERR_OUT_OF_MEMORY, "no memory for a program of %u bytes", stackTop);
    }
    std::memcpy(memory.get(), header, sizeof header);
    const std::size_t rest = totalSize - sizeof header;
    if (std::fread(memory.get() + sizeof header, 1, rest, file.get()) != rest) {
        return VEXO_FAIL(ERR_BAD_DATA, "program %s shorter than its %u bytes", path, totalSize);
    }
    file.reset();

    if (const RESULT kept = KeepProgramCopy(memory.get(), totalSize); kept != RES_OK) {
        return kept;
    }
    const RESULT started = StartInstance(std::move(memory));
    if (started != RES_OK) {
        mProgramCopy.reset();
        mProgramSize = 0;
    }
    return started;
}

RESULT CScript::SetCode(void* image, unsigned int length) {
    if (script::LookUp<amx_Init_fn>(mMachineLibrary, "amx_Init") == nullptr) {
        return VEXO_FAIL(ERR_UNSUPPORTED, "no script machine loaded");
    }
    if (image == nullptr || length < PAWN_HEADER_SIZE) {
        return VEXO_FAIL(ERR_BAD_DATA, "program image of %u bytes shorter than its header", length);
    }
    const auto* bytes = static_cast<const unsigned char*>(image);
    const std::uint32_t totalSize = LittleEndianAt(bytes, PAWN_OFFSET_SIZE, 4);
    const std::uint32_t stackTop = LittleEndianAt(bytes, PAWN_OFFSET_STACK_TOP, 4);
    const RESULT checked = CheckHeader(LittleEndianAt(bytes, PAWN_OFFSET_MAGIC, 2), totalSize, stackTop);
    if (checked != RES_OK) {
        return checked;
    }
    if (length > stackTop || length < totalSize) {
        return VEXO_FAIL(ERR_BAD_DATA, "program image of %u bytes for a program of %u in %u", length,
                         totalSize, stackTop);
    }

    Memory memory(new (std::nothrow) unsigned char[stackTop]());
    if (memory == nullptr) {
        return VEXO_FAIL(ERR_OUT_OF_MEMORY, "no memory for a program of %u bytes", stackTop);
    }
    std::memcpy(memory.get(), bytes, length);
    if (const RESULT kept = KeepProgramCopy(memory.get(), totalSize); kept != RES_OK) {
        return kept;
    }
    return StartInstance(std::move(memory));
}

RESULT CScript::Restart() {
    if (mProgramCopy == nullptr) {
        return ERR_UNSUPPORTED;
    }
    Memory copy = std::move(mProgramCopy);  // SetCode replaces the copy with its own
    return SetCode(copy.get(), mProgramSize);
}

}  // namespace VEXO
