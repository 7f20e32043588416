#include <imagefile/measurement/marker_base.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <imagefile/vexo_rect.h>
#include <vexo/resource_path.h>

namespace {

// A marker with one payload field; every destruction is noted in a shared log by id.
class TestMarker : public CMarkerBase {
public:
    TestMarker(unsigned type, unsigned id, int payload, std::vector<unsigned>* deleted = nullptr)
        : mPayload(payload), mDeleted(deleted) {
        SetIdentity(type, id);
    }
    ~TestMarker() override {
        if (mDeleted != nullptr) {
            mDeleted->push_back(Id());
        }
    }
    void CopyContent(const CMarkerBase* other) override {
        const auto* src = static_cast<const TestMarker*>(other);
        CopyMarker(*src);
        mPayload = src->mPayload;
    }
    std::unique_ptr<CMarkerBase> AllocCopy() const override {
        auto copy = std::make_unique<TestMarker>(0, 0, 0, mDeleted);
        copy->CopyContent(this);
        return copy;
    }
    int mPayload;
    std::vector<unsigned>* mDeleted;
};

// Markers are named by one letter: type 1, id = the letter.
std::vector<CMarkerBase*> Fill(CMarkerBaseList& list, const std::string& ids, int payload,
                               std::vector<unsigned>* deleted = nullptr) {
    std::vector<CMarkerBase*> made;
    for (const char c : ids) {
        made.push_back(
            list.InsertMarker(std::make_unique<TestMarker>(1, static_cast<unsigned>(c), payload, deleted)));
    }
    return made;
}

std::string Ids(const CMarkerBaseList& list) {
    std::string ids;
    for (const CMarkerBase* m = list.GetMarkerList(); m != nullptr; m = m->GetNext()) {
        ids.push_back(static_cast<char>(m->Id()));
    }
    return ids;
}

CMarkerBase* Find(const CMarkerBaseList& list, char id) {
    bool active = false;
    return list.GetMarker(1, static_cast<unsigned>(id), active);
}

struct SyncCase {
    const char* source;
    const char* target;
    const char* kept;     // target markers that keep their objects
    const char* deleted;  // target markers destroyed, in order
};

class MarkerSyncTest : public ::testing::TestWithParam<SyncCase> {};

TEST_P(MarkerSyncTest, TargetTakesSourceOrderAndContentKeepingSharedObjects) {
    const SyncCase& c = GetParam();
    std::vector<unsigned> deleted;
    CMarkerBaseList source;
    CMarkerBaseList target;
    Fill(source, c.source, 7);
    const std::vector<CMarkerBase*> before = Fill(target, c.target, 1, &deleted);

    ASSERT_EQ(target.SyncActive(&source), VEXO::RES_OK);

    EXPECT_EQ(Ids(target), c.source);
    EXPECT_EQ(Ids(source), c.source);
    std::string gone;
    for (const unsigned id : deleted) {
        gone.push_back(static_cast<char>(id));
    }
    EXPECT_EQ(gone, c.deleted);
    const std::string kept = c.kept;
    for (const char id : std::string(c.source)) {
        const auto* marker = static_cast<const TestMarker*>(Find(target, id));
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->mPayload, 7) << id;
        EXPECT_NE(marker, Find(source, id)) << id;
        const auto old = std::string(c.target).find(id);
        if (kept.find(id) != std::string::npos) {
            EXPECT_EQ(marker, before[old]) << id;
        }
    }
    const CMarkerBase* tail = target.GetNextMarker(nullptr, true);
    EXPECT_TRUE(tail == nullptr || tail->GetNext() == nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkerSyncTest,
                         ::testing::Values(SyncCase{"", "ABC", "", "ABC"},         // empty source empties
                                           SyncCase{"ABC", "", "", ""},            // empty target fills
                                           SyncCase{"ABC", "BCD", "BC", "D"},      // copy at the head
                                           SyncCase{"AB", "CBA", "A", "CB"},       // B deleted, then copied
                                           SyncCase{"ABC", "ABC", "ABC", ""},      // same markers
                                           SyncCase{"ACE", "ABCDE", "ACE", "BD"},  // gaps removed
                                           SyncCase{"ABCD", "DCBA", "A", "DCB"},   // reversed
                                           SyncCase{"AXB", "AB", "AB", ""}));      // inserted in the middle

TEST(MarkerBaseList, SyncRefusesNullSourceAndIgnoresItself) {
    CMarkerBaseList list;
    Fill(list, "AB", 1);
    EXPECT_EQ(list.SyncActive(nullptr), VEXO::ERR_BAD_POINTER);
    EXPECT_EQ(list.SyncActive(&list), VEXO::RES_OK);
    EXPECT_EQ(Ids(list), "AB");
}

TEST(MarkerBaseList, DestructorDeletesEveryMarker) {
    std::vector<unsigned> deleted;
    {
        CMarkerBaseList list;
        Fill(list, "ABC", 1, &deleted);
    }
    EXPECT_EQ(deleted, (std::vector<unsigned>{'A', 'B', 'C'}));
}

TEST(MarkerBaseList, InsertBehindAtHeadOrAtTheEnd) {
    CMarkerBaseList list;
    const auto made = Fill(list, "AC", 1);
    list.InsertMarker(std::make_unique<TestMarker>(1, 'B', 1), made[0]);
    list.InsertMarker(std::make_unique<TestMarker>(1, 'H', 1), nullptr, true);
    list.InsertMarker(std::make_unique<TestMarker>(1, 'Z', 1));
    EXPECT_EQ(Ids(list), "HABCZ");

    // A marker of another list is no position in this one.
    CMarkerBaseList other;
    CMarkerBase* foreign = Fill(other, "Q", 1)[0];
    list.InsertMarker(std::make_unique<TestMarker>(1, 'E', 1), foreign);
    EXPECT_EQ(Ids(list), "HABCZE");
    EXPECT_EQ(Ids(other), "Q");
    EXPECT_EQ(list.InsertMarker(nullptr), nullptr);
}

TEST(MarkerBaseList, RemoveHandsTheMarkerBackUnlinked) {
    CMarkerBaseList list;
    const auto made = Fill(list, "ABC", 1);
    std::unique_ptr<CMarkerBase> b = list.RemoveMarker(made[1]);
    ASSERT_EQ(b.get(), made[1]);
    EXPECT_EQ(b->GetNext(), nullptr);
    EXPECT_EQ(Ids(list), "AC");
    EXPECT_EQ(list.RemoveMarker(made[0]).get(), made[0]);
    EXPECT_EQ(Ids(list), "C");
    EXPECT_EQ(list.RemoveMarker(b.get()), nullptr);
    EXPECT_EQ(Ids(list), "C");
}

TEST(MarkerBaseList, GetMarkerSearchesBehindAMarkerOfThisListOnly) {
    CMarkerBaseList list;
    // Two markers share (1, 'A') only to show where a search starts.
    const auto made = Fill(list, "ABA", 1);
    made[2]->SetActive(true);
    CMarkerBaseList other;
    const auto foreign = Fill(other, "B", 1);

    bool active = true;
    EXPECT_EQ(list.GetMarker(1, 'A', active), made[0]);
    EXPECT_FALSE(active);
    EXPECT_EQ(list.GetMarker(1, 'A', active, made[0]), made[2]);
    EXPECT_TRUE(active);
    EXPECT_EQ(list.GetMarker(1, 'A', active, foreign[0]), made[0]);
    EXPECT_FALSE(active);

    active = true;
    EXPECT_EQ(list.GetMarker(2, 'A', active), nullptr);
    EXPECT_TRUE(active);  // untouched without a hit
    EXPECT_EQ(list.GetMarker(1, 'B', active, made[1]), nullptr);
}

TEST(MarkerBaseList, NextMarkerFromNullGivesHeadOrLast) {
    CMarkerBaseList list;
    EXPECT_EQ(list.GetNextMarker(nullptr), nullptr);
    EXPECT_EQ(list.GetNextMarker(nullptr, true), nullptr);
    const auto one = Fill(list, "A", 1);
    EXPECT_EQ(list.GetNextMarker(nullptr, true), one[0]);
    const auto two = Fill(list, "B", 1);
    EXPECT_EQ(list.GetNextMarker(nullptr), one[0]);
    EXPECT_EQ(list.GetNextMarker(nullptr, true), two[0]);
    EXPECT_EQ(list.GetNextMarker(one[0]), two[0]);

    CMarkerBase* mine = nullptr;
    CMarkerBase* theirs = nullptr;
    auto change = CMarkerBaseList::CHANGE_CHANGED;
    EXPECT_EQ(list.GetNextDiff(&list, &mine, &theirs, change), VEXO::RES_OK);
    EXPECT_EQ(mine, nullptr);
    EXPECT_EQ(change, CMarkerBaseList::CHANGE_CHANGED);
}

TEST(MarkerBase, NewMarkerIsEmptyAndTheBaseHasNoGeometry) {
    TestMarker m(0, 0, 0);
    EXPECT_FALSE(m.IsActive());
    EXPECT_EQ(m.GetLabel()[0], L'\0');
    unsigned type = 9;
    unsigned id = 9;
    m.GetOwnerFunc(type, id);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(m.SetRescaleFactor(2.0, 0, 0), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(m.SetCrop(VEXO::CVexoRect()), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(m.SetRotate(90), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(m.SetFlip(1), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(m.SyncContent(VEXO::CResourcePath("registry")), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(m.SysimgTypeChanged(), VEXO::ERR_UNSUPPORTED);
}

TEST(MarkerBase, SettersReportChanges) {
    TestMarker m(1, 2, 0);
    EXPECT_TRUE(m.SetActive(true));
    EXPECT_FALSE(m.SetActive(true));
    EXPECT_TRUE(m.SetActive(false));

    EXPECT_FALSE(m.SetOwnerFunc(0, 0));
    EXPECT_TRUE(m.SetOwnerFunc(6, 0));
    EXPECT_TRUE(m.SetOwnerFunc(0, 3));
    EXPECT_FALSE(m.SetOwnerFunc(6, 3));
    unsigned type = 0;
    unsigned id = 0;
    m.GetOwnerFunc(type, id);
    EXPECT_EQ(type, 6u);
    EXPECT_EQ(id, 3u);

    EXPECT_TRUE(m.IsSameDef(&m));
    TestMarker sameDef(1, 2, 5);
    TestMarker otherId(1, 3, 0);
    TestMarker otherType(2, 2, 0);
    EXPECT_TRUE(m.IsSameDef(&sameDef));
    EXPECT_FALSE(m.IsSameDef(&otherId));
    EXPECT_FALSE(m.IsSameDef(&otherType));
    EXPECT_FALSE(m.IsSameDef(nullptr));
}

TEST(MarkerBase, LabelKeepsThirtyTwoCharactersAndTerminates) {
    TestMarker m(1, 1, 0);
    const std::wstring forty(40, L'x');
    EXPECT_EQ(m.SetLabel(forty.c_str()), VEXO::RES_OK);
    EXPECT_EQ(std::wstring(m.GetLabel()), std::wstring(32, L'x'));
    EXPECT_EQ(m.GetLabel()[CMarkerBase::kMaxLabel], L'\0');

    m.SetLabel(L"ab");
    EXPECT_EQ(std::wstring(m.GetLabel()), L"ab");
    for (unsigned i = 2; i <= CMarkerBase::kMaxLabel; ++i) {
        EXPECT_EQ(m.GetLabel()[i], L'\0') << i;  // the rest is cleared, not the old text
    }
    m.SetLabel(nullptr);
    EXPECT_EQ(m.GetLabel()[0], L'\0');
}

}  // namespace
