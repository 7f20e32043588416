#pragma once
// CMScript: a measurement computed by a Pawn script. It keeps the script's text, the file it was compiled
// from and the compiled program (one script engine per function), offers the script's entry points to the
// record's evaluation, and hands the script its parameters through the folders "paramIn" and "paramOut"
// below its node. It computes no value itself.
//
// Safety: a script that comes with an image file (text or compiled code given to the constructor) is kept
// but neither compiled nor run unless the application allowed image scripts for the process
// (SetImageScriptsAllowed; off by default): ExecuteScript then answers ERR_PERMISSION_DENIED. Script
// sources are written into a private folder (mode 0700) made below the temporary folder, each file made
// with mkstemps; parameters go through memory, never through a shared file. "scriptFile" names only files
// inside the script folder (the system folder's "script.d").

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <imagefile/measure_script.h>
#include <imagefile/measurement/measure_func.h>
#include <vexo/resource_path.h>
#include <vexo/text.h>

namespace VEXO {
class CResourceValue;
class CResourceValueSet;
}  // namespace VEXO

class CMScript : public CMeasureFunc {
public:
    static constexpr std::uint16_t kValidCalcMask = 0x202;
    static constexpr std::uint16_t kDefaultCalcMask = 0x2;

    // Whether scripts that come with image files may be compiled and run; off until the application says so.
    static void SetImageScriptsAllowed(bool allowed);
    static bool ImageScriptsAllowed();
    // The folder the script engine's libraries are loaded from (empty: the loader's search path).
    static void SetEngineFolder(const std::string& folder);
    static std::string EngineFolder();
    // Back to the process's start: image scripts not allowed, no engine folder, and a missing engine library
    // forgotten. For tests.
    static void ResetProcessSettings();
    // The folder "scriptFile" names are confined to: the system folder's "script.d".
    static std::filesystem::path ScriptFolder();
    // A name relative to the script folder, or an absolute path inside it, as the real path of an existing
    // file there: ERR_PERMISSION_DENIED for ".." or a path that leads (also through a symbolic link) out of
    // the folder, ERR_BAD_DATA for an empty name or a missing file.
    static VEXO::RESULT ResolveScriptFile(const char* name, std::string& path);

    // A script function of no image (for AllocCopy).
    CMScript();
    // Binds to the image; text and code (null and 0 when none) come from an image file, the parameter text
    // is applied whenever the script is replaced. Adds the nodes below a new node (results unless
    // embedded).
    CMScript(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
             IMeasureRecord* record, unsigned id, const CText& text, const void* code, unsigned codeLength,
             const CText& parameters, const CBasicImageData* image);
    CMScript(const CMScript&) = delete;
    CMScript& operator=(const CMScript&) = delete;
    // Removes the private folder with the script sources.
    ~CMScript() override;

    // Replaces the script by a text and compiles it (the parameter folders emptied, the pushed parameters
    // applied): the compile's result, ERR_BAD_DATA when the source file cannot be made.
    VEXO::RESULT SetScript(const CText& text);
    // Replaces the script by a file's content and compiles the file: ERR_BAD_DATA for an empty, missing or
    // unreadable file, ERR_CANT_READ_FILE when it reads short.
    VEXO::RESULT SetScriptFile(const CText& path);
    // Loads a parameter text (the tree text form, paths relative to "paramIn") into the function's
    // "paramIn" of the persistent mirror ".registry", replacing what was there. Empty text: nothing, 0.
    VEXO::RESULT SetScriptParameters(const CText& text);
    VEXO::RESULT GetScript(CText& text) const;
    VEXO::RESULT GetScriptFile(CText& path) const;
    VEXO::RESULT GetPushedScriptParameters(CText& text) const;
    // The current "paramIn" as a parameter text.
    VEXO::RESULT GetScriptParameters(CText& text) const;
    // The compiled program as a binary value (an image's code also while it may not run).
    VEXO::RESULT GetScriptCode(VEXO::CResourceValue& value) const;
    // Runs an entry point with the set's values as arguments: the engine's result.
    VEXO::RESULT ExecuteScript(const CText& entry, VEXO::CResourceValueSet& arguments);
    // Empties "paramIn" and "paramOut"; ERR_UNSUPPORTED without a node.
    VEXO::RESULT CleanParameters();
    // True while the script came with an image file (not set by the application since).
    bool IsFromImage() const { return mFromImage; }
    bool IsCompiled() const { return mEngine != nullptr && mEngine->IsCompiled(); }

    // CMarkerBase and CMeasureFunc slots.
    void CopyContent(const CMarkerBase* other) override;
    std::unique_ptr<CMarkerBase> AllocCopy() const override;
    int PreCalc(CBasicImageData* image, VEXO::CMeasureConv* conv, const unsigned short* pixels,
                const CMarkerBaseList* functions) override;
    VEXO::RESULT CommitResult(bool notify) override;
    VEXO::RESULT CommitInactive() override;
    std::uint16_t GetValidCalcMask() const override { return kValidCalcMask; }
    VEXO::RESULT GetMinCalcRect(VEXO::CVexoRect& rect) const override;
    VEXO::RESULT SetDefault(const CBasicImageData* image) override;

private:
    void StartEngine();
    // The replacement steps shared by SetScript and the construction from an allowed image script.
    VEXO::RESULT ReplaceScript(const CText& text);
    // Writes the text into a new source file in the private folder and compiles it.
    VEXO::RESULT CompileSource(const CText& text);
    // Installs or compiles an image's script once it may run.
    VEXO::RESULT LoadImageScript();
    void SetFlag(const char* name, bool value);
    VEXO::RESULT AddNodes(VEXO::CServerResource* node);

    std::unique_ptr<VEXO::CScript> mEngine;
    CText mText;
    CText mFile;
    CText mPushed;
    VEXO::CResourcePath mOwnPath;
    std::vector<unsigned char> mImageCode;  // an image's program not installed yet
    bool mFromImage = false;
    std::string mPrivateFolder;
};
