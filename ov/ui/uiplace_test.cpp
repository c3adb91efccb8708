// The placement container's anchors and arrangement, and the frame queues'
// choice of the one active child.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "ov/ui/ui.h"
#include "ov/ui/uiplace.h"

namespace {

// Items measure 100 x 50 and log the queue's messages; those in `g_stay`
// refuse to hide.
std::vector<std::string> g_log;
// Looking a frame up with [] inserts false for one that is not listed, so an item agrees to hide
// unless a test has marked it.
std::map<FrameId, bool>  g_stay;
std::vector<uintptr_t>   g_shown;  // payloads of the shown broadcast

int ItemProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_MEASURE: {
      auto* m    = static_cast<FrameMeasureRecord*>(data);
      m->size[0] = 100;
      m->size[1] = 50;
      return 1;
    }
    case UI_QUEUE_CHILD_ACTIVATED:
    case UI_QUEUE_CHILD_MAY_HIDE:
    case UI_QUEUE_CHILD_WAITING:
      g_log.push_back(std::to_string(FrameGetChildCode(hdr->frameId)) + ":" + std::to_string(hdr->msgId));
      if (hdr->msgId == UI_QUEUE_CHILD_MAY_HIDE && g_stay[hdr->frameId])
        *static_cast<uint32_t*>(result) = 0;
      return 1;
    default:
      return 0;
  }
}

int ListenerProc(const FrameMsgHdr* hdr, void* data, void*) {
  if (hdr->msgId == UI_MSG_QUEUED_FRAME_SHOWN)
    g_shown.push_back((uintptr_t)data);
  return 0;
}

class UiPlace : public ::testing::Test {
 protected:
  // The graphics double is reset before FrameInit takes its device. The listener is a child of its
  // own, with code 99, so it collects the shown broadcast without being a queue or an item.
  void SetUp() override {
    g_log.clear();
    g_stay.clear();
    g_shown.clear();
    GrDouble::Reset();
    TextDouble::Reset();
    FrameInit(GrDouble::Device());
    FrameOnSizeEvent(1920, 1080);
    root = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
    FrameSetRectOrigin(root, FramePoint{0, 0}, FramePoint{1000, 800});
    FrameRegisterMessage(FrameCreate(root, 0, 99, ListenerProc, 0, nullptr), UI_MSG_QUEUED_FRAME_SHOWN);
  }
  void TearDown() override {
    FrameShutdown();
    IFrame::ReleaseFreedIds();
  }
  // The create parameter is the address of this function's own argument, which ends with the call.
  // The queue therefore has to read its priority while FrameCreate runs and must not keep the
  // pointer.
  FrameId Queue(int32_t code, uint32_t priority, uint32_t styles = 0) {
    return FrameCreate(root, styles, code, UiFrameQueueProc, (uintptr_t)&priority, nullptr);
  }
  static FrameId Enqueue(FrameId queue, int32_t code) {
    UiPlacementItemCreate item  = {0, code, ItemProc, 0};
    FrameId               child = 0;
    FrameSendMessage(queue, UI_QUEUE_MSG_ENQUEUE, &item, &child);
    return child;
  }
  static void Dismiss(FrameId queue, int32_t code) {
    FrameSendMessage(queue, UI_QUEUE_MSG_DISMISS, (void*)(intptr_t)code, nullptr);
  }
  // The preset 2 is neither of the two answers the tests expect, so a notification that nobody
  // answers fails the comparison with 0 as well as with 1.
  static uint32_t Ask(FrameId child, uint32_t notifyId) {
    uint32_t answer = 2;
    FrameNotify(child, notifyId, 0, &answer);
    return answer;
  }
  FrameId root = 0;
};

// The item leaves 100 x 50 of the container free. At x = 790 only 1000 - 200 - 790 = 10 remain
// beyond the container, so the child moves to the far side, x = 100. At x = 400 both sides have
// 400, which centres it at 100 / 2 = 50. Likewise y = 690 leaves 10 and gives 50, while y = 350
// leaves 350 and gives 25.
TEST_F(UiPlace, ContainerAlignsItsChildrenToTheNearestEdges) {
  struct Case {
    float x, y;  // container of 200 x 100 in a parent of 1000 x 800
    float childX, childY;
  } cases[] = {
      {790, 10, 100, 0},   // right and bottom edge (y = 0)
      {10, 690, 0, 50},    // left and far edge
      {400, 350, 50, 25},  // centred both ways
      {400, 5, 50, 0},     // centred horizontally, at y = 0
  };
  for (const Case& c : cases) {
    FrameId container = FrameCreate(root, 0, 1, UiPlacementContainerProc, 0, nullptr);
    FrameId child     = UiPlacementCreateItem(container, 0, 5, ItemProc, 0);
    ASSERT_TRUE(child);
    EXPECT_EQ(UiPlacementGetItem(container, 5), child);
    EXPECT_TRUE(FrameTestStyles(child, 0x300) == 0x300);
    // The rectangle is set after the child exists, so the expected positions hold only if the
    // anchors follow a later move of the container.
    FrameSetRectOrigin(container, FramePoint{c.x, c.y}, FramePoint{200, 100});
    FrameLayoutPass();
    FrameLayoutPass();
    FramePoint pos, size;
    FrameGetMetrics(child, &pos, &size, nullptr, nullptr);
    EXPECT_FLOAT_EQ(pos.x, c.childX) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(pos.y, c.childY) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(size.x, 100);
    EXPECT_FLOAT_EQ(size.y, 50);
    // The item and then the container are destroyed in each round, because the next round creates
    // both again under the same child codes, 5 and 1.
    FrameSendMessage(container, UI_PLACE_MSG_DESTROY_ITEM, (void*)(intptr_t)5, nullptr);
    EXPECT_FALSE(FrameIsValid(child));
    FrameDestroy(container);
  }
}

// No item with code 3 was ever created. Each death statement runs in a process of its own, so the
// container is still intact for the second one.
TEST_F(UiPlace, ContainerMisuseIsFatal) {
  FrameId container = FrameCreate(root, 0, 1, UiPlacementContainerProc, 0, nullptr);
  EXPECT_DEATH(FrameSendMessage(container, UI_PLACE_MSG_DESTROY_ITEM, (void*)(intptr_t)3, nullptr), "itemFrame");
  EXPECT_DEATH(FrameSendMessage(container, UI_PLACE_MSG_GET_ITEM, (void*)(intptr_t)3, nullptr), "itemFrame");
}

// The active frame is not interrupted by a higher priority; the priority only counts when the
// active place becomes free.
TEST_F(UiPlace, HigherPriorityWaitsForTheActiveFrameThenWins) {
  FrameId blurbs = Queue(1, 0);
  FrameId talk   = Queue(2, 3);
  FrameId b1     = Enqueue(blurbs, 10);
  EXPECT_EQ(UiFrameQueueGetActive(), b1);
  EXPECT_TRUE(FrameIsShown(b1));
  // A blurb enqueued before the dialogue still waits for it.
  FrameId b2 = Enqueue(blurbs, 11);
  FrameId d1 = Enqueue(talk, 20);
  EXPECT_FALSE(FrameIsShown(d1));
  // b1 is told 72 once, for b2 in its own queue. The enqueueing of d1 in the other queue adds no
  // entry.
  EXPECT_EQ((std::vector<std::string>{"10:70", "10:72"}), g_log);
  EXPECT_EQ(Ask(b1, UI_QUEUE_NOTIFY_IS_ACTIVE), 1u);
  EXPECT_EQ(Ask(b1, UI_QUEUE_NOTIFY_LATER_QUEUED), 1u);
  // d1 was enqueued after b2, but in another queue, so b2 still has nothing later in its own.
  EXPECT_EQ(Ask(b2, UI_QUEUE_NOTIFY_LATER_QUEUED), 0u);
  Dismiss(blurbs, 10);
  EXPECT_FALSE(FrameIsShown(b1));
  EXPECT_EQ(UiFrameQueueGetActive(), d1);
  EXPECT_TRUE(FrameIsShown(d1));
  EXPECT_FALSE(FrameIsShown(b2));
  // Done with the dialogue: the blurb that waited comes next.
  FrameNotify(d1, UI_QUEUE_NOTIFY_DONE, 0, nullptr);
  EXPECT_EQ(UiFrameQueueGetActive(), b2);
  // In order these are b1 shown, b1 hidden, d1 shown, d1 hidden and b2 shown.
  EXPECT_EQ((std::vector<uintptr_t>{1, 0, 1, 0, 1}), g_shown);
  // Dismissing a hidden, waiting child destroys it.
  FrameId b3 = Enqueue(blurbs, 12);
  Dismiss(blurbs, 12);
  EXPECT_FALSE(FrameIsValid(b3));
  EXPECT_EQ(UiFrameQueueGetActive(), b2);
}

TEST_F(UiPlace, EqualPrioritiesActivateInEnqueueOrder) {
  FrameId first  = Queue(1, 3);
  FrameId second = Queue(2, 3);  // listed before `first`
  FrameId low    = Queue(3, 0);
  // x occupies the active place while a, b and c are enqueued, so its destruction forces one
  // choice among all three waiting frames.
  FrameId x      = Enqueue(low, 1);
  FrameId a      = Enqueue(first, 2);
  FrameId b      = Enqueue(second, 3);
  FrameId c      = Enqueue(first, 4);
  FrameDestroy(x);
  EXPECT_EQ(UiFrameQueueGetActive(), a);
  FrameNotify(a, UI_QUEUE_NOTIFY_DEQUEUE, 0, nullptr);
  EXPECT_TRUE(FrameIsShown(a));  // dequeued, not hidden
  // b comes before c although c shares the queue of a: with equal priorities the order of
  // enqueueing counts across queues.
  EXPECT_EQ(UiFrameQueueGetActive(), b);
  // Enqueued again it goes to the end, behind c.
  FrameNotify(a, UI_QUEUE_NOTIFY_REQUEUE, 0, nullptr);
  FrameNotify(b, UI_QUEUE_NOTIFY_DONE, 0, nullptr);
  EXPECT_EQ(UiFrameQueueGetActive(), c);
  FrameNotify(c, UI_QUEUE_NOTIFY_HIDE, 0, nullptr);
  EXPECT_FALSE(FrameIsShown(c));
  EXPECT_EQ(UiFrameQueueGetActive(), c);  // hidden, still active
  FrameDestroy(c);
  EXPECT_EQ(UiFrameQueueGetActive(), a);
}

TEST_F(UiPlace, RefusalKeepsTheChildVisibleButMovesOn) {
  FrameId q = Queue(1, 0);
  FrameId a = Enqueue(q, 1);
  FrameId b = Enqueue(q, 2);
  // The mark is set only now, so a was enqueued and activated normally and its refusal concerns
  // the dismissal alone.
  g_stay[a] = true;
  Dismiss(q, 1);
  EXPECT_TRUE(FrameIsShown(a));
  EXPECT_EQ(FrameGetUserData(a), UI_QUEUE_NOT_ENQUEUED);
  EXPECT_EQ(Ask(a, UI_QUEUE_NOTIFY_IS_ACTIVE), 0u);
  EXPECT_EQ(UiFrameQueueGetActive(), b);
  // Shown but no longer enqueued: a second dismissal does nothing.
  g_log.clear();
  Dismiss(q, 1);
  EXPECT_TRUE(FrameIsValid(a));
  EXPECT_TRUE(g_log.empty());
}

TEST_F(UiPlace, SelfDestroyingQueueGoesWithItsLastChild) {
  FrameId other = Queue(1, 0);
  FrameId q     = Queue(2, 5, UI_QUEUE_STYLE_SELF_DESTROY);
  FrameId a     = Enqueue(q, 1);
  FrameId b     = Enqueue(q, 2);
  FrameId w     = Enqueue(other, 3);
  FrameDestroy(a);
  EXPECT_TRUE(FrameIsValid(q));
  EXPECT_EQ(UiFrameQueueGetActive(), b);
  // Done hides and dequeues b but leaves it a child of q, so q lives on until b itself is
  // destroyed below.
  FrameNotify(b, UI_QUEUE_NOTIFY_DONE, 0, nullptr);
  EXPECT_EQ(UiFrameQueueGetActive(), w);
  FrameDestroy(b);
  EXPECT_FALSE(FrameIsValid(q));
  // Cleared through message 73 too; the list no longer holds it.
  FrameId q2 = Queue(4, 5, UI_QUEUE_STYLE_SELF_DESTROY);
  // w is active all the while, so both children of q2 only wait, and clearing them must leave the
  // active frame alone.
  Enqueue(q2, 1);
  Enqueue(q2, 2);
  FrameSendMessage(q2, UI_QUEUE_MSG_CLEAR, nullptr, nullptr);
  EXPECT_FALSE(FrameIsValid(q2));
  EXPECT_EQ(UiFrameQueueGetActive(), w);
  // Destroying a plain queue with an active child hands over.
  FrameId q3  = Queue(5, 9);
  FrameId top = Enqueue(q3, 1);
  // w stays visible but gives up the active place, which goes to the child of the queue with
  // priority 9.
  FrameNotify(w, UI_QUEUE_NOTIFY_DEQUEUE, 0, nullptr);
  EXPECT_EQ(UiFrameQueueGetActive(), top);
  FrameId w2 = Enqueue(other, 4);
  FrameDestroy(q3);
  EXPECT_EQ(UiFrameQueueGetActive(), w2);
}

TEST_F(UiPlace, QueueMisuseIsFatal) {
  EXPECT_DEATH(FrameCreate(root, 0, 1, UiFrameQueueProc, 0, nullptr), "msg.createParam");
  FrameId q = Queue(1, 0);
  FrameId a = Enqueue(q, 1);
  EXPECT_DEATH(FrameNotify(a, UI_QUEUE_NOTIFY_IS_ACTIVE, 0, nullptr), "isActive");
  // A child with code 1 does exist here, so the missing result pointer is what must stop the call.
  EXPECT_DEATH(FrameSendMessage(q, UI_QUEUE_MSG_GET, (void*)(intptr_t)1, nullptr), "childFrame");
}

}  // namespace
