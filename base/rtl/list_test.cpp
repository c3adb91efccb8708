/*
 * Tests the intrusive list and the ring through nodes that live on the stack. Fixed cases check
 * link positions, moves between lists, splices and what destruction leaves behind. A random run
 * drives two lists against std::list models, and the death test checks that misuse ends the
 * process. Contents are compared through one helper that walks each list both ways.
 */
#include "base/rtl/list.h"

#include <gtest/gtest.h>

#include <list>
#include <random>
#include <vector>

namespace {

struct CNode {
  int value;
  CListLink m_link;
};

typedef LIST_DECLARE(CNode, m_link) CNodeList;

// Next and previous words are separate, so a bad previous link could pass a forward walk
// unnoticed. Inserting at the front turns the backward walk into forward order for the comparison.
std::vector<int> Values(const CNodeList& list) {
  std::vector<int> out;
  for (CNode* n = list.Head(); n; n = list.Next(n))
    out.push_back(n->value);
  // The backward walk must agree.
  std::vector<int> back;
  for (CNode* n = list.Tail(); n; n = list.Prev(n))
    back.insert(back.begin(), n->value);
  EXPECT_EQ(out, back);
  return out;
}

}  // namespace

TEST(List, LinkPositionsAndMoves) {
  CNode n[4] = {{0, {}}, {1, {}}, {2, {}}, {3, {}}};
  CNodeList a, b;
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(a.Head(), nullptr);
  a.Link(&n[1], LIST_LINK_AFTER);          // no existing node: at the head
  a.Link(&n[2], LIST_LINK_BEFORE);         // no existing node: at the tail
  // Again at the head, so node 0 lands in front of node 1.
  a.Link(&n[0], LIST_LINK_AFTER);
  a.Link(&n[3], LIST_LINK_AFTER, &n[2]);
  EXPECT_EQ(Values(a), (std::vector<int>{0, 1, 2, 3}));
  a.Link(&n[3], LIST_LINK_BEFORE, &n[0]);  // relinking moves
  EXPECT_EQ(Values(a), (std::vector<int>{3, 0, 1, 2}));
  // List a is not told: the unlink works from the node's own neighbours. This needs both lists to
  // use the same link offset.
  b.LinkTail(&n[0]);                       // moving into another list
  EXPECT_EQ(Values(a), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(Values(b), (std::vector<int>{0}));
  n[1].m_link.Unlink();                    // unlinking without the list
  EXPECT_FALSE(a.IsLinked(&n[1]));
  EXPECT_EQ(Values(a), (std::vector<int>{3, 2}));
  a.Unlink(&n[1]);                         // unlinking an unlinked node does nothing
  a.UnlinkAll();
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_FALSE(n[3].m_link.IsLinked());
}

TEST(List, DestroyedListLeavesNodesUnlinked) {
  CNode n[3] = {};
  {
    // The inner scope destroys the list while its nodes live on, so their links must not be left
    // pointing at the dead terminator.
    CNodeList list;
    for (CNode& node : n)
      list.LinkTail(&node);
  }
  for (CNode& node : n)
    EXPECT_FALSE(node.m_link.IsLinked());
  // A node destroyed while linked takes itself out.
  CNodeList list;
  list.LinkTail(&n[0]);
  {
    // Dies as the last node, so its destructor has to repair the terminator's previous link.
    // Linking n[1] afterwards would go wrong if it did not.
    CNode temp{};
    list.LinkTail(&temp);
  }
  list.LinkTail(&n[1]);
  EXPECT_EQ(list.Head(), &n[0]);
  EXPECT_EQ(list.Next(&n[0]), &n[1]);
}

TEST(List, Splice) {
  CNode n[6];
  CNodeList a, b;
  for (int i = 0; i < 6; ++i) {
    n[i].value = i;
    (i < 4 ? a : b).LinkTail(&n[i]);
  }
  // Nodes 1 and 2 move; the stop node 3 stays behind and becomes the successor of 0.
  b.Splice(&a, &n[1], &n[3], LIST_LINK_AFTER, &n[4]);  // [1, 3) after 4
  EXPECT_EQ(Values(a), (std::vector<int>{0, 3}));
  EXPECT_EQ(Values(b), (std::vector<int>{4, 1, 2, 5}));
  a.Splice(&b, nullptr, nullptr, LIST_LINK_BEFORE);     // all of b at the tail
  EXPECT_EQ(Values(a), (std::vector<int>{0, 3, 4, 1, 2, 5}));
  EXPECT_TRUE(b.IsEmpty());
  b.Splice(&a, &n[1], nullptr, LIST_LINK_AFTER);        // from 1 to the end, at the head
  EXPECT_EQ(Values(b), (std::vector<int>{1, 2, 5}));
  EXPECT_EQ(Values(a), (std::vector<int>{0, 3, 4}));
  b.Splice(&a, nullptr, nullptr, LIST_LINK_AFTER);      // all of a at the head
  EXPECT_EQ(Values(b), (std::vector<int>{0, 3, 4, 1, 2, 5}));
  b.Splice(&a, nullptr, nullptr, LIST_LINK_AFTER);      // empty source: nothing
  b.Splice(&a, &n[1], &n[1], LIST_LINK_AFTER);          // empty run: nothing
  EXPECT_EQ(Values(b), (std::vector<int>{0, 3, 4, 1, 2, 5}));
  EXPECT_TRUE(a.IsEmpty());
}

TEST(List, RandomOperationsMatchModel) {
  std::mt19937 rng(7);
  const int N = 64;
  CNode nodes[N];
  CNodeList lists[2];
  std::list<int> model[2];
  // Which list holds each node, or -1 for neither.
  int where[N];
  for (int i = 0; i < N; ++i) {
    nodes[i].value = i;
    where[i] = -1;
  }
  for (int step = 0; step < 20000; ++step) {
    int i = (int)(rng() % N);
    int l = (int)(rng() % 2);
    unsigned op = rng() % 4;
    // Done for every operation, as both Unlink and Link begin by taking the node out of its
    // present list.
    if (where[i] >= 0)
      model[where[i]].remove(i);
    if (op == 0) {
      // List l is picked at random and may not be the one that holds the node; the unlink must
      // work all the same.
      lists[l].Unlink(&nodes[i]);
      where[i] = -1;
      continue;
    }
    int linkType = (rng() & 1) ? LIST_LINK_AFTER : LIST_LINK_BEFORE;
    CNode* existing = nullptr;
    // Only op 2 links next to an existing node; ops 1 and 3 use the head or the tail, as does op 2
    // on an empty list.
    if (op == 2 && !model[l].empty()) {
      auto it = model[l].begin();
      std::advance(it, rng() % model[l].size());
      existing = &nodes[*it];
    }
    if (existing == &nodes[i])
      existing = nullptr;
    lists[l].Link(&nodes[i], linkType, existing);
    where[i] = l;
    // std::list inserts before a position, so linking after an existing node means stepping one
    // further.
    auto pos = existing ? std::find(model[l].begin(), model[l].end(), existing->value)
                        : (linkType == LIST_LINK_AFTER ? model[l].begin() : model[l].end());
    if (existing && linkType == LIST_LINK_AFTER)
      ++pos;
    model[l].insert(pos, i);
  }
  for (int l = 0; l < 2; ++l)
    EXPECT_EQ(Values(lists[l]), std::vector<int>(model[l].begin(), model[l].end()));
}

TEST(ListDeathTest, Misuse) {
  CNode n{};
  CNodeList list;
  list.LinkTail(&n);
  // Each statement runs in a child process, so the list here keeps its state from one check to the
  // next.
  EXPECT_EXIT(list.Link(&n, LIST_LINK_AFTER, &n), testing::ExitedWithCode(1), "node != existingNode");
  EXPECT_EXIT(list.Link(&n, 3), testing::ExitedWithCode(1), "LIST_LINK_AFTER");
  EXPECT_EXIT(list.Unlink(nullptr), testing::ExitedWithCode(1), "node");
  CList<CNode> uninit;
  // The offset is first needed when ListLink unlinks the node, so the assert fires before any link
  // changes.
  EXPECT_EXIT(uninit.LinkTail(&n), testing::ExitedWithCode(1), "m_linkOffset != LINK_OFFSET_UNINIT");
  list.UnlinkAll();
}

TEST(List, Ring) {
  CListRing r[3];
  r[0].InsertAfter(&r[1]);
  r[1].InsertAfter(&r[2]);
  int owner;
  // Set through the last record, the owner must still reach all three, since the walk goes round
  // the ring.
  r[2].SetOwner(&owner);
  for (CListRing& x : r)
    EXPECT_EQ(x.m_owner, &owner);
  EXPECT_EQ(r[0].m_next->m_next, &r[2]);
  EXPECT_EQ(r[2].m_next, &r[0]);
  // Clearing from the middle breaks up the whole ring, not just this record.
  r[1].Clear();
  for (CListRing& x : r) {
    EXPECT_EQ(x.m_owner, nullptr);
    EXPECT_EQ(x.m_next, &x);
    EXPECT_EQ(x.m_prev, &x);
  }
}
