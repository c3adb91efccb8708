#pragma once
// B-tree of fixed order over pooled copies of its items. Nodes hold 1 to 16
// items (every node but the root at least 8) and move only item pointers.
// Equal items are all kept; a new one goes after those already stored.

#include <cstddef>
#include <cstdint>

#include "base/rtl/pool.h"

enum { BTREE_MAX_ITEMS = 16, BTREE_MIN_ITEMS = 8, BTREE_MAX_DEPTH = 32 };

// Negative, zero or positive as the key is below, equal to or above the item.
typedef int (*BTreeCompareProc)(const void* key, const void* item, void* userData);

struct BTreeNode {
  uint32_t   count;
  BTreeNode* child[BTREE_MAX_ITEMS + 1];  // all none in a leaf
  void*      item[BTREE_MAX_ITEMS + 1];   // items 1..count; entry 0 unused
};

struct BTree {
  BTreeNode*       m_root;
  BTreeCompareProc m_compare;
  CPool            m_itemPool;  // chunks tagged "BTreeSpare"
  size_t           m_itemSize;
  uint32_t         m_iterators;
};

void  BTreeInit(BTree* tree, BTreeCompareProc compare, size_t itemSize);
// Copies the item into the tree; the tree's compare procedure gets the new
// item as the key.
void  BTreeInsert(BTree* tree, const void* item);
// The stored item equal to the key, or none.
void* BTreeFind(const BTree* tree, const void* key, BTreeCompareProc compare, void* userData);
// Removes one item equal to the key; false when there is none.
bool  BTreeRemove(BTree* tree, const void* key);
void  BTreeDestroy(BTree* tree);

// Walks the items in descending key order (the only direction). The tree may
// not change while an iterator runs.
struct BTreeIter {
  BTree*   tree;
  uint32_t depth;
  struct Level {
    BTreeNode* node;
    uint32_t   position;  // the next item to return is item[position]; 0: none left
  } stack[BTREE_MAX_DEPTH];
  bool     running;
};
void  BTreeIterStart(BTreeIter* iter, BTree* tree, bool forward = false);
// The next item, or none when the walk is finished (which ends the iterator).
void* BTreeIterNext(BTreeIter* iter);
void  BTreeIterEnd(BTreeIter* iter);
