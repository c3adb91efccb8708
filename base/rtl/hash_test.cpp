/*
 * Exercises the intrusive hash table through small node types that embed their own link, so the
 * table chains nodes that the tests own. Fixed cases cover name lookup, growth and pair keys. A
 * seeded random run compares adds, finds and removes with a std::multimap, and the death tests pin
 * the checks on the slot count.
 */
#include "base/rtl/hash.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct Entry : CHashStrKeyCopy {
  explicit Entry(const wchar_t* name, int value = 0) : CHashStrKeyCopy(name), value(value) {}
  int value;
  CHashLink m_link;
};

struct Node {
  uint32_t id;
  CHashLink m_link;
};

}  // namespace

TEST(Hash, FindsNamesIgnoringCase) {
  HASH_DECLARE(Entry, m_link) table;
  Entry abc(L"ABC", 1), other(L"abd", 2);
  table.AddStr(&abc);
  table.AddStr(&other);
  EXPECT_EQ(table.FindStrI(L"abc"), &abc);
  EXPECT_EQ(table.FindStrI(L"aBd"), &other);
  // The longer name shares the prefix "abc", so a comparison that stopped at the stored length
  // would match wrongly.
  EXPECT_EQ(table.FindStrI(L"abcd"), nullptr);
  table.Remove(&abc);
  EXPECT_EQ(table.FindStrI(L"abc"), nullptr);
  EXPECT_EQ(table.Head(), &other);
}

TEST(Hash, GrowsUpToItsMaximumAndKeepsInsertionOrder) {
  HASH_DECLARE(Node, m_link) table(16);
  table.SetSlotCount(2);
  std::vector<std::unique_ptr<Node>> nodes;
  // Hashes that all land in slot 0 force growth while doubling is allowed.
  for (uint32_t i = 0; i < 40; ++i) {
    nodes.push_back(std::make_unique<Node>(Node{i, {}}));
    // Multiples of 64 have six zero low bits, while 16 slots need only four, so no growth step can
    // spread these nodes out.
    table.Add(nodes.back().get(), i * 64);
    EXPECT_LE(table.HashTableSlotCount(), 16u);
  }
  // At its maximum the table goes on chaining.
  EXPECT_EQ(table.HashTableSlotCount(), 16u);
  // Serves as both the order check and the count: ending at 40 shows that no node was lost when
  // the table grew.
  uint32_t expected = 0;
  for (Node* node = table.Head(); node; node = table.Next(node))
    EXPECT_EQ(node->id, expected++);
  EXPECT_EQ(expected, 40u);
  for (uint32_t i = 0; i < 40; ++i)
    EXPECT_EQ(table.FindFirst(i * 64), nodes[i].get());
  // A node deleted while in the table leaves it.
  nodes[5].reset();
  EXPECT_EQ(table.FindFirst(5 * 64), nullptr);
}

TEST(Hash, RandomOperationsMatchModel) {
  std::mt19937 rng(99);
  HASH_DECLARE(Node, m_link) table(4096);
  // A multimap keeps equal keys in insertion order, the same order expected from FindFirst and
  // FindNext.
  std::multimap<uint32_t, Node*> model;
  // Removed nodes stay here too, so the last loop can check every link ever used. The unique_ptr
  // keeps node addresses fixed while the vector grows.
  std::vector<std::unique_ptr<Node>> owned;
  for (int step = 0; step < 20000; ++step) {
    uint32_t hash = rng() % 3000;  // equal hashes happen
    // Two steps in three add, so the table keeps growing while removals go on.
    if (rng() % 3) {
      owned.push_back(std::make_unique<Node>(Node{(uint32_t)owned.size(), {}}));
      table.Add(owned.back().get(), hash);
      model.insert({hash, owned.back().get()});
    } else {
      auto range = model.equal_range(hash);
      Node* first = table.FindFirst(hash);
      if (range.first == range.second) {
        ASSERT_EQ(first, nullptr);
        continue;
      }
      // Nodes with one hash come back in insertion order.
      for (auto it = range.first; it != range.second; ++it, first = table.FindNext(first))
        ASSERT_EQ(first, it->second);
      ASSERT_EQ(first, nullptr);
      // Takes the oldest of the equal hashes, so later lookups must start at the next one.
      table.Remove(range.first->second);
      model.erase(range.first);
    }
  }
  EXPECT_GT(table.HashTableSlotCount(), 256u);
  size_t count = 0;
  for (Node* node = table.Head(); node; node = table.Next(node))
    ++count;
  EXPECT_EQ(count, model.size());
  table.HashTableDestroy();
  EXPECT_EQ(table.Head(), nullptr);
  for (auto& node : owned)
    EXPECT_FALSE(node->m_link.m_linkToFull.IsLinked());
}

TEST(HashDeathTest, SlotCountMustBeAPowerOfTwo) {
  HASH_DECLARE(Node, m_link) table;
  // 12 & 11 is 8, not zero. The next case, 1, passes this test because 1 & 0 is 0, and needs the
  // lower bound.
  EXPECT_DEATH(table.SetSlotCount(12), "!\\(count & \\(count - 1\\)\\)");
  EXPECT_DEATH(table.SetSlotCount(1), "count >= 2");
}

// Pair keys: the hashes from gen_hashbytes.py's hash_bytes over the two
// words little-endian; lookups match both words, not the hash alone.
struct PairNode {
  uint32_t  key[2];
  CHashLink link;
};
TEST(Hash, PairKeys) {
  const struct {
    uint32_t a, b, hash;
  } vectors[] = {{0, 0, 0x80DAAB79}, {1, 2, 0x8FA73D0C}, {0xFFFFFFFF, 5, 0xE70BFBEF},
                 {0xFFFFFFFF, 0xFFFFFFFD, 0x8ECB76F5}, {15, 31, 0xFA5F26B2}};
  for (const auto& v : vectors) {
    const uint32_t key[2] = {v.a, v.b};
    EXPECT_EQ(HashKey8(key), v.hash) << v.a << "," << v.b;
  }
  CHashTable<PairNode, &PairNode::link> table;
  table.SetSlotCount(2);
  // Added first under (3, 2)'s hash: a lookup by hash alone would find it.
  PairNode       impostor{{100, 100}, {}};
  const uint32_t probe[2] = {3, 2};
  table.Add(&impostor, HashKey8(probe));
  PairNode nodes[40];
  // Fills a grid of keys (0..7, 0..4). Key (3, 2) is node 19, added after the impostor with the
  // same hash.
  for (uint32_t i = 0; i < 40; ++i) {
    nodes[i].key[0] = i % 8;
    nodes[i].key[1] = i / 8;
    table.Add(&nodes[i], HashKey8(nodes[i].key));
  }
  for (uint32_t i = 0; i < 40; ++i)
    EXPECT_EQ(HashTableFindKey8(table, nodes[i].key), &nodes[i]) << i;
  // The first two keys lie just outside the grid. The third is the impostor's own key, which sits
  // in the table under another key's hash and so must not be found.
  const uint32_t missing[][2] = {{8, 0}, {0, 5}, {100, 100}};
  for (const auto& k : missing)
    EXPECT_EQ(HashTableFindKey8(table, k), nullptr) << k[0] << "," << k[1];
}
