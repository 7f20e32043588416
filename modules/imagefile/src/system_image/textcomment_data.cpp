// The text-comment part. A record's text is parsed into a scratch node of the part's own and only then
// copied into "curr": whatever paths the text names, nothing outside the part changes, and a text with more
// record lines than kMaxTextNodes is refused before it is parsed.

#include <imagefile/system_image/textcomment_data.h>

#include <algorithm>
#include <cstring>
#include <string>

#include <imagefile/exif_data.h>
#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/system_image/textcomment_instr.h>
#include <vexo/failure_log.h>
#include <vexo/memory_streams.h>
#include <vexo/platform/textconv.h>
#include <vexo/resource_tree.h>
#include <vexo/server_resource.h>

#include "exif_record.h"
#include "record_tree_text.h"

using VEXO::CResource;
using VEXO::CResourceTree;
using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

constexpr unsigned kEntryAttributes = CResource::RES_DEFAULT | CResource::RES_RENAME | CResource::RES_SUBSCR |
                                      CResource::RES_PERSISTENT | CResource::RES_CREATE;
constexpr char kScratchName[] = "reloadScratch";
constexpr std::size_t kHeaderSize = sizeof(TEXTCOMMENT_HEADER_T);
const CResource::USER_IDENT_T kServer{};

bool RevisionAccepted(unsigned revision) {
    return revision >= records::kTextCommentFirstRevision && revision <= records::kTextCommentLastRevision;
}

// Lines of a tree text that hold a record (not empty, blank or a comment); counting stops past limit.
std::size_t CountRecordLines(const char* text, std::size_t length, std::size_t limit) {
    std::size_t count = 0;
    std::size_t position = 0;
    while (position < length && count <= limit) {
        while (position < length && (text[position] == ' ' || text[position] == '\t')) {
            ++position;
        }
        if (position < length && text[position] != '#' && text[position] != '\n' && text[position] != '\r') {
            ++count;
        }
        const void* end = std::memchr(text + position, '\n', length - position);
        position =
            end == nullptr ? length : static_cast<std::size_t>(static_cast<const char*>(end) - text) + 1;
    }
    return count;
}

void DeleteChildren(VEXO::CServerResource* node) {
    if (node != nullptr) {
        node->DeleteAll(CResource::RES_NO_WAIT, 0, &kServer);
    }
}

// Makes target's children a copy of master's; a master without children leaves target as it is.
RESULT CopyChildren(VEXO::CServerResource* target, VEXO::CServerResource* master) {
    if (target == nullptr || master == nullptr || master->GetChildCount() == 0) {
        return VEXO::RES_OK;
    }
    CResourceTree* tree = target->GetTree();
    return tree != nullptr ? tree->CreateFromMaster(target, master, &kServer) : VEXO::ERR_RES_NOT_IN_TREE;
}

VEXO::CServerResource* AddEntry(VEXO::CServerResource* parent, VEXO::CServerResource* node) {
    return VEXO::AddChildAndOpen(parent, node) == VEXO::RES_OK ? node : nullptr;
}

}  // namespace

CTextCommentData::~CTextCommentData() {
    Unload();
}

RESULT CTextCommentData::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                              const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                              CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
    mHeader = {};
    mHeader.endianTest = records::kTextCommentEndianTest;
    mStored.clear();
    const RESULT result = CreatePart(LOCK_NOTIFY_LOCK, FORCE_COPY_NO);
    if (result != VEXO::RES_OK) {
        return result;
    }
    Unload();
    if (node == nullptr) {
        return VEXO::RES_OK;
    }
    const SysimgPartRef ref{part, container, imageType};
    mCurr = AddEntry(node, new CResTextCommentEntry("curr", kEntryAttributes, ref));
    mCurrPushed = AddEntry(node, new CResTextCommentEntry("currPushed", kEntryAttributes, ref));
    mDescription = AddEntry(
        node,
        new CResTextComment("description",
                            CResource::RES_DEFAULT | CResource::RES_SUBSCR | CResource::RES_PERSISTENT, ref));
    auto* all =
        new CResSysimgBase("all", CResource::RES_ENTRY,
                           CResource::RES_DEFAULT | CResource::RES_PERSISTENT | CResource::RES_DELETE);
    if (VEXO::AddChild(node, all) == VEXO::RES_OK) {
        VEXO::AddChild(all, new CResTextLabelEntry("labels", ref));
    }
    return VEXO::RES_OK;
}

RESULT CTextCommentData::Unload() {
    mStored.clear();
    VEXO::CloseServerResource(mCurr);
    VEXO::CloseServerResource(mCurrPushed);
    VEXO::CloseServerResource(mDescription);
    return VEXO::RES_OK;
}

RESULT CTextCommentData::InsertDataBlock(CResourceValue& value, LOCK_NOTIFY_T /*lockAndNotify*/) {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    RESULT result = value.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE);
    if (result != VEXO::RES_OK) {
        return result;
    }
    if (!RevisionAccepted(revision) || size < kHeaderSize || bytes == nullptr) {
        if (mTraceConversions) {
            mDoPrint(1, "TEXTCOMMENT_HEADER_T bad revision=%u", revision);
        }
        return VEXO::ERR_BAD_DATA;
    }
    if (mCurr == nullptr) {
        mStored.assign(bytes, bytes + size);
    } else {
        result = InsertText(bytes + kHeaderSize, size - kHeaderSize);
    }
    if (mTraceConversions) {
        PrintData(0, nullptr);
    }
    UpdateInsertCount();
    Updated(nullptr);
    return result;
}

RESULT CTextCommentData::InsertText(const char* text, std::size_t length) {
    if (CountRecordLines(text, length, kMaxTextNodes) > kMaxTextNodes) {
        return VEXO_FAIL(VEXO::ERR_BAD_DATA, "text comment of more than %u nodes refused", kMaxTextNodes);
    }
    DeleteChildren(mCurr);
    CResourceTree* tree = mCurr->GetTree();
    auto* scratch =
        AddEntry(GetPartNode(), new VEXO::CServerResource(kScratchName, CResource::RES_ENTRY,
                                                          CResource::RES_DEFAULT | CResource::RES_DELETE));
    if (tree == nullptr || scratch == nullptr) {
        VEXO::CloseServerResource(scratch);
        return VEXO::ERR_RES_NOT_IN_TREE;
    }
    VEXO::CInputBuffer in(text, length);
    RESULT result = tree->Reload(scratch, in, 0, CResourceTree::HASH_NONE, nullptr, 0, &kServer);
    if (result == VEXO::RES_OK) {
        result = CopyChildren(mCurr, scratch);
    }
    if (scratch->Delete(CResource::RES_NO_WAIT, 0, &kServer) == VEXO::RES_OK) {
        delete scratch;
    } else {
        scratch->Close();
    }
    return result;
}

RESULT CTextCommentData::ExtractDataBlock(CResourceValue& value, unsigned /*version*/,
                                          EXTRACT_STATE_T /*state*/) {
    if (mCurr == nullptr) {
        return value.Set(mStored.data(), static_cast<unsigned>(mStored.size()), CResourceValue::COPY_OWN,
                         records::kTextCommentRevision);
    }
    const int entries = mCurr->GetChildCount();
    mHeader.format = 1;
    mHeader.noOfStringPairs = static_cast<std::uint16_t>(std::clamp(entries, 0, 0xFFFF));
    mHeader.maxStrLen = entries > 0 ? records::kTextCommentMaxStrLen : 0;
    if (entries <= 0) {
        mHeader.format = 0;
        return VEXO::ERR_NOT_FOUND;
    }
    CResourceTree* tree = mCurr->GetTree();
    if (tree == nullptr) {
        return VEXO::ERR_RES_NOT_IN_TREE;
    }
    VEXO::COutputBuffer out;
    const RESULT result =
        tree->Dump(mCurr, out, nullptr, CResourceTree::RELATIVE_PATHS, "NONE", nullptr,
                   CResourceTree::PERSISTENT_ONLY, CResourceTree::INCLUDE_DEFAULT, nullptr, 0, 0);
    if (result != VEXO::RES_OK) {
        return result;
    }
    const std::string_view text = sysimg::WithoutLeadingComments({out.buffer(), out.size()});
    std::vector<char> record(kHeaderSize + text.size());
    std::memcpy(record.data(), &mHeader, kHeaderSize);
    std::copy(text.begin(), text.end(), record.begin() + kHeaderSize);
    return value.Set(record.data(), static_cast<unsigned>(record.size()), CResourceValue::COPY_OWN,
                     records::kTextCommentRevision);
}

std::pair<RESULT, CText> CTextCommentData::GetDescription() const {
    if (mDescription == nullptr) {
        return {VEXO::RES_OK, mDescriptionText};
    }
    auto [result, value] = VEXO::GetResourceValue(mDescription);
    if (result != VEXO::RES_OK) {
        return {result, CText()};
    }
    return {VEXO::RES_OK, CText(value.GetUnicode())};
}

RESULT CTextCommentData::SetDescription(const CText& text) {
    if (mDescription == nullptr) {
        mDescriptionText = text;
        return VEXO::RES_OK;
    }
    return mDescription->Set(CResourceValue(text.AsWChar()), CResource::RES_NO_WAIT, 0, &kServer);
}

RESULT CTextCommentData::DeleteTree(const VEXO::CResourcePath& path) {
    VEXO::CServerResource* partNode = GetPartNode();
    CResourceTree* tree = partNode != nullptr ? partNode->GetTree() : nullptr;
    CResource* node = nullptr;
    if (tree != nullptr && tree->OpenResource(partNode, path, &node, &kServer) == VEXO::RES_OK) {
        node->DeleteAll(CResource::RES_NO_WAIT, 0, &kServer);
        node->Close();
    }
    return VEXO::RES_OK;
}

RESULT CTextCommentData::Push() {
    if (!IsPushed()) {
        DeleteChildren(mCurrPushed);
        CopyChildren(mCurrPushed, mCurr);
        if (mDescription != nullptr) {
            mPushedDescription = VEXO::GetResourceValue(mDescription).second;
        }
    }
    UpdatePushCount();
    return VEXO::RES_OK;
}

RESULT CTextCommentData::Pop() {
    if (!IsPushed()) {
        return VEXO::ERR_WRONG_STATE;
    }
    DeleteChildren(mCurr);
    CopyChildren(mCurr, mCurrPushed);
    if (mDescription != nullptr) {
        mDescription->Set(mPushedDescription, CResource::RES_NO_WAIT, 0, &kServer);
    }
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CTextCommentData::SetInvalid() {
    mStored.clear();
    DeleteChildren(mCurr);
    if (mDescription != nullptr) {
        mDescription->Set(CResourceValue(L""), CResource::RES_NO_WAIT, 0, &kServer);
    }
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CTextCommentData::InsertEXIF(CResourceValue& value) {
    _exif_data_t exif;
    if (const RESULT result = sysimg::ExifRecordOf(value, exif); result != VEXO::RES_OK) {
        return result;
    }

    constexpr std::size_t kUnits = std::size(_exif_data_t{}.comment) - 1;
    UTF32 wide[kUnits + 1] = {};
    const UTF16* source = exif.comment;
    UTF32* target = wide;
    ConvertUTF16toUTF32(&source, exif.comment + kUnits, &target, wide + kUnits, lenientConversion);
    if (wide[0] != 0) {
        return SetDescription(CText(reinterpret_cast<const wchar_t*>(wide)));
    }
    char description[sizeof exif.description + 1] = {};
    std::memcpy(description, exif.description, sizeof exif.description);
    return SetDescription(CText(description));
}

RESULT CTextCommentData::GenerateEXIF(_exif_data_t& exif, EXTRACT_TYPE_T /*type*/,
                                      EXTRACT_STATE_T /*state*/) {
    const auto [result, text] = GetDescription();
    if (result != VEXO::RES_OK) {
        return result;
    }
    static_assert(sizeof(wchar_t) == sizeof(UTF32));
    const wchar_t* wide = text.AsWChar();
    const auto* source = reinterpret_cast<const UTF32*>(wide);
    UTF16* target = exif.comment;
    // The 512th unit is left as it is: the record comes zeroed.
    ConvertUTF32toUTF16(&source, source + std::wcslen(wide) + 1, &target,
                        exif.comment + std::size(exif.comment) - 1, lenientConversion);
    const char* narrow = text.AsChar();
    const std::size_t length = ::strnlen(narrow, sizeof exif.description - 1);
    std::memcpy(exif.description, narrow, length);
    exif.description[length] = 0;
    return VEXO::RES_OK;
}

RESULT CTextCommentData::PrintData(unsigned indent, Printer printer) {
    Printer print = printer != nullptr ? printer : mDoPrint;
    CResourceValue value(CResourceValue::RES_VAL_TRANSPARENT);
    RESULT result = ExtractDataBlock(value, 0, 0);
    if (result != VEXO::RES_OK) {
        return result;
    }
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    result = value.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE);
    if (result != VEXO::RES_OK) {
        return result;
    }
    if (!RevisionAccepted(revision) || size < kHeaderSize || bytes == nullptr) {
        return VEXO::ERR_BAD_DATA;
    }
    TEXTCOMMENT_HEADER_T header;
    std::memcpy(&header, bytes, kHeaderSize);
    print(indent, "TEXTCOMMENT_HEADER_T {");
    result = CSystemImagePart::PrintData(indent, reinterpret_cast<char*>(&header),
                                         records::kMetaTextCommentData, print);
    if (result != VEXO::RES_OK) {
        VEXO_FAIL(result, "Failed (TEXTCOMMENT_HEADER_T)");
    }
    print(indent, "}");
    print(indent + 1, "%s", std::string(bytes + kHeaderSize, size - kHeaderSize).c_str());
    return VEXO::RES_OK;
}
