// The script function's own nodes: "scriptText" and "scriptFile" replace the script, "paramIn" and
// "paramOut" hold its parameters, "scriptValid" and "scriptInitDone" its state.

#include <string>

#include <imagefile/measurement/m_script.h>
#include <vexo/resource_value.h>
#include <vexo/server_resource.h>

#include "m_own_nodes.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

constexpr unsigned kParamInAttr = 0x80044000;
constexpr unsigned kParamOutAttr = 0x80000000;
constexpr unsigned kFlagAttr = 0x80004000;

RESULT GetText(const CMScript& script, CResourceValue& value) {
    CText text;
    script.GetScript(text);
    // With its terminating zero.
    return value.Set(text.AsChar(), static_cast<unsigned>(text.GetLength() + 1), CResourceValue::COPY_OWN, 0);
}

RESULT SetText(CMScript& script, const CResourceValue& value) {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    if (const RESULT got = value.GetTransparent(&bytes, size, revision, CResourceValue::COPY_OWN);
        got != VEXO::RES_OK) {
        return got;
    }
    std::string text(bytes != nullptr ? bytes : "", size);
    delete[] bytes;
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return script.SetScript(CText(text.data(), text.size()));
}

// Only files inside the script folder are taken; the node keeps the name as written.
RESULT SetFile(CMScript& script, const CResourceValue& value) {
    std::string path;
    if (const RESULT resolved = CMScript::ResolveScriptFile(value.GetAscii(), path);
        resolved != VEXO::RES_OK) {
        return resolved;
    }
    return script.SetScriptFile(CText(path.c_str()));
}

RESULT AddFolder(VEXO::CServerResource* node, const char* name, unsigned attributes) {
    return VEXO::AddChild(node, new VEXO::CServerResource(name, VEXO::CResource::RES_ENTRY, attributes));
}

}  // namespace

RESULT CMScript::AddNodes(VEXO::CServerResource* node) {
    const MFuncNodeRef ref{MFUNC_SCRIPT, Id(), GetMeasureRecord(), GetContainer(), GetImageType()};
    const char* const head[] = {"active", "label"};
    RESULT result = AddMFuncDefNodes(node, ref, head, std::size(head));
    if (result == VEXO::RES_OK) {
        result = VEXO::AddChild(
            node,
            new CResMFuncOwn("scriptText", CResourceValue(CResourceValue::RES_VAL_TRANSPARENT), kMFuncDefAttr,
                             ref, ShapeGetter<CMScript>(GetText), ShapeSetter<CMScript>(SetText)));
    }
    if (result == VEXO::RES_OK) {
        result = VEXO::AddChild(node, new CResMFuncOwn("scriptFile", CResourceValue(""), kMFuncDefAttr, ref,
                                                       nullptr, ShapeSetter<CMScript>(SetFile)));
    }
    if (result == VEXO::RES_OK) {
        result = AddFolder(node, "paramIn", kParamInAttr);
    }
    if (result != VEXO::RES_OK || IsEmbedded()) {
        return result;
    }
    result = AddMFuncControlNodes(node, ref);
    if (result == VEXO::RES_OK) {
        result = AddPlainNode(node, "scriptValid", CResourceValue(false), kFlagAttr);
    }
    if (result == VEXO::RES_OK) {
        result = AddPlainNode(node, "scriptInitDone", CResourceValue(false), kFlagAttr);
    }
    if (result == VEXO::RES_OK) {
        result = AddFolder(node, "paramOut", kParamOutAttr);
    }
    return result;
}
