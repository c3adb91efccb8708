#pragma once
// The placement container, an invisible frame that keeps its children at the
// screen edges it was left nearest to, and the frame queue, a placement
// container whose children are shown one at a time: across every queue of
// the UI exactly one enqueued child is active, chosen by the queues'
// priorities and the order of enqueueing.
#include <cstdint>

#include "engine/frame/frame.h"

// Data of the container's message 70 and the queue's message 75.
struct UiPlacementItemCreate {
  uint32_t  styles;
  int32_t   childCode;
  FrameProc proc;
  uintptr_t createParam;
};

enum : uint32_t {
  // Placement container: data UiPlacementItemCreate, result FrameId*.
  UI_PLACE_MSG_CREATE_ITEM  = 70,
  UI_PLACE_MSG_DESTROY_ITEM = 71,  // data: child code
  UI_PLACE_MSG_GET_ITEM     = 72,  // data: child code, result FrameId*

  // Frame queue, besides the container's messages.
  UI_QUEUE_MSG_CLEAR   = 73,
  UI_QUEUE_MSG_DISMISS = 74,  // data: child code
  UI_QUEUE_MSG_ENQUEUE = 75,  // data UiPlacementItemCreate, result FrameId*
  UI_QUEUE_MSG_GET     = 77,  // data: child code, result FrameId*

  // What a queue sends its children.
  UI_QUEUE_CHILD_ACTIVATED = 70,
  UI_QUEUE_CHILD_MAY_HIDE  = 71,  // result uint32_t*, preset to 1; 0 stays visible
  UI_QUEUE_CHILD_WAITING   = 72,  // another frame waits in the active frame's queue

  // Notifications a queue's children send it.
  UI_QUEUE_NOTIFY_DONE        = 6,   // dequeue and hide
  UI_QUEUE_NOTIFY_DEQUEUE     = 7,   // dequeue, stay visible
  UI_QUEUE_NOTIFY_HIDE        = 8,   // hide, stay enqueued
  UI_QUEUE_NOTIFY_REQUEUE     = 9,   // enqueue again at the end
  UI_QUEUE_NOTIFY_IS_ACTIVE   = 10,  // data: uint32_t* answer
  UI_QUEUE_NOTIFY_LATER_QUEUED = 11, // data: uint32_t* answer

  // A queue with this style destroys itself with its last child.
  UI_QUEUE_STYLE_SELF_DESTROY = 0x1000,

  // Broadcast: payload 1 when a queued frame became active, 0 when one hid.
  UI_MSG_QUEUED_FRAME_SHOWN = 0x1000009a,

  // A child's user data while it is not enqueued.
  UI_QUEUE_NOT_ENQUEUED = 0xFFFFFFFFu,
};

// Create parameter of a queue: a pointer to its priority (uint32_t).
int UiPlacementContainerProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiFrameQueueProc(const FrameMsgHdr* hdr, void* data, void* result);

FrameId UiPlacementCreateItem(FrameId container, uint32_t styles, int32_t childCode, FrameProc proc,
                              uintptr_t createParam);
FrameId UiPlacementGetItem(FrameId container, int32_t childCode);

// The shown enqueued child, or 0.
FrameId UiFrameQueueGetActive();
