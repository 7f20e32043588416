#include <imagefile/measurement/m_script.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

#include <unistd.h>

#include <vexo/failure_log.h>
#include <vexo/memory_streams.h>
#include <vexo/opened_node.h>
#include <vexo/resource_value.h>
#include <vexo/resource_value_set.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>
#include <vexo/system_config.h>

namespace fs = std::filesystem;
using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

std::atomic<bool> gImageScriptsAllowed{false};
std::mutex gEngineFolderMutex;
std::string gEngineFolder;

// Removes every child of node that may go; the others stay.
void DeleteChildren(VEXO::CResource* node) {
    VEXO::CResource* child = nullptr;
    if (node->OpenChild(VEXO::CResource::RES_FIRST_CHILD, &child) != VEXO::RES_OK) {
        return;
    }
    while (child != nullptr) {
        VEXO::CResource* next = nullptr;
        child->Iterate(&next);
        child->SetAttr(VEXO::CResource::RES_DELETE, VEXO::CResource::RES_NOT_RECURSIVE,
                       VEXO::CResource::RES_OP_ADD);
        if (child->Delete() == VEXO::RES_OK) {
            delete child;
        } else {
            child->Close();
        }
        child = next;
    }
}

// Opens child name of parent, adding it as a folder with the attribute word when it is missing.
RESULT OpenOrAddFolder(VEXO::CResource* parent, const std::string& name, unsigned attributes,
                       VEXO::OpenedNode& folder) {
    const VEXO::CResourcePath path{std::string_view(name)};
    if (parent->OpenChild(path, folder.out()) == VEXO::RES_OK) {
        return VEXO::RES_OK;
    }
    auto* server = dynamic_cast<VEXO::CServerResource*>(parent);
    if (server == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    auto* node = new VEXO::CServerResource(path, VEXO::CResource::RES_ENTRY, attributes);
    if (const RESULT added = VEXO::AddChildAndOpen(server, node); added != VEXO::RES_OK) {
        return added;
    }
    folder = VEXO::OpenedNode(node);
    return VEXO::RES_OK;
}

bool IsInside(const fs::path& folder, const fs::path& path) {
    const auto [end, ignored] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

}  // namespace

void CMScript::SetImageScriptsAllowed(bool allowed) {
    gImageScriptsAllowed.store(allowed);
}

bool CMScript::ImageScriptsAllowed() {
    return gImageScriptsAllowed.load();
}

void CMScript::SetEngineFolder(const std::string& folder) {
    const std::lock_guard lock(gEngineFolderMutex);
    gEngineFolder = folder;
}

std::string CMScript::EngineFolder() {
    const std::lock_guard lock(gEngineFolderMutex);
    return gEngineFolder;
}

void CMScript::ResetProcessSettings() {
    SetImageScriptsAllowed(false);
    SetEngineFolder({});
    VEXO::CScript::ResetProcessSupport();
}

fs::path CMScript::ScriptFolder() {
    return fs::path(getSysPath()) / "script.d";
}

RESULT CMScript::ResolveScriptFile(const char* name, std::string& path) {
    const fs::path given(name != nullptr ? name : "");
    if (given.empty()) {
        return VEXO::ERR_BAD_DATA;
    }
    if (std::find(given.begin(), given.end(), fs::path("..")) != given.end()) {
        return VEXO_FAIL(VEXO::ERR_PERMISSION_DENIED, "script file %s leaves the script folder", name);
    }
    const fs::path folder = ScriptFolder().lexically_normal();
    std::error_code error;
    const fs::path realFolder = fs::canonical(folder, error);
    if (error) {
        return VEXO_FAIL(VEXO::ERR_BAD_DATA, "no script folder %s", folder.c_str());
    }
    if (given.is_absolute() && !IsInside(folder, given.lexically_normal()) &&
        !IsInside(realFolder, given.lexically_normal())) {
        return VEXO_FAIL(VEXO::ERR_PERMISSION_DENIED, "script file %s is outside the script folder", name);
    }
    // The real path, with every link followed, must still lie in the folder.
    const fs::path real = fs::canonical(given.is_absolute() ? given : folder / given, error);
    if (error) {
        return VEXO_FAIL(VEXO::ERR_BAD_DATA, "no script file %s", name);
    }
    if (!IsInside(realFolder, real)) {
        return VEXO_FAIL(VEXO::ERR_PERMISSION_DENIED, "script file %s links out of the script folder", name);
    }
    path = real.string();
    return VEXO::RES_OK;
}

CMScript::CMScript() {
    InitFunc(MFUNC_SCRIPT, nullptr, nullptr, SYSIMG_TYPE_FIRST, nullptr, 0);
    StartEngine();
    SetDefault(nullptr);
}

CMScript::CMScript(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
                   IMeasureRecord* record, unsigned id, const CText& text, const void* code,
                   unsigned codeLength, const CText& parameters, const CBasicImageData* image) {
    VEXO::CServerResource* node = parent;
    InitFunc(MFUNC_SCRIPT, &node, container, imageType, record, id);
    if (VEXO::CServerResource* own = GetNode(); own != nullptr && own->GetServerTree() != nullptr) {
        own->GetServerTree()->GetAbsolutePath(own, mOwnPath);
    }
    StartEngine();
    mPushed = parameters;
    mText = text;
    if (code != nullptr && codeLength > 0) {
        mFromImage = true;
        const auto* bytes = static_cast<const unsigned char*>(code);
        mImageCode.assign(bytes, bytes + codeLength);
        if (ImageScriptsAllowed()) {
            LoadImageScript();
        }
    } else if (!text.IsEmpty()) {
        mFromImage = true;
        if (ImageScriptsAllowed()) {
            ReplaceScript(text);
        }
    }
    SetDefault(image);
    if (node != nullptr) {
        AddNodes(node);
    }
}

CMScript::~CMScript() {
    mEngine.reset();
    if (!mPrivateFolder.empty()) {
        std::error_code ignored;
        fs::remove_all(mPrivateFolder, ignored);
    }
}

void CMScript::StartEngine() {
    mEngine = std::make_unique<VEXO::CScript>(VEXO::CScript::SCRIPT_TYPE_MEASUREMENT);
    const std::string folder = EngineFolder();
    mEngine->Init(folder.empty() ? nullptr : folder.c_str());
}

void CMScript::SetFlag(const char* name, bool value) {
    VEXO::OpenedNode flag;
    if (GetNode() != nullptr && GetNode()->OpenChild(VEXO::CResourcePath(name), flag.out()) == VEXO::RES_OK) {
        flag->Set(CResourceValue(value));
    }
}

RESULT CMScript::CompileSource(const CText& text) {
    if (mPrivateFolder.empty()) {
        std::string folder = std::string(getTmpPath()) + "/mfunc_script_XXXXXX";
        if (::mkdtemp(folder.data()) == nullptr) {
            return VEXO_FAIL(VEXO::ERR_BAD_DATA, "cannot make a script folder in %s", getTmpPath());
        }
        mPrivateFolder = folder;
    }
    if (!mFile.IsEmpty() && IsInside(fs::path(mPrivateFolder), fs::path(mFile.AsChar()))) {
        ::unlink(mFile.AsChar());
    }
    std::string path = mPrivateFolder + "/mfunc_script_" + std::to_string(Id()) + "_XXXXXX.p";
    const int descriptor = ::mkstemps(path.data(), 2);
    if (descriptor < 0) {
        return VEXO_FAIL(VEXO::ERR_BAD_DATA, "cannot make a script file in %s", mPrivateFolder.c_str());
    }
    const std::size_t length = text.GetLength();
    const bool written = ::write(descriptor, text.AsChar(), length) == static_cast<ssize_t>(length);
    ::close(descriptor);
    if (!written) {
        ::unlink(path.c_str());
        return VEXO_FAIL(VEXO::ERR_BAD_DATA, "cannot write the script file %s", path.c_str());
    }
    mText = text;
    mFile = path.c_str();
    const RESULT result = mEngine->Compile(mFile);
    SetFlag("scriptValid", result == VEXO::RES_OK);
    return result;
}

RESULT CMScript::ReplaceScript(const CText& text) {
    SetFlag("scriptInitDone", false);
    CleanParameters();
    SetScriptParameters(mPushed);
    return CompileSource(text);
}

RESULT CMScript::SetScript(const CText& text) {
    mFromImage = false;
    mImageCode.clear();
    return ReplaceScript(text);
}

RESULT CMScript::LoadImageScript() {
    if (!mImageCode.empty()) {
        std::vector<unsigned char> code = mImageCode;
        const RESULT result = mEngine->SetCode(code.data(), static_cast<unsigned>(code.size()));
        mFile.Empty();
        return result;
    }
    return mText.IsEmpty() ? VEXO::ERR_UNSUPPORTED : CompileSource(mText);
}

RESULT CMScript::SetScriptFile(const CText& path) {
    SetFlag("scriptInitDone", false);
    CleanParameters();
    std::ifstream in(path.AsChar(), std::ios::binary);
    std::error_code error;
    const auto size = fs::file_size(path.AsChar(), error);
    if (error || size == 0 || !in) {
        return VEXO::ERR_BAD_DATA;
    }
    const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (content.size() < size) {
        return VEXO::ERR_CANT_READ_FILE;
    }
    mFromImage = false;
    mImageCode.clear();
    mText = CText(content.data(), content.size());
    mFile = path;
    const RESULT result = mEngine->Compile(path);
    SetFlag("scriptValid", result == VEXO::RES_OK);
    return result;
}

RESULT CMScript::CleanParameters() {
    VEXO::CServerResource* own = GetNode();
    if (own == nullptr) {
        return VEXO::ERR_UNSUPPORTED;
    }
    for (const char* name : {"paramIn", "paramOut"}) {
        VEXO::OpenedNode folder;
        if (own->OpenChild(VEXO::CResourcePath(name), folder.out()) == VEXO::RES_OK) {
            DeleteChildren(folder.get());
        }
    }
    return VEXO::RES_OK;
}

RESULT CMScript::SetScriptParameters(const CText& text) {
    if (text.IsEmpty()) {
        return VEXO::RES_OK;
    }
    VEXO::CServerResource* own = GetNode();
    VEXO::CServerResourceTree* tree = own != nullptr ? own->GetServerTree() : nullptr;
    if (tree == nullptr || mOwnPath.IsEmpty()) {
        return VEXO::ERR_UNSUPPORTED;
    }
    VEXO::OpenedNode node;
    if (tree->OpenResource(VEXO::CResourcePath(".registry"), node.out()) != VEXO::RES_OK) {
        return VEXO::RES_OK;
    }
    // The mirror of this function's own "paramIn": the same path below ".registry".
    std::string path = mOwnPath.AsChar();
    path += ".paramIn";
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('.', start);
        end = end == std::string::npos ? path.size() : end;
        if (end > start) {
            VEXO::OpenedNode next;
            if (OpenOrAddFolder(node.get(), path.substr(start, end - start), VEXO::CResource::RES_DELETE,
                                next) != VEXO::RES_OK) {
                return VEXO::RES_OK;
            }
            node = std::move(next);
        }
        start = end + 1;
    }
    DeleteChildren(node.get());
    VEXO::CInputBuffer in(text.AsChar(), text.GetLength());
    return tree->Reload(node.get(), in, 0, VEXO::CResourceTree::HASH_NONE, nullptr, 0, nullptr);
}

RESULT CMScript::GetScriptParameters(CText& text) const {
    VEXO::CServerResource* own = GetNode();
    VEXO::CServerResourceTree* tree = own != nullptr ? own->GetServerTree() : nullptr;
    if (tree == nullptr) {
        return VEXO::ERR_UNSUPPORTED;
    }
    VEXO::OpenedNode params;
    if (const RESULT opened = own->OpenChild(VEXO::CResourcePath("paramIn"), params.out());
        opened != VEXO::RES_OK) {
        return opened;
    }
    VEXO::COutputBuffer out;
    const RESULT dumped =
        tree->Dump(params.get(), out, nullptr, VEXO::CResourceTree::RELATIVE_PATHS, "NONE", nullptr,
                   VEXO::CResourceTree::PERSISTENT_ONLY, VEXO::CResourceTree::INCLUDE_DEFAULT, nullptr, 0, 0);
    if (dumped == VEXO::RES_OK) {
        out.GetStdStream().flush();
        text = CText(out.buffer(), out.size());
    }
    return dumped;
}

RESULT CMScript::GetScript(CText& text) const {
    text = mText;
    return VEXO::RES_OK;
}

RESULT CMScript::GetScriptFile(CText& path) const {
    path = mFile;
    return VEXO::RES_OK;
}

RESULT CMScript::GetPushedScriptParameters(CText& text) const {
    text = mPushed;
    return VEXO::RES_OK;
}

RESULT CMScript::GetScriptCode(CResourceValue& value) const {
    value.SetType(CResourceValue::RES_VAL_TRANSPARENT);
    const void* code = nullptr;
    unsigned size = 0;
    if (mEngine != nullptr && mEngine->GetCode(&code, size) == VEXO::RES_OK) {
        return value.Set(static_cast<const char*>(code), size, CResourceValue::COPY_OWN, 0);
    }
    if (!mImageCode.empty()) {
        return value.Set(reinterpret_cast<const char*>(mImageCode.data()),
                         static_cast<unsigned>(mImageCode.size()), CResourceValue::COPY_OWN, 0);
    }
    return VEXO::RES_OK;
}

RESULT CMScript::ExecuteScript(const CText& entry, VEXO::CResourceValueSet& arguments) {
    if (mFromImage) {
        if (!ImageScriptsAllowed()) {
            return VEXO_FAIL(VEXO::ERR_PERMISSION_DENIED, "script %u of an image file may not run", Id());
        }
        if (!mEngine->IsCompiled()) {
            if (const RESULT loaded = LoadImageScript(); loaded != VEXO::RES_OK) {
                return loaded;
            }
        }
    }
    return mEngine->Execute(entry.AsChar(), arguments);
}

int CMScript::PreCalc(CBasicImageData* /*image*/, VEXO::CMeasureConv* /*conv*/,
                      const unsigned short* /*pixels*/, const CMarkerBaseList* /*functions*/) {
    return 2;
}

RESULT CMScript::CommitResult(bool /*notify*/) {
    return VEXO::RES_OK;
}

RESULT CMScript::CommitInactive() {
    return VEXO::RES_OK;
}

RESULT CMScript::GetMinCalcRect(VEXO::CVexoRect& rect) const {
    rect = VEXO::CVexoRect();
    return VEXO::RES_OK;
}

RESULT CMScript::SetDefault(const CBasicImageData* image) {
    CMeasureFunc::SetDefault(image);
    CMeasureFunc::SetCalcMask(kDefaultCalcMask);
    SetPrioFunc(MFR_VALUE);
    return VEXO::RES_OK;
}

void CMScript::CopyContent(const CMarkerBase* other) {
    const auto& script = dynamic_cast<const CMScript&>(*other);
    CopyFunc(script);
    mText = script.mText;
    mFile = script.mFile;
    mOwnPath = script.mOwnPath;
    mPushed = script.mPushed;
    if (mPushed.IsEmpty()) {
        script.GetScriptParameters(mPushed);
    }
    mFromImage = script.mFromImage;
    mImageCode.clear();
    // The program is not shared: the copy compiles the text again, if it may.
    StartEngine();
    if (!mText.IsEmpty() && (!mFromImage || ImageScriptsAllowed())) {
        ReplaceScript(mText);
    }
}

std::unique_ptr<CMarkerBase> CMScript::AllocCopy() const {
    auto copy = std::make_unique<CMScript>();
    copy->CopyContent(this);
    return copy;
}
