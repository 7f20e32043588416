// Several threads open, create, delete, iterate and reload one tree while values are copied and read, so
// that ASan and TSan see the locking of nodes and values under real contention. Bounded by rounds, not time.

#include "tree_fixture.h"

#include <vexo/opened_node.h>
#include <vexo/streams.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace treetest;
using VEXO::CResourcePath;
using VEXO::OpenedNode;
using VEXO::RES_OK;

namespace {

constexpr int kRounds = 400;

// Runs every job on its own thread and joins them all.
void RunTogether(const std::vector<std::function<void()>>& jobs) {
    std::vector<std::thread> threads;
    threads.reserve(jobs.size());
    for (const auto& job : jobs) {
        threads.emplace_back(job);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

// Takes out the node when nobody else holds it, else closes it.
void DeleteOrClose(OpenedNode& node) {
    if (node->Delete() == RES_OK) {
        delete node.release();
    }
    node.Close();
}

}  // namespace

class TreeStress : public TreeFixture {
protected:
    OpenedNode OpenPath(const std::string& path) {
        OpenedNode node;
        tree.OpenResource(CResourcePath(path.c_str()), node.out());
        return node;
    }

    void Creator() {
        for (int round = 0; round < kRounds; ++round) {
            OpenedNode list = OpenPath(".cfg.list");
            OpenedNode entry;
            if (list->Create(entry.out()) == RES_OK && round % 2 != 0) {
                DeleteOrClose(entry);
            }
        }
    }

    void Deleter() {
        for (int round = 0; round < kRounds; ++round) {
            OpenedNode list = OpenPath(".cfg.list");
            OpenedNode child;
            if (list->OpenChild(round % 2 == 0 ? CResource::RES_FIRST_CHILD : CResource::RES_LAST_CHILD,
                                child.out()) == RES_OK) {
                DeleteOrClose(child);
            }
            if (round % 25 == 0) {
                list->DeleteAll();
            }
        }
    }

    void Iterator() {
        for (int round = 0; round < kRounds; ++round) {
            OpenedNode list = OpenPath(".cfg.list");
            OpenedNode node;
            list->OpenChild(CResource::RES_FIRST_CHILD, node.out());
            while (node) {
                CResourcePath name;
                node->GetName(name);
                OpenedNode next;
                node->Iterate(next.out());
                node = std::move(next);
            }
        }
    }

    void Opener() {
        for (int round = 0; round < kRounds; ++round) {
            const std::string path = ".cfg.list." + std::to_string(round % 8);
            if (OpenedNode entry = OpenPath(path)) {
                OpenedNode parent;
                entry->OpenParent(parent.out());
            }
            OpenedNode gain = OpenPath(".cfg.gain");
            gain->Set(CResourceValue(round % 100));
            VEXO::GetResourceValue(gain.get());
        }
    }

    void Reloader() {
        for (int round = 0; round < kRounds / 5; ++round) {
            const std::string text = ".cfg.list.r" + std::to_string(round % 4) +
                                     " entry\r\n.cfg.gain int32 " + std::to_string(round) +
                                     "\r\n.cfg.name text \"n" + std::to_string(round) + "\"\r\n";
            VEXO::CStringInputStream in(text);
            const OpenedNode start(tree.OpenRoot());
            tree.Reload(start.get(), in, 0, 0, nullptr, 0, nullptr);
        }
    }
};

TEST_F(TreeStress, OpenCreateDeleteIterateAndReloadTogether) {
    RunTogether({[this] { Creator(); }, [this] { Creator(); }, [this] { Deleter(); }, [this] { Iterator(); },
                 [this] { Opener(); }, [this] { Reloader(); }});
    // What is left is consistent: counting by iteration agrees with the child count.
    OpenedNode list = OpenPath(".cfg.list");
    int counted = 0;
    OpenedNode node;
    list->OpenChild(CResource::RES_FIRST_CHILD, node.out());
    while (node) {
        ++counted;
        EXPECT_EQ(node->GetOpenCount(), 1);
        OpenedNode next;
        node->Iterate(next.out());
        node = std::move(next);
    }
    EXPECT_EQ(counted, list->GetChildCount());
    EXPECT_EQ(list->DeleteAll(), RES_OK);
}

TEST_F(TreeStress, ValuesAreCopiedAndReadTogether) {
    static const char* const kAllowed[] = {"low", "mid", "high", nullptr};
    const CResourceValue shared("mid", kAllowed, CResourceValue::HINT_NONE, false);
    const CResourceValue block("0123456789", 10, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE, 3);
    auto reader = [&] {
        for (int round = 0; round < kRounds * 10; ++round) {
            char** allowed = nullptr;
            bool caseSensitive = true;
            ASSERT_EQ(shared.GetLimits(&allowed, caseSensitive), RES_OK);
            ASSERT_STREQ(allowed[2], "high");
            CResourceValue copy(shared);
            ASSERT_EQ(copy.Set("LOW"), RES_OK);
            ASSERT_STREQ(copy.GetAscii(), "low");
            CResourceValue bytes;
            bytes = block;
            ASSERT_EQ(bytes.Compare(block), 0);
            ASSERT_STREQ(shared.GetAsAscii().AsChar(), "mid");
        }
    };
    RunTogether({reader, reader, reader, reader});
}
