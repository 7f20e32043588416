// The resource-value view over a small in-memory tree:
//   .cam          plain node
//   .cam.gain     int32 5
//   .cam.label    Unicode text
//   .cam.mode     enumerated ASCII "auto" of "auto", "manual", "off"
//   .cam.blob     binary block

#include <formats/alpha/resource.h>

#include <formats/alpha/errors.h>

#include <vexo/platform/users.h>
#include <vexo/resource_path.h>
#include <vexo/result_codes.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using morva::formats::alpha::Resource;
using morva::formats::alpha::ResourceValue;
using morva::formats::alpha::toMorvaValue;
using morva::live::remote::Ascii;
using morva::live::remote::Unicode;
using VEXO::CResource;
using VEXO::CResourceValue;
using VEXO::CServerResource;

constexpr unsigned kValueRights = CResource::RES_DEFAULT;
constexpr const char* kModes[] = {"auto", "manual", "off", nullptr};
constexpr char kBlob[] = {1, 2, 3, 4};

// A node whose move to the next sibling fails, as when the tree changes under a walk.
class BrokenSibling : public CServerResource {
public:
    using CServerResource::CServerResource;
    VEXO::RESULT Iterate(CResource** next, const USER_IDENT_T*) const override {
        *next = nullptr;
        return VEXO::ERR_PERMISSION_DENIED;
    }
};

class ResourceView : public ::testing::Test {
protected:
    void SetUp() override {
        set_user_id(0);
        set_group_id(0);
        root = tree.OpenServerRoot();
        cam = new CServerResource("cam", CResource::RES_ENTRY, CResource::RES_DEFAULT);
        ASSERT_EQ(root->AddChild(cam), VEXO::RES_OK);
        Add(cam, new CServerResource("gain", CResourceValue(5), kValueRights));
        Add(cam, new CServerResource("label", CResourceValue(L"Gr\u00fc\u00dfe"), kValueRights));
        Add(cam, new CServerResource("mode", CResourceValue("auto", kModes, CResourceValue::HINT_NONE, false),
                                     kValueRights));
        Add(cam, new CServerResource(
                     "blob",
                     CResourceValue(kBlob, sizeof kBlob, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE),
                     kValueRights));
    }
    void TearDown() override { VEXO::CloseServerResource(root); }

    CServerResource* Add(CServerResource* parent, CServerResource* node) {
        EXPECT_EQ(VEXO::AddChild(parent, node), VEXO::RES_OK);
        return node;
    }

    VEXO::CServerResourceTree tree;
    CServerResource* root = nullptr;
    CServerResource* cam = nullptr;
};

TEST_F(ResourceView, ReadsEachKindOfValue) {
    EXPECT_EQ(*Resource(tree, ".cam.gain").get(), ResourceValue(5));
    EXPECT_EQ(*Resource(tree, ".cam.label").get(), ResourceValue(Unicode{"Gr\xc3\xbc\xc3\x9f"
                                                                         "e"}));
    EXPECT_EQ(*Resource(tree, ".cam.mode").get(), ResourceValue(Ascii{"auto"}));
    EXPECT_EQ(*Resource(tree, ".cam.blob").get(), ResourceValue(std::vector<char>(kBlob, kBlob + 4)));
    EXPECT_EQ(*Resource(tree, ".cam.mode").getLimits(), (std::vector<std::string>{"auto", "manual", "off"}));
    EXPECT_EQ(*Resource(tree, ".cam.gain").getName(), "gain");
    EXPECT_TRUE(*Resource(tree, ".cam.gain").getResourceWriteAccess());
}

TEST(ResourceValueConversion, KindsWithoutAPlaceAreBadData) {
    const auto none = toMorvaValue(CResourceValue());
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), morva::formats::alpha::make_error_code(VEXO::ERR_BAD_DATA));
    EXPECT_EQ(*toMorvaValue(CResourceValue(true)), ResourceValue(true));
    EXPECT_EQ(*toMorvaValue(CResourceValue(2.5)), ResourceValue(2.5));
}

// A block in two pieces cannot be borrowed in one; it is gathered instead of coming out empty.
TEST(ResourceValueConversion, BinaryInPiecesComesOutWhole) {
    CResourceValue value(kBlob, 2, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE);
    ASSERT_EQ(value.AddFragment(kBlob + 2, 2, CResourceValue::COPY_OWN), VEXO::RES_OK);
    ASSERT_EQ(value.GetFragmentCount(), 2u);
    EXPECT_EQ(*toMorvaValue(value), ResourceValue(std::vector<char>(kBlob, kBlob + 4)));
}

TEST_F(ResourceView, WritesEachKindAsTheMatchingValue) {
    Resource label(tree, ".cam.label");
    ASSERT_FALSE(label.set(Unicode{"\xc3\xa9t\xc3\xa9"}));
    CResourceValue written;
    ASSERT_EQ(label->Get(written), VEXO::RES_OK);
    ASSERT_EQ(written.Type(), CResourceValue::RES_VAL_UNICODE);
    EXPECT_EQ(std::wstring(written.GetUnicode()), L"\u00e9t\u00e9");

    Resource gain(tree, ".cam.gain");
    ASSERT_FALSE(gain.set(42));
    EXPECT_EQ(*gain.get(), ResourceValue(42));
    Resource blob(tree, ".cam.blob");
    ASSERT_FALSE(blob.set(std::vector<char>{9, 8}));
    EXPECT_EQ(*blob.get(), ResourceValue(std::vector<char>{9, 8}));
    // A text the enumeration does not allow is refused by the node.
    Resource mode(tree, ".cam.mode");
    EXPECT_TRUE(mode.set(Ascii{"sideways"}));
    EXPECT_EQ(*mode.get(), ResourceValue(Ascii{"auto"}));
}

TEST_F(ResourceView, ListsChildrenInTreeOrderAndNoneOfAValue) {
    Resource node(tree, ".cam");
    EXPECT_EQ(*node.getChildren(), (std::vector<std::string>{"gain", "label", "mode", "blob"}));
    EXPECT_TRUE(Resource(tree, ".cam.gain").getChildren()->empty());
    Resource first = node.openChild(CResource::RES_FIRST_CHILD);
    EXPECT_EQ(*first.getName(), "gain");
    EXPECT_EQ(*first.iterate().getName(), "label");
    EXPECT_EQ(*node.openChild("mode").getName(), "mode");
}

// Every call of a view whose open failed answers the open's error and touches no node.
TEST_F(ResourceView, FailedOpenAnswersItsErrorEverywhere) {
    Resource missing(tree, ".cam.nothing");
    ASSERT_FALSE(missing);
    const std::error_code error = missing.getError();
    ASSERT_TRUE(error);
    EXPECT_EQ(missing.getResource(), nullptr);
    EXPECT_EQ(missing.get().error(), error);
    EXPECT_EQ(missing.set(1), error);
    EXPECT_EQ(missing.getResourceWriteAccess().error(), error);
    EXPECT_EQ(missing.getLimits().error(), error);
    EXPECT_EQ(missing.getName().error(), error);
    EXPECT_EQ(missing.getChildren().error(), error);
    EXPECT_EQ(missing.create().getError(), error);
    EXPECT_EQ(missing.openChild("x").getError(), error);
    EXPECT_EQ(missing.openChild(CResource::RES_FIRST_CHILD).getError(), error);
    EXPECT_EQ(missing.iterate().getError(), error);
    // A view that holds no node, though its code says success, refuses too.
    Resource empty(nullptr, {});
    EXPECT_FALSE(empty);
    EXPECT_TRUE(empty.getName().error());
}

TEST_F(ResourceView, WalkThatBreaksOffClosesWhatItOpened) {
    auto* shelf = Add(root, new CServerResource("shelf", CResource::RES_ENTRY, CResource::RES_DEFAULT));
    auto* first = Add(shelf, new CServerResource("a", CResourceValue(1), kValueRights));
    auto* broken = Add(shelf, new BrokenSibling("b", CResourceValue(2), kValueRights));
    auto* last = Add(shelf, new CServerResource("c", CResourceValue(3), kValueRights));
    {
        Resource view(tree, ".shelf");
        const auto names = view.getChildren();
        ASSERT_FALSE(names);
        EXPECT_EQ(names.error(), morva::formats::alpha::make_network_error_code(VEXO::ERR_PERMISSION_DENIED));
    }
    EXPECT_EQ(first->GetOpenCount(), 0);
    EXPECT_EQ(broken->GetOpenCount(), 0);
    EXPECT_EQ(last->GetOpenCount(), 0);
}

}  // namespace
