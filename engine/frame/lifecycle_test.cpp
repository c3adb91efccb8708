/*
 * Exercises the life of a frame from creation to destruction, with most of the weight on handlers
 * that call back into the frame system while it is working. Frames made with ProcA run g_hooks[0]
 * and those made with ProcB run g_hooks[1], so a test injects behaviour by assigning a hook before
 * it creates the frames. LogMessages chooses which messages are recorded in g_log, and comparing
 * that log with a list of Entry strings checks both how often and in what order they arrived.
 */
#include "engine/frame/frametest.h"

#include "engine/event/evtcontext.h"

using namespace FrameTest;

namespace {

class FrameLifecycle : public Fixture {};

// Parent 0 means the root, whose id is 1. A destroyed id is held back until the next update, so a
// stale id cannot name a new frame within the same update.
TEST_F(FrameLifecycle, RootIsOneAndIdsAreReusedOnlyAfterUpdateNewestFirst) {
  EXPECT_EQ(FrameGetParent(1), 0u);
  FrameId a = FrameCreate(0, 0, 1, nullptr, 0, nullptr);
  FrameId b = FrameCreate(0, 0, 2, nullptr, 0, nullptr);
  EXPECT_EQ(FrameGetParent(a), 1u);
  FrameDestroy(a);
  FrameDestroy(b);
  EXPECT_FALSE(FrameIsValid(a));
  FrameId c = FrameCreate(0, 0, 3, nullptr, 0, nullptr);
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  FrameOnUpdateEvent(16);
  // Released ids come back last in, first out: b was destroyed after a, so it is handed out first.
  EXPECT_EQ(FrameCreate(0, 0, 4, nullptr, 0, nullptr), b);
  EXPECT_EQ(FrameCreate(0, 0, 5, nullptr, 0, nullptr), a);
  // Destroying an id that names no frame returns 0, whereas FrameIsShown asserts on such an id.
  EXPECT_EQ(FrameDestroy(12345), 0u);
}

// A close asks twice: the frame gets FRAME_MSG_QUERY_CLOSE, and its parent gets a
// FRAME_NOTIFY_CLOSE notification. A nonzero answer from either one keeps the frame alive, so the
// three closes here try a veto by the frame, a veto by the parent, and none.
TEST_F(FrameLifecycle, CloseCanBeVetoedByTheFrameOrItsParent) {
  bool vetoSelf = true, vetoParent = false;
  g_hooks[0] = [&](const FrameMsgHdr* hdr, void*, void* result) {
    if (hdr->msgId == FRAME_MSG_QUERY_CLOSE && vetoSelf)
      *(uint32_t*)result = 1;
    return 0;
  };
  g_hooks[1] = [&](const FrameMsgHdr* hdr, void* data, void*) {
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
      auto* rec = (FrameNotifyRecord*)data;
      // For this notification the record's data points to the uint32_t that takes the parent's
      // veto.
      if (rec->notifyId == FRAME_NOTIFY_CLOSE && vetoParent)
        *(uint32_t*)rec->data = 1;
    }
    return 0;
  };
  FrameId parent = FrameCreate(0, 0, 1, ProcB, 0, nullptr);
  FrameId child  = FrameCreate(parent, 0, 1, ProcA, 0, nullptr);
  FrameClose(child);
  EXPECT_TRUE(FrameIsValid(child));
  vetoSelf   = false;
  vetoParent = true;
  FrameClose(child);
  EXPECT_TRUE(FrameIsValid(child));
  vetoParent = false;
  FrameClose(child);
  EXPECT_FALSE(FrameIsValid(child));
}

// The hook calls FrameDestroy again from inside the first call, before the destroy message has
// gone out. The nested request must not lead to a second FRAME_MSG_DESTROY, hence the single log
// entry.
TEST_F(FrameLifecycle, FrameDestroyedInItsOwnNotificationIsDestroyedOnce) {
  LogMessages({FRAME_MSG_DESTROY});
  g_hooks[0] = [](const FrameMsgHdr* hdr, void* data, void*) {
    if (hdr->msgId == FRAME_MSG_NOTIFY_SELF && ((FrameNotifyRecord*)data)->notifyId == FRAME_NOTIFY_DESTROYING)
      FrameDestroy(hdr->frameId);
    return 0;
  };
  FrameId f = FrameCreate(0, 0, 1, ProcA, 0, nullptr);
  FrameDestroy(f);
  EXPECT_FALSE(FrameIsValid(f));
  EXPECT_EQ(g_log, std::vector<std::string>{Entry("A", f, FRAME_MSG_DESTROY)});
}

TEST_F(FrameLifecycle, ChildrenDieNewestFirstEachNotifyingBeforeItsDestroy) {
  LogMessages({FRAME_MSG_DESTROY});
  // Child notifications are not among the logged messages, so the hook adds its own line to g_log.
  // That interleaves them with the destroy entries and makes their relative order testable.
  g_hooks[1] = [](const FrameMsgHdr* hdr, void* data, void*) {
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY && ((FrameNotifyRecord*)data)->notifyId == FRAME_NOTIFY_DESTROYING)
      g_log.push_back("notify " + std::to_string(((FrameNotifyRecord*)data)->childId));
    return 0;
  };
  FrameId parent = FrameCreate(0, 0, 0, ProcB, 0, nullptr);
  FrameId c1     = FrameCreate(parent, 0, 1, ProcA, 0, nullptr);
  FrameId c2     = FrameCreate(parent, 0, 2, ProcA, 0, nullptr);
  EXPECT_EQ(FrameGetRelative(parent, FRAME_REL_CHILD_LAST, 0), c2);
  FrameDestroy(parent);
  // c2 is the newer child and goes first, and the parent's own destroy message comes after both
  // children are gone.
  std::vector<std::string> expected = {"notify " + std::to_string(c2), Entry("A", c2, FRAME_MSG_DESTROY),
                                       "notify " + std::to_string(c1), Entry("A", c1, FRAME_MSG_DESTROY),
                                       Entry("B", parent, FRAME_MSG_DESTROY)};
  EXPECT_EQ(g_log, expected);
}

TEST_F(FrameLifecycle, ShowAndEnableSendOnlyOnChange) {
  LogMessages({FRAME_MSG_SHOW, FRAME_MSG_ENABLE});
  FrameId f = FrameCreate(0, FRAME_STYLE_HIDDEN | FRAME_STYLE_DISABLED, 0, ProcA, 0, nullptr);
  EXPECT_FALSE(FrameIsShown(f));
  EXPECT_FALSE(FrameIsEnabled(f));
  // Starting hidden and disabled counts as initial state, not as a change, so creation sends
  // neither message.
  EXPECT_TRUE(g_log.empty());
  FrameShow(f, false);
  FrameEnable(f, false);
  EXPECT_TRUE(g_log.empty());
  FrameShow(f, true);
  FrameEnable(f, true);
  EXPECT_EQ(g_log, (std::vector<std::string>{Entry("A", f, FRAME_MSG_SHOW), Entry("A", f, FRAME_MSG_ENABLE)}));
  FrameId child = FrameCreate(f, 0, 0, nullptr, 0, nullptr);
  FrameShow(f, false);
  // FrameIsShown reads the frame's own state, while FrameIsVisible also depends on its ancestors.
  // Hiding f therefore changes only the second answer for the child.
  EXPECT_TRUE(FrameIsShown(child));
  EXPECT_FALSE(FrameIsVisible(child));
}

// The search for a disabled ancestor ends at a popup, so popup ignores the disabled outer, while
// the ordinary child inner is affected by it.
TEST_F(FrameLifecycle, EnabledRecursiveStopsAtPopups) {
  FrameId outer = FrameCreate(0, FRAME_STYLE_DISABLED, 0, nullptr, 0, nullptr);
  FrameId popup = FrameCreate(outer, FRAME_STYLE_POPUP, 0, nullptr, 0, nullptr);
  FrameId inner = FrameCreate(outer, 0, 1, nullptr, 0, nullptr);
  EXPECT_TRUE(FrameIsEnabledRecursive(popup));
  EXPECT_FALSE(FrameIsEnabledRecursive(inner));
}

// Handlers that ask for a destruction already under way, from the phase in
// which the frame's classes and links are torn down.
TEST_F(FrameLifecycle, DestroyRequestsDuringTeardownAreSafe) {
  LogMessages({FRAME_MSG_DESTROY});
  // A class destroying its own frame on its destroy message.
  g_hooks[0] = [](const FrameMsgHdr* hdr, void*, void*) {
    if (hdr->msgId == FRAME_MSG_DESTROY)
      FrameDestroy(hdr->frameId);
    return 0;
  };
  FrameId self = FrameCreate(0, 0, 1, ProcA, 0, nullptr);
  FrameDestroy(self);
  EXPECT_FALSE(FrameIsValid(self));
  EXPECT_EQ(g_log, std::vector<std::string>{Entry("A", self, FRAME_MSG_DESTROY)});

  // A menu that closes itself when deactivated, destroyed from outside.
  g_log.clear();
  g_hooks[0] = [](const FrameMsgHdr* hdr, void* data, void*) {
    // Null data on FRAME_MSG_ACTIVATE marks a deactivation, which here arrives while FrameDestroy
    // is already removing the menu.
    if (hdr->msgId == FRAME_MSG_ACTIVATE && !data)
      FrameDestroy(hdr->frameId);
    return 0;
  };
  FrameId menu = FrameCreate(0, FRAME_STYLE_POPUP, 2, ProcA, 0, nullptr);
  FrameDestroy(menu);
  EXPECT_FALSE(FrameIsValid(menu));
  EXPECT_EQ(g_log, std::vector<std::string>{Entry("A", menu, FRAME_MSG_DESTROY)});

  // A child destroying its parent from its destroy message: the parent
  // finishes once the child is gone.
  g_log.clear();
  static FrameId s_parent;
  g_hooks[0] = [](const FrameMsgHdr* hdr, void*, void*) {
    if (hdr->msgId == FRAME_MSG_DESTROY && FrameIsValid(s_parent))
      FrameDestroy(s_parent);
    return 0;
  };
  s_parent       = FrameCreate(0, 0, 3, ProcB, 0, nullptr);
  FrameId older  = FrameCreate(s_parent, 0, 1, ProcC, 0, nullptr);
  // The killer sits between two siblings, so the parent still has both an older and a newer child
  // to take down when the request arrives.
  FrameId killer = FrameCreate(s_parent, 0, 2, ProcA, 0, nullptr);
  FrameId newer  = FrameCreate(s_parent, 0, 3, ProcC, 0, nullptr);
  FrameDestroy(killer);
  EXPECT_FALSE(FrameIsValid(s_parent));
  EXPECT_FALSE(FrameIsValid(older));
  EXPECT_FALSE(FrameIsValid(newer));
  // The child already being destroyed comes first, then the remaining siblings newest first, and
  // the parent last.
  std::vector<std::string> expected = {Entry("A", killer, FRAME_MSG_DESTROY), Entry("C", newer, FRAME_MSG_DESTROY),
                                       Entry("C", older, FRAME_MSG_DESTROY), Entry("B", s_parent, FRAME_MSG_DESTROY)};
  EXPECT_EQ(g_log, expected);
}

// The new child appears after its parent's destruction has begun, so children must still be
// collected after the destroy message has been handled. Otherwise s_child would outlive its
// parent.
TEST_F(FrameLifecycle, ChildCreatedByADestroyHandlerDiesWithTheFrame) {
  static FrameId s_child;
  g_hooks[0] = [](const FrameMsgHdr* hdr, void*, void*) {
    if (hdr->msgId == FRAME_MSG_DESTROY)
      s_child = FrameCreate(hdr->frameId, 0, 1, nullptr, 0, nullptr);
    return 0;
  };
  FrameId f = FrameCreate(0, 0, 1, ProcA, 0, nullptr);
  FrameDestroy(f);
  EXPECT_FALSE(FrameIsValid(f));
  EXPECT_FALSE(FrameIsValid(s_child));
}

TEST_F(FrameLifecycle, DeactivatedPopupMayDestroyTheOneBeingActivated) {
  static FrameId s_victim;
  g_hooks[0] = [](const FrameMsgHdr* hdr, void* data, void*) {
    if (hdr->msgId == FRAME_MSG_ACTIVATE && !data && FrameIsValid(s_victim))
      FrameDestroy(s_victim);
    return 0;
  };
  s_victim      = FrameCreate(0, FRAME_STYLE_POPUP, 1, nullptr, 0, nullptr);
  // Created last, front is the active popup. Raising s_victim deactivates it, and its hook then
  // destroys the very frame that FrameBringToFront is working on.
  FrameId front = FrameCreate(0, FRAME_STYLE_POPUP, 2, ProcA, 0, nullptr);
  FrameBringToFront(s_victim);
  EXPECT_FALSE(FrameIsValid(s_victim));
  EXPECT_TRUE(FrameIsValid(front));
  // The hook is still installed, and its FrameIsValid check stops it from acting on s_victim a
  // second time.
  FrameDestroy(front);
}

TEST_F(FrameLifecycle, ChildrenDestroyedWhileAMarkerIteratesThem) {
  FrameId p = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
  for (int i = 0; i < 3; ++i)
    FrameCreate(p, 0, i, nullptr, 0, nullptr);
  // The marker keeps the loop's place in the child list independently of the frame being visited,
  // so Advance can continue after that frame is destroyed. All three children die in the first
  // step, which is why only one visit is expected.
  IFrame::CRelation marker;
  Frame*            parent  = FrameGetRecord(p);
  int               visited = 0;
  for (Frame* f = IFrame::Advance(parent, FRAME_REL_CHILD_FIRST, &marker); f;
       f = IFrame::Advance(parent, FRAME_REL_CHILD_NEXT, &marker)) {
    ++visited;
    FrameDestroyChildren(p);
  }
  // The marker's link must leave the child list before the parent is destroyed and the marker goes
  // out of scope.
  marker.childLink.Unlink();
  EXPECT_EQ(visited, 1);
  EXPECT_EQ(FrameGetRelative(p, FRAME_REL_CHILD_FIRST, 0), 0u);
  FrameDestroy(p);
  EXPECT_FALSE(FrameIsValid(p));
}

// The fixture has already started the frame system, so it is shut down first and started again
// with a window size recorded beforehand.
TEST_F(FrameLifecycle, InitTakesTheWindowSizeAlreadyKnown) {
  FrameShutdown();
  IFrame::ReleaseFreedIds();  // the root is 1 again
  uint32_t size[2] = {1000, 700};
  EvtOsTrackState(EVENT_SIZE, size);
  GrDouble::Reset();
  FrameInit(GrDouble::Device());
  // Forgets the recorded size. The checks below still see an area because FrameInit has already
  // taken it over, while the second FrameInit finds none and uses a width of 1024.
  EvtOsReset();
  EXPECT_TRUE(FrameWindowHasArea());
  FramePoint screen;
  FrameGetScreenSize(&screen);
  // With a scale of 0.9, a window 1000 wide gives a screen about 1111.1 wide.
  EXPECT_NEAR(screen.x, 1000 / 0.9f, 0.01f);
  FrameShutdown();
  IFrame::ReleaseFreedIds();
  GrDouble::Reset();
  FrameInit(GrDouble::Device());
  EXPECT_FALSE(FrameWindowHasArea());
  FrameGetScreenSize(&screen);
  EXPECT_EQ(screen.x, 1024);
}

using FrameLifecycleDeathTest = FrameLifecycle;

// EXPECT_DEATH runs its statement in a child process, so a failed assertion leaves the frames of
// this process untouched. The text is matched against the error output.
TEST_F(FrameLifecycleDeathTest, RefusesBadRequests) {
  EXPECT_DEATH(FrameCreate(0, FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY, 0, nullptr, 0, nullptr),
               "both a popup and an overlay");
  EXPECT_DEATH(FrameIsShown(0), "frameId");
  EXPECT_DEATH(FrameIsShown(999), "Validate");
  // A frame cannot be destroyed while it is being created.
  g_hooks[0] = [](const FrameMsgHdr* hdr, void*, void*) {
    if (hdr->msgId == FRAME_MSG_CREATE)
      FrameDestroy(hdr->frameId);
    return 0;
  };
  EXPECT_DEATH(FrameCreate(0, 0, 0, ProcA, 0, nullptr), "FRAME_STATE_CREATED");
}

}  // namespace
