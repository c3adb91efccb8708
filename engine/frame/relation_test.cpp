/*
 * Checks how frames are found and ordered: lookup by code and by name, the depth list against the
 * creation list, popup activation, the flat draw list, and calls that must stop the program. The
 * tests build small trees under parent 0 and mostly compare whole sequences of ids. DepthOrder and
 * CreationOrder walk the children of one parent, while DrawList reads the cache's list across the
 * tree. Expected values build on the steps before them, so statements within a test cannot be
 * reordered freely.
 */
#include "engine/frame/frametest.h"

#include "base/rtl/str.h"

using namespace FrameTest;

namespace {

class FrameRelations : public Fixture {};

// Starts from sibling 0 and then passes the last id back in, until 0 says there are no more. The
// result runs from back to front, so a frame on a higher layer comes later.
std::vector<FrameId> DepthOrder(FrameId parent) {
  std::vector<FrameId> ids;
  for (FrameId f = FrameGetRelative(parent, FRAME_REL_DEPTH_FIRST, 0); f;
       f = FrameGetRelative(parent, FRAME_REL_DEPTH_NEXT, f))
    ids.push_back(f);
  return ids;
}

std::vector<FrameId> CreationOrder(FrameId parent) {
  std::vector<FrameId> ids;
  for (FrameId f = FrameGetRelative(parent, FRAME_REL_CHILD_FIRST, 0); f;
       f = FrameGetRelative(parent, FRAME_REL_CHILD_NEXT, f))
    ids.push_back(f);
  return ids;
}

// The cache hands out frame pointers, which are turned into ids so that they compare with what
// FrameCreate returned. Hidden frames are absent from the list.
std::vector<FrameId> DrawList() {
  uint32_t             count = 0;
  Frame* const*        list  = FrCacheGetDrawList(&count);
  std::vector<FrameId> ids;
  for (uint32_t i = 0; i < count; ++i)
    ids.push_back(FrameGetId(list[i]));
  return ids;
}

TEST_F(FrameRelations, LookupsFindTheEarliestAndNamesIgnoreCase) {
  FrameId p  = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
  FrameId c1 = FrameCreate(p, 0, 5, nullptr, 0, L"Button");
  FrameId c2 = FrameCreate(p, 0, 5, nullptr, 0, L"BUTTON");
  EXPECT_EQ(FrameGetChild(p, 5), c1);
  EXPECT_EQ(FrameGetChild(p, 6), 0u);
  EXPECT_EQ(FrameGetChild(0, 0), p);
  // The lookup takes a hash, so all three spellings of the name must lead to the same one; c1 wins
  // over c2 as the earlier child.
  EXPECT_EQ(FrameFindNamedChild(p, StrHash(L"button")), c1);
  FrameDestroy(c1);
  EXPECT_EQ(FrameGetChild(p, 5), c2);
  EXPECT_TRUE(FrameIsAncestorOf(p, c2));
  // A frame counts as its own ancestor, so a caller that wants strict descent has to exclude that
  // case.
  EXPECT_TRUE(FrameIsAncestorOf(c2, c2));
  EXPECT_FALSE(FrameIsAncestorOf(c2, p));
  EXPECT_FALSE(FrameIsAncestorOf(p, 0));
}

TEST_F(FrameRelations, LayersOrderTheDepthListAndRelationOrdersCreation) {
  FrameId p = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
  FrameId a = FrameCreate(p, 0, 1, nullptr, 0, nullptr);
  FrameId b = FrameCreate(p, 0, 2, nullptr, 0, nullptr);
  FrameId c = FrameCreate(p, 0, 3, nullptr, 0, nullptr);
  FrameSetLayer(a, 2);
  EXPECT_EQ(DepthOrder(p), (std::vector<FrameId>{b, c, a}));
  // Entering a layer puts the frame in front of those already there, so b passes a.
  FrameSetLayer(b, 2);
  EXPECT_EQ(DepthOrder(p), (std::vector<FrameId>{c, a, b}));
  FrameSetLayer(a, 2);  // unchanged: stays below b
  EXPECT_EQ(DepthOrder(p), (std::vector<FrameId>{c, a, b}));
  FrameSetLayer(b, 1);  // below the higher band, above its own
  EXPECT_EQ(DepthOrder(p), (std::vector<FrameId>{c, b, a}));
  EXPECT_EQ(FrameGetRelative(p, FRAME_REL_DEPTH_LAST, 0), a);
  EXPECT_EQ(FrameGetRelative(p, FRAME_REL_DEPTH_PREV, a), b);

  // With sibling 0, a second argument of 0 moves the frame to the head of the creation list and 1
  // moves it to the tail. With a sibling, 0 places it straight after that one: a, b, c becomes b,
  // a, c.
  FrameSetRelation(c, 0, 0);
  EXPECT_EQ(CreationOrder(p), (std::vector<FrameId>{c, a, b}));
  FrameSetRelation(c, 1, 0);
  EXPECT_EQ(CreationOrder(p), (std::vector<FrameId>{a, b, c}));
  FrameSetRelation(a, 0, b);
  EXPECT_EQ(CreationOrder(p), (std::vector<FrameId>{b, a, c}));
  EXPECT_EQ(FrameGetRelative(p, FRAME_REL_CHILD_PREV, a), b);
  // Moves in the creation list leave the depth list as it was.
  EXPECT_EQ(DepthOrder(p), (std::vector<FrameId>{c, b, a}));
}

TEST_F(FrameRelations, MarkerIterationSurvivesDestruction) {
  FrameId p = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
  std::vector<FrameId> kids;
  for (int i = 0; i < 4; ++i)
    kids.push_back(FrameCreate(p, 0, i, nullptr, 0, nullptr));
  IFrame::CRelation    marker;
  Frame*               parent = FrameGetRecord(p);
  std::vector<FrameId> visited;
  // The marker keeps the place in the child list, so the loop may destroy f before advancing. A
  // walk by id, as in CreationOrder, would have to continue from a frame that no longer exists.
  for (Frame* f = IFrame::Advance(parent, FRAME_REL_CHILD_FIRST, &marker); f;
       f = IFrame::Advance(parent, FRAME_REL_CHILD_NEXT, &marker)) {
    FrameId id = FrameGetId(f);
    visited.push_back(id);
    FrameDestroy(id);
  }
  // The marker is a local, so its link must be out of the child list before it goes out of scope.
  marker.childLink.Unlink();
  EXPECT_EQ(visited, kids);
  EXPECT_EQ(FrameGetRelative(p, FRAME_REL_CHILD_FIRST, 0), 0u);
}

TEST_F(FrameRelations, PopupsActivateWithTooltipAndDragFrameInFront) {
  LogMessages({FRAME_MSG_ACTIVATE});
  std::vector<std::string> acts;
  // The data is 1 for a popup gaining activation and 0 for one losing it, so entries read as id=1
  // or id=0.
  g_hooks[0] = [&](const FrameMsgHdr* hdr, void* data, void*) {
    if (hdr->msgId == FRAME_MSG_ACTIVATE)
      acts.push_back(std::to_string(hdr->frameId) + "=" + std::to_string((uintptr_t)data));
    return 0;
  };
  FrameId tip  = FrameCreate(0, FRAME_STYLE_POPUP, FRAME_CODE_TOOLTIP, ProcA, 0, nullptr);
  FrameId a    = FrameCreate(0, FRAME_STYLE_POPUP, 1, ProcA, 0, nullptr);
  // With no other ordinary popup, a new one stays above the tooltip.
  EXPECT_EQ(DrawList(), (std::vector<FrameId>{1, tip, a}));
  // Raises tip over a, so that tip is the front popup when the drag frame is created.
  FrameBringToFront(tip);
  FrameId drag = FrameCreate(0, FRAME_STYLE_POPUP, FRAME_CODE_DRAG, ProcA, 0, nullptr);
  FrameId b    = FrameCreate(0, FRAME_STYLE_POPUP, 2, ProcA, 0, nullptr);
  FrameId inB  = FrameCreate(b, 0, 0, ProcA, 0, nullptr);
  // Activating the drag frame moved the popup behind it (the tooltip) to the
  // front; ordinary popups stay below both.
  EXPECT_EQ(DrawList(), (std::vector<FrameId>{1, a, b, inB, drag, tip}));
  acts.clear();
  // The popup losing activation is told first. Although a becomes active, it is drawn only above
  // b, since drag and tip keep their places in front.
  FrameBringToFront(a);
  EXPECT_EQ(acts, (std::vector<std::string>{std::to_string(tip) + "=0", std::to_string(a) + "=1"}));
  EXPECT_EQ(DrawList(), (std::vector<FrameId>{1, b, inB, a, drag, tip}));
  // Raising a child raises the popup that holds it, so b and inB pass a together.
  FrameBringToFront(inB);
  EXPECT_EQ(DrawList(), (std::vector<FrameId>{1, a, b, inB, drag, tip}));

  // Destroying the front popup activates the one behind; others go quietly.
  acts.clear();
  FrameDestroy(a);
  FrameDestroy(drag);
  EXPECT_TRUE(acts.empty());
  FrameDestroy(tip);
  EXPECT_EQ(acts, (std::vector<std::string>{std::to_string(tip) + "=0", std::to_string(b) + "=1"}));
  acts.clear();
  // Raising frame 1 takes activation from b and no popup gains it, hence the single entry.
  FrameBringToFront(1);
  EXPECT_EQ(acts, std::vector<std::string>{std::to_string(b) + "=0"});
}

TEST_F(FrameRelations, DrawOrderDepthsAndInvisibleSubtrees) {
  FrameId p  = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
  FrameId a  = FrameCreate(p, 0, 1, nullptr, 0, nullptr);
  FrameId b  = FrameCreate(p, 0, 2, nullptr, 0, nullptr);
  FrameId a1 = FrameCreate(a, 0, 1, nullptr, 0, nullptr);
  FrameId c  = FrameCreate(p, 0, 3, nullptr, 0, nullptr);
  FrameSetLayer(c, 1);
  FrameId pop = FrameCreate(a1, FRAME_STYLE_POPUP, 0, nullptr, 0, nullptr);
  // a and b share a depth; a1 lies above both; c's higher layer starts above a1.
  EXPECT_EQ(DrawList(), (std::vector<FrameId>{1, p, a, b, a1, c, pop}));
  EXPECT_EQ(FrCacheGetDepth(FrameGetRecord(a)), FrCacheGetDepth(FrameGetRecord(b)));
  // If a1 had depth 5, c would have 6.
  EXPECT_EQ(FrCacheGetDepth(FrameGetRecord(c)), FrCacheGetDepth(FrameGetRecord(a1)) + 1);
  // Hiding a drops a1 and also pop, even though pop is a popup and was drawn last.
  FrameShow(a, false);
  EXPECT_EQ(DrawList(), (std::vector<FrameId>{1, p, b, c}));
  FrameShow(a, true);
  FrameShowUi(false);
  // With the interface hidden, b is still drawn although its parent p is not.
  FrameSetHideWithUi(b, false);
  EXPECT_EQ(DrawList(), (std::vector<FrameId>{b}));
  FrameShowUi(true);
}

using FrameRelationsDeathTest = FrameRelations;

// EXPECT_DEATH runs its statement in a child process, so the tree here is unchanged for the next
// check. Relation 8 has no case, b is under q and so no sibling of a, and frame 1 has no parent.
// The message is a regular expression, hence the escaped brackets.
TEST_F(FrameRelationsDeathTest, RefusesBadRelations) {
  FrameId p  = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
  FrameId q  = FrameCreate(0, 0, 1, nullptr, 0, nullptr);
  FrameId a  = FrameCreate(p, 0, 0, nullptr, 0, nullptr);
  FrameId b  = FrameCreate(q, 0, 0, nullptr, 0, nullptr);
  EXPECT_DEATH(FrameGetRelative(p, 8, 0), "No valid case");
  EXPECT_DEATH(FrameSetRelation(a, 0, b), "GetParent\\(\\) == parent");
  EXPECT_DEATH(FrameSetRelation(1, 0, 0), "parent");
}

}  // namespace
