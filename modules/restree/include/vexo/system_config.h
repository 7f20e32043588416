#pragma once
// Process-wide services of the resource server that the image-record library uses: the local resource
// tree, the registration of configurable features (CSystemConfig), capability look-ups (CSystemCapability)
// and the system folders.
//
// Without a supervisor that set up the capability and configuration subtrees, capabilities count as
// present and configuration calls answer ERR_UNSUPPORTED, so image records keep their built-in defaults.

#include <vexo/resource_path.h>
#include <vexo/resource_value.h>
#include <vexo/result_codes.h>
#include <vexo/text.h>

namespace VEXO {

class CResourceTree;
class CServerResourceTree;

class CSupervisor {
public:
    // The process's local resource tree, made on first use and kept until the process ends.
    static CServerResourceTree* GetLocalResourceTree();
};

// Is a feature available, and with which value. Features are described below "caps.hw" (what the hardware
// provides) and "caps.config" (what the configuration enables) by a node with a boolean child "enabled";
// values are value nodes below a feature.
class CSystemCapability {
public:
    // 0 the local tree; any other value the global tree, which this process does not have.
    using TREE_ACCESS_T = unsigned;
    static constexpr TREE_ACCESS_T LOCAL_TREE = 0;

    // The supervisor's trees. The local tree takes part once Init has created the capability nodes in it;
    // before that there is no capability tree.
    CSystemCapability() = default;
    // A tree of the caller's as the local tree (null: no tree at all).
    explicit CSystemCapability(CResourceTree* localTree) : mTree(localTree), mOwnTree(true) {}

    // Creates "registry.caps.config", "caps.config" and "caps.hw" (once per process for the supervisor's
    // tree). ERR_UNSUPPORTED when the tree has no root.
    RESULT Init();

    // True when the feature is enabled: described enabled by the hardware and not disabled by the
    // configuration, or, without a hardware description, enabled by the configuration. True without a tree.
    bool CapabilityExist(const CResourcePath& feature, TREE_ACCESS_T access = LOCAL_TREE,
                         const CResourcePath& root = CResourcePath(".")) const;
    // The configured value of an available feature (the feature is the path without its last name).
    // ERR_UNSUPPORTED_FEATURE when the feature is unavailable or its hardware value is false or 0,
    // ERR_UNSUPPORTED without a tree, else the result of reading below "caps.config".
    RESULT GetCapabilityValue(const CResourcePath& path, CResourceValue& value,
                              TREE_ACCESS_T access = LOCAL_TREE,
                              const CResourcePath& root = CResourcePath(".")) const;
    // The value below "caps.config" or "caps.hw", without availability test.
    RESULT GetConfigValue(const CResourcePath& path, CResourceValue& value, TREE_ACCESS_T access = LOCAL_TREE,
                          const CResourcePath& root = CResourcePath(".")) const;
    RESULT GetHwCapabilityValue(const CResourcePath& path, CResourceValue& value,
                                TREE_ACCESS_T access = LOCAL_TREE,
                                const CResourcePath& root = CResourcePath(".")) const;
    // Describes a hardware feature (an existing "enabled" keeps its value) or adds a hardware value.
    RESULT AddHwCapability(const CResourcePath& feature, bool enabled) const;
    RESULT AddHwCapabilityValue(const CResourcePath& path, const CResourceValue& value) const;

    // Whether the feature is described below base (a node with an "enabled" child) and that child's value.
    static void CapabilityPathExits(CResourceTree* tree, const CResourcePath& base,
                                    const CResourcePath& feature, bool& described, bool& enabled);

private:
    CResourceTree* Tree(TREE_ACCESS_T access) const;

    CResourceTree* mTree = nullptr;
    bool mOwnTree = false;  // mTree was given; otherwise the supervisor's tree is used
};

// Brings the unit's configuration into the local tree and registers the features image records offer.
// All state is process-wide; objects are made on the stack only to make the calls.
class CSystemConfig {
public:
    // Registers a folder of configuration files with the text that selects their checksum kind
    // ("CRC01".."CRC05"; none: kind 2). Called before Init.
    static RESULT AddPath(const char* folder, const char* checksumKinds);
    static void SetDebug(bool on);
    // Loads every file of every registered folder into "registry" (once per process; files that do not
    // carry this unit's serial number are deleted without loading, loaded files are deleted too), then
    // publishes the names of the loaded configurations as "caps.config.name". 0 without folders.
    // ERR_UNINITIALIZED when "registry.caps.config" is missing (CSystemCapability::Init makes it).
    RESULT Init();

    // Registers a feature below "caps.config" (one node per path level, and an "enabled" child holding the
    // flag unless a loaded configuration sets it). ERR_UNSUPPORTED before Init loaded a configuration.
    RESULT AddConfig(const CResourcePath& feature, bool enabled);
    // Registers a value (with its default) below its feature. ERR_UNSUPPORTED before Init loaded anything.
    RESULT AddConfigValue(const CResourcePath& path, const CResourceValue& value);

    // Checks that the file carries "# ID <serial>" with this unit's "version.product.serial"; the serial.
    // ERR_BAD_DATA when it cannot be read, ERR_ILLEGAL_MODE when the ID is missing or differs.
    static RESULT VerifyID(const char* path, CText& id);
    // Verifies, loads and deletes one file.
    static RESULT LoadFile(const char* path, const char* checksumKinds);
    // Loads the files of one folder in byte order of their names.
    static RESULT ReadFiles(const char* folder, const char* checksumKinds);
    // The checksum kind of the tree reload for a folder's additional text.
    static unsigned ChecksumKind(const char* checksumKinds);
};

}  // namespace VEXO

// The system folders, without a trailing "/". Each has a default computed on first use while it is empty:
// the system folder /VEXO/system, the include folder <system>/include.d, the temporary folder from TMPDIR,
// TMP or TEMP (the first that is set), else /tmp. The pointers stay valid until the folder is set again.
// The binary folder /VEXO/usr, the flash temporary folder <system>/tmp, the map folder <system>/maps, the
// image and external image folders /VEXO/images.
extern "C" {
const char* getSysPath();
const char* getIncludePath();
const char* getTmpPath();
const char* getBinaryPath();
const char* getFlashTmpPath();
const char* getMapPath();
const char* getImgPath();
const char* getExtImgPath();
// Replace a folder (null stores an empty text, so the next read computes the default again).
void setSysPath(const char* path);
void setIncludePath(const char* path);
void setTmpPath(const char* path);
void setBinaryPath(const char* path);
void setFlashTmpPath(const char* path);
void setMapPath(const char* path);
void setImgPath(const char* path);
void setExtImgPath(const char* path);
}
