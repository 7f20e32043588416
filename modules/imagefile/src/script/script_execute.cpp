// Running a public function of the loaded program. The seven machine functions it needs are looked up once
// for the process, from a handle of the machine library that is never closed: instances close their own
// handles, and the shared pointers must stay valid after the last of them is gone.

#include <imagefile/measure_script.h>

#include <string>
#include <vector>

#include <vexo/failure_log.h>
#include <vexo/resource_value_set.h>

#include "script_internal.h"

namespace VEXO {

namespace {

struct MachineCalls {
    amx_Instance_fn consoleInit = nullptr;
    amx_Instance_fn coreInit = nullptr;
    amx_Exec_fn exec = nullptr;
    amx_FindPublic_fn findPublic = nullptr;
    amx_Push_fn push = nullptr;
    amx_PushString_fn pushString = nullptr;
    amx_Release_fn release = nullptr;

    bool Complete() const {
        return consoleInit != nullptr && coreInit != nullptr && exec != nullptr && findPublic != nullptr &&
               push != nullptr && pushString != nullptr && release != nullptr;
    }
};

MachineCalls LookUpMachineCalls(const std::string& libraryName) {
    void* pinned = script::LoadLibraryNamed(libraryName);  // kept for the life of the process
    MachineCalls calls;
    calls.consoleInit = script::LookUp<amx_Instance_fn>(pinned, "amx_ConsoleInit");
    calls.coreInit = script::LookUp<amx_Instance_fn>(pinned, "amx_CoreInit");
    calls.exec = script::LookUp<amx_Exec_fn>(pinned, "amx_Exec");
    calls.findPublic = script::LookUp<amx_FindPublic_fn>(pinned, "amx_FindPublic");
    calls.push = script::LookUp<amx_Push_fn>(pinned, "amx_Push");
    calls.pushString = script::LookUp<amx_PushString_fn>(pinned, "amx_PushString");
    calls.release = script::LookUp<amx_Release_fn>(pinned, "amx_Release");
    return calls;
}

// Filled once, thread-safely, by the first Execute of the process.
const MachineCalls& SharedMachineCalls(const std::string& libraryName) {
    static const MachineCalls calls = LookUpMachineCalls(libraryName);
    return calls;
}

// Pushes the set's integers, booleans and texts in order; text addresses are appended to strings for their
// release. The machine's status of the first failing push, else 0.
int PushArguments(const MachineCalls& calls, void* amx, const CResourceValueSet& arguments,
                  std::vector<pawn_cell>& strings) {
    for (unsigned index = 0; index < arguments.GetValueCount(); ++index) {
        CResourceValue value;
        if (arguments.GetValueByIndex(index, value) != RES_OK) {
            continue;
        }
        int status = 0;
        switch (value.Type()) {
            case CResourceValue::RES_VAL_INT32:
                status = calls.push(amx, static_cast<pawn_cell>(value.GetInt()));
                break;
            case CResourceValue::RES_VAL_BOOL:
                status = calls.push(amx, value.GetBool() ? 1 : 0);
                break;
            case CResourceValue::RES_VAL_ASCII:
            case CResourceValue::RES_VAL_UNICODE: {
                const CText text = value.GetAsAscii();  // Unicode texts go as UTF-8
                pawn_cell address = 0;
                status = calls.pushString(amx, &address, nullptr, text.AsChar(), 0, 0);
                if (status == 0) {
                    strings.push_back(address);
                }
                break;
            }
            default:
                break;
        }
        if (status != 0) {
            return status;
        }
    }
    return 0;
}

}  // namespace

RESULT CScript::Execute(const char* name, CResourceValueSet& arguments) {
    if (mInstance == nullptr) {
        return VEXO_FAIL(ERR_UNSUPPORTED, "no program loaded");
    }
    if (mMachineLibrary == nullptr) {
        return VEXO_FAIL(ERR_UNSUPPORTED, "no script machine loaded");
    }
    const MachineCalls& calls = SharedMachineCalls(mMachineLibraryName);
    if (!calls.Complete()) {
        return VEXO_FAIL(ERR_UNSUPPORTED, "the script machine lacks functions to run a program");
    }
    void* amx = mInstance->bytes;
    calls.consoleInit(amx);
    calls.coreInit(amx);

    int index = PAWN_EXEC_MAIN;
    if (name != nullptr && calls.findPublic(amx, name, &index) != 0) {
        return VEXO_FAIL(ERR_BAD_DATA, "the program has no public function %s", name);
    }

    std::vector<pawn_cell> strings;
    const int pushed = PushArguments(calls, amx, arguments, strings);
    int status = pushed;
    if (pushed == 0) {
        pawn_cell returned = 0;
        status = calls.exec(amx, &returned, index);
        while (status == PAWN_ERR_SLEEP) {
            status = calls.exec(amx, &returned, PAWN_EXEC_CONTINUE);
        }
    }
    for (const pawn_cell address : strings) {
        calls.release(amx, address);
    }
    if (pushed != 0) {
        // Cells pushed before the failure would reach the next call: start over from the program copy.
        Restart();
        return VEXO_FAIL(ERR_EXECUTION_FAILED, "cannot push the arguments of %s (%d)", name ? name : "main",
                         pushed);
    }
    if (status != 0) {
        return VEXO_FAIL(ERR_EXECUTION_FAILED, "%s ended with machine error %d", name ? name : "main",
                         status);
    }
    return RES_OK;
}

}  // namespace VEXO
