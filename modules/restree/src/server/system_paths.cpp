// The system folders: defaults computed on first use while a folder is empty, replaceable at any time.

#include <vexo/system_config.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace {

std::mutex gPathsMutex;

struct Folder {
    std::string text;
};

Folder& SysFolder() {
    static Folder folder;
    return folder;
}
Folder& IncludeFolder() {
    static Folder folder;
    return folder;
}
Folder& TmpFolder() {
    static Folder folder;
    return folder;
}
Folder& BinaryFolder() {
    static Folder folder;
    return folder;
}
Folder& FlashTmpFolder() {
    static Folder folder;
    return folder;
}
Folder& MapFolder() {
    static Folder folder;
    return folder;
}
Folder& ImgFolder() {
    static Folder folder;
    return folder;
}
Folder& ExtImgFolder() {
    static Folder folder;
    return folder;
}

// Callers hold gPathsMutex.
const std::string& SysPathLocked() {
    Folder& folder = SysFolder();
    if (folder.text.empty()) {
        folder.text = "/VEXO/system";
    }
    return folder.text;
}

const std::string& IncludePathLocked() {
    Folder& folder = IncludeFolder();
    if (folder.text.empty()) {
        folder.text = SysPathLocked() + "/include.d";
    }
    return folder.text;
}

const std::string& TmpPathLocked() {
    Folder& folder = TmpFolder();
    if (folder.text.empty()) {
        // The first of the variables that is set wins, even when it is set to an empty text.
        const char* value = nullptr;
        for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
            value = std::getenv(name);
            if (value != nullptr) {
                break;
            }
        }
        folder.text = value != nullptr ? value : "/tmp";
    }
    return folder.text;
}

const std::string& BinaryPathLocked() {
    Folder& folder = BinaryFolder();
    if (folder.text.empty()) {
        folder.text = "/VEXO/usr";
    }
    return folder.text;
}

const std::string& FlashTmpPathLocked() {
    Folder& folder = FlashTmpFolder();
    if (folder.text.empty()) {
        folder.text = SysPathLocked() + "/tmp";
    }
    return folder.text;
}

const std::string& MapPathLocked() {
    Folder& folder = MapFolder();
    if (folder.text.empty()) {
        folder.text = SysPathLocked() + "/maps";
    }
    return folder.text;
}

const std::string& ImgPathLocked() {
    Folder& folder = ImgFolder();
    if (folder.text.empty()) {
        folder.text = "/VEXO/images";
    }
    return folder.text;
}

const std::string& ExtImgPathLocked() {
    Folder& folder = ExtImgFolder();
    if (folder.text.empty()) {
        folder.text = "/VEXO/images";
    }
    return folder.text;
}

void Replace(const std::string& (*read)(), Folder& folder, const char* path) {
    const std::lock_guard lock(gPathsMutex);
    read();  // an empty folder (and its base) gets its default first
    folder.text = path != nullptr ? path : "";
}

}  // namespace

extern "C" {

const char* getSysPath() {
    const std::lock_guard lock(gPathsMutex);
    return SysPathLocked().c_str();
}

const char* getIncludePath() {
    const std::lock_guard lock(gPathsMutex);
    return IncludePathLocked().c_str();
}

const char* getTmpPath() {
    const std::lock_guard lock(gPathsMutex);
    return TmpPathLocked().c_str();
}

const char* getBinaryPath() {
    const std::lock_guard lock(gPathsMutex);
    return BinaryPathLocked().c_str();
}

const char* getFlashTmpPath() {
    const std::lock_guard lock(gPathsMutex);
    return FlashTmpPathLocked().c_str();
}

const char* getMapPath() {
    const std::lock_guard lock(gPathsMutex);
    return MapPathLocked().c_str();
}

const char* getImgPath() {
    const std::lock_guard lock(gPathsMutex);
    return ImgPathLocked().c_str();
}

const char* getExtImgPath() {
    const std::lock_guard lock(gPathsMutex);
    return ExtImgPathLocked().c_str();
}

void setSysPath(const char* path) {
    Replace(&SysPathLocked, SysFolder(), path);
}
void setIncludePath(const char* path) {
    Replace(&IncludePathLocked, IncludeFolder(), path);
}
void setTmpPath(const char* path) {
    Replace(&TmpPathLocked, TmpFolder(), path);
}
void setBinaryPath(const char* path) {
    Replace(&BinaryPathLocked, BinaryFolder(), path);
}
void setFlashTmpPath(const char* path) {
    Replace(&FlashTmpPathLocked, FlashTmpFolder(), path);
}
void setMapPath(const char* path) {
    Replace(&MapPathLocked, MapFolder(), path);
}
void setImgPath(const char* path) {
    Replace(&ImgPathLocked, ImgFolder(), path);
}
void setExtImgPath(const char* path) {
    Replace(&ExtImgPathLocked, ExtImgFolder(), path);
}
}
