// The placement container and the frame queue.
#include "ov/ui/uiplace.h"

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "ov/ui/ui.h"

namespace {

// Every queue, higher priorities first (key = ~priority, ascending); a new
// queue goes before those of its own priority.
struct QueueEntry {
  FrameId  queue;
  // The complement turns descending priority into ascending order: priority 2 gives 0xFFFFFFFD and
  // sorts before priority 0 with 0xFFFFFFFF.
  uint32_t key;
};
CArray<QueueEntry> s_queues;
// The one active child across all the queues, or 0. A child of one queue therefore holds back
// those of every other queue.
FrameId            s_active;
// Shared by all queues, so that the numbers of children in different queues can be compared by
// age.
uint32_t           s_sequence;

// The code travels in the pointer itself; going through intptr_t keeps the sign of a negative
// code.
int32_t ChildCode(void* data) { return (int32_t)(intptr_t)data; }

FrameId CreateItem(FrameId container, const UiPlacementItemCreate* item) {
  return FrameCreate(container, item->styles | FRAME_STYLE_REMEASURE_PARENT | FRAME_STYLE_RELAYOUT_PARENT,
                     item->childCode, item->proc, item->createParam, nullptr);
}

// Each child is measured and placed on its own against the whole client area, so several shown
// items may overlap.
void Arrange(FrameId container, uint32_t anchor, const FrameArrangeRecord* rec) {
  const float W = rec->clientWidth, H = rec->clientHeight;
  for (FrameId child = FrameGetRelative(container, FRAME_REL_CHILD_FIRST, 0); child;
       child = FrameGetRelative(container, FRAME_REL_CHILD_NEXT, child)) {
    FramePoint size;
    FrameMeasure(&size, child, FramePoint{W, H});
    FramePoint pos;
    // Left wins over right, and neither means centred: with W 800 and a width of 200, x is 0, 600
    // or 300.
    pos.x = anchor & UI_ANCHOR_LEFT ? 0 : anchor & UI_ANCHOR_RIGHT ? W - size.x : (W - size.x) / 2;
    pos.y = anchor & UI_ANCHOR_TOP ? 0 : anchor & UI_ANCHOR_BOTTOM ? H - size.y : (H - size.y) / 2;
    FrameSetRectOrigin(child, pos, size);
  }
}

// A queued child keeps its sequence number in its user data, and one reserved value there means it
// is out of the queue.
bool IsEnqueued(FrameId child) { return FrameGetUserData(child) != UI_QUEUE_NOT_ENQUEUED; }

// Steps over the reserved value when the counter reaches it, since a child given that number would
// count as not enqueued.
uint32_t NextSequence() {
  ++s_sequence;
  if (s_sequence == UI_QUEUE_NOT_ENQUEUED)
    s_sequence = 0;
  return s_sequence;
}

void Broadcast(uintptr_t shown) { FrameBroadcastMessage(UI_MSG_QUEUED_FRAME_SHOWN, (void*)shown, nullptr); }

// Only takes the child out of the running. Hiding it and choosing a successor are left to the
// caller, which may want just one of them.
void Dequeue(FrameId child) {
  FrameSetUserData(child, UI_QUEUE_NOT_ENQUEUED);
  FrameSetRelation(child, 1, 0);
}

// Leaves the queue place and s_active alone, so a hidden child can still be the active one.
void Hide(FrameId child) {
  FrameShow(child, false);
  Broadcast(0);
}

void Activate(FrameId child) {
  // Set before the child is shown or told, so that code run by these calls already finds it
  // active.
  s_active = child;
  FrameShow(child, true);
  FrameSendMessage(child, UI_QUEUE_CHILD_ACTIVATED, nullptr, nullptr);
  Broadcast(1);
  // The activation message or the broadcast may have led to the child's destruction, after which
  // its parent cannot be asked for.
  if (!FrameIsValid(child))
    return;
  FrameId queue = FrameGetParent(child);
  FrameInvalidateLayout(queue);
  FrameInvalidateSize(queue);
}

// The first enqueued child of each queue competes; the highest priority with
// a candidate wins, and within it the earliest sequence number. Children of
// a queue being destroyed are no candidates.
void ActivateNext() {
  s_active        = 0;
  FrameId  best   = 0;
  uint32_t bestSeq = 0;
  for (uint32_t i = 0; i < s_queues.Count(); ++i) {
    // Equal keys lie next to each other, so a change of key after a candidate was found ends the
    // search. A candidate implies an earlier entry, which keeps i - 1 in range.
    if (best && s_queues[i].key != s_queues[i - 1].key)
      break;
    FrameId queue = s_queues[i].queue;
    if (FrameIsDestroying(queue))
      continue;
    for (FrameId child = FrameGetRelative(queue, FRAME_REL_CHILD_FIRST, 0); child;
         child = FrameGetRelative(queue, FRAME_REL_CHILD_NEXT, child)) {
      if (!IsEnqueued(child) || FrameIsDestroying(child))
        continue;
      // Among queues of one priority the lower number wins: heads numbered 7 and 4 make the second
      // the next active child.
      if (!best || FrameGetUserData(child) < bestSeq) {
        best    = child;
        bestSeq = FrameGetUserData(child);
      }
      // Only the first eligible child stands for its queue; its later siblings wait for it and are
      // not compared.
      break;
    }
  }
  if (best)
    Activate(best);
}

void Enqueue(FrameId queue, const UiPlacementItemCreate* item, FrameId* out) {
  FrameId child = 0;
  // Sent as a message so that it passes through the queue's procedure to the container beneath,
  // which creates the child.
  FrameSendMessage(queue, UI_PLACE_MSG_CREATE_ITEM, const_cast<UiPlacementItemCreate*>(item), &child);
  if (child && FrameIsValid(child)) {
    FrameShow(child, false);
    // A child can leave the queue while it is being created, through its notifications. It then
    // gets no number and stays hidden.
    if (IsEnqueued(child)) {
      FrameSetUserData(child, NextSequence());
      // A newcomer never displaces the active child, whatever the priorities; those count only
      // when ActivateNext chooses. The active child hears of the newcomer only if both are in the
      // same queue.
      if (s_active && FrameGetParent(s_active) == queue)
        FrameSendMessage(s_active, UI_QUEUE_CHILD_WAITING, nullptr, nullptr);
      else if (!s_active)
        Activate(child);
    }
  } else {
    child = 0;
  }
  if (out)
    *out = child;
}

void Dismiss(FrameId queue, int32_t childCode) {
  FrameId child = FrameGetChild(queue, childCode);
  if (!child)
    return;
  // A child that is not on screen is destroyed without being asked. A shown one is at most
  // dequeued and hidden here, and its frame lives on.
  if (!FrameIsShown(child)) {
    FrameDestroy(child);
    return;
  }
  if (!IsEnqueued(child))
    return;
  // Hiding is the default; a child that wants to stay on screen for now writes 0 and can ask to be
  // hidden later.
  uint32_t mayHide = 1;
  FrameSendMessage(child, UI_QUEUE_CHILD_MAY_HIDE, nullptr, &mayHide);
  if (!FrameIsValid(child))
    return;
  // Read after the message, because its handler may already have passed the active place to
  // another child.
  bool wasActive = child == s_active;
  Dequeue(child);
  if (mayHide)
    Hide(child);
  // The successor comes up even if this child refused to hide, so both can be on screen for a
  // while.
  if (wasActive)
    ActivateNext();
}

bool LaterSiblingEnqueued(FrameId queue, FrameId child) {
  for (FrameId c = FrameGetRelative(queue, FRAME_REL_CHILD_NEXT, child); c;
       c = FrameGetRelative(queue, FRAME_REL_CHILD_NEXT, c))
    if (IsEnqueued(c))
      return true;
  return false;
}

// Counts children of any kind, enqueued or not. The one being destroyed is still in the list and
// has to be left out.
bool HasOtherChild(FrameId queue, FrameId child) {
  for (FrameId c = FrameGetRelative(queue, FRAME_REL_CHILD_FIRST, 0); c;
       c = FrameGetRelative(queue, FRAME_REL_CHILD_NEXT, c))
    if (c != child)
      return true;
  return false;
}

void ChildNotify(FrameId queue, const FrameNotifyRecord* rec) {
  FrameId child     = rec->childId;
  // Taken before any case runs, since the broadcast in Hide can run code that changes s_active.
  bool    wasActive = child == s_active;
  switch (rec->notifyId) {
    case FRAME_NOTIFY_DESTROYING:
      Dequeue(child);
      Hide(child);
      if (wasActive)
        ActivateNext();
      // Activating the next child may have ended the queue, so its validity is tested before its
      // styles. A queue with the self-destroy style goes with its last child, unless it is already
      // on its way out.
      if (FrameIsValid(queue) && FrameTestStyles(queue, UI_QUEUE_STYLE_SELF_DESTROY) && !FrameIsDestroying(queue) &&
          !HasOtherChild(queue, child))
        FrameDestroy(queue);
      break;
    case UI_QUEUE_NOTIFY_DONE:
      Dequeue(child);
      Hide(child);
      if (wasActive)
        ActivateNext();
      break;
    // Unlike the done notice, this leaves the child on screen while the next one is activated.
    case UI_QUEUE_NOTIFY_DEQUEUE:
      Dequeue(child);
      if (wasActive)
        ActivateNext();
      break;
    // The child keeps its number and, if active, its active place, so no successor is chosen.
    case UI_QUEUE_NOTIFY_HIDE:
      Hide(child);
      break;
    // A child that is active or still enqueued keeps its old number; only one that had left gets a
    // fresh one.
    case UI_QUEUE_NOTIFY_REQUEUE:
      if (!wasActive && !IsEnqueued(child)) {
        FrameSetUserData(child, NextSequence());
        FrameSetRelation(child, 1, 0);
      }
      // The search covers all queues, so the child that comes up need not be the one that asked.
      if (!s_active)
        ActivateNext();
      break;
    case UI_QUEUE_NOTIFY_IS_ACTIVE:
      ASSERTMSG(rec->data, "isActive");
      *static_cast<uint32_t*>(rec->data) = wasActive;
      break;
    case UI_QUEUE_NOTIFY_LATER_QUEUED:
      ASSERTMSG(rec->data, "isSiblingEnqueued");
      *static_cast<uint32_t*>(rec->data) = LaterSiblingEnqueued(queue, child);
      break;
    default:
      break;
  }
}

void Register(FrameId queue, uint32_t priority) {
  // With no queue left there is no older number to compare with, so counting can start again.
  if (s_queues.IsEmpty())
    s_sequence = 0;
  const uint32_t key   = ~priority;
  uint32_t       index = 0;
  // The strict comparison stops at the first equal key: with priorities 2, 1, 1 present, a new 1
  // goes in at index 1.
  while (index < s_queues.Count() && s_queues[index].key < key)
    ++index;
  s_queues.Insert(index, QueueEntry{queue, key});
}

void Unregister(FrameId queue) {
  uint32_t index = 0;
  while (index < s_queues.Count() && s_queues[index].queue != queue)
    ++index;
  ASSERTMSG(index < s_queues.Count(), "ptr != term");
  // Removed before a successor is sought, so that the search cannot pick a child of this queue.
  s_queues.Remove(index);
  // A child created while the queue was torn down cannot stay active.
  if (s_active && (!FrameIsValid(s_active) || FrameGetParent(s_active) == queue))
    ActivateNext();
}

}  // namespace

int UiPlacementContainerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    // The container's frame parameter holds its anchor flags. They start at 0, which centres the
    // items until a move reports something else.
    case FRAME_MSG_CREATE:
      *hdr->param = 0;
      FrameSetMouseFlags(frame, 0, 0xFFFFFFFFu);
      return 0;
    case FRAME_MSG_MOVED: {
      const FrameMovedRecord* m     = static_cast<const FrameMovedRecord*>(data);
      uint32_t                flags = UiCalcAnchorFlags(m->x, m->y, m->width, m->height, m->parentWidth,
                                                        m->parentHeight, false);
      // Moves that leave the anchor unchanged cost no new measurement.
      if (flags != *hdr->param) {
        *hdr->param = flags;
        FrameInvalidateSize(frame);
      }
      return 0;
    }
    case FRAME_MSG_ARRANGE:
      Arrange(frame, (uint32_t)*hdr->param, static_cast<const FrameArrangeRecord*>(data));
      return 0;
    // The container claims all the space it is offered, whatever its items need.
    case FRAME_MSG_MEASURE: {
      const FrameMeasureRecord* m = static_cast<const FrameMeasureRecord*>(data);
      m->size[0]                  = m->availWidth;
      m->size[1]                  = m->availHeight;
      return 0;
    }
    case UI_PLACE_MSG_CREATE_ITEM: {
      FrameId child = CreateItem(frame, static_cast<const UiPlacementItemCreate*>(data));
      if (result)
        *static_cast<FrameId*>(result) = child;
      return 1;
    }
    // The item must exist; a wrong code stops at the assertion instead of being ignored.
    case UI_PLACE_MSG_DESTROY_ITEM: {
      FrameId child = FrameGetChild(frame, ChildCode(data));
      ASSERTMSG(child, "itemFrame");
      FrameDestroy(child);
      return 1;
    }
    case UI_PLACE_MSG_GET_ITEM:
      ASSERTMSG(result, "itemFrame");
      *static_cast<FrameId*>(result) = FrameGetChild(frame, ChildCode(data));
      return 1;
    default:
      return 0;
  }
}

int UiFrameQueueProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    // The container is the base procedure, so cases that break rather than return reach it through
    // FrameCallNextProc at the end. That is how creation also sets up the anchor flags.
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiPlacementContainerProc;
      return 1;
    case FRAME_MSG_CREATE: {
      // The parameter is a pointer to the priority, not the priority itself. It is read only here,
      // so the value need not outlive the creation.
      uintptr_t param = static_cast<FrameCreateRecord*>(data)->createParam;
      ASSERTMSG(param, "msg.createParam");
      Register(frame, *reinterpret_cast<const uint32_t*>(param));
      FrameSetMouseFlags(frame, 0, 0xFFFFFFFFu);
      break;
    }
    case FRAME_MSG_DESTROY:
      Unregister(frame);
      break;
    case FRAME_MSG_CHILD_NOTIFY:
      ChildNotify(frame, static_cast<const FrameNotifyRecord*>(data));
      break;
    case UI_QUEUE_MSG_CLEAR:
      FrameDestroyChildren(frame);
      break;
    case UI_QUEUE_MSG_DISMISS:
      Dismiss(frame, ChildCode(data));
      break;
    case UI_QUEUE_MSG_ENQUEUE:
      Enqueue(frame, static_cast<const UiPlacementItemCreate*>(data), static_cast<FrameId*>(result));
      break;
    case UI_QUEUE_MSG_GET:
      ASSERTMSG(result, "childFrame");
      *static_cast<FrameId*>(result) = FrameGetChild(frame, ChildCode(data));
      break;
    default:
      break;
  }
  // The queue may have destroyed itself with its last child.
  if (!FrameIsValid(frame))
    return 1;
  return FrameCallNextProc(hdr, data, result);
}

FrameId UiPlacementCreateItem(FrameId container, uint32_t styles, int32_t childCode, FrameProc proc,
                              uintptr_t createParam) {
  // The description can live on the stack because the message is answered before FrameSendMessage
  // returns.
  UiPlacementItemCreate item  = {styles, childCode, proc, createParam};
  FrameId               child = 0;
  FrameSendMessage(container, UI_PLACE_MSG_CREATE_ITEM, &item, &child);
  return child;
}

FrameId UiPlacementGetItem(FrameId container, int32_t childCode) {
  // Stays 0 if the frame's procedure does not handle the message.
  FrameId child = 0;
  FrameSendMessage(container, UI_PLACE_MSG_GET_ITEM, (void*)(intptr_t)childCode, &child);
  return child;
}

FrameId UiFrameQueueGetActive() { return s_active; }
