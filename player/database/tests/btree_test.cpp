// The B-tree of key records over both node stores.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "TestEnv.h"
#include "bytes/ByteReader.h"
#include "bytes/ByteWriter.h"
#include "database/BTree.h"
#include "database/DbLog.h"
#include "foundation/File.h"

namespace {
TKeyEntry Key(const std::string& name, uint32_t id = 0) {
    TKeyEntry k;
    k.SetName(name);
    k.Id = id;
    return k;
}

// Zero padding to five digits makes name order equal number order, so Name(i) stands at position i
// when names are inserted without gaps.
std::string Name(int i) {
    char b[16];
    std::snprintf(b, sizeof(b), "k%05d", i);
    return b;
}

// Empties the log as it reads it, so a later check sees just the messages written since the last
// call.
std::string TakeLog() {
    const std::string s = DbErrorStream().str();
    DbErrorStream().str("");
    return s;
}

const TKeyNode& Node(MTREE<TKeyEntry>& t, uint32_t handle) {
    return *static_cast<const TKeyNode*>(t.Store().GetNode(handle));
}
}  // namespace

// A node holds 64 records. The 65th insert splits the full root into 32 + 1 + 32, with record 32
// moving up as the separator. Removing one leaves 31 + 1 + 32 = 64, which fits a single node
// again, so the tree shrinks back to one level.
TEST(BTree, SixtyFiveRecordsSplitTheRootOnceAndOneDeletionMergesThemBack) {
    MTREE<TKeyEntry> t;
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(t.Insert(Key(Name(i)), kFindLast));
    EXPECT_EQ(Node(t, t.Root()).Count, 64);
    ASSERT_TRUE(t.Insert(Key(Name(64)), kFindLast));
    const TKeyNode& root = Node(t, t.Root());
    // Unary plus hands the macro a copied value: it takes its arguments by reference, and a packed
    // field may be unaligned.
    ASSERT_EQ(+root.Count, 1);
    EXPECT_EQ(+Node(t, root.Links[0].Handle).Count, 32);
    EXPECT_EQ(+Node(t, root.Links[1].Handle).Count, 32);
    EXPECT_EQ(+root.Links[0].Count, 32u);
    EXPECT_EQ(+root.Links[1].Count, 32u);
    EXPECT_EQ(root.Records[0].GetName(), Name(32));
    EXPECT_TRUE(t.Check());

    TKeyEntry removed;
    ASSERT_TRUE(t.RemoveAt(10, &removed));
    EXPECT_EQ(removed.GetName(), Name(10));
    const TKeyNode& merged = Node(t, t.Root());
    EXPECT_EQ(+merged.Count, 64);
    // A zero first handle marks the root as a leaf again.
    EXPECT_EQ(+merged.Links[0].Handle, 0u);
    EXPECT_EQ(t.Count(), 64u);
    EXPECT_TRUE(t.Check());
}

// "a" takes position 0, so the three equal names land on 1, 2 and 3 and each position equals its
// identifier.
TEST(BTree, EqualNamesKeepInsertionOrderAndFindModesPickFirstOrLast) {
    MTREE<TKeyEntry> t;
    t.Insert(Key("a"), kFindLast);
    for (uint32_t id = 1; id <= 3; ++id) {
        uint32_t pos = 0;
        ASSERT_TRUE(t.Insert(Key("m", id), kFindLast, &pos));
        EXPECT_EQ(pos, id);
    }
    t.Insert(Key("z"), kFindLast);
    TKeyEntry found;
    uint32_t pos = 0;
    ASSERT_TRUE(t.Find("m", kFindFirst, &found, &pos));
    EXPECT_EQ(+found.Id, 1u);
    EXPECT_EQ(pos, 1u);
    ASSERT_TRUE(t.Find("m", kFindLast, &found, &pos));
    EXPECT_EQ(+found.Id, 3u);
    EXPECT_EQ(pos, 3u);
    // Any of the three equal records is a correct answer here, so the name is checked and the
    // position is not.
    ASSERT_TRUE(t.Find("m", kFindAny, &found));
    EXPECT_EQ(found.GetName(), "m");
    // Mode 0 and the negative modes insert before the first equal name.
    ASSERT_TRUE(t.Insert(Key("m", 9), kFindFirst, &pos));
    EXPECT_EQ(pos, 1u);
}

TEST(BTree, FindModesAroundAMissingName) {
    MTREE<TKeyEntry> t;
    // Positions are b 0, d 1, d 2, f 3. The missing "c" falls between 0 and 1, so the modes that
    // accept a neighbour give 1 after it and 0 before it. The doubled "d" tells first from last:
    // the neighbours outside the pair are 0 and 3.
    for (const char* n : {"b", "d", "d", "f"}) t.Insert(Key(n), kFindLast);
    struct Case {
        const char* name;
        int mode;
        bool found;
        uint32_t pos;
    } cases[] = {
        {"c", kFindLastOrAfter, true, 1},   {"c", kFindFirstOrBefore, true, 0}, {"c", kFindAny, false, 0},
        {"c", kFindFirst, false, 0},        {"c", kFindLast, false, 0},         {"d", kFindBefore, true, 0},
        {"d", kFindAfter, true, 3},         {"d", kFindLastOrAfter, true, 2},   {"d", kFindFirstOrBefore, true, 1},
        {"a", kFindFirstOrBefore, false, 0}, {"g", kFindLastOrAfter, false, 0}, {"b", kFindBefore, false, 0},
        {"f", kFindAfter, false, 0},
    };
    for (const Case& c : cases) {
        uint32_t pos = 99;
        EXPECT_EQ(t.Find(c.name, c.mode, nullptr, &pos), c.found) << c.name << " " << c.mode;
        // A failed find is checked for its result alone; the position it leaves behind is not
        // fixed by this test.
        if (c.found) {
            EXPECT_EQ(pos, c.pos) << c.name << " " << c.mode;
        }
    }
}

// With one record, 1 is the first position past the end and -1 the first before the start. A
// refused read must leave the caller's record as it was.
TEST(BTree, PositionOutOfRangeIsAParameterError) {
    MTREE<TKeyEntry> t;
    t.Insert(Key("a"), kFindLast);
    TakeLog();
    TKeyEntry k = Key("unchanged");
    EXPECT_FALSE(t.GetKeyEntry(1, k));
    EXPECT_EQ(k.GetName(), "unchanged");
    EXPECT_EQ(TakeLog(), "#ERR> PARA_ERR: index-parameter '1' out of range\n");
    EXPECT_FALSE(t.SetKeyEntry(-1, k));
    EXPECT_EQ(t.Count(), 1u);
}

TEST(BTree, NamesFollowTheGermanOrder) {
    MTREE<TKeyEntry> t;
    for (const char* n : {"Zebra", "Äpfel", "apfel", "Bär", "Baer"}) t.Insert(Key(n), kFindLast);
    std::vector<std::string> got;
    for (uint32_t i = 0; i < t.Count(); ++i) {
        TKeyEntry k;
        t.GetKeyEntry(i, k);
        got.emplace_back(k.GetName());
    }
    // A stable sort leaves a list that is already in order unchanged, so equality shows that the
    // tree's order agrees with CompareKeyNames without spelling out where each umlaut form
    // belongs.
    std::vector<std::string> want = got;
    std::stable_sort(want.begin(), want.end(), [](const std::string& a, const std::string& b) {
        return CompareKeyNames(a, b) < 0;
    });
    EXPECT_EQ(got, want);
    EXPECT_EQ(got.back(), "Zebra");
}

// The 64 records fill the root, so the next insert has to split it and needs new nodes. The
// allocation must fail before any record is moved, or the count and the check afterwards would
// show a half-done split.
TEST(BTree, FailedAllocationLeavesTheTreeAsItWas) {
    BT_MBASE store;
    MTREE<TKeyEntry> t(store);
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(t.Insert(Key(Name(i)), kFindLast));
    // 0 makes the very next allocation fail; -1 below lets allocations succeed again.
    store.FailAfter = 0;
    TakeLog();
    EXPECT_FALSE(t.Insert(Key(Name(99)), kFindLast));
    EXPECT_NE(TakeLog().find("#ERR> NOMEM_ERR: new char[5270] failed"), std::string::npos);
    store.FailAfter = -1;
    EXPECT_EQ(t.Count(), 64u);
    EXPECT_TRUE(t.Check());
    EXPECT_TRUE(t.Insert(Key(Name(99)), kFindLast));
    t.Clear();
}

// Random inserts, deletions and finds against a multimap; every rank and
// subtree count is checked as the tree changes.
void RandomAgainstModel(MTREE<TKeyEntry>& t, unsigned seed, int steps) {
    // ASSERT macros return from this function alone, so a failure is recorded but the calling test
    // goes on. A fixed seed repeats the same operations in every run.
    std::mt19937 rng(seed);
    // The model orders by the same comparison as the tree, so names that compare equal are
    // duplicates in both.
    std::multimap<std::string, uint32_t, bool (*)(const std::string&, const std::string&)> model(
        [](const std::string& a, const std::string& b) { return CompareKeyNames(a, b) < 0; });
    uint32_t nextId = 1;
    auto rankOf = [&](auto it) { return uint32_t(std::distance(model.begin(), it)); };
    for (int step = 0; step < steps; ++step) {
        // Of ten draws, 0 to 5 insert, 6 to 8 remove and 9 finds, so the tree grows by about three
        // records in ten steps and soon needs several nodes. An empty model forces an insert,
        // which also keeps the modulo in the removal branch from dividing by zero.
        const int op = int(rng() % 10);
        const std::string name = Name(int(rng() % 400));
        if (op < 6 || model.empty()) {
            uint32_t pos = 0;
            ASSERT_TRUE(t.Insert(Key(name, nextId), kFindLast, &pos));
            // The upper_bound hint places the pair after the last equal name, matching an insert
            // with kFindLast; ranks could not be compared otherwise.
            auto it = model.insert(model.upper_bound(name), {name, nextId});
            ASSERT_EQ(pos, rankOf(it));
            ++nextId;
        } else if (op < 9) {
            const uint32_t i = uint32_t(rng() % model.size());
            TKeyEntry removed;
            ASSERT_TRUE(t.RemoveAt(i, &removed));
            auto it = std::next(model.begin(), i);
            ASSERT_EQ(+removed.Id, it->second);
            model.erase(it);
        } else {
            uint32_t pos = 0;
            TKeyEntry k;
            const bool found = t.Find(name, kFindFirst, &k, &pos);
            auto it = model.find(name);
            // find may return any of several equal names, while kFindFirst promises the first, so
            // the iterator is moved to the lower bound.
            if (it != model.end()) it = model.lower_bound(name);
            ASSERT_EQ(found, it != model.end());
            if (found) {
                ASSERT_EQ(pos, rankOf(it));
            }
        }
        ASSERT_EQ(t.Count(), model.size());
        if (step % 97 == 0) {
            std::string fault;
            ASSERT_TRUE(t.Check(&fault)) << fault;
        }
    }
    std::string fault;
    ASSERT_TRUE(t.Check(&fault)) << fault;
    // Walks both in order, so the identifiers also prove the order among equal names, which the
    // names alone could not show.
    uint32_t i = 0;
    for (const auto& [name, id] : model) {
        TKeyEntry k;
        ASSERT_TRUE(t.GetKeyEntry(i++, k));
        ASSERT_EQ(+k.Id, id);
    }
}

TEST(BTree, RandomOperationsMatchAMultimapInMemory) {
    MTREE<TKeyEntry> t;
    RandomAgainstModel(t, 7, 6000);
}

// Lists the identifiers in tree order; two trees with equal lists hold the same records in the
// same sequence.
std::vector<uint32_t> Ids(MTREE<TKeyEntry>& t) {
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < t.Count(); ++i) {
        TKeyEntry k;
        EXPECT_TRUE(t.GetKeyEntry(i, k));
        ids.push_back(k.Id);
    }
    return ids;
}

TEST(BTree, RandomOperationsMatchAMultimapInAFileAndReopenReadOnly) {
    const std::string path = (testenv::MakeDir("fbase") / "index.bt").string();
    std::vector<uint32_t> before;
    {
        BT_FBASE store;
        ASSERT_TRUE(store.Open(path, 2));
        MTREE<TKeyEntry> t(store);
        RandomAgainstModel(t, 11, 5000);
        before = Ids(t);
        EXPECT_TRUE(store.Close());
    }
    BT_FBASE again;
    ASSERT_TRUE(again.Open(path, 3));
    MTREE<TKeyEntry> t(again);
    EXPECT_EQ(Ids(t), before);
    std::string fault;
    EXPECT_TRUE(t.Check(&fault)) << fault;
    EXPECT_TRUE(again.Close());
}

TEST(BTree, TinyCacheAndWriteThroughGiveTheSameRanks) {
    const std::string path = (testenv::MakeDir("fbase-tiny") / "index.bt").string();
    // A cache limit of 1 is smaller than any node, so no node can stay cached and each access goes
    // through the file. BytesCached is checked at the end for that reason.
    BT_FBASE store(int16_t(sizeof(TKeyNode)), 1, 3, true);
    ASSERT_TRUE(store.Open(path, 1));
    MTREE<TKeyEntry> t(store);
    RandomAgainstModel(t, 11, 1500);
    MTREE<TKeyEntry> inMemory;
    // The same seed and step count replay the same operations, so the identifiers of both trees
    // must match one for one.
    RandomAgainstModel(inMemory, 11, 1500);
    EXPECT_EQ(Ids(t), Ids(inMemory));
    EXPECT_EQ(store.BytesCached, 0);
    EXPECT_TRUE(store.Close());
}

TEST(BTree, FileStoreExtendsByPagesAndReusesFreedPages) {
    const std::string path = (testenv::MakeDir("fbase-ext") / "ext.bt").string();
    // The third argument, 4, is the number of pages added at a time. The first node extends the
    // empty file to pages 1 to 4 and takes the highest; 3, 2 and 1 then come off the free list.
    BT_FBASE store(int16_t(sizeof(TKeyNode)), 1 << 20, 4, false);
    ASSERT_TRUE(store.Open(path, 2));
    uint32_t handle = 0;
    void* first = store.NewNode(handle);
    ASSERT_TRUE(first);
    EXPECT_EQ(handle, 4u);
    store.ReleaseNode(first, true);
    const uint32_t n = store.PageCount();
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(store.AllocPage(), 3u);
    EXPECT_EQ(store.AllocPage(), 2u);
    EXPECT_EQ(store.AllocPage(), 1u);
    // The free list is empty now, so the file grows from 4 to 8 pages: page 8 is handed out and 7
    // heads the list.
    EXPECT_EQ(store.AllocPage(), n + 4);
    EXPECT_EQ(store.FreeHead(), int32_t(n + 3));
    // A freed page goes to the head of the list, so the next allocation returns it ahead of 7.
    EXPECT_TRUE(store.FreePage(2));
    EXPECT_EQ(store.AllocPage(), 2u);
    EXPECT_TRUE(store.Close());
}

TEST(BTree, DamagedIndexFilesFail) {
    const auto dir = testenv::MakeDir("fbase-bad");
    const std::string path = (dir / "bad.bt").string();
    {
        BT_FBASE store;
        ASSERT_TRUE(store.Open(path, 2));
        MTREE<TKeyEntry> t(store);
        for (int i = 0; i < 100; ++i) t.Insert(Key(Name(i)), kFindLast);
        ASSERT_TRUE(store.Close());
    }
    TakeLog();
    // The node size given here differs from the one stored in the file's header, so opening must
    // fail before a page is read.
    BT_FBASE wrongSize(100);
    EXPECT_FALSE(wrongSize.Open(path, 3));
    EXPECT_EQ(TakeLog(), "#ERR> SIZEINFO_ERR: mismatched size-information in indexfile\n");

    BT_FBASE twice;
    ASSERT_TRUE(twice.Open(path, 3));
    EXPECT_FALSE(twice.Open(path, 3));
    EXPECT_EQ(TakeLog(), "#ERR> STATUS_ERR: indexfile already open\n");
    twice.Close();
    BT_FBASE none;
    EXPECT_FALSE(none.Open((dir / "missing.bt").string(), 0));
    EXPECT_NE(TakeLog().find("#ERR> OPEN_ERR: open('"), std::string::npos);

    // A page claiming 65 records, and a link past the file's pages.
    std::string bytes;
    {
        TFile f;
        f.OpenNative(path, TFile::ReadOnly);
        bytes.resize(size_t(f.Length()));
        f.Read(bytes.data(), bytes.size());
    }
    const uint32_t root = plat::ByteReader(bytes).U32At(6);
    // Pages are numbered from 1 and follow the 14-byte header, so page 1 starts at byte 14. The
    // root number itself stands at byte 6, after the 2-byte node size and the 4-byte free-list
    // head.
    const size_t rootAt = 14 + size_t(root - 1) * sizeof(TKeyNode);
    std::string tooMany = bytes;
    // Overwrites the low byte of the record count, one more than the 64 a node can hold.
    tooMany[rootAt] = 65;
    std::string outside = bytes;
    // The links follow the 2-byte count and 64 records of 74 bytes, so this is the handle of the
    // root's first link. With 100 records the root has children, and reading position 0 must
    // follow that link.
    plat::StoreLe32(reinterpret_cast<uint8_t*>(outside.data()) + rootAt + 2 + 64 * 74, 999);
    for (const std::string& damaged : {tooMany, outside}) {
        const std::string p = testenv::WriteFile("fbase-bad/damaged.bt", damaged).string();
        BT_FBASE store;
        // Opening still succeeds, since the header is intact; the damage comes to light when a
        // node is read.
        ASSERT_TRUE(store.Open(p, 3));
        MTREE<TKeyEntry> t(store);
        TKeyEntry k;
        EXPECT_FALSE(t.GetKeyEntry(0, k));
        EXPECT_NE(TakeLog().find("#ERR> INTERNAL_ERR: damaged index-data in indexfile"), std::string::npos);
        store.Close();
    }
}

namespace {
// An index file of one leaf page holding two key records, assembled from the
// on-file table: header (i16 node size, i32 free-list head, u32 root, u32
// count), then the page (i16 count, 64 records of name[64], u32 reference,
// u32 id, carry byte, loaded byte, then 65 links of u32 handle, u32 count).
std::string TwoRecordIndexFile() {
    std::string b;
    auto bytes = [&](std::initializer_list<int> v) {
        for (int x : v) b.push_back(char(x));
    };
    auto name = [&](const char* n) {
        std::string s(n);
        // Pads the name with zero bytes to its full 64-byte field, so the fields after it keep
        // their offsets.
        s.resize(64, '\0');
        b += s;
    };
    // The node size bytes 8A 14 read as 0x148A = 5258, which is 2 + 64 * 74 + 65 * 8. Then come an
    // empty free list, root page 1 and a count of 2.
    bytes({0x8A, 0x14, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0});
    bytes({2, 0});
    name("Alpha");
    bytes({0x44, 0x33, 0x22, 0x11, 0x0D, 0x0C, 0x0B, 0x0A, 0x7E, 0});
    name("Beta");
    bytes({0, 0, 0, 0, 0x04, 0x03, 0x02, 0x01, 0, 0});
    // Fills the 62 unused records and the 65 links; a zero first handle makes the page a leaf.
    b.append(62 * 74 + 65 * 8, '\0');
    return b;
}

std::string ReadAll(const std::string& path) {
    TFile f;
    // An unreadable file gives an empty string, which then fails the comparison with the fixture.
    if (!f.OpenNative(path, TFile::ReadOnly)) return {};
    std::string bytes(size_t(f.Length()), '\0');
    f.Read(bytes.data(), bytes.size());
    return bytes;
}
}  // namespace

// The fields come from the file's byte order, not the host's: a host-order
// copy of the header or a node reads other numbers on a big-endian machine.
TEST(BTree, IndexFileFieldsAreLittleEndianAndWriteBackByteForByte) {
    const std::string fixture = TwoRecordIndexFile();
    ASSERT_EQ(fixture.size(), 14 + kKeyNodeSize);
    const std::string path = testenv::WriteFile("fbase-fixture/two.bt", fixture).string();
    {
        BT_FBASE store;
        ASSERT_TRUE(store.Open(path, 3));
        MTREE<TKeyEntry> t(store);
        ASSERT_EQ(t.Count(), 2u);
        EXPECT_EQ(t.Root(), 1u);
        TKeyEntry k;
        ASSERT_TRUE(t.GetKeyEntry(0, k));
        EXPECT_EQ(k.GetName(), "Alpha");
        EXPECT_EQ(k.RecordRef, 0x11223344u);
        EXPECT_EQ(k.Id, 0x0A0B0C0Du);
        EXPECT_EQ(k.Carry, 0x7E);
        ASSERT_TRUE(t.GetKeyEntry(1, k));
        EXPECT_EQ(k.GetName(), "Beta");
        EXPECT_EQ(k.Id, 0x01020304u);
        EXPECT_TRUE(store.Close());
    }
    // The same records inserted into a new file give the same bytes.
    const std::string again = (testenv::MakeDir("fbase-fixture") / "again.bt").string();
    {
        BT_FBASE store;
        ASSERT_TRUE(store.Open(again, 2));
        MTREE<TKeyEntry> t(store);
        // Whole files are compared, so unused records and links must be written as zeros too, and
        // the new file may hold no more than one page.
        TKeyEntry alpha = Key("Alpha", 0x0A0B0C0D);
        alpha.RecordRef = 0x11223344;
        alpha.Carry = 0x7E;
        ASSERT_TRUE(t.Insert(alpha, kFindLast));
        ASSERT_TRUE(t.Insert(Key("Beta", 0x01020304), kFindLast));
        EXPECT_TRUE(store.Close());
    }
    EXPECT_EQ(ReadAll(again), fixture);

    // A node converted on its own: the page bytes and back.
    TKeyNode node;
    const std::span<const uint8_t> page(reinterpret_cast<const uint8_t*>(fixture.data()) + 14, kKeyNodeSize);
    ReadKeyNode(page, node);
    EXPECT_EQ(node.Count, 2);
    EXPECT_EQ(uint32_t{node.Records[0].RecordRef}, 0x11223344u);  // a packed field: by value
    // The 0xEE filling shows up any byte that WriteKeyNode leaves unwritten, since zeros could
    // pass for correct padding.
    std::vector<uint8_t> out(kKeyNodeSize, 0xEE);
    WriteKeyNode(node, out);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), page.begin()));
}
