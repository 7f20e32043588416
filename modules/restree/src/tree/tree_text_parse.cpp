// Reading the tree text form: a whole text becomes a list of records, or one failure with its line.

#include "tree_text_format.h"

#include <vexo/failure_log.h>
#include <vexo/hash.h>
#include <vexo/platform/strutil.h>

#include <cerrno>
#include <cstdlib>
#include <istream>

namespace VEXO::treetext {
namespace {

constexpr std::string_view kChecksumPrefix = "# CRC32 ";
constexpr std::string_view kIdPrefix = "# ID ";
constexpr std::string_view kTrPrefix = "# TR";

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

std::string_view NextToken(std::string_view& rest) {
    rest = TrimLeft(rest);
    std::size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end])) {
        ++end;
    }
    const std::string_view token = rest.substr(0, end);
    rest.remove_prefix(end);
    return token;
}

// What may follow a value: nothing but blanks, or a comment.
bool IsTrailer(std::string_view rest) {
    rest = TrimLeft(rest);
    return rest.empty() || rest.front() == '#';
}

bool ParseUnsigned(std::string_view token, unsigned long long limit, unsigned long long& value) {
    if (token.empty() || token.size() > 20) {
        return false;
    }
    const std::string text(token);
    if (text.front() == '-' || text.front() == '+') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value <= limit;
}

class Parser {
public:
    Parser(std::string_view text, const ParseOptions& options, std::vector<Record>& records)
        : mText(text), mOptions(options), mRecords(records) {}

    RESULT Run();

private:
    RESULT Fail(RESULT code, const char* reason) const {
        return VEXO_FAIL(code, "%s line %zu: %s", mOptions.debugName, mLine, reason);
    }
    RESULT ParseLine(std::string_view line, std::size_t lineStart);
    RESULT ParseComment(std::string_view line, std::size_t lineStart);
    RESULT ParseTrLine(std::string_view payload);
    RESULT ParseRecord(std::string_view line);
    RESULT ParsePath(std::string_view token, std::vector<std::string>& path) const;
    RESULT ParseValue(std::string_view kind, std::string_view rest, Record& record);
    RESULT ParseQuoted(std::string_view rest, std::string_view& content) const;
    RESULT CheckChecksum() const;
    RESULT Add(Record&& record) {
        if (mRecords.size() >= mOptions.maxRecords) {
            return Fail(ERR_OUT_OF_RANGE, "more records than a reload takes");
        }
        mRecords.push_back(std::move(record));
        return RES_OK;
    }

    std::string_view mText;
    const ParseOptions& mOptions;
    std::vector<Record>& mRecords;
    std::size_t mLine = 0;
    // A transparent record waiting for its "# TR" lines.
    Record* mPending = nullptr;
    std::string mPendingBytes;
    unsigned mPendingSize = 0;
    unsigned mPendingRevision = 0;
    // The first checksum line: where it starts and what it says.
    bool mHaveChecksum = false;
    std::size_t mChecksumOffset = 0;
    std::uint32_t mChecksum = 0;
    bool mRecordAfterChecksum = false;
    std::vector<std::string> mIds;
};

RESULT Parser::Run() {
    std::size_t start = 0;
    while (start < mText.size()) {
        std::size_t end = mText.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? mText.size() : end + 1;
        end = end == std::string_view::npos ? mText.size() : end;
        std::string_view line = mText.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        ++mLine;
        if (line.size() > kMaxLineBytes) {
            return Fail(ERR_OUT_OF_RANGE, "line too long");
        }
        if (const RESULT result = ParseLine(line, start); result != RES_OK) {
            return result;
        }
        start = next;
    }
    if (mPending != nullptr) {
        return Fail(ERR_BAD_DATA, "transparent data cut short by the end of the text");
    }
    if (mOptions.hashType != CResourceTree::HASH_NONE) {
        if (const RESULT result = CheckChecksum(); result != RES_OK) {
            return result;
        }
    }
    if (mOptions.id != nullptr && *mOptions.id != '\0') {
        bool found = false;
        for (const std::string& id : mIds) {
            found = found || id == mOptions.id;
        }
        if (!found) {
            return VEXO_FAIL(ERR_ILLEGAL_MODE, "%s: no \"# ID %s\" line", mOptions.debugName, mOptions.id);
        }
    }
    return RES_OK;
}

RESULT Parser::CheckChecksum() const {
    if (!mHaveChecksum) {
        return VEXO_FAIL(ERR_BAD_CHECKSUM, "%s: no checksum line", mOptions.debugName);
    }
    if (mRecordAfterChecksum) {
        return VEXO_FAIL(ERR_BAD_CHECKSUM, "%s: records after the checksum line", mOptions.debugName);
    }
    const auto hash = CHashFunc::Create("CRC32");
    const std::uint32_t actual =
        mChecksumOffset == 0 ? hash->Calc(nullptr, 0) : hash->Calc(mText.data(), mChecksumOffset);
    if (actual != mChecksum) {
        return VEXO_FAIL(ERR_BAD_CHECKSUM, "%s: checksum %x, the text gives %x", mOptions.debugName,
                         mChecksum, actual);
    }
    return RES_OK;
}

RESULT Parser::ParseLine(std::string_view line, std::size_t lineStart) {
    const std::string_view content = TrimLeft(line);
    if (content.empty()) {
        return mPending != nullptr ? Fail(ERR_BAD_DATA, "transparent data cut short") : RES_OK;
    }
    if (content.front() == '#') {
        return ParseComment(content, lineStart);
    }
    if (mPending != nullptr) {
        return Fail(ERR_BAD_DATA, "transparent data cut short");
    }
    if (mHaveChecksum) {
        mRecordAfterChecksum = true;
    }
    return ParseRecord(content);
}

RESULT Parser::ParseComment(std::string_view line, std::size_t lineStart) {
    if (line.substr(0, kTrPrefix.size()) == kTrPrefix &&
        (line.size() == kTrPrefix.size() || IsBlank(line[kTrPrefix.size()]))) {
        return ParseTrLine(line.substr(kTrPrefix.size()));
    }
    if (mPending != nullptr) {
        return Fail(ERR_BAD_DATA, "transparent data cut short");
    }
    if (line.substr(0, kChecksumPrefix.size()) == kChecksumPrefix) {
        if (!mHaveChecksum) {
            std::string_view rest = line.substr(kChecksumPrefix.size());
            const std::string token(NextToken(rest));
            char* end = nullptr;
            errno = 0;
            const unsigned long long value = std::strtoull(token.c_str(), &end, 16);
            if (token.empty() || *end != '\0' || errno != 0 || value > 0xFFFFFFFFULL) {
                return mOptions.hashType != CResourceTree::HASH_NONE
                           ? Fail(ERR_BAD_CHECKSUM, "bad checksum line")
                           : RES_OK;
            }
            mHaveChecksum = true;
            mChecksumOffset = lineStart;
            mChecksum = static_cast<std::uint32_t>(value);
        }
        return RES_OK;
    }
    if (line.substr(0, kIdPrefix.size()) == kIdPrefix) {
        std::string_view rest = line.substr(kIdPrefix.size());
        mIds.emplace_back(NextToken(rest));
    }
    return RES_OK;
}

RESULT Parser::ParseTrLine(std::string_view payload) {
    std::string bytes;
    for (std::size_t i = 0; i < payload.size();) {
        const char ch = payload[i];
        if (IsBlank(ch)) {
            ++i;
            continue;
        }
        if (ch == '#') {
            break;  // a trailing comment, e.g. a timestamp
        }
        unsigned long value = 0;
        const std::string pair(payload.substr(i, 2));
        char* end = nullptr;
        if (pair.size() != 2 || pair[0] == '-' || pair[0] == '+' ||
            (value = std::strtoul(pair.c_str(), &end, 16), *end != '\0')) {
            return Fail(ERR_BAD_DATA, "bad byte in a \"# TR\" line");
        }
        bytes.push_back(static_cast<char>(value));
        i += 2;
    }
    if (mPending == nullptr) {
        return bytes.empty() ? RES_OK : Fail(ERR_BAD_DATA, "\"# TR\" line without a transparent record");
    }
    if (bytes.size() > mPendingSize - mPendingBytes.size()) {
        return Fail(ERR_BAD_DATA, "more transparent bytes than announced");
    }
    mPendingBytes += bytes;
    if (mPendingBytes.size() == mPendingSize) {
        mPending->value = CResourceValue(mPendingBytes.data(), mPendingSize, CResourceValue::COPY_OWN,
                                         CResourceValue::HINT_NONE, mPendingRevision);
        mPending = nullptr;
        mPendingBytes.clear();
    }
    return RES_OK;
}

RESULT Parser::ParsePath(std::string_view token, std::vector<std::string>& path) const {
    if (token.size() > kMaxPathBytes) {
        return Fail(ERR_OUT_OF_RANGE, "path too long");
    }
    if (token == ".") {
        return RES_OK;
    }
    if (!token.empty() && token.front() == '.') {
        token.remove_prefix(1);
    }
    while (true) {
        const std::size_t dot = token.find('.');
        const std::string_view element = token.substr(0, dot);
        if (!IsWritableName(element)) {
            return Fail(ERR_BAD_DATA, "bad path element");
        }
        if (path.size() >= kMaxDepth) {
            return Fail(ERR_OUT_OF_RANGE, "path nested too deeply");
        }
        path.emplace_back(element);
        if (dot == std::string_view::npos) {
            return RES_OK;
        }
        token.remove_prefix(dot + 1);
    }
}

RESULT Parser::ParseRecord(std::string_view line) {
    std::string_view rest = line;
    const std::string_view pathToken = NextToken(rest);
    const std::string_view kind = NextToken(rest);
    Record record;
    record.line = mLine;
    if (const RESULT result = ParsePath(pathToken, record.path); result != RES_OK) {
        return result;
    }
    if (kind == "entry" || kind == "index" || kind == "delete") {
        if (!IsTrailer(rest)) {
            return Fail(ERR_BAD_DATA, "unexpected text after the record");
        }
        if (kind != "entry" && record.path.empty()) {
            return Fail(ERR_BAD_DATA, "the reload node itself cannot be an index or be deleted");
        }
        record.kind = kind == "entry" ? Record::Kind::entry
                                      : (kind == "index" ? Record::Kind::index : Record::Kind::remove);
        return Add(std::move(record));
    }
    record.kind = Record::Kind::value;
    if (const RESULT result = ParseValue(kind, rest, record); result != RES_OK) {
        return result;
    }
    const bool waitsForBytes = mPendingSize > 0;
    if (const RESULT result = Add(std::move(record)); result != RES_OK) {
        return result;
    }
    if (waitsForBytes) {
        mPending = &mRecords.back();  // no record follows until its bytes are complete
        mPendingBytes.clear();
    }
    return RES_OK;
}

RESULT Parser::ParseQuoted(std::string_view rest, std::string_view& content) const {
    rest = TrimLeft(rest);
    const std::size_t close = rest.rfind('"');
    if (rest.empty() || rest.front() != '"' || close == 0 || close == std::string_view::npos) {
        return Fail(ERR_BAD_DATA, "text value without its quotes");
    }
    if (!IsTrailer(rest.substr(close + 1))) {
        return Fail(ERR_BAD_DATA, "unexpected text after the value");
    }
    content = rest.substr(1, close - 1);
    return RES_OK;
}

RESULT Parser::ParseValue(std::string_view kind, std::string_view rest, Record& record) {
    mPendingSize = 0;
    if (kind == "text" || kind == "unicode") {
        std::string_view content;
        if (const RESULT result = ParseQuoted(rest, content); result != RES_OK) {
            return result;
        }
        record.value = kind == "text" ? CResourceValue(UnescapeAscii(content).c_str())
                                      : CResourceValue(UnescapeUnicode(content).c_str());
        return RES_OK;
    }
    const std::string token(NextToken(rest));
    if (kind == "transp") {
        unsigned long long size = 0;
        unsigned long long revision = 0;
        if (!ParseUnsigned(token, kMaxTransparentBytes, size)) {
            return Fail(ERR_OUT_OF_RANGE, "bad or too large transparent size");
        }
        const std::string_view afterSize = rest;
        const std::string revisionToken(NextToken(rest));
        if (!revisionToken.empty() && revisionToken.front() != '#') {
            if (!ParseUnsigned(revisionToken, 0xFFFFFFFFULL, revision)) {
                return Fail(ERR_BAD_DATA, "bad transparent revision");
            }
        } else {
            rest = afterSize;
        }
        if (!IsTrailer(rest)) {
            return Fail(ERR_BAD_DATA, "unexpected text after the value");
        }
        mPendingRevision = static_cast<unsigned>(revision);
        if (size == 0) {
            record.value = CResourceValue(nullptr, 0, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE,
                                          mPendingRevision);
        } else {
            mPendingSize = static_cast<unsigned>(size);  // bytes follow in "# TR" lines
        }
        return RES_OK;
    }
    if (!IsTrailer(rest)) {
        return Fail(ERR_BAD_DATA, "unexpected text after the value");
    }
    if (kind == "bool") {
        if (strcmp_ncase(token.c_str(), "true") == 0 || strcmp_ncase(token.c_str(), "yes") == 0 ||
            strcmp_ncase(token.c_str(), "on") == 0) {
            record.value = CResourceValue(true);
        } else if (strcmp_ncase(token.c_str(), "false") == 0 || strcmp_ncase(token.c_str(), "no") == 0 ||
                   strcmp_ncase(token.c_str(), "off") == 0) {
            record.value = CResourceValue(false);
        } else {
            return Fail(ERR_BAD_DATA, "bad bool value");
        }
        return RES_OK;
    }
    if (kind == "int32" || kind == "double") {
        const auto type = kind == "int32" ? CResourceValue::RES_VAL_INT32 : CResourceValue::RES_VAL_DOUBLE;
        auto [result, value] = CharArrayToResourceValue(token.c_str(), type);
        if (result != RES_OK || token.empty()) {
            return Fail(ERR_BAD_DATA, "bad number");
        }
        record.value = std::move(value);
        return RES_OK;
    }
    return Fail(ERR_BAD_TOKEN, "unknown type word");
}

}  // namespace

RESULT Parse(std::string_view text, const ParseOptions& options, std::vector<Record>& records) {
    std::vector<Record> parsed;
    if (text.size() > kMaxTextBytes) {
        return VEXO_FAIL(ERR_OUT_OF_RANGE, "%s: text of %zu bytes is too long", options.debugName,
                         text.size());
    }
    Parser parser(text, options, parsed);
    const RESULT result = parser.Run();
    if (result == RES_OK) {
        records = std::move(parsed);
    }
    return result;
}

RESULT ReadAll(CResourceTree::CInputStream& in, std::string& text) {
    std::istream& stream = in.GetStdStream();
    text.clear();
    char chunk[65536];
    while (stream.read(chunk, sizeof chunk) || stream.gcount() > 0) {
        if (text.size() + static_cast<std::size_t>(stream.gcount()) > kMaxTextBytes) {
            return VEXO_FAIL(ERR_OUT_OF_RANGE, "%s: more than %zu bytes", in.GetDebugName().AsChar(),
                             kMaxTextBytes);
        }
        text.append(chunk, static_cast<std::size_t>(stream.gcount()));
    }
    if (stream.bad()) {
        return VEXO_FAIL(ERR_CANT_READ_FILE, "%s: read failed", in.GetDebugName().AsChar());
    }
    return RES_OK;
}

}  // namespace VEXO::treetext
