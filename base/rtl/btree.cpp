// B-tree.
#include "base/rtl/btree.h"

#include "base/rtl/err.h"
#include "base/rtl/mem.h"

namespace {

// Zero filling makes a new node a leaf, with null in child[0] and in the unused slots.
BTreeNode* NewNode() { return static_cast<BTreeNode*>(ALLOCZERO(sizeof(BTreeNode))); }

// A node has either no children or count + 1 of them, so child[0] alone decides.
bool IsLeaf(const BTreeNode* node) { return !node->child[0]; }

// The position of the key in the node: 0 when it is below item 1, else the
// last item not above it. *found tells whether that item equals the key.
uint32_t Search(const BTreeNode* node, const void* key, BTreeCompareProc compare, void* userData, bool* found) {
  *found = false;
  if (compare(key, node->item[1], userData) < 0)
    return 0;
  // Scanning downward finds the last of several equal items, so an equal item is inserted after
  // those already in the node.
  for (uint32_t pos = node->count; pos >= 1; --pos) {
    int cmp = compare(key, node->item[pos], userData);
    if (cmp >= 0) {
      *found = cmp == 0;
      return pos;
    }
  }
  return 0;
}

// What a split node hands its parent: the separator goes directly after the position descended
// through, with the new right node as its right child. It is filled only when InsertAt returns
// true.
struct Split {
  void*      separator;
  BTreeNode* right;
};

// Puts the item (with the child to its right) after position pos; a full
// node splits into two halves of 8 and hands the middle item up.
bool InsertAt(BTreeNode* node, uint32_t pos, void* item, BTreeNode* rightChild, Split* split) {
  if (node->count < BTREE_MAX_ITEMS) {
    // Entries move from the top down so that none is overwritten. child[0] stays, since the new
    // child lies to the right of its item.
    for (uint32_t i = node->count; i > pos; --i) {
      node->item[i + 1] = node->item[i];
      node->child[i + 1] = node->child[i];
    }
    node->item[pos + 1] = item;
    node->child[pos + 1] = rightChild;
    ++node->count;
    return false;
  }
  // 17 items and 18 children in order.
  void* items[BTREE_MAX_ITEMS + 2];
  BTreeNode* children[BTREE_MAX_ITEMS + 2];
  children[0] = node->child[0];
  uint32_t n = 1;
  for (uint32_t i = 1; i <= BTREE_MAX_ITEMS; ++i) {
    if (i == pos + 1) {
      items[n] = item;
      children[n++] = rightChild;
    }
    items[n] = node->item[i];
    children[n++] = node->child[i];
  }
  // With pos 16 the loop never meets pos + 1, so the new item is appended as the 17th.
  if (pos == BTREE_MAX_ITEMS) {
    items[n] = item;
    children[n++] = rightChild;
  }
  BTreeNode* right = NewNode();
  node->count = BTREE_MIN_ITEMS;
  for (uint32_t i = 1; i <= BTREE_MIN_ITEMS; ++i) {
    node->item[i] = items[i];
    node->child[i] = children[i];
  }
  for (uint32_t i = BTREE_MIN_ITEMS + 1; i <= BTREE_MAX_ITEMS; ++i) {
    node->item[i] = nullptr;
    node->child[i] = nullptr;
  }
  right->count = BTREE_MIN_ITEMS;
  // Item 9 goes up, so the child to its right becomes the leftmost child of the new node, ahead of
  // items 10 to 17.
  right->child[0] = children[BTREE_MIN_ITEMS + 1];
  for (uint32_t i = 1; i <= BTREE_MIN_ITEMS; ++i) {
    right->item[i] = items[BTREE_MIN_ITEMS + 1 + i];
    right->child[i] = children[BTREE_MIN_ITEMS + 1 + i];
  }
  split->separator = items[BTREE_MIN_ITEMS + 1];
  split->right = right;
  return true;
}

// Descends to a leaf, inserts there and passes splits up as the recursion unwinds. True means that
// this node split too and the caller must place the result. The found flag is ignored, so
// duplicates are kept.
bool Insert(BTree* tree, BTreeNode* node, void* item, Split* split) {
  bool found;
  uint32_t pos = Search(node, item, tree->m_compare, nullptr, &found);
  if (IsLeaf(node))
    return InsertAt(node, pos, item, nullptr, split);
  Split below;
  if (!Insert(tree, node->child[pos], item, &below))
    return false;
  return InsertAt(node, pos, below.separator, below.right, split);
}

// Drops item pos together with the child to its right. Child 0 is never shifted out, so a caller
// giving that one away must replace it first.
void RemoveFromNode(BTreeNode* node, uint32_t pos) {
  for (uint32_t i = pos; i < node->count; ++i) {
    node->item[i] = node->item[i + 1];
    node->child[i] = node->child[i + 1];
  }
  node->item[node->count] = nullptr;
  node->child[node->count] = nullptr;
  --node->count;
}

// Joins child p, the separator p + 1 and child p + 1 into child p.
void Merge(BTreeNode* node, uint32_t p) {
  // Rebalance merges a child of 7 items with a sibling of 8; with the separator that makes 16,
  // exactly a full node.
  BTreeNode* left = node->child[p];
  BTreeNode* right = node->child[p + 1];
  left->item[++left->count] = node->item[p + 1];
  left->child[left->count] = right->child[0];
  for (uint32_t i = 1; i <= right->count; ++i) {
    left->item[++left->count] = right->item[i];
    left->child[left->count] = right->child[i];
  }
  FREE(right);
  RemoveFromNode(node, p + 1);
}

// Child p lends the first item of its right sibling through the separator.
void BorrowFromRight(BTreeNode* node, uint32_t p) {
  BTreeNode* child = node->child[p];
  BTreeNode* right = node->child[p + 1];
  child->item[++child->count] = node->item[p + 1];
  child->child[child->count] = right->child[0];
  node->item[p + 1] = right->item[1];
  // The old child 0 now belongs to the borrower, so child 1 must take its place before the removal
  // at position 1 overwrites it.
  right->child[0] = right->child[1];
  RemoveFromNode(right, 1);
}

// The separator comes down as the child's first item, the left sibling's last item replaces it,
// and that sibling's last child becomes child 0 here, which keeps the order.
void BorrowFromLeft(BTreeNode* node, uint32_t p) {
  BTreeNode* child = node->child[p];
  BTreeNode* left = node->child[p - 1];
  for (uint32_t i = child->count; i >= 1; --i) {
    child->item[i + 1] = child->item[i];
    child->child[i + 1] = child->child[i];
  }
  child->child[1] = child->child[0];
  child->item[1] = node->item[p];
  child->child[0] = left->child[left->count];
  ++child->count;
  node->item[p] = left->item[left->count];
  left->item[left->count] = nullptr;
  left->child[left->count] = nullptr;
  --left->count;
}

// Restores the minimum of child p after a removal below it.
void Rebalance(BTreeNode* node, uint32_t p) {
  if (node->child[p]->count >= BTREE_MIN_ITEMS)
    return;
  // The last child has only a left sibling. Any other child uses the left one only if it can spare
  // an item, and otherwise borrows from or merges with the right one.
  bool useLeft = p > 0 && (p == node->count || node->child[p - 1]->count > BTREE_MIN_ITEMS);
  if (useLeft) {
    if (node->child[p - 1]->count == BTREE_MIN_ITEMS)
      Merge(node, p - 1);
    else
      BorrowFromLeft(node, p);
  } else {
    if (node->child[p + 1]->count == BTREE_MIN_ITEMS)
      Merge(node, p);
    else
      BorrowFromRight(node, p);
  }
}

// Takes the first item of the subtree out.
void* RemoveFirst(BTreeNode* node) {
  if (IsLeaf(node)) {
    void* item = node->item[1];
    RemoveFromNode(node, 1);
    return item;
  }
  void* item = RemoveFirst(node->child[0]);
  // This may leave the node itself one item short; the caller repairs that with its own Rebalance
  // as the recursion returns.
  Rebalance(node, 0);
  return item;
}

// Removes one item equal to the key from the subtree; returns its block.
void* Remove(BTree* tree, BTreeNode* node, const void* key) {
  bool found;
  uint32_t pos = Search(node, key, tree->m_compare, nullptr, &found);
  if (found) {
    void* item = node->item[pos];
    if (IsLeaf(node)) {
      RemoveFromNode(node, pos);
    } else {
      // Child pos holds the items that follow the found one, so its first item can take the vacant
      // place without disturbing the order.
      node->item[pos] = RemoveFirst(node->child[pos]);
      Rebalance(node, pos);
    }
    return item;
  }
  if (IsLeaf(node))
    return nullptr;
  void* item = Remove(tree, node->child[pos], key);
  if (item)
    Rebalance(node, pos);
  return item;
}

void FreeNodes(BTreeNode* node) {
  if (!node)
    return;
  // Null children of a leaf end the recursion. The items are not freed here, as their blocks
  // belong to the tree's pool.
  for (uint32_t i = 0; i <= node->count; ++i)
    FreeNodes(node->child[i]);
  FREE(node);
}

}  // namespace

void BTreeInit(BTree* tree, BTreeCompareProc compare, size_t itemSize) {
  tree->m_root = nullptr;
  tree->m_compare = compare;
  PoolInit(&tree->m_itemPool);
  tree->m_itemSize = itemSize;
  tree->m_iterators = 0;
}

void BTreeInsert(BTree* tree, const void* item) {
  // A running iterator holds node pointers and positions, which shifts, splits and merges would
  // make stale.
  ASSERTMSG(!tree->m_iterators, "!m_iterators");
  void* copy = PoolAlloc(&tree->m_itemPool, tree->m_itemSize, "BTreeSpare");
  MemCopy(copy, item, tree->m_itemSize);
  if (!tree->m_root) {
    tree->m_root = NewNode();
    tree->m_root->count = 1;
    tree->m_root->item[1] = copy;
    return;
  }
  Split split;
  // The tree gets deeper only here, above the old root, so all leaves stay at the same depth. The
  // root alone may hold fewer than 8 items.
  if (Insert(tree, tree->m_root, copy, &split)) {
    BTreeNode* root = NewNode();
    root->count = 1;
    root->child[0] = tree->m_root;
    root->item[1] = split.separator;
    root->child[1] = split.right;
    tree->m_root = root;
  }
}

// The key may have another form than an item, as the caller supplies the comparison, but this must
// agree with the tree's order or the descent takes the wrong child. Among duplicates, the one met
// first on the way down is returned.
void* BTreeFind(const BTree* tree, const void* key, BTreeCompareProc compare, void* userData) {
  for (BTreeNode* node = tree->m_root; node;) {
    bool found;
    uint32_t pos = Search(node, key, compare, userData, &found);
    if (found)
      return node->item[pos];
    node = node->child[pos];
  }
  return nullptr;
}

bool BTreeRemove(BTree* tree, const void* key) {
  ASSERTMSG(!tree->m_iterators, "!m_iterators");
  if (!tree->m_root)
    return false;
  void* item = Remove(tree, tree->m_root, key);
  if (!item)
    return false;
  PoolFree(&tree->m_itemPool, item);
  // Merging the root's last two children leaves the result in child 0, which becomes the root. An
  // emptied leaf root has null there, giving an empty tree.
  if (!tree->m_root->count) {
    BTreeNode* old = tree->m_root;
    tree->m_root = old->child[0];
    FREE(old);
  }
  return true;
}

void BTreeDestroy(BTree* tree) {
  ASSERTMSG(!tree->m_iterators, "!m_iterators");
  FreeNodes(tree->m_root);
  tree->m_root = nullptr;
  PoolFreeAll(&tree->m_itemPool);
}

// Stacks the node and its right edge, each positioned at its last item, so the top level holds the
// greatest item of the subtree.
static void PushRightmost(BTreeIter* iter, BTreeNode* node) {
  for (; node; node = node->child[node->count]) {
    ASSERT(iter->depth < BTREE_MAX_DEPTH);
    iter->stack[iter->depth++] = {node, node->count};
  }
}

// Iteration runs in descending order only. It blocks inserting, removing and destroying until
// BTreeIterEnd, which BTreeIterNext calls when the items run out; a caller stopping earlier must
// call it.
void BTreeIterStart(BTreeIter* iter, BTree* tree, bool forward) {
  ASSERTMSG(!forward, "!m_forward");
  iter->tree = tree;
  iter->depth = 0;
  iter->running = true;
  ++tree->m_iterators;
  PushRightmost(iter, tree->m_root);
}

void* BTreeIterNext(BTreeIter* iter) {
  if (!iter->running)
    return nullptr;
  while (iter->depth) {
    BTreeIter::Level* level = &iter->stack[iter->depth - 1];
    if (!level->position) {
      --iter->depth;
      continue;
    }
    void* item = level->node->item[level->position--];
    // After the decrement this child holds the items just below the one returned. A root item 50
    // with leaves {20, 30} and {70} yields 70, 50, 30, 20.
    PushRightmost(iter, level->node->child[level->position]);
    return item;
  }
  BTreeIterEnd(iter);
  return nullptr;
}

void BTreeIterEnd(BTreeIter* iter) {
  // A repeated end does nothing, so each start is counted off once.
  if (!iter->running)
    return;
  iter->running = false;
  ASSERT(iter->tree->m_iterators);
  --iter->tree->m_iterators;
}
