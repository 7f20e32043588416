// Adds -dict=<the target's dictionary> to a libFuzzer binary's options unless the command line names one,
// so that every run of the target uses the dictionary kept beside its source.

#include <cstring>
#include <vector>

namespace {

bool namesDictionary(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-dict=", 6) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (namesDictionary(*argc, *argv)) {
        return 0;
    }
    // Flags must come before the corpus folders, so the option goes right after the program name; the list
    // lives as long as the process, as libFuzzer keeps pointers into it.
    static char option[] = "-dict=" TKV_FUZZ_DICT;
    static std::vector<char*> arguments;
    arguments.assign(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + 1, option);
    arguments.push_back(nullptr);
    *argv = arguments.data();
    ++*argc;
    return 0;
}
