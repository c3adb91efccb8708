// Random queues, enqueues, dismissals, notifications and destructions: after
// every step the active frame and each child's shown and enqueued state match
// a small model of the rule (the highest priority with a waiting child wins,
// within it the earliest enqueued), and nothing crashes or leaks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "ov/ui/uiplace.h"

namespace {

// The model's copy of one queued frame. Shown is kept apart from being active: note 7 leaves a
// child visible after it left the queue, so more than one can be shown at once.
struct MChild {
  FrameId  id;
  bool     enqueued;
  uint32_t seq;
  bool     shown;
};
struct MQueue {
  FrameId             id;
  uint32_t            priority;
  bool                selfDestroy;
  std::vector<MChild> children;  // in child order
};

// Pointers into this vector and its children last only until the next insert or erase, so a step
// copies the id it needs first.
std::vector<MQueue>  g_queues;  // newest first within a priority, as listed
// 0 when no child is active.
FrameId              g_active;
uint32_t             g_seq;
std::vector<FrameId> g_refusing;

// Answers 0, a refusal to hide, for ids in g_refusing, and leaves the result alone otherwise. The
// model's dismissal reads the same list, so both sides agree on who stays.
int ItemProc(const FrameMsgHdr* hdr, void*, void* result) {
  if (hdr->msgId == UI_QUEUE_CHILD_MAY_HIDE)
    for (FrameId id : g_refusing)
      if (id == hdr->frameId)
        *static_cast<uint32_t*>(result) = 0;
  return 0;
}

MChild* Find(FrameId id) {
  for (MQueue& q : g_queues)
    for (MChild& c : q.children)
      if (c.id == id)
        return &c;
  return nullptr;
}

// The child must already be in g_queues, since Find's result is used directly; an enqueue
// therefore pushes it first.
void ModelActivate(FrameId id) {
  g_active         = id;
  Find(id)->shown = true;
}

// Picks the next active child from all queues but skip. With waiting children of priority 1, seq 2
// and priority 2, seq 5, the second wins; at equal priority seq 2 would.
void ModelNext(const MQueue* skip) {
  g_active      = 0;
  FrameId best  = 0;
  uint32_t prio = 0, seq = 0;
  for (MQueue& q : g_queues) {
    if (&q == skip)
      continue;
    for (MChild& c : q.children)
      if (c.enqueued) {
        if (!best || q.priority > prio || (q.priority == prio && c.seq < seq)) {
          best = c.id;
          prio = q.priority;
          seq  = c.seq;
        }
        // The first enqueued child is the queue's earliest: enqueues and requeues both go to the
        // end with a higher seq.
        break;
      }
  }
  if (best)
    ModelActivate(best);
}

// To the end of the child order.
MChild* ModelMoveToEnd(MQueue* q, FrameId id) {
  for (size_t i = 0; i < q->children.size(); ++i)
    if (q->children[i].id == id) {
      MChild c = q->children[i];
      q->children.erase(q->children.begin() + (long)i);
      q->children.push_back(c);
      break;
    }
  return &q->children.back();
}

void ModelRemoveQueue(MQueue* q) { g_queues.erase(g_queues.begin() + (q - g_queues.data())); }

// A child destroyed; the queue goes too when it destroys itself with its last
// child (not while it is being destroyed itself).
void ModelDestroyChild(MQueue* q, FrameId id, bool queueDying) {
  // Read before the erase and ModelNext, which runs only once the child is gone and so cannot pick
  // it again.
  bool wasActive = g_active == id;
  for (size_t i = 0; i < q->children.size(); ++i)
    if (q->children[i].id == id)
      q->children.erase(q->children.begin() + (long)i);
  // A dying queue is skipped, or one of its remaining children would be made active.
  if (wasActive)
    ModelNext(queueDying ? q : nullptr);
  if (!queueDying && q->selfDestroy && q->children.empty()) {
    if (FrameIsValid(q->id))
      abort();
    ModelRemoveQueue(q);
  }
}

void Check() {
  if (UiFrameQueueGetActive() != g_active)
    abort();
  for (MQueue& q : g_queues) {
    if (!FrameIsValid(q.id))
      abort();
    FrameId f = FrameGetRelative(q.id, FRAME_REL_CHILD_FIRST, 0);
    for (MChild& c : q.children) {
      // User data holds either the not-enqueued mark or the exact sequence number, so g_seq must
      // count just as the queue does.
      if (f != c.id || FrameIsShown(c.id) != c.shown ||
          (FrameGetUserData(c.id) != UI_QUEUE_NOT_ENQUEUED) != c.enqueued ||
          (c.enqueued && FrameGetUserData(c.id) != c.seq))
        abort();
      f = FrameGetRelative(q.id, FRAME_REL_CHILD_NEXT, c.id);
    }
    // A frame left over here is a child the model does not know.
    if (f)
      abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GrDouble::Reset();
  TextDouble::Reset();
  FrameInit(GrDouble::Device());
  FrameId root = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
  // The fuzzer calls this function many times in one process, so the model starts empty each time.
  // g_seq restarts with the first queue instead.
  g_queues.clear();
  g_active = 0;
  g_refusing.clear();
  int32_t code = 0;
  // Two bytes make a step, an operation and its argument; an odd last byte is ignored.
  for (size_t i = 0; i + 1 < size; i += 2) {
    const uint8_t op = data[i] % 7, arg = data[i + 1];
    MQueue*       q  = g_queues.empty() ? nullptr : &g_queues[arg % g_queues.size()];
    // The higher bits choose the child: with 2 queues and 3 children, arg 13 gives queue 1 and
    // child 3 % 3 = 0.
    MChild*       c  = q && !q->children.empty() ? &q->children[(arg >> 2) % q->children.size()] : nullptr;
    switch (op) {
      case 0: {  // a queue
        if (g_queues.size() >= 4)
          break;
        uint32_t priority = arg % 3;
        bool     self     = arg & 4;
        FrameId  id = FrameCreate(root, self ? (uint32_t)UI_QUEUE_STYLE_SELF_DESTROY : 0u, code++, UiFrameQueueProc,
                                  (uintptr_t)&priority, nullptr);
        // Numbering restarts whenever a queue is created while none exists, also in the middle of
        // an input.
        if (g_queues.empty())
          g_seq = 0;
        size_t at = 0;
        // Stops before the first queue of equal or lower priority, so a new 1 among 2, 1, 0 lands
        // at index 1, ahead of the older 1.
        while (at < g_queues.size() && g_queues[at].priority > priority)
          ++at;
        g_queues.insert(g_queues.begin() + (long)at, MQueue{id, priority, self, {}});
        break;
      }
      case 1: {  // enqueue, refusing to hide when the top bit is set
        if (!q || q->children.size() >= 6)
          break;
        UiPlacementItemCreate item = {0, code++, ItemProc, 0};
        FrameId               id   = 0;
        FrameSendMessage(q->id, UI_QUEUE_MSG_ENQUEUE, &item, &id);
        if (!id)
          abort();
        if (arg & 0x80)
          g_refusing.push_back(id);
        q->children.push_back(MChild{id, true, ++g_seq, false});
        // A newcomer never displaces the active child, whatever its queue's priority.
        if (!g_active)
          ModelActivate(id);
        break;
      }
      case 2: {  // dismiss
        if (!c)
          break;
        FrameId id = c->id;
        FrameSendMessage(q->id, UI_QUEUE_MSG_DISMISS, (void*)(intptr_t)FrameGetChildCode(id), nullptr);
        // A hidden child is destroyed, even if still enqueued. A shown one leaves the queue and
        // moves to the end, staying visible if it refuses; one shown but no longer enqueued is
        // unchanged.
        if (!c->shown) {
          ModelDestroyChild(q, id, false);
        } else if (c->enqueued) {
          bool stay = false;
          for (FrameId r : g_refusing)
            stay |= r == id;
          MChild* moved   = ModelMoveToEnd(q, id);
          moved->enqueued = false;
          if (!stay)
            moved->shown = false;
          if (g_active == id)
            ModelNext(nullptr);
        }
        break;
      }
      case 3:  // done, dequeue, hide, requeue
      case 4: {
        if (!c)
          break;
        static const uint32_t ids[] = {6, 7, 8, 9};
        uint32_t note = ids[arg & 3];
        FrameId  id   = c->id;
        FrameNotify(id, note, 0, nullptr);
        // Both notes dequeue, but only 6 hides, and it does so without regard to g_refusing.
        if (note == 6 || note == 7) {
          MChild* moved   = ModelMoveToEnd(q, id);
          moved->enqueued = false;
          if (note == 6)
            moved->shown = false;
          if (g_active == id)
            ModelNext(nullptr);
        } else if (note == 8) {
          // Hiding alone changes neither the place in the queue nor g_active, so a hidden child
          // can remain the active one.
          c->shown = false;
        } else {
          // Requeueing an active or waiting child keeps its place and number; otherwise it goes
          // last with a new one.
          if (g_active != id && !c->enqueued) {
            MChild* moved   = ModelMoveToEnd(q, id);
            moved->enqueued = true;
            moved->seq      = ++g_seq;
          }
          if (!g_active)
            ModelNext(nullptr);
        }
        break;
      }
      case 5: {  // destroy a child
        if (!c)
          break;
        FrameId id = c->id;
        FrameDestroy(id);
        ModelDestroyChild(q, id, false);
        break;
      }
      case 6: {  // destroy a queue
        if (!q)
          break;
        FrameDestroy(q->id);
        // Passing true keeps a self-destroying queue in the model until the loop ends; q would
        // otherwise be erased while still in use.
        while (!q->children.empty())
          ModelDestroyChild(q, q->children.back().id, true);
        ModelRemoveQueue(q);
        break;
      }
    }
    Check();
  }
  FrameShutdown();
  IFrame::ReleaseFreedIds();
  return 0;
}
