#pragma once
// CScript: a measurement computed by a small Pawn program. The Pawn compiler ("libpawnc.so") and abstract
// machine ("amx.so") are outside libraries loaded at run time; when either is missing, scripting is
// unsupported for the rest of the process and every operation that needs them answers ERR_UNSUPPORTED.
// One instance serves one thread at a time.

#include <memory>
#include <string>

#include <vexo/result_codes.h>
#include <vexo/text.h>

namespace VEXO {

class CResourceValueSet;

class CScript {
public:
    enum SCRIPT_TYPE_T {
        SCRIPT_TYPE_NONE = 0,
        SCRIPT_TYPE_MEASUREMENT = 1,
    };

    // Program memory (the image's stack top) above this is refused as bad data before anything is allocated:
    // far beyond any measurement script, small enough that a forged header cannot exhaust memory.
    static constexpr unsigned int kMaxProgramMemory = 64u * 1024u * 1024u;

    explicit CScript(SCRIPT_TYPE_T type);
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;
    // Releases the program, then closes both libraries.
    ~CScript();

    // Loads both libraries through the loader's search path: 0, or ERR_UNSUPPORTED when either is missing
    // (remembered for the process: every later Init of any instance fails at once). A library that did
    // load stays loaded until destruction.
    RESULT Init();
    // The same with both libraries taken from one folder (null or empty: the loader's search path).
    RESULT Init(const char* libraryFolder);
    // Forgets a missing library, so the next Init tries to load again: for tests, which each start from a
    // process where scripting was never found unsupported.
    static void ResetProcessSupport();

    SCRIPT_TYPE_T Type() const { return mType; }
    // True while a program is loaded into the machine.
    bool IsCompiled() const;

    // Compiles a Pawn source file and loads the result. The compiler's output goes to a private folder
    // below the temporary folder; its messages stay readable through GetCompileErrorPath() until the next
    // Compile or the destruction of this object. ERR_BAD_DATA when the source does not compile.
    RESULT Compile(const CText& sourcePath);
    // The file with the last compile's messages, empty before the first Compile.
    const CText& GetCompileErrorPath() const { return mCompileErrorPath; }

    // Loads a compiled program from a file: ERR_NOT_FOUND when it cannot be opened, ERR_BAD_DATA for a
    // header that is not a program's or a file shorter than its header says, 1 when the machine refuses it.
    RESULT LoadProgram(const char* path);
    // Loads a compiled program from memory (length bytes of image, at least the whole program); the same
    // results as LoadProgram.
    RESULT SetCode(void* image, unsigned int length);
    // The program as loaded, for storing it with the image, and its size; ERR_UNSUPPORTED without a
    // loaded program. The bytes stay owned by this object.
    RESULT GetCode(const void** image, unsigned int& size) const;
    RESULT GetCode(void** image, unsigned int& size);

    // Runs a public function (null: the main entry) with the set's 32-bit integers, booleans and texts
    // pushed in the set's order; other values are skipped. A program that sleeps is resumed until it ends.
    // ERR_UNSUPPORTED without a program, ERR_BAD_DATA for a name the program does not export,
    // ERR_EXECUTION_FAILED when an argument cannot be pushed or the program ends with a machine error.
    RESULT Execute(const char* name, CResourceValueSet& arguments);

    // Releases the machine instance and the program's memory (kept when the machine library lacks its
    // cleanup functions).
    void DeallocAMX();

private:
    struct AmxRecord;
    using Memory = std::unique_ptr<unsigned char[]>;

    // Checks the header fields of an image (in host order) before anything is allocated for it.
    static RESULT CheckHeader(unsigned int magic, unsigned int totalSize, unsigned int stackTop);
    // Keeps the first size bytes of memory as the program copy.
    RESULT KeepProgramCopy(const unsigned char* memory, unsigned int size);
    // Replaces the machine instance by a new one over memory; 0, or 1 when amx_Init refuses the program.
    RESULT StartInstance(Memory memory);
    // A fresh instance over the program copy, dropping arguments left on the machine's stack.
    RESULT Restart();
    void RemoveCompileFolder();

    SCRIPT_TYPE_T mType;
    void* mCompilerLibrary = nullptr;
    void* mMachineLibrary = nullptr;
    std::unique_ptr<AmxRecord> mInstance;
    Memory mMemory;       // the machine's memory: program, data, heap and stack; lives with mInstance
    Memory mProgramCopy;  // the image as loaded, before the machine touched it
    unsigned int mProgramSize = 0;
    std::string mMachineLibraryName;  // as loaded; the process-wide machine calls are bound to it
    CText mCompileFolder;
    CText mCompileErrorPath;
};

}  // namespace VEXO
