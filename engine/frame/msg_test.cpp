/*
 * Drives frame class chains through the public frame calls and checks which procedures hear which
 * messages, in what order. Tests choose with LogMessages what goes into the shared g_log and set
 * behaviour in g_hooks, where slots 0, 1 and 2 serve ProcA, ProcB and ProcC. A class has a base
 * only if its hook answers FRAME_MSG_QUERY_BASE, so that hook must be in place before FrameCreate.
 * The death tests match pieces of assertion texts, so rewording an assertion breaks them.
 */
#include "engine/frame/frametest.h"

using namespace FrameTest;

namespace {

class FrameClasses : public Fixture {};

// B's base is A; C's base is B.
int QueryBase(void* data, FrameProc base, bool passParam) {
  auto* q      = (FrameBaseQuery*)data;
  *q->baseProc = base;
  // Adding 100 makes a changed parameter visible in the base. Without it the preset from
  // BuildClassChain stands, which is the class's own parameter.
  if (passParam)
    *q->baseParam = q->createParam + 100;
  return 0;
}

TEST_F(FrameClasses, ClassInitOnceAndShutdownWhenTheLastFrameDies) {
  LogMessages({FRAME_MSG_CLASS_INIT, FRAME_MSG_CLASS_SHUTDOWN});
  FrameCreate(0, 0, 0, ProcA, 0, nullptr);
  FrameCreate(0, 0, 1, ProcA, 0, nullptr);
  // The second frame finds ProcA already known, so one init is logged for both.
  EXPECT_EQ(g_log, std::vector<std::string>{Entry("A", 0, FRAME_MSG_CLASS_INIT)});
  FrameShutdown();
  EXPECT_EQ(g_log, (std::vector<std::string>{Entry("A", 0, FRAME_MSG_CLASS_INIT),
                                             Entry("A", 0, FRAME_MSG_CLASS_SHUTDOWN)}));
  IFrame::ReleaseFreedIds();
  GrDouble::Reset();
  FrameInit(GrDouble::Device());  // for the fixture's shutdown
}

TEST_F(FrameClasses, ChainInheritsParametersCreatesBaseFirstDestroysDerivedFirst) {
  LogMessages({FRAME_MSG_CREATE, FRAME_MSG_DESTROY});
  std::vector<uintptr_t> params;
  g_hooks[0] = [&](const FrameMsgHdr* hdr, void* data, void*) {
    if (hdr->msgId == FRAME_MSG_CREATE)
      params.push_back(((FrameCreateRecord*)data)->createParam);
    return 0;
  };
  g_hooks[1] = [&](const FrameMsgHdr* hdr, void* data, void*) {
    if (hdr->msgId == FRAME_MSG_QUERY_BASE)
      return QueryBase(data, ProcA, false);
    if (hdr->msgId == FRAME_MSG_CREATE)
      params.push_back(((FrameCreateRecord*)data)->createParam);
    return 0;
  };
  g_hooks[2] = [&](const FrameMsgHdr* hdr, void* data, void*) {
    if (hdr->msgId == FRAME_MSG_QUERY_BASE)
      return QueryBase(data, ProcB, true);
    if (hdr->msgId == FRAME_MSG_CREATE)
      params.push_back(((FrameCreateRecord*)data)->createParam);
    return 0;
  };
  FrameId f = FrameCreate(0, 0, 0, ProcC, 7, nullptr);
  // C is created with 7 and hands 107 to B; B leaves the preset, so A gets 107 too. The creates
  // run A, B, C, which gives this order.
  EXPECT_EQ(params, (std::vector<uintptr_t>{107, 107, 7}));
  FrameDestroy(f);
  std::vector<std::string> expected = {Entry("A", f, FRAME_MSG_CREATE),  Entry("B", f, FRAME_MSG_CREATE),
                                       Entry("C", f, FRAME_MSG_CREATE),  Entry("C", f, FRAME_MSG_DESTROY),
                                       Entry("B", f, FRAME_MSG_DESTROY), Entry("A", f, FRAME_MSG_DESTROY)};
  EXPECT_EQ(g_log, expected);
}

TEST_F(FrameClasses, CallNextProcSkipsEmptySlotsAndStopsAtTheBase) {
  const uint32_t MSG = FRAME_MSG_EX + 1;
  LogMessages({MSG});
  g_hooks[0] = [](const FrameMsgHdr* hdr, void* data, void* result) {
    // A is in slot 0, so the call returns 0 and the 1 that is added shows that A was reached once.
    return FrameCallNextProc(hdr, data, result) + 1;  // nothing below the base
  };
  g_hooks[2] = [](const FrameMsgHdr* hdr, void* data, void* result) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
      // Create messages are not passed down the chain; A has had its own.
      EXPECT_EQ(FrameCallNextProc(hdr, data, result), 0);
    }
    return hdr->msgId == MSG ? FrameCallNextProc(hdr, data, result) + 10 : 0;
  };
  FrameId f = FrameCreate(0, 0, 0, ProcA, 0, nullptr);
  // Slot 1 gets ProcB and then loses it again. The slot itself stays, so ProcC lands in slot 2
  // with a gap below it.
  uint32_t empty = FrameSubclass(f, ProcB, 0);
  FrameSetClassProc(f, empty, nullptr, 0);
  FrameSubclass(f, ProcC, 0x55);
  EXPECT_TRUE(FrameHasClass(f, ProcC));
  EXPECT_FALSE(FrameHasClass(f, ProcB));
  // C adds 10 to what A returns, 0 + 1; the empty slot adds nothing.
  EXPECT_EQ(FrameSendMessage(f, MSG, nullptr, nullptr), 11);
  EXPECT_EQ(g_log, (std::vector<std::string>{Entry("C", f, MSG), Entry("A", f, MSG)}));
  g_log.clear();
  FrameUnsubclass(f, 2);
  // The top slot is now the empty one, and dispatch goes past it to A.
  EXPECT_EQ(FrameSendMessage(f, MSG, nullptr, nullptr), 1);
  EXPECT_TRUE(g_log.size() == 1);
}

TEST_F(FrameClasses, HandledSelfNotificationNeverReachesTheParent) {
  LogMessages({FRAME_MSG_CHILD_NOTIFY});
  bool handle = true;
  g_hooks[0]  = [&](const FrameMsgHdr* hdr, void*, void* result) {
    // The result pointer is the handled word in Notify; nonzero keeps the notification from the
    // parent.
    if (hdr->msgId == FRAME_MSG_NOTIFY_SELF && handle)
      *(uint32_t*)result = 1;
    return 0;
  };
  FrameId parent = FrameCreate(0, 0, 0, ProcB, 0, nullptr);
  FrameId child  = FrameCreate(parent, 0, 9, ProcA, 0, nullptr);
  g_log.clear();
  FrameNotify(child, FRAME_NOTIFY_EX, 3, nullptr);
  EXPECT_TRUE(g_log.empty());
  handle = false;
  // The same notification, left unhandled this time, goes on to the parent's class.
  FrameNotify(child, FRAME_NOTIFY_EX, 3, nullptr);
  EXPECT_EQ(g_log, std::vector<std::string>{Entry("B", parent, FRAME_MSG_CHILD_NOTIFY)});
}

TEST_F(FrameClasses, MessageSentDuringABaseCreateReachesTheBase) {
  const uint32_t MSG = FRAME_MSG_EX;
  LogMessages({MSG});
  g_hooks[0] = [](const FrameMsgHdr* hdr, void*, void*) {
    // Sent while A is being created and B is still waiting for its turn. B must not get the
    // message, and A must already be able to.
    if (hdr->msgId == FRAME_MSG_CREATE)
      FrameSendMessage(hdr->frameId, MSG, nullptr, nullptr);
    return 0;
  };
  g_hooks[1] = [](const FrameMsgHdr* hdr, void* data, void*) {
    return hdr->msgId == FRAME_MSG_QUERY_BASE ? QueryBase(data, ProcA, false) : 0;
  };
  FrameId f = FrameCreate(0, 0, 0, ProcB, 0, nullptr);
  EXPECT_EQ(g_log, std::vector<std::string>{Entry("A", f, MSG)});
}

// Handlers that destroy their own frame while a class is installed or
// replaced: the installing operation stops at the dead frame, and every class
// that was created is destroyed exactly once.
TEST_F(FrameClasses, InstallFromACreateHandlerThatDestroysTheFrame) {
  LogMessages({FRAME_MSG_CREATE, FRAME_MSG_DESTROY});
  g_hooks[1] = [](const FrameMsgHdr* hdr, void*, void*) {
    if (hdr->msgId == FRAME_MSG_CREATE && FrameIsValid(hdr->frameId))
      FrameDestroy(hdr->frameId);
    return 0;
  };
  FrameId f = FrameCreate(0, 0, 0, ProcA, 0, nullptr);
  FrameSubclass(f, ProcB, 0);
  EXPECT_FALSE(FrameIsValid(f));
  // B's destroy message comes from the teardown inside its own create handler. FrameSubclass then
  // finds the frame dead and returns without touching the entry.
  EXPECT_EQ(g_log, (std::vector<std::string>{Entry("A", f, FRAME_MSG_CREATE), Entry("B", f, FRAME_MSG_CREATE),
                                             Entry("B", f, FRAME_MSG_DESTROY), Entry("A", f, FRAME_MSG_DESTROY)}));
}

// The replaced class hears of its end once; the new one is never installed.
TEST_F(FrameClasses, ReplaceFromADestroyHandlerThatDestroysTheFrame) {
  LogMessages({FRAME_MSG_CREATE, FRAME_MSG_DESTROY});
  g_hooks[1] = [](const FrameMsgHdr* hdr, void*, void*) {
    // The first destroy message comes from FrameSetClassProc, with the frame still alive, and
    // starts the real destruction. The guards keep the hook from destroying a frame that is
    // already on its way out.
    if (hdr->msgId == FRAME_MSG_DESTROY && FrameIsValid(hdr->frameId) && !FrameIsDestroying(hdr->frameId))
      FrameDestroy(hdr->frameId);
    return 0;
  };
  FrameId g     = FrameCreate(0, 0, 0, ProcA, 0, nullptr);
  uint32_t index = FrameSubclass(g, ProcB, 0);
  FrameSetClassProc(g, index, ProcC, 0);
  EXPECT_FALSE(FrameIsValid(g));
  // B was marked before its handler ran, so the nested teardown skips it and goes on to A. ProcC
  // does not appear at all.
  EXPECT_EQ(g_log, (std::vector<std::string>{Entry("A", g, FRAME_MSG_CREATE), Entry("B", g, FRAME_MSG_CREATE),
                                             Entry("B", g, FRAME_MSG_DESTROY), Entry("A", g, FRAME_MSG_DESTROY)}));
}

// A class keeps its instance in the parameter word; the word stays where it
// is while classes are added to the frame, even from the class's own create.
TEST_F(FrameClasses, ParameterWordsStayPutWhileTheChainGrows) {
  const uint32_t MSG = FRAME_MSG_EX;
  uintptr_t      seen = 0;
  g_hooks[0] = [&](const FrameMsgHdr* hdr, void*, void*) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
      // Twenty additions make the array of entries grow while A still holds the pointer to its
      // word from before.
      for (int i = 0; i < 20; ++i)
        FrameSubclass(hdr->frameId, ProcB, 0);
      *hdr->param = 0x1234;
    } else if (hdr->msgId == MSG) {
      // Read before the word is overwritten, so each send reports the value left by the previous
      // step.
      seen = *hdr->param;
      for (int i = 0; i < 20; ++i)
        FrameSubclass(hdr->frameId, ProcC, 0);
      *hdr->param = 0x5678;
    }
    return 0;
  };
  // The twenty B classes lie above A and must pass the message down for A to see it.
  g_hooks[1] = [](const FrameMsgHdr* hdr, void* data, void* result) {
    return FrameCallNextProc(hdr, data, result);
  };
  FrameId f = FrameCreate(0, 0, 0, ProcA, 0, nullptr);
  FrameSendMessage(f, MSG, nullptr, nullptr);
  EXPECT_EQ(seen, 0x1234u);
  // After the first send ProcC is on top, so it needs the same forwarding.
  g_hooks[2] = g_hooks[1];
  FrameSendMessage(f, MSG, nullptr, nullptr);
  EXPECT_EQ(seen, 0x5678u);
  g_hooks[0] = nullptr;
  FrameDestroy(f);
}

using FrameClassesDeathTest = FrameClasses;

TEST_F(FrameClassesDeathTest, RefusesBadChainsAndIds) {
  g_hooks[0] = [](const FrameMsgHdr* hdr, void* data, void*) {
    // Names no base but sets the reserved flag; the flag is checked first, so this assertion is
    // the one that fires.
    if (hdr->msgId == FRAME_MSG_QUERY_BASE)
      *((FrameBaseQuery*)data)->baseFlags = CLASS_FLAG_DISPATCHABLE;
    return 0;
  };
  EXPECT_DEATH(FrameCreate(0, 0, 0, ProcA, 0, nullptr), "baseFlags & CLASS_FLAG_DISPATCHABLE");
  g_hooks[0] = [](const FrameMsgHdr* hdr, void* data, void*) {
    // A names itself as its base, which would keep the chain walk from ending.
    return hdr->msgId == FRAME_MSG_QUERY_BASE ? QueryBase(data, ProcA, false) : 0;
  };
  EXPECT_DEATH(FrameCreate(0, 0, 0, ProcA, 0, nullptr), "baseProc != proc");
  g_hooks[0] = nullptr;
  FrameId f  = FrameCreate(0, 0, 0, ProcA, 0, nullptr);
  FrameSubclass(f, ProcB, 0);
  // EXPECT_DEATH runs its statement in a child process, so f is unchanged for the checks that
  // follow. Slot 0 is refused because ProcB lies above it.
  EXPECT_DEATH(FrameUnsubclass(f, 0), "m_classes.Count");
  EXPECT_DEATH(FrameSetClassFlags(f, ProcA, CLASS_FLAG_DISPATCHABLE, 0), "set & CLASS_FLAG_DISPATCHABLE");
  EXPECT_DEATH(FrameSetClassFlags(f, ProcA, 0, CLASS_FLAG_DISPATCHABLE), "clear & CLASS_FLAG_DISPATCHABLE");
  EXPECT_DEATH(FrameSendMessage(f, FRAME_MSG_SHOW, nullptr, nullptr), "msgId >= FRAME_MSG_EX");
  EXPECT_DEATH(FrameNotify(f, FRAME_NOTIFY_CLICK, 0, nullptr), "notifyId >= FRAME_NOTIFY_EX");
  // No class is added while the frame's classes are being destroyed.
  g_hooks[1] = [](const FrameMsgHdr* hdr, void*, void*) {
    if (hdr->msgId == FRAME_MSG_DESTROY)
      FrameSubclass(hdr->frameId, ProcC, 0);
    return 0;
  };
  // The destroy handler of B runs during teardown, where FrameSubclass meets the assertion on a
  // closed chain.
  EXPECT_DEATH(FrameDestroy(f), "tearingDown");
}

}  // namespace
