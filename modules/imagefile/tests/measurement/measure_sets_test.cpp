// The measurement sets part of a standalone 12 x 8 image: a set saved from the functions and loaded back
// after they changed, empty and unknown sets, names compared as whole texts, the tree nodes that make and
// fill sets, sets remembered by the registry, and a damaged measurement record in the file next to the sets.

#include <imagefile/measurement/measure_sets.h>

#include <cstring>
#include <string>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/measurement/m_spot.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/records/measure_record_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource_tree.h>

#include "../qvz_test_support.h"

#include <measure_geometry_fuzz.h>

#include "measure_settings_scope.h"

#include <gtest/gtest.h>

namespace {

using qvz_test::Bytes;
using VEXO::CResourcePath;

constexpr std::uint16_t kWidth = 12;
constexpr std::uint16_t kHeight = 8;

// The 12 x 8 image with the extra measurement records given.
Bytes ImageFile(const std::vector<Bytes>& measureRecords = {}) {
    std::vector<std::uint16_t> signals(kWidth * kHeight);
    for (std::size_t i = 0; i < signals.size(); ++i) {
        signals[i] = static_cast<std::uint16_t>(9000 + 37 * i);
    }
    std::vector<measure_fuzz::TaggedPart> parts;
    for (const Bytes& record : measureRecords) {
        parts.push_back({33, records::kMeasureRecordVersion, record});
    }
    return measure_fuzz::ImageFile(measure_fuzz::BasicRecord(kWidth, kHeight), kWidth, kHeight, signals,
                                   parts);
}

class MeasureSetsTest : public ::testing::Test {
protected:
    measure_test::MeasureSettingsScope settings;

    void SetUp() override {
        CMeasureData::ResetProcessSettings();
        CMeasureData::SetMFuncCount(MFUNC_SPOT, 3);
        CMeasureData::SetMFuncCount(MFUNC_BOX, 2);
    }

    void Load(const Bytes& file = ImageFile()) {
        ASSERT_EQ(measure_fuzz::RecallFile(images, file), VEXO::RES_OK);
        sets = dynamic_cast<CMeasureSets*>(images.GetSystemImagePart(SYSIMG_TYPE_FIRST, SYSIMG_MEASURE_SETS));
        ASSERT_NE(sets, nullptr);
    }
    CMeasureData& Data() { return *images.GetCurrentSysimg()->GetMeasureData(); }
    CMSpot& Spot(unsigned id) {
        bool active = false;
        return *Data().GetMSpot(id, active);
    }
    // The record of the image's functions; empty when none is active.
    static Bytes Record(CMeasureData& data) {
        VEXO::CResourceValue value;
        if (data.ExtractDataBlock(value, 0u, EXTRACT_STATE_T{0}) != VEXO::RES_OK) {
            return {};
        }
        char* bytes = nullptr;
        unsigned size = 0;
        unsigned version = 0;
        value.GetTransparent(&bytes, size, version, VEXO::CResourceValue::COPY_REFERENCE);
        return Bytes(bytes, bytes + size);
    }
    // A node of the part by its relative path, opened.
    VEXO::OpenedNode Node(const char* path) {
        VEXO::OpenedNode node;
        sets->GetPartNode()->OpenChild(CResourcePath(path), node.out());
        return node;
    }
    // Writes a set name to a copy node.
    VEXO::RESULT Write(const char* node, const char* name) {
        VEXO::OpenedNode copy = Node(node);
        return copy ? copy->Set(VEXO::CResourceValue(name)) : VEXO::ERR_NOT_FOUND;
    }
    // A set child made through the tree.
    VEXO::RESULT MakeChild(const char* name) {
        VEXO::OpenedNode setsNode = Node("sets");
        VEXO::CResource* child = nullptr;
        const VEXO::RESULT result = setsNode->Create(CResourcePath(name), &child);
        if (child != nullptr) {
            child->Close();
        }
        return result;
    }

    VEXO::CServerResourceTree tree;
    CSystemImageContainer images{&tree};
    CMeasureSets* sets = nullptr;
};

TEST_F(MeasureSetsTest, SavedSetComesBackAfterTheFunctionsChanged) {
    Load();
    Spot(1).SetActive(true);
    ASSERT_EQ(Spot(1).SetPos(3, 2), VEXO::RES_OK);
    Spot(2).SetActive(true);
    ASSERT_EQ(Spot(2).SetPos(9, 6), VEXO::RES_OK);
    const Bytes saved = Record(Data());
    ASSERT_FALSE(saved.empty());

    ASSERT_EQ(Write("copyFromActive", "inspection"), VEXO::RES_OK);
    ASSERT_NE(sets->GetMeasureInstance("inspection"), nullptr);
    EXPECT_EQ(Record(*sets->GetMeasureInstance("inspection")), saved);

    ASSERT_EQ(Spot(1).SetPos(5, 5), VEXO::RES_OK);
    Spot(2).SetActive(false);
    Spot(3).SetActive(true);
    ASSERT_NE(Record(Data()), saved);

    EXPECT_EQ(Write("copyToActive", "inspection"), VEXO::RES_OK);
    EXPECT_EQ(Record(Data()), saved);
    EXPECT_FALSE(Spot(3).IsActive());
    int x = 0;
    int y = 0;
    Spot(2).GetPos(x, y);
    EXPECT_EQ(x, 9);
    EXPECT_EQ(y, 6);
}

TEST_F(MeasureSetsTest, EmptySetDeactivatesEveryFunction) {
    Load();
    Spot(1).SetActive(true);
    Spot(3).SetActive(true);
    ASSERT_EQ(sets->CreateSet("blank", nullptr), VEXO::RES_OK);
    EXPECT_EQ(sets->CopyToActive("blank", CSystemImagePart::LOCK_NOTIFY_LOCK), VEXO::RES_OK);
    EXPECT_TRUE(Record(Data()).empty());
}

TEST_F(MeasureSetsTest, UnknownNamesAreRefusedOrIgnoredWithTheirCodes) {
    Load();
    Spot(1).SetActive(true);
    ASSERT_EQ(sets->CreateSet("s1", nullptr), VEXO::RES_OK);
    const Bytes before = Record(Data());
    // Names compare as whole texts: neither a prefix nor an extension finds "s1".
    for (const char* name : {"s", "s12", "S1", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(sets->CopyToActive(name, CSystemImagePart::LOCK_NOTIFY_LOCK), VEXO::ERR_NOT_FOUND);
        EXPECT_EQ(sets->CopyToActive(name, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::ERR_NOT_FOUND);
        EXPECT_EQ(sets->CopyFromActive(name), VEXO::RES_OK);
        EXPECT_EQ(sets->CopyFromRef(name), VEXO::RES_OK);
        EXPECT_EQ(sets->DeleteSet(name), VEXO::ERR_NOT_FOUND);
        EXPECT_EQ(sets->GetMeasureInstance(name), nullptr);
    }
    EXPECT_EQ(Record(Data()), before);
    EXPECT_TRUE(Record(*sets->GetMeasureInstance("s1")).empty());
    // The copy node pulses its triggers around the refusal and answers it.
    EXPECT_EQ(Write("copyToActive", "missing"), VEXO::ERR_NOT_FOUND);
    VEXO::OpenedNode node = Node("copyToActive");
    EXPECT_EQ(VEXO::GetResourceValue(node.get()).second.GetAscii(), std::string());
}

TEST_F(MeasureSetsTest, SameNameTwiceFindsTheNewerSet) {
    Load();
    ASSERT_EQ(sets->CreateSet("twin", nullptr), VEXO::RES_OK);
    CMeasureData* older = sets->GetMeasureInstance("twin");
    ASSERT_EQ(sets->CreateSet("twin", nullptr), VEXO::RES_OK);
    CMeasureData* newer = sets->GetMeasureInstance("twin");
    EXPECT_NE(newer, older);
    EXPECT_EQ(sets->DeleteSet("twin"), VEXO::RES_OK);
    EXPECT_EQ(sets->GetMeasureInstance("twin"), older);
    EXPECT_EQ(sets->DeleteSet("twin"), VEXO::RES_OK);
    EXPECT_EQ(sets->DeleteSet("twin"), VEXO::ERR_NOT_FOUND);
}

TEST_F(MeasureSetsTest, TreeMakesSetsByChildName) {
    Load();
    Spot(2).SetActive(true);
    const std::string longest(255, 'n');
    for (const std::string& name : {std::string("a"), longest, longest + "n"}) {
        SCOPED_TRACE(name.size());
        ASSERT_EQ(MakeChild(name.c_str()), VEXO::RES_OK);
        EXPECT_NE(sets->GetMeasureInstance(name.c_str()), nullptr);
    }
    // Names the tree cannot hold make nothing.
    EXPECT_EQ(MakeChild("a.b"), VEXO::ERR_BAD_PARAMETER);
    EXPECT_EQ(sets->GetMeasureInstance("a.b"), nullptr);
    // A name that is a set already: the tree refuses and the set keeps its content.
    EXPECT_EQ(Write("copyFromActive", "a"), VEXO::ERR_RES_NOT_UNIQUE);
    EXPECT_TRUE(Record(*sets->GetMeasureInstance("a")).empty());
}

TEST_F(MeasureSetsTest, DeletingAChildDropsOnlyItsSet) {
    Load();
    Spot(1).SetActive(true);
    ASSERT_EQ(Write("copyFromActive", "kept"), VEXO::RES_OK);
    ASSERT_EQ(MakeChild("gone"), VEXO::RES_OK);
    const Bytes kept = Record(*sets->GetMeasureInstance("kept"));
    ASSERT_FALSE(kept.empty());

    // The set holds its child open; the tree's delete still takes the child and the set with it.
    VEXO::OpenedNode child = Node("sets.gone");
    ASSERT_TRUE(child);
    VEXO::CResource* raw = child.release();
    raw->SetAttr(VEXO::CResource::RES_DELETE, VEXO::CResource::RES_NOT_RECURSIVE,
                 VEXO::CResource::RES_OP_ADD);
    ASSERT_EQ(raw->Delete(), VEXO::RES_OK);
    delete raw;
    EXPECT_EQ(sets->GetMeasureInstance("gone"), nullptr);
    EXPECT_FALSE(Node("sets.gone"));
    EXPECT_EQ(sets->DeleteSet("gone"), VEXO::ERR_NOT_FOUND);
    ASSERT_NE(sets->GetMeasureInstance("kept"), nullptr);
    EXPECT_EQ(Record(*sets->GetMeasureInstance("kept")), kept);
    EXPECT_TRUE(Node("sets.kept"));
    // The name is free again.
    EXPECT_EQ(MakeChild("gone"), VEXO::RES_OK);
    EXPECT_NE(sets->GetMeasureInstance("gone"), nullptr);
}

TEST_F(MeasureSetsTest, RegistryRemembersSetsForTheNextInit) {
    Load();
    VEXO::CResourcePath setsPath;
    {
        VEXO::OpenedNode setsNode = Node("sets");
        ASSERT_EQ(tree.GetAbsolutePath(setsNode.get(), setsPath), VEXO::RES_OK);
    }
    // The registry holds the same path with two remembered sets.
    VEXO::OpenedNode at;
    ASSERT_EQ(tree.OpenResource(".registry", at.out()), VEXO::RES_OK);
    for (unsigned level = 0;; ++level) {
        CText element;
        unsigned position = 0;
        if (setsPath.GetPathChunk(level, element, position) != VEXO::RES_OK) {
            break;
        }
        VEXO::OpenedNode next;
        if (at->OpenChild(CResourcePath(element), next.out()) != VEXO::RES_OK) {
            auto* made = new VEXO::CServerResource(CResourcePath(element), VEXO::CResource::RES_ENTRY,
                                                   VEXO::CResource::RES_DEFAULT);
            ASSERT_EQ(VEXO::AddChildAndOpen(static_cast<VEXO::CServerResource*>(at.get()), made),
                      VEXO::RES_OK);
            next = VEXO::OpenedNode(made);
        }
        at = std::move(next);
    }
    for (const char* name : {"morning", "evening"}) {
        VEXO::AddChild(
            static_cast<VEXO::CServerResource*>(at.get()),
            new VEXO::CServerResource(name, VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT));
    }
    at.Close();

    VEXO::CServerResource* partNode = sets->GetPartNode();
    partNode->Open();
    VEXO::OpenedNode held(partNode);
    ASSERT_EQ(sets->Unload(), VEXO::RES_OK);
    VEXO::OpenedNode gone;
    EXPECT_NE(partNode->OpenChild(CResourcePath("sets"), gone.out()), VEXO::RES_OK);
    ASSERT_EQ(sets->Init(SYSIMG_MEASURE_SETS, partNode, 0, {}, images.GetCurrentSysimg(), &images,
                         SYSIMG_TYPE_FIRST),
              VEXO::RES_OK);
    EXPECT_NE(sets->GetMeasureInstance("morning"), nullptr);
    EXPECT_NE(sets->GetMeasureInstance("evening"), nullptr);
    EXPECT_TRUE(Node("sets.morning"));
}

TEST_F(MeasureSetsTest, DamagedMeasurementRecordLeavesTheSetsWorking) {
    Bytes bad(20, 0);
    bad[0] = 1;
    bad[2] = 12;
    bad[4] = 36;
    bad[12] = 0x7F;  // a function header cut by the record's end
    Load(ImageFile({bad}));
    EXPECT_FALSE(Data().IsInserted());
    Spot(1).SetActive(true);
    const Bytes current = Record(Data());
    ASSERT_EQ(Write("copyFromActive", "after"), VEXO::RES_OK);
    EXPECT_EQ(Record(*sets->GetMeasureInstance("after")), current);
    // A damaged record handed to a set is refused whole.
    VEXO::CResourceValue value;
    value.SetType(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    value.Set(bad.data(), static_cast<unsigned>(bad.size()), VEXO::CResourceValue::COPY_OWN,
              records::kMeasureRecordVersion);
    EXPECT_EQ(sets->GetMeasureInstance("after")->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE),
              VEXO::ERR_BAD_DATA);
    EXPECT_EQ(Record(*sets->GetMeasureInstance("after")), current);
}

}  // namespace
