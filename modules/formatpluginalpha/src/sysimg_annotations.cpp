// SysImg text annotations: (key, value) pairs kept as a list node with one child per pair, each holding a
// "label" and a "value" text. With a resource tree the list is the text-comment part's "curr" node; without
// one the part keeps a data block (a 12-byte header and the list's tree text), made by dumping a scratch
// tree and read by reloading the text into another. Every field is checked first, so that what is accepted
// reads back byte for byte and a refused list writes nothing.

#include <formats/alpha/sysimg.h>

#include <cstring>
#include <exception>
#include <stdexcept>

#include <fmt/format.h>
#include <imagefile/fileformat.h>
#include <imagefile/records/textcomment_data.h>
#include <imagefile/system_image/textcomment_data.h>
#include <morva/utf.h>
#include <vexo/memory_streams.h>
#include <vexo/opened_node.h>
#include <vexo/resource_tree.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include "sysimg_text_comments.h"

namespace VEXO {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

constexpr unsigned kListAttributes = CResource::RES_DEFAULT | CResource::RES_RENAME | CResource::RES_SUBSCR |
                                     CResource::RES_PERSISTENT | CResource::RES_CREATE;
constexpr unsigned kTextAttributes = CResource::RES_DEFAULT | CResource::RES_PERSISTENT;
constexpr std::size_t kMaxPairs = 0xFFFF;

std::string TextOf(const CResourceValue& value) {
    return value.GetAsUnicode(true).AsChar();
}

RESULT ReadChildText(CResource& pair, const char* name, std::string& text) {
    OpenedNode child;
    if (const RESULT result = pair.OpenChild(CResourcePath(name), child.out()); result != RES_OK) {
        return result;
    }
    auto [result, value] = GetResourceValue(child.get());
    if (result == RES_OK) {
        text = TextOf(value);
    }
    return result;
}

RESULT SetChildText(CResource& pair, const char* name, const std::string& text) {
    OpenedNode child;
    if (const RESULT result = pair.OpenChild(CResourcePath(name), child.out()); result != RES_OK) {
        return result;
    }
    return child.get()->Set(CResourceValue(CText(std::string_view(text)).AsWChar()));
}

// The list node of a standalone tree: a created pair gets its label and value nodes.
class InMemoryTextCommentEntry final : public CServerResource {
public:
    InMemoryTextCommentEntry() : CServerResource("entry", RES_ENTRY, kListAttributes) {}

protected:
    RESULT CreateImpl(CServerResource* created) override {
        created->Open();
        // The dump keeps persistent nodes only.
        created->SetAttr(RES_PERSISTENT, RES_NOT_RECURSIVE, RES_OP_ADD);
        VEXO::AddChild(created,
                       new CServerResource("label", CResourceValue::RES_VAL_UNICODE, kTextAttributes));
        VEXO::AddChild(created,
                       new CServerResource("value", CResourceValue::RES_VAL_UNICODE, kTextAttributes));
        created->Close();
        return RES_OK;
    }
};

}  // namespace

std::pair<RESULT, Pairs> GetTextComments(CResourceTree& tree, const char* path) {
    try {
        OpenedNode list;
        if (const RESULT result = tree.OpenResource(CResourcePath(path), list.out()); result != RES_OK) {
            return {result, {}};
        }
        Pairs pairs;
        OpenedNode pair;
        for (RESULT found = list.get()->OpenChild(CResource::RES_FIRST_CHILD, pair.out()); found == RES_OK;) {
            std::string label;
            std::string value;
            if (RESULT result = ReadChildText(*pair.get(), "label", label);
                result != RES_OK || (result = ReadChildText(*pair.get(), "value", value)) != RES_OK) {
                return {result, {}};
            }
            pairs.emplace_back(std::move(label), std::move(value));
            CResource* next = nullptr;
            found = pair.get()->Iterate(&next);
            pair.Close();
            pair = OpenedNode(next);
        }
        return {RES_OK, std::move(pairs)};
    } catch (...) {
        return {ToErrorCode(std::current_exception()), {}};
    }
}

RESULT SetTextComments(CResourceTree& tree, const Pairs& pairs, const char* path) {
    try {
        OpenedNode list;
        if (const RESULT result = tree.OpenResource(CResourcePath(path), list.out()); result != RES_OK) {
            return result;
        }
        OpenedNode old;
        for (RESULT found = list.get()->OpenChild(CResource::RES_FIRST_CHILD, old.out()); found == RES_OK;) {
            CResource* next = nullptr;
            found = old.get()->Iterate(&next);
            if (const RESULT result = old.get()->Delete(); result != RES_OK) {
                OpenedNode keep(next);
                return result;
            }
            delete old.release();
            old = OpenedNode(next);
        }
        for (const auto& [key, value] : pairs) {
            OpenedNode pair;
            if (RESULT result = list.get()->Create(pair.out());
                result != RES_OK || (result = SetChildText(*pair.get(), "label", key)) != RES_OK ||
                (result = SetChildText(*pair.get(), "value", value)) != RES_OK) {
                return result;
            }
        }
        return RES_OK;
    } catch (...) {
        return ToErrorCode(std::current_exception());
    }
}

RESULT SetTextComments(CTextCommentData& part, const Pairs& pairs) {
    try {
        CServerResourceTree tree;
        CServerResource* root = tree.OpenServerRoot();
        if (root == nullptr) {
            return ERR_RES_NOT_IN_TREE;
        }
        const RESULT added = AddChild(root, new InMemoryTextCommentEntry());
        root->Close();
        if (added != RES_OK) {
            return added;
        }
        if (const RESULT result = SetTextComments(tree, pairs, ".entry"); result != RES_OK) {
            return result;
        }
        OpenedNode entry;
        if (const RESULT result = tree.OpenResource(CResourcePath(".entry"), entry.out()); result != RES_OK) {
            return result;
        }
        COutputBuffer out;
        if (const RESULT result =
                tree.Dump(entry.get(), out, nullptr, CResourceTree::RELATIVE_PATHS, "NONE", nullptr,
                          CResourceTree::PERSISTENT_ONLY, CResourceTree::INCLUDE_DEFAULT, nullptr, 0, 0);
            result != RES_OK) {
            return result;
        }
        if (pairs.size() > kMaxPairs || out.size() > UINT32_MAX - sizeof(TEXTCOMMENT_HEADER_T)) {
            return ERR_BAD_PARAMETER;
        }
        const TEXTCOMMENT_HEADER_T header{records::kTextCommentEndianTest,
                                          1,
                                          static_cast<std::uint16_t>(pairs.size()),
                                          records::kTextCommentMaxStrLen,
                                          {}};
        std::vector<char> block(sizeof(header) + out.size());
        std::memcpy(block.data(), &header, sizeof(header));
        std::memcpy(block.data() + sizeof(header), out.buffer(), out.size());
        CResourceValue value(CResourceValue::RES_VAL_TRANSPARENT);
        if (const RESULT result = value.Set(block.data(), static_cast<unsigned>(block.size()),
                                            CResourceValue::COPY_OWN, records::kTextCommentRevision);
            result != RES_OK) {
            return result;
        }
        return part.InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE);
    } catch (...) {
        return ToErrorCode(std::current_exception());
    }
}

}  // namespace VEXO

namespace morva::formats::alpha {

namespace {

[[noreturn]] void refuse(const std::string& field, std::string_view character) {
    throw std::invalid_argument(fmt::format("Field {} contains invalid character: {}", field, character));
}

CTextCommentData* textCommentPart(CSystemImage& image) {
    auto* part = dynamic_cast<CTextCommentData*>(image.GetPart(SYSIMG_TEXT_COMMENT_DATA));
    if (part == nullptr) {
        throw std::system_error(make_error_code(VEXO::ERR_NOT_FOUND), "No text-comment part");
    }
    return part;
}

// The comment list of a part with nodes: its "curr" child, wherever the tree publishes the image (a
// stand-alone tree keeps it below ".image.sysimgInstances.main" and mirrors ".image.sysimg" as a value).
std::string commentsPath(VEXO::CResourceTree& tree, const CTextCommentData& part) {
    VEXO::CResourcePath path;
    if (const auto result = tree.GetAbsolutePath(part.GetPartNode(), path); result != VEXO::RES_OK) {
        throw std::system_error(make_error_code(result), "No text-comment node");
    }
    return std::string(path.AsChar()) + ".curr";
}

}  // namespace

void checkInvalidTextAnnotations(const std::string& field) {
    if (field.size() > kMaxTextAnnotationBytes) {
        throw std::invalid_argument(
            fmt::format("Field of {} bytes is longer than {} bytes", field.size(), kMaxTextAnnotationBytes));
    }
    for (std::size_t at = 0; at < field.size();) {
        const char ch = field[at];
        if (ch == '"') {
            refuse(field, "\"");
        }
        if (ch == '\n') {
            refuse(field, "\\n");
        }
        // A text node ends at a zero and holds Unicode characters only.
        if (ch == '\0') {
            refuse(field, "\\0");
        }
        const auto decoded = decodeUtf8(std::string_view(field).substr(at));
        if (decoded.length == 0) {
            refuse(field, fmt::format("\\x{:02x}", static_cast<unsigned char>(ch)));
        }
        at += decoded.length;
    }
}

std::vector<std::pair<std::string, std::string>> SysImg::getTextAnnotations() const {
    const auto* part = textCommentPart(*getSystemImage());
    if (auto* tree = mContainer->GetResourceTree(); tree != nullptr && part->GetPartNode() != nullptr) {
        auto [result, pairs] = VEXO::GetTextComments(*tree, commentsPath(*tree, *part).c_str());
        if (result != VEXO::RES_OK) {
            throw std::system_error(make_error_code(result), "Text annotations could not be read");
        }
        return std::move(pairs);
    }
    const auto* block = static_cast<const char*>(part->GetDataBlockBasePtr());
    const std::size_t size = part->GetDataBlockSize();
    if (block == nullptr || size < sizeof(TEXTCOMMENT_HEADER_T)) {
        return {};
    }
    VEXO::CServerResourceTree tree;
    VEXO::CServerResource* root = tree.OpenServerRoot();
    VEXO::CInputBuffer in(block + sizeof(TEXTCOMMENT_HEADER_T), size - sizeof(TEXTCOMMENT_HEADER_T));
    auto result = tree.Reload(root, in, 0, VEXO::CResourceTree::HASH_NONE, nullptr, 0, nullptr);
    VEXO::CloseServerResource(root);
    if (result != VEXO::RES_OK) {
        throw std::system_error(make_error_code(result), "Text annotations could not be read");
    }
    auto [read, pairs] = VEXO::GetTextComments(tree, ".");
    if (read != VEXO::RES_OK) {
        throw std::system_error(make_error_code(read), "Text annotations could not be read");
    }
    return std::move(pairs);
}

void SysImg::setTextAnnotations(span<const std::pair<std::string, std::string>> annotations) {
    std::size_t bytes = 0;
    for (const auto& [key, value] : annotations) {
        checkInvalidTextAnnotations(key);
        checkInvalidTextAnnotations(value);
        bytes += key.size() + value.size();
    }
    // Within what the tree text reader takes back, whatever the characters cost escaped.
    if (annotations.size() > kMaxTextAnnotations || bytes > kMaxTextAnnotationsTotalBytes) {
        throw std::invalid_argument(
            fmt::format("{} text annotations of {} bytes are too many", annotations.size(), bytes));
    }
    const std::vector<std::pair<std::string, std::string>> pairs(annotations.begin(), annotations.end());
    auto* part = textCommentPart(*getSystemImage());
    auto* tree = mContainer->GetResourceTree();
    const auto result = tree != nullptr && part->GetPartNode() != nullptr
                            ? VEXO::SetTextComments(*tree, pairs, commentsPath(*tree, *part).c_str())
                            : VEXO::SetTextComments(*part, pairs);
    if (result != VEXO::RES_OK) {
        throw std::system_error(make_error_code(result), "Text annotations could not be written");
    }
}

}  // namespace morva::formats::alpha
