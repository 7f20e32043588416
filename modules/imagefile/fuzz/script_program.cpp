// Loads arbitrary bytes as a compiled script program, from memory and from a file, into the test stand-in of
// the script machine, and runs a loaded program with an integer and a text. Both ways of loading must agree,
// and the program copy handed out must be the image's first total-size bytes.
// The stand-ins' folder comes from TKV_PAWN_STANDIN_DIR in the environment, else from the build.

#include <imagefile/measure_script.h>
#include <vexo/resource_value_set.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

namespace {

using VEXO::CScript;

std::string StandinFolder() {
    const char* folder = std::getenv("TKV_PAWN_STANDIN_DIR");
    return folder != nullptr && *folder != '\0' ? folder : TKV_PAWN_STANDIN_DIR;
}

// Keeps both libraries loaded for the whole run: loading them afresh for every input is slow, and under
// libFuzzer an unloaded library would take its coverage counters with it. Returns the machine's journal
// reset: the journal would otherwise fill up over the run.
void (*PinnedMachineJournalReset())() {
    static void (*reset)() = [] {
        void* compiler = ::dlopen((StandinFolder() + "/libpawnc.so").c_str(), RTLD_NOW);
        void* machine = ::dlopen((StandinFolder() + "/amx.so").c_str(), RTLD_NOW);
        if (compiler == nullptr || machine == nullptr) {
            std::abort();
        }
        void* symbol = ::dlsym(machine, "standin_amx_journal_reset");
        void (*function)() = nullptr;
        std::memcpy(&function, &symbol, sizeof symbol);
        return function;
    }();
    return reset;
}

std::uint32_t TotalSizeOf(const std::uint8_t* data) {
    return static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
           static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
}

// The program copy must be exactly the image's first total-size bytes.
void ExpectCopyOf(const CScript& script, const std::uint8_t* data) {
    const void* code = nullptr;
    unsigned size = 0;
    if (script.GetCode(&code, size) != VEXO::RES_OK || size != TotalSizeOf(data) ||
        std::memcmp(code, data, size) != 0) {
        std::abort();
    }
}

void Run(CScript& script, const std::uint8_t* data) {
    VEXO::CResourceValueSet arguments;
    arguments.AddVal(VEXO::CResourceValue(3));
    arguments.AddVal(VEXO::CResourceValue("ab"));
    script.Execute(nullptr, arguments);
    script.Execute("main", arguments);
    ExpectCopyOf(script, data);  // a failed push starts over from the copy, which must not change
}

VEXO::RESULT LoadFromFile(CScript& script, const std::uint8_t* data, std::size_t size) {
    const char* tmp = std::getenv("TMPDIR");
    std::string path =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tkv-fuzz-program-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) {
        std::abort();
    }
    const bool written = ::write(fd, data, size) == static_cast<ssize_t>(size);
    ::close(fd);
    const VEXO::RESULT result = written ? script.LoadProgram(path.c_str()) : VEXO::ERR_BAD_DATA;
    ::unlink(path.c_str());
    if (!written) {
        std::abort();
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1u << 20) {
        return 0;
    }
    PinnedMachineJournalReset()();
    const std::string folder = StandinFolder();

    CScript fromMemory(CScript::SCRIPT_TYPE_MEASUREMENT);
    if (fromMemory.Init(folder.c_str()) != VEXO::RES_OK) {
        std::abort();
    }
    std::vector<std::uint8_t> image(data, data + size);  // SetCode takes a mutable pointer
    const VEXO::RESULT inMemory = fromMemory.SetCode(image.data(), static_cast<unsigned>(size));
    if (inMemory == VEXO::RES_OK) {
        ExpectCopyOf(fromMemory, data);
        Run(fromMemory, data);
    }

    CScript fromFile(CScript::SCRIPT_TYPE_MEASUREMENT);
    if (fromFile.Init(folder.c_str()) != VEXO::RES_OK) {
        std::abort();
    }
    const VEXO::RESULT inFile = LoadFromFile(fromFile, data, size);
    if (inMemory == VEXO::RES_OK && inFile != VEXO::RES_OK) {
        std::abort();  // the file form reads the same program and ignores what follows it
    }
    if (inFile == VEXO::RES_OK) {
        ExpectCopyOf(fromFile, data);
        Run(fromFile, data);
    }
    return 0;
}
