/*
 * Checks the B-tree by looking straight at its nodes as well as through its calls. CheckTree
 * recurses from the root and returns the item count, which the tests compare with the number they
 * expect, while Walk collects what the iterator returns. A randomized run keeps a multiset in step
 * with the tree and compares the two. The death tests cover the rule that a tree stays unchanged
 * while an iterator runs.
 */
#include "base/rtl/btree.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace {

struct Item {
  uint32_t key;
  uint32_t serial;  // tells equal keys apart
};

int CompareKey(const void* key, const void* item, void*) {
  uint32_t a = static_cast<const Item*>(key)->key, b = static_cast<const Item*>(item)->key;
  return a < b ? -1 : a > b ? 1 : 0;
}

// Node fill, key order and equal depth of every leaf; returns the item count.
size_t CheckNode(const BTreeNode* node, bool root, int depth, int* leafDepth, const Item** prev) {
  if (!root) {
    EXPECT_GE(node->count, (uint32_t)BTREE_MIN_ITEMS);
  }
  EXPECT_GE(node->count, 1u);
  EXPECT_LE(node->count, (uint32_t)BTREE_MAX_ITEMS);
  size_t items = node->count;
  // Child i is visited before item i + 1, so items are met in ascending order. prev is shared by
  // the whole recursion, which lets the comparison cross node borders.
  for (uint32_t i = 0; i <= node->count; ++i) {
    if (node->child[i])
      items += CheckNode(node->child[i], false, depth + 1, leafDepth, prev);
    else if (i == 0) {
      // The first leaf reached sets the depth, since -1 means none is known yet; later leaves must
      // match it.
      if (*leafDepth < 0) *leafDepth = depth;
      EXPECT_EQ(*leafDepth, depth);
    }
    if (i < node->count) {
      const Item* item = static_cast<const Item*>(node->item[i + 1]);
      if (*prev) {
        EXPECT_LE((*prev)->key, item->key);
      }
      *prev = item;
    }
  }
  return items;
}

size_t CheckTree(const BTree& tree) {
  if (!tree.m_root)
    return 0;
  int leafDepth = -1;
  const Item* prev = nullptr;
  return CheckNode(tree.m_root, true, 0, &leafDepth, &prev);
}

// Running until none is returned also ends the iterator, so the tree's iterator count is back to 0
// and the tree may change again.
std::vector<Item> Walk(BTree* tree) {
  std::vector<Item> items;
  BTreeIter iter;
  BTreeIterStart(&iter, tree);
  while (void* item = BTreeIterNext(&iter))
    items.push_back(*static_cast<Item*>(item));
  EXPECT_EQ(tree->m_iterators, 0u);
  return items;
}

}  // namespace

TEST(BTree, SeventeenthItemSplitsTheRootLeaf) {
  BTree tree;
  BTreeInit(&tree, CompareKey, sizeof(Item));
  for (uint32_t i = 0; i < 16; ++i) {
    Item item{i * 10, i};
    BTreeInsert(&tree, &item);
  }
  EXPECT_EQ(tree.m_root->count, 16u);
  EXPECT_EQ(tree.m_root->child[0], nullptr);
  // The seventeen sorted keys split 8, 1 and 8: 0 to 70 go left, the ninth key, 80, goes up to the
  // root, and 85 with 90 to 150 goes right.
  Item item{85, 99};
  BTreeInsert(&tree, &item);
  ASSERT_EQ(tree.m_root->count, 1u);
  EXPECT_EQ(tree.m_root->child[0]->count, 8u);
  EXPECT_EQ(tree.m_root->child[1]->count, 8u);
  EXPECT_EQ(CheckTree(tree), 17u);
  BTreeDestroy(&tree);
}

TEST(BTree, EqualKeysAreKeptAndRemovedOneAtATime) {
  BTree tree;
  BTreeInit(&tree, CompareKey, sizeof(Item));
  for (uint32_t serial = 0; serial < 3; ++serial) {
    Item item{42, serial};
    BTreeInsert(&tree, &item);
  }
  Item key{42, 0};
  EXPECT_NE(BTreeFind(&tree, &key, CompareKey, nullptr), nullptr);
  EXPECT_TRUE(BTreeRemove(&tree, &key));
  EXPECT_EQ(Walk(&tree).size(), 2u);
  EXPECT_TRUE(BTreeRemove(&tree, &key));
  EXPECT_TRUE(BTreeRemove(&tree, &key));
  EXPECT_FALSE(BTreeRemove(&tree, &key));
  EXPECT_EQ(tree.m_root, nullptr);
  EXPECT_EQ(BTreeFind(&tree, &key, CompareKey, nullptr), nullptr);
  BTreeDestroy(&tree);
}

TEST(BTree, RandomOperationsMatchModel) {
  std::mt19937 rng(777);
  BTree tree;
  BTreeInit(&tree, CompareKey, sizeof(Item));
  std::multiset<uint32_t> model;
  uint32_t serial = 0;
  for (int round = 0; round < 4; ++round) {
    // Fill (many duplicates from a small key range), then drain most of it.
    for (int i = 0; i < 3000; ++i) {
      Item item{(uint32_t)(rng() % 1500), serial++};
      BTreeInsert(&tree, &item);
      model.insert(item.key);
    }
    ASSERT_EQ(CheckTree(tree), model.size());
    for (int i = 0; i < 2800; ++i) {
      // Keys 1500 to 1599 are never inserted, so drawing one tests a miss.
      Item key{(uint32_t)(rng() % 1600), 0};
      bool present = model.count(key.key) > 0;
      ASSERT_EQ(BTreeFind(&tree, &key, CompareKey, nullptr) != nullptr, present) << key.key;
      ASSERT_EQ(BTreeRemove(&tree, &key), present) << key.key;
      // Erasing through an iterator removes one copy; erasing by key would drop every duplicate,
      // unlike BTreeRemove.
      if (present)
        model.erase(model.find(key.key));
      if (i % 200 == 0) {
        ASSERT_EQ(CheckTree(tree), model.size());
      }
    }
    std::vector<Item> walked = Walk(&tree);
    ASSERT_EQ(walked.size(), model.size());
    auto expected = model.rbegin();
    for (const Item& item : walked)
      ASSERT_EQ(item.key, *expected++);
  }
  BTreeDestroy(&tree);
}

TEST(BTreeDeathTest, NoChangesWhileIterating) {
  BTree tree;
  BTreeInit(&tree, CompareKey, sizeof(Item));
  Item item{1, 0};
  BTreeInsert(&tree, &item);
  BTreeIter iter;
  EXPECT_DEATH(BTreeIterStart(&iter, &tree, true), "!m_forward");
  BTreeIterStart(&iter, &tree);
  // Each death statement runs in a child process, so the tree and the running iterator here stay
  // as they were.
  EXPECT_DEATH(BTreeInsert(&tree, &item), "!m_iterators");
  EXPECT_DEATH(BTreeRemove(&tree, &item), "!m_iterators");
  EXPECT_DEATH(BTreeDestroy(&tree), "!m_iterators");
  BTreeIterEnd(&iter);
  BTreeDestroy(&tree);
}
