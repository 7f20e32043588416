// The text-comment part: records made from and parsed into the comment entries, parsing confined to the part
// and capped, the created nodes, push and pop, the EXIF exchange and the part without nodes.

#include <imagefile/system_image/textcomment_data.h>

#include <algorithm>
#include <string>
#include <utility>

#include <imagefile/exif_data.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include "part_test_support.h"

namespace {

using part_test::Bytes;
using part_test::BytesOf;
using part_test::RecordValue;
using VEXO::CResource;
using Entries = std::vector<std::pair<std::string, std::string>>;

// An image in a tree of its own: the part has its nodes.
struct TextImage {
    VEXO::CServerResourceTree tree;
    CSystemImageContainer container{tree};
    CSystemImage* image = nullptr;
    CTextCommentData* part = nullptr;
    TextImage() {
        EXPECT_EQ(container.InitStandalone({}), VEXO::RES_OK);
        image = container.GetCurrentSysimg();
        part = dynamic_cast<CTextCommentData*>(image->GetPart(SYSIMG_TEXT_COMMENT_DATA));
        EXPECT_TRUE(part != nullptr && part->GetPartNode() != nullptr);
    }

    CResource* Open(const char* path) {
        CResource* node = nullptr;
        EXPECT_EQ(part->GetPartNode()->OpenChild(path, &node), VEXO::RES_OK) << path;
        return node;
    }
    void Add(const wchar_t* label, const wchar_t* value) {
        CResource* curr = Open("curr");
        CResource* entry = nullptr;
        ASSERT_EQ(curr->Create(&entry), VEXO::RES_OK);
        for (auto [name, text] : {std::pair{"label", label}, std::pair{"value", value}}) {
            CResource* child = nullptr;
            ASSERT_EQ(entry->OpenChild(name, &child), VEXO::RES_OK);
            EXPECT_EQ(child->Set(VEXO::CResourceValue(text)), VEXO::RES_OK);
            child->Close();
        }
        entry->Close();
        curr->Close();
    }
    // Label and value of every entry under path, in order.
    Entries Read(const char* path = "curr") {
        Entries entries;
        CResource* node = Open(path);
        CResource* entry = nullptr;
        node->OpenChild(CResource::RES_FIRST_CHILD, &entry);
        while (entry != nullptr) {
            std::string texts[2];
            for (int i = 0; i < 2; ++i) {
                CResource* child = nullptr;
                if (entry->OpenChild(i == 0 ? "label" : "value", &child) == VEXO::RES_OK) {
                    texts[i] = CText(VEXO::GetResourceValue(child).second.GetUnicode()).AsChar();
                    child->Close();
                }
            }
            entries.emplace_back(texts[0], texts[1]);
            CResource* next = nullptr;
            entry->Iterate(&next);
            entry->Close();
            entry = next;
        }
        node->Close();
        return entries;
    }
    VEXO::RESULT Insert(const Bytes& bytes, unsigned revision = 101) {
        auto value = RecordValue(bytes, revision);
        return part->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE);
    }
    Bytes Extract() {
        VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
        EXPECT_EQ(part->ExtractDataBlock(value, 0, 0), VEXO::RES_OK);
        EXPECT_EQ(value.GetRevision(), 101u);
        return BytesOf(value);
    }
};

Bytes RecordOf(const std::string& text, std::uint16_t endianTest = 0x35) {
    // Sized once: growing the vector by the text trips GCC 12's array-bounds check in release builds.
    Bytes bytes(12 + text.size(), 0);
    std::memcpy(bytes.data(), &endianTest, 2);
    std::copy(text.begin(), text.end(), bytes.begin() + 12);
    return bytes;
}

const Entries kThree = {{"site", "north"}, {"operator", "K\xc3\xa4the"}, {"note", ""}};

Bytes ThreeEntryRecord() {
    TextImage s;
    s.Add(L"site", L"north");
    s.Add(L"operator", L"K\u00e4the");
    s.Add(L"note", L"");
    return s.Extract();
}

TEST(TextCommentData, ExtractMakesHeaderAndTextThatAnotherImageReads) {
    const Bytes record = ThreeEntryRecord();
    TEXTCOMMENT_HEADER_T header;
    ASSERT_GT(record.size(), sizeof header);
    std::memcpy(&header, record.data(), sizeof header);
    EXPECT_EQ(header.endianTest, 53);
    EXPECT_EQ(header.format, 1);
    EXPECT_EQ(header.noOfStringPairs, 3);
    EXPECT_EQ(header.maxStrLen, 100);
    EXPECT_EQ(header.padding[0] | header.padding[1] | header.padding[2] | header.padding[3], 0);
    const std::string text(record.begin() + 12, record.end());
    // Only the entries: no time of writing, so saving an unchanged image gives the same record.
    EXPECT_EQ(text.rfind("0 index\r\n", 0), 0u) << text;
    EXPECT_EQ(text.find("Generated at"), std::string::npos);
    EXPECT_EQ(text.find("CRC32"), std::string::npos);

    // The header is not read: a record of the other byte order gives the same entries.
    Bytes swapped = record;
    std::swap(swapped[0], swapped[1]);
    for (const Bytes& input : {record, swapped}) {
        TextImage other;
        other.Add(L"old", L"gone");
        ASSERT_EQ(other.Insert(input), VEXO::RES_OK);
        EXPECT_EQ(other.Read(), kThree);
        EXPECT_EQ(other.part->GetChangeCounter() > 0, true);
    }
}

TEST(TextCommentData, ExtractWithoutEntriesFindsNothing) {
    TextImage s;
    VEXO::CResourceValue value(Bytes(4, 'x').data(), 4, VEXO::CResourceValue::COPY_OWN,
                               VEXO::CResourceValue::HINT_NONE, 7);
    EXPECT_EQ(s.part->ExtractDataBlock(value, 0, 0), VEXO::ERR_NOT_FOUND);
    EXPECT_EQ(value.GetRevision(), 7u);
    EXPECT_EQ(s.part->GetHeader().format, 0);
}

struct InsertCase {
    unsigned revision;
    std::size_t size;
    VEXO::RESULT expected;
};

TEST(TextCommentData, InsertChecksRevisionAndSizeOnly) {
    const InsertCase cases[] = {
        {100, 12, VEXO::RES_OK},       {199, 12, VEXO::RES_OK},       {99, 12, VEXO::ERR_BAD_DATA},
        {200, 12, VEXO::ERR_BAD_DATA}, {100, 11, VEXO::ERR_BAD_DATA}, {100, 0, VEXO::ERR_BAD_DATA},
    };
    for (const auto& c : cases) {
        TextImage s;
        s.Add(L"kept", L"unless cleared");
        Bytes bytes = RecordOf("");
        bytes.resize(c.size);
        EXPECT_EQ(s.Insert(bytes, c.revision), c.expected) << c.revision << " " << c.size;
        EXPECT_EQ(s.Read().size(), c.expected == VEXO::RES_OK ? 0u : 1u) << c.revision << " " << c.size;
    }
}

TEST(TextCommentData, UnreadableTextLeavesNoEntries) {
    TextImage s;
    s.Add(L"old", L"gone");
    EXPECT_NE(s.Insert(RecordOf("0 index\r\n0.label unicode \"open")), VEXO::RES_OK);
    EXPECT_TRUE(s.Read().empty());
    EXPECT_TRUE(s.part->IsInserted());
}

// Whatever paths the text names, they are read below the part's own scratch node: nothing else in the tree
// changes, and only instance entries reach "curr".
TEST(TextCommentData, TextChangesNothingOutsideThePart) {
    TextImage s;
    const std::string text =
        "0 index\r\n0.label unicode \"a\"\r\n0.value unicode \"b\"\r\n"
        ".registry.image.sysimg.textComments.curr.1 index\r\n"
        ".registry.image.sysimg.textComments.curr.1.label unicode \"planted\"\r\n"
        ".image.sysimg.gps.injected int32 5\r\n"
        "description unicode \"not the description\"\r\n";
    ASSERT_EQ(s.Insert(RecordOf(text)), VEXO::RES_OK);
    EXPECT_EQ(s.Read(), (Entries{{"a", "b"}}));

    VEXO::CServerResource* root = s.container.OpenTreeRoot();
    ASSERT_NE(root, nullptr);
    for (const char* path : {"registry.image", "image.sysimg.gps.injected", "registry.image.sysimg"}) {
        CResource* node = nullptr;
        EXPECT_NE(root->OpenChild(path, &node), VEXO::RES_OK) << path;
        VEXO::CloseResource(node);
    }
    root->Close();
    CResource* scratch = nullptr;
    EXPECT_NE(s.part->GetPartNode()->OpenChild("reloadScratch", &scratch), VEXO::RES_OK);
    VEXO::CloseResource(scratch);
    EXPECT_EQ(s.part->GetDescription().second.GetLength(), 0u);
}

TEST(TextCommentData, TextsOfMoreThanAThousandNodesAreRefused) {
    const auto lines = [](unsigned count) {
        std::string text = "#\r\n# comment lines do not count\r\n#\r\n\r\n";
        for (unsigned i = 0; i < count; ++i) {
            text += std::to_string(i) + " index\r\n";
        }
        return text;
    };
    TextImage s;
    s.Add(L"kept", L"");
    EXPECT_EQ(s.Insert(RecordOf(lines(CTextCommentData::kMaxTextNodes + 1))), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(s.Read().size(), 1u);
    ASSERT_EQ(s.Insert(RecordOf(lines(CTextCommentData::kMaxTextNodes))), VEXO::RES_OK);
    EXPECT_EQ(s.Read().size(), CTextCommentData::kMaxTextNodes);
}

TEST(TextCommentData, CreatedChildrenGetTheirNodes) {
    TextImage s;
    struct Case {
        const char* list;
        std::vector<const char*> children;
    };
    const Case cases[] = {
        {"curr", {"label", "value"}},
        {"currPushed", {"label", "value"}},
        {"all.labels", {"labelName", "labels", "values"}},
        {"all.labels.0.labels", {"labelName", "labels", "values"}},
        {"all.labels.0.values", {"valueName"}},
    };
    for (const Case& c : cases) {
        CResource* list = s.Open(c.list);
        ASSERT_NE(list, nullptr);
        const unsigned before = s.part->GetChangeCounter();
        CResource* entry = nullptr;
        ASSERT_EQ(list->Create(&entry), VEXO::RES_OK) << c.list;
        EXPECT_GT(s.part->GetChangeCounter(), before) << c.list;
        EXPECT_EQ(entry->GetChildCount(), static_cast<int>(c.children.size())) << c.list;
        for (const char* name : c.children) {
            CResource* child = nullptr;
            EXPECT_EQ(entry->OpenChild(name, &child), VEXO::RES_OK) << c.list << " " << name;
            VEXO::CloseResource(child);
        }
        entry->Close();
        list->Close();
    }
    // A text write marks the part updated too.
    const unsigned before = s.part->GetChangeCounter();
    ASSERT_EQ(s.part->SetDescription(CText(L"d")), VEXO::RES_OK);
    EXPECT_GT(s.part->GetChangeCounter(), before);
}

TEST(TextCommentData, PopRestoresEntriesAndDescription) {
    TextImage s;
    EXPECT_EQ(s.part->Pop(), VEXO::ERR_WRONG_STATE);
    s.Add(L"a", L"1");
    ASSERT_EQ(s.part->SetDescription(CText(L"before")), VEXO::RES_OK);
    s.image->SetDistrState(1);
    ASSERT_EQ(s.part->Push(), VEXO::RES_OK);
    s.Add(L"b", L"2");
    ASSERT_EQ(s.part->SetDescription(CText(L"after")), VEXO::RES_OK);
    ASSERT_EQ(s.part->Pop(), VEXO::RES_OK);
    EXPECT_EQ(s.Read(), (Entries{{"a", "1"}}));
    EXPECT_STREQ(s.part->GetDescription().second.AsChar(), "before");
}

TEST(TextCommentData, SetInvalidClearsEntriesAndDescription) {
    TextImage s;
    s.Add(L"a", L"1");
    ASSERT_EQ(s.part->SetDescription(CText(L"text")), VEXO::RES_OK);
    ASSERT_EQ(s.part->SetInvalid(), VEXO::RES_OK);
    EXPECT_TRUE(s.Read().empty());
    EXPECT_EQ(s.part->GetDescription().second.GetLength(), 0u);
    VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    EXPECT_EQ(s.part->ExtractDataBlock(value, 0, 0), VEXO::ERR_NOT_FOUND);
}

VEXO::CResourceValue ExifValue(const _exif_data_t& exif) {
    return RecordValue(part_test::RecordBytes(exif), 0);
}

TEST(TextCommentData, DescriptionComesFromTheExifCommentOrDescription) {
    TextImage s;
    _exif_data_t exif{};
    std::memcpy(exif.description, "abc", 3);
    auto value = ExifValue(exif);
    ASSERT_EQ(s.part->InsertEXIF(value), VEXO::RES_OK);
    EXPECT_STREQ(s.part->GetDescription().second.AsChar(), "abc");

    exif.comment[0] = 0x263A;  // a smiling face wins over the description
    value = ExifValue(exif);
    ASSERT_EQ(s.part->InsertEXIF(value), VEXO::RES_OK);
    EXPECT_STREQ(s.part->GetDescription().second.AsWChar(), L"\u263A");

    exif = {};
    value = ExifValue(exif);
    ASSERT_EQ(s.part->InsertEXIF(value), VEXO::RES_OK);
    EXPECT_EQ(s.part->GetDescription().second.GetLength(), 0u);

    auto shortValue = RecordValue(Bytes(100, 0), 0);
    EXPECT_EQ(s.part->InsertEXIF(shortValue), VEXO::ERR_BAD_DATA);
}

TEST(TextCommentData, LongDescriptionIsCutToTheExifFields) {
    TextImage s;
    ASSERT_EQ(s.part->SetDescription(CText(std::wstring(600, L'w'))), VEXO::RES_OK);
    _exif_data_t exif{};
    ASSERT_EQ(s.part->GenerateEXIF(exif, EXTRACT_EXIF_RADIOMETRIC, 0), VEXO::RES_OK);
    EXPECT_EQ(exif.comment[0], u'w');
    EXPECT_EQ(exif.comment[510], u'w');
    EXPECT_EQ(exif.comment[511], 0);
    EXPECT_EQ(::strnlen(exif.description, sizeof exif.description), 511u);
}

TEST(TextCommentData, WithoutNodesTheRecordIsKeptAsItCame) {
    CTextCommentData part;
    ASSERT_EQ(part.Init(SYSIMG_TEXT_COMMENT_DATA, nullptr, 0, {}, nullptr, nullptr, SYSIMG_TYPE_FIRST),
              VEXO::RES_OK);
    VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    ASSERT_EQ(part.ExtractDataBlock(value, 0, 0), VEXO::RES_OK);
    EXPECT_EQ(value.GetRevision(), 101u);
    EXPECT_TRUE(BytesOf(value).empty());

    const Bytes record = RecordOf("not even parsed");
    auto in = RecordValue(record, 150);
    ASSERT_EQ(part.InsertDataBlock(in, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
    ASSERT_EQ(part.ExtractDataBlock(value, 0, 0), VEXO::RES_OK);
    EXPECT_EQ(BytesOf(value), record);
    EXPECT_EQ(part.GetDataBlockSize(), record.size());

    ASSERT_EQ(part.SetDescription(CText("plain")), VEXO::RES_OK);
    EXPECT_STREQ(part.GetDescription().second.AsChar(), "plain");
}

}  // namespace
