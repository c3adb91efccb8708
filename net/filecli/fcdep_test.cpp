// Dependency table: load faults, closure order, cycles, shared chains.
#include "net/filecli/fcdep.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// Builds the bytes of a table file: the constructor writes version word 0, and the calls chain so
// that a whole table reads as one expression.
struct TableBytes {
  std::vector<uint8_t> b;
  TableBytes() { Word(0); }
  TableBytes& Word(uint32_t v) {
    // Low byte first, as ReadWord expects: 0x101 becomes 1, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
      b.push_back((uint8_t)(v >> (8 * i)));
    return *this;
  }
  // The closing 0 is added here, so a 0 among deps would end the list early and turn the words
  // after it into the next record.
  TableBytes& Rec(uint32_t fileId, uint32_t baseId, std::initializer_list<uint32_t> deps = {}) {
    Word(fileId).Word(baseId);
    for (uint32_t d : deps)
      Word(d);
    return Word(0);
  }
};

std::vector<uint32_t> Bases(const CArray<FcDepPair>& list) {
  std::vector<uint32_t> out;
  for (const FcDepPair& p : list)
    out.push_back(p.baseId);
  return out;
}

// The table is shared by the whole process, so each test must leave it empty; otherwise the next
// load returns FCDEP_ERROR_LOADED. m_result stays null in tests without a closure, and deleting
// null does nothing.
class FcDep : public ::testing::Test {
 protected:
  void TearDown() override {
    FcDepFreeResult(m_result);
    FcDepClear();
  }
  // Every call in a test reuses m_result, so later calls also check that marks of an earlier
  // generation no longer count.
  std::vector<uint32_t> Closure(std::initializer_list<uint32_t> bases, bool noDeps = false, bool* ok = nullptr) {
    CArray<FcDepPair> list;
    for (uint32_t b : bases)
      list.Add({0, b});
    bool r = FcDepClosure(&list, &m_result, noDeps);
    if (ok)
      *ok = r;
    return Bases(list);
  }
  FcDepResult* m_result = nullptr;
};

// A = 1, B = 2, C = 3, D = 4; file ids are base ids + 0x100.
TableBytes Diamond() {
  TableBytes t;
  t.Rec(0x101, 1, {2, 3}).Rec(0x102, 2, {4}).Rec(0x103, 3, {4}).Rec(0x104, 4);
  return t;
}

TEST_F(FcDep, ClosureOrdersNeededFilesFirstAndOnce) {
  TableBytes t = Diamond();
  ASSERT_EQ(FcDepLoad((uint32_t)t.b.size(), t.b.data()), FCDEP_OK);
  // The walk uses a stack, so the dependency pushed last is expanded first: 1 pushes 2 and 3, 3
  // brings 4 out ahead of itself, then 2 finds 4 already emitted.
  EXPECT_EQ(Closure({1}), (std::vector<uint32_t>{4, 3, 2, 1}));
  // The result set is empty again between calls, and file ids come along.
  CArray<FcDepPair> list;
  list.Add({0, 2});
  ASSERT_TRUE(FcDepClosure(&list, &m_result, false));
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_EQ(list[0].fileId, 0x104u);
  EXPECT_EQ(list[1].fileId, 0x102u);
  EXPECT_EQ(Closure({1, 2}, true), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(Closure({77, 3, 99}), (std::vector<uint32_t>{4, 3}));  // unknown ids are left out
  EXPECT_EQ(Closure({3, 3}), (std::vector<uint32_t>{4, 3}));
  CArray<FcDepPair> all;
  FcDepGetAll(&all);
  EXPECT_EQ(Bases(all), (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST_F(FcDep, EmptyTableResolvesNothing) {
  TableBytes t;
  ASSERT_EQ(t.b.size(), 4u);
  // A version word alone is a valid table with no records.
  ASSERT_EQ(FcDepLoad(4, t.b.data()), FCDEP_OK);
  EXPECT_EQ(FcDepCount(), 0u);
  EXPECT_TRUE(Closure({1, 4097}).empty());
}

TEST_F(FcDep, FaultsGiveTheirCodeAndLeaveTheTableEmpty) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t code;
  };
  TableBytes good = Diamond();
  // Once the last word is cut below, the words are 0, 5, 6, 0, 7, 8: the second record has a full
  // head, but the bytes end where its list should start.
  std::vector<uint8_t> noEnd = TableBytes().Rec(5, 6).Word(7).Word(8).Word(9).b;
  noEnd.resize(noEnd.size() - 4);  // the last record's closing 0 is cut off
  std::vector<Case> cases = {
      {"empty", {}, FCDEP_ERROR_SHORT},
      {"three bytes", {0, 0, 0}, FCDEP_ERROR_SHORT},
      {"version only", {0, 0, 0, 0}, FCDEP_OK},
      {"bad version", {1, 0, 0, 0}, FCDEP_ERROR_VERSION},
      {"record head cut", TableBytes().Rec(5, 6).Word(7).b, FCDEP_ERROR_SHORT},
      {"file id 0", TableBytes().Rec(0, 6).b, FCDEP_ERROR_FILE_ID},
      {"base id 0", TableBytes().Rec(5, 0).b, FCDEP_ERROR_BASE_ID},
      {"no closing 0", noEnd, FCDEP_ERROR_NO_END},
      {"odd tail", [&] { auto b = good.b; b.push_back(1); return b; }(), FCDEP_ERROR_SHORT},
      {"duplicate", TableBytes().Rec(5, 6).Rec(7, 6).b, FCDEP_ERROR_DUPLICATE},
      {"missing dependency", TableBytes().Rec(5, 6, {8}).b, FCDEP_ERROR_MISSING},
      {"self cycle", TableBytes().Rec(5, 6, {6}).b, FCDEP_ERROR_CYCLE},
      {"long cycle", TableBytes().Rec(1, 1, {2}).Rec(2, 2, {3}).Rec(3, 3, {1}).Rec(4, 4, {1}).b, FCDEP_ERROR_CYCLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FcDepLoad((uint32_t)c.bytes.size(), c.bytes.data()), c.code);
    if (c.code) {
      EXPECT_EQ(FcDepCount(), 0u);
    }
    // Needed after the cases that load, since a table left behind would refuse the next one.
    FcDepClear();
  }
  // A loaded table is not loaded over.
  ASSERT_EQ(FcDepLoad((uint32_t)good.b.size(), good.b.data()), FCDEP_OK);
  // This refusal returns before the table is touched, so the four records stay.
  EXPECT_EQ(FcDepLoad((uint32_t)good.b.size(), good.b.data()), FCDEP_ERROR_LOADED);
  EXPECT_EQ(FcDepCount(), 4u);
}

// Level i has two records that both need level i + 1: without marks the
// closure would expand the bottom 2^40 times.
TEST_F(FcDep, SharedChainsAreExpandedOnce) {
  const uint32_t depth = 40;
  TableBytes t;
  for (uint32_t i = 0; i < depth; ++i) {
    uint32_t a = 10 + 2 * i, b = a + 1;
    if (i + 1 < depth) {
      t.Rec(a, a, {a + 2, b + 2});
      t.Rec(b, b, {a + 2, b + 2});
    } else {
      t.Rec(a, a);
      t.Rec(b, b);
    }
  }
  ASSERT_EQ(FcDepLoad((uint32_t)t.b.size(), t.b.data()), FCDEP_OK);
  std::vector<uint32_t> got = Closure({10});
  // All 80 records except 11, which shares the top level with 10 and is needed by none.
  ASSERT_EQ(got.size(), 2 * depth - 1);
  // Positions start at 1, so 0 means the id was not emitted.
  std::vector<size_t> pos(10 + 2 * depth);
  for (size_t i = 0; i < got.size(); ++i)
    pos[got[i]] = i + 1;
  for (uint32_t id = 10; id + 2 < 10 + 2 * depth; ++id)
    if (pos[id]) {
      // First id of the next level: 13 gives 10 + (3 / 2 + 1) * 2 = 14.
      uint32_t below = 10 + ((id - 10) / 2 + 1) * 2;
      EXPECT_LT(pos[below], pos[id]);
      EXPECT_LT(pos[below + 1], pos[id]);
    }
}

TEST_F(FcDep, PlainPairsIgnoreContentChecks) {
  TableBytes t;
  // FcDepLoad would refuse this table, for base id 6 named twice and 99 named by no record.
  t.Rec(5, 6, {99}).Rec(7, 6);
  CArray<FcDepPair> list;
  list.Add({1, 1});
  ASSERT_TRUE(FcDepParsePairs((uint32_t)t.b.size(), t.b.data(), &list));
  ASSERT_EQ(list.Count(), 3u);
  EXPECT_EQ(list[1].fileId, 5u);
  EXPECT_EQ(list[2].baseId, 6u);
  // Version word plus half a record head, a layout fault.
  uint8_t bad[] = {0, 0, 0, 0, 5, 0, 0, 0};
  EXPECT_FALSE(FcDepParsePairs(sizeof(bad), bad, &list));
  EXPECT_EQ(list.Count(), 3u);
}

}  // namespace
