#include <imagefile/radiometry/palette_file.h>

#include <vexo/platform/syslog.h>
#include <vexo/system_config.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VEXO {

namespace {

// A line as an 80-byte buffer filled by fgets holds it: at most 79 bytes, ending after a line feed; the rest
// of a longer line is the next line. Embedded NUL bytes end the line's text.
constexpr std::size_t kLineBuffer = 80;
constexpr std::size_t kTextField = 32;  // filename and description, terminator included

class LineReader {
public:
    explicit LineReader(std::string_view text) : mText(text) {}

    bool Next(char (&line)[kLineBuffer]) {
        if (mPosition >= mText.size()) {
            return false;
        }
        std::size_t length = 0;
        while (length < kLineBuffer - 1 && mPosition < mText.size()) {
            const char c = mText[mPosition++];
            line[length++] = c;
            if (c == '\n') {
                break;
            }
        }
        line[length] = '\0';
        return true;
    }

private:
    std::string_view mText;
    std::size_t mPosition = 0;
};

bool StartsWith(const char* line, const char* prefix) {
    return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

// Decimal as "%ld" reads it; false without digits.
bool ParseLong(const char* text, const char** end, long& value) {
    char* stop = nullptr;
    const long parsed = std::strtol(text, &stop, 10);
    if (stop == text) {
        return false;
    }
    value = parsed;  // out of range saturates, which is as good as any value for such a line
    *end = stop;
    return true;
}

// The text after a prefix, at most 31 characters, without trailing CR and LF, into a 32-byte field.
void CopyName(const char* text, char* field) {
    std::size_t length = std::min(std::strlen(text), kTextField - 1);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) {
        --length;
    }
    std::memset(field, 0, kTextField);
    std::memcpy(field, text, length);
}

enum class Section { kNone, kVersion, kNoOfColors, kStretch, kMethod, kSpecialColors, kPalette };

struct SectionName {
    const char* header;
    Section section;
};

constexpr SectionName kSections[] = {
    {"[version]", Section::kVersion},
    {"[noOfColors]", Section::kNoOfColors},
    {"[stretch]", Section::kStretch},
    {"[method]", Section::kMethod},
    {"[specialColors]", Section::kSpecialColors},
    {"[palette]", Section::kPalette},
};

Section SectionOf(const char* line) {
    for (const SectionName& entry : kSections) {
        if (StartsWith(line, entry.header)) {
            return entry.section;
        }
    }
    return Section::kNone;
}

enum class LineKind { kComment, kBlank, kHeader, kValue };

LineKind KindOf(const char* line) {
    switch (line[0]) {
        case '#':
            return LineKind::kComment;
        case '\0':
        case '\n':
        case '\r':
            return LineKind::kBlank;
        case '[':
            return LineKind::kHeader;
        default:
            return LineKind::kValue;
    }
}

// Header bytes of the special colours in file order (overflow, underflow, above span, below span, isotherm
// 1, isotherm 2), each Y, Cr, Cb.
constexpr std::size_t kSpecialOffsets[] = {
    offsetof(PALETTE_DATA_T, overflowColorY),  offsetof(PALETTE_DATA_T, underflowColorY),
    offsetof(PALETTE_DATA_T, aboveSpanColorY), offsetof(PALETTE_DATA_T, belowSpanColorY),
    offsetof(PALETTE_DATA_T, isotherm1ColorY), offsetof(PALETTE_DATA_T, isotherm2ColorY),
};
constexpr unsigned kSpecialColors = std::size(kSpecialOffsets);

class PaletteParser {
public:
    explicit PaletteParser(const char* name) {
        mContent.header.swapPattern = 53;
        if (name != nullptr) {
            std::strncpy(mContent.header.filename, name, kTextField - 1);
        }
    }

    void Line(const char* line) {
        switch (KindOf(line)) {
            case LineKind::kComment:
            case LineKind::kBlank:
                return;
            case LineKind::kHeader:
                Header(line);
                return;
            case LineKind::kValue:
                Value(line);
                return;
        }
    }

    PaletteFileContent Finish() {
        if (mContent.hasTable) {
            // The record claims exactly the entries its table holds, whatever a later "[noOfColors]" said.
            mContent.header.noOfColors = static_cast<std::uint16_t>(mTableEntries);
        }
        return std::move(mContent);
    }

private:
    void Header(const char* line) {
        mSection = SectionOf(line);
        if (mSection == Section::kSpecialColors) {
            mSpecial = 0;
        } else if (mSection == Section::kPalette) {
            NewTable();
        }
    }

    // A fresh zeroed table for the colour count in force. Only the entries filled since the last table are
    // cleared, so a file of many "[palette]" lines costs what its bytes cost, not a table each.
    void NewTable() {
        std::vector<unsigned char>& colors = mContent.colors;
        std::fill_n(colors.begin(), std::min<std::size_t>(mEntry * 3, colors.size()), 0);
        mTableEntries = mContent.header.noOfColors;
        colors.resize(std::size_t{mTableEntries} * 3);
        mContent.hasTable = true;
        mEntry = 0;
        // The new table is the one the file leaves: an earlier, complete table must not vouch for it.
        mContent.mask |= PALETTE_MISSING_COLORS;
    }

    void Value(const char* line) {
        PALETTE_DATA_T& header = mContent.header;
        switch (mSection) {
            case Section::kNone:
                return;
            case Section::kVersion:
                mContent.mask &= ~PALETTE_MISSING_VERSION;
                if (StartsWith(line, "name=")) {
                    CopyName(line + 5, header.description);
                }
                return;
            case Section::kNoOfColors:
                Number(line, header.noOfColors, PALETTE_MISSING_NO_OF_COLORS);
                return;
            case Section::kStretch:
                Number(line, header.stretch, PALETTE_MISSING_STRETCH);
                return;
            case Section::kMethod:
                Number(line, header.method, PALETTE_MISSING_METHOD);
                return;
            case Section::kSpecialColors:
                SpecialColor(line);
                return;
            case Section::kPalette:
                Entry(line);
                return;
        }
    }

    // The field keeps the number's low bits; a line without a number keeps the field as it was.
    template <typename Field>
    void Number(const char* line, Field& field, unsigned missingBit) {
        long number = 0;
        const char* end = nullptr;
        if (ParseLong(line, &end, number)) {
            field = static_cast<Field>(static_cast<unsigned long>(number));
        }
        mContent.mask &= ~missingBit;
    }

    void SpecialColor(const char* line) {
        if (mSpecial >= kSpecialColors) {
            return;
        }
        unsigned char color[3];
        if (ParsePaletteColor(line, color)) {
            std::memcpy(reinterpret_cast<unsigned char*>(&mContent.header) + kSpecialOffsets[mSpecial], color,
                        3);
        }
        if (++mSpecial == kSpecialColors) {
            mContent.mask &= ~PALETTE_MISSING_SPECIAL_COLORS;
        }
    }

    void Entry(const char* line) {
        if (mEntry < mTableEntries) {
            unsigned char color[3];  // Y, Cr, Cb in the file
            if (mContent.header.method == 0 && ParsePaletteColor(line, color)) {
                unsigned char* entry = mContent.colors.data() + std::size_t{mEntry} * 3;
                entry[0] = color[0];
                entry[1] = color[2];
                entry[2] = color[1];
            }
            ++mEntry;
        }
        if (mEntry >= mTableEntries) {
            mContent.mask &= ~PALETTE_MISSING_COLORS;
        }
    }

    PaletteFileContent mContent;
    Section mSection = Section::kNone;
    unsigned mSpecial = 0;
    unsigned mEntry = 0;  // value lines of the current table so far, at most its entries
    unsigned mTableEntries = 0;
};

bool IsRegularFile(int descriptor, std::size_t& size) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    size = static_cast<std::size_t>(status.st_size);
    return true;
}

enum class Opened { kNo, kRead, kFailed };

// Reads a regular file whole. kNo when it does not open as one; kFailed with code set when it does but
// cannot be read or is too large.
Opened ReadRegularFile(const std::string& path, std::string& bytes, RESULT& code) {
    if (path.size() > kMaxPalettePathChars) {
        return Opened::kNo;
    }
    // Non-blocking, so that opening a pipe returns at once; it is refused as not regular below.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        return Opened::kNo;
    }
    std::size_t size = 0;
    if (!IsRegularFile(descriptor, size)) {
        ::close(descriptor);
        return Opened::kNo;
    }
    code = RES_OK;
    bytes.clear();
    if (size > kMaxPaletteFileBytes) {
        code = ERR_BAD_DATA;
    } else {
        // The file may grow while it is read: never more than one byte past the limit is taken.
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                code = ERR_CANT_READ_FILE;
                break;
            }
            if (got == 0) {
                break;
            }
            bytes.append(chunk, static_cast<std::size_t>(got));
            if (bytes.size() > kMaxPaletteFileBytes) {
                code = ERR_BAD_DATA;
                break;
            }
        }
    }
    ::close(descriptor);
    if (code != RES_OK) {
        SysLogExt::PrintF(3, "%s(path=%s): %s", __PRETTY_FUNCTION__, path.c_str(),
                          code == ERR_BAD_DATA ? "ERR_BAD_DATA <= larger than a palette file can be"
                                               : "ERR_CANT_READ_FILE");
        bytes.clear();
        return Opened::kFailed;
    }
    return Opened::kRead;
}

}  // namespace

bool ParsePaletteColor(const char* text, unsigned char (&bytes)[3]) {
    long values[3] = {};
    const char* position = text;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (*position != ',') {
                return false;
            }
            ++position;
        }
        if (!ParseLong(position, &position, values[i])) {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        bytes[i] = static_cast<unsigned char>(static_cast<unsigned long>(values[i]));
    }
    return true;
}

PaletteFileContent ParsePaletteText(std::string_view text, const char* name) {
    PaletteParser parser(name);
    LineReader lines(text);
    char line[kLineBuffer];
    while (lines.Next(line)) {
        parser.Line(line);
    }
    return parser.Finish();
}

bool ParsePaletteName(std::string_view text, std::string& name) {
    LineReader lines(text);
    char line[kLineBuffer];
    bool inVersion = false;
    bool found = false;
    char field[kTextField];
    while (lines.Next(line)) {
        if (line[0] == '[') {
            inVersion = StartsWith(line, "[version]");
        } else if (inVersion && StartsWith(line, "name=")) {
            CopyName(line + 5, field);
            found = true;
        }
    }
    if (found) {
        name = field;
    }
    return found;
}

bool IsContainedPaletteName(const char* name) {
    if (name == nullptr || *name == '\0' || *name == '/') {
        return false;
    }
    const std::string_view text(name);
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('/', start), text.size());
        if (text.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

RESULT LoadPaletteFile(const char* name, const std::vector<std::string>& folders, std::string& bytes) {
    if (name == nullptr) {
        return ERR_FILE_NOT_FOUND;
    }
    std::vector<std::string> candidates{name};
    if (IsContainedPaletteName(name)) {
        const bool hasExtension = std::strchr(name, '.') != nullptr;
        for (const std::string& folder : folders) {
            if (!folder.empty()) {
                candidates.push_back(folder + "/" + name + (hasExtension ? "" : ".pal"));
            }
        }
    }
    for (const std::string& path : candidates) {
        RESULT code = RES_OK;
        switch (ReadRegularFile(path, bytes, code)) {
            case Opened::kNo:
                continue;
            case Opened::kRead:
                return RES_OK;
            case Opened::kFailed:
                return code;
        }
    }
    SysLogExt::PrintF(5, "%s(name=%s): not found", __PRETTY_FUNCTION__, name);
    return ERR_FILE_NOT_FOUND;
}

PaletteFolders DefaultPaletteFolders() {
    PaletteFolders folders;
    folders.system = getSysPath();
    char executable[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length > 0) {
        const std::string path(executable, static_cast<std::size_t>(length));
        const std::size_t slash = path.rfind('/');
        if (slash != std::string::npos) {
            folders.binaryEtc = path.substr(0, slash) + "/etc";
        }
    }
    return folders;
}

}  // namespace VEXO
