// Frame messages, class procedures and broadcasts.

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/frame/frameint.h"

using namespace IFrame;

namespace IFrame {

// One frame's interest in one broadcast id. The node sits on two lists at once: entryLink puts it
// on the id's list, which a broadcast walks, and frameLink on the frame's own list, which lets
// teardown find it. Both links come off before the node is deleted.
struct Registration {
  Frame*    frame;
  uint32_t  id;
  CListLink entryLink;
  CListLink frameLink;
};

}  // namespace IFrame

namespace {

// Known class procedures, sorted by address.
CArray<FrameProc> s_knownProcs;
// MsgInit calls not yet matched by MsgRelease. The step back to 0 sends the class shutdown
// messages.
uint32_t          s_liveMsgParts;

// Entries are made at the first registration of an id and stay until exit, even with an empty
// list. A running broadcast relies on this, as it keeps its entry pointer across handlers.
struct RegEntry {
  uint32_t                              id;
  RegEntry*                             next;
  LIST_DECLARE(Registration, entryLink) list;
};

// Has to match the eight bits that RegBucket leaves.
enum { REG_BUCKETS = 256 };
RegEntry* s_regTable[REG_BUCKETS];

// At exit the registration table is freed. A frame still registered for a
// broadcast is a leak in the frame's owner, but the workers have stopped by
// now: a log line, not an assertion, so a normal exit stays normal.
struct RegTableExit {
  constexpr RegTableExit() = default;
  ~RegTableExit() {
    // The reference writes each new head back into the table, so the table does not point to a
    // deleted entry.
    for (RegEntry*& bucket : s_regTable) {
      while (RegEntry* e = bucket) {
        bucket = e->next;
        if (e->list.Head())
          LogMsg(1, "Frame: broadcast %u still has registered frames at exit", (unsigned)e->id);
        while (Registration* r = e->list.Head()) {
          r->entryLink.Unlink();
          r->frameLink.Unlink();
          delete r;
        }
        delete e;
      }
    }
  }
} s_regTableExit;

// The product wraps at 32 bits and its top eight bits are the bucket, 0 to 255. Neighbouring ids
// land far apart: id 1 gives 158 and id 2 gives 60.
uint32_t RegBucket(uint32_t id) { return (id * 2654435761u) >> 24; }

RegEntry* FindEntry(uint32_t id) {
  for (RegEntry* e = s_regTable[RegBucket(id)]; e; e = e->next)
    if (e->id == id)
      return e;
  return nullptr;
}

RegEntry* FindOrAddEntry(uint32_t id) {
  if (RegEntry* e = FindEntry(id))
    return e;
  RegEntry* e             = new RegEntry;
  e->id                   = id;
  e->next                 = s_regTable[RegBucket(id)];
  s_regTable[RegBucket(id)] = e;
  return e;
}

// The header lives on this stack frame, so a procedure may use it only during the call. The index
// tells FrameCallNextProc where in the chain to go on.
int CallProc(FrameProc proc, FrameId frameId, uint32_t msgId, uintptr_t* param, uint32_t styles, uint32_t flags,
             uint32_t index, void* data, void* result) {
  FrameMsgHdr hdr = {frameId, msgId, param, styles, flags, index};
  return proc(&hdr, data, result);
}

void KnowProc(FrameProc proc) {
  uintptr_t key = (uintptr_t)proc;
  uint32_t  lo = 0, hi = s_knownProcs.Count();
  while (lo < hi) {
    uint32_t mid = (lo + hi) / 2;
    if ((uintptr_t)s_knownProcs[mid] < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < s_knownProcs.Count() && s_knownProcs[lo] == proc)
    return;
  // Inserted before the call: if the init handler creates a frame of the same class, the nested
  // search finds the procedure and does not send a second init.
  s_knownProcs.Insert(lo, proc);
  CallProc(proc, 0, FRAME_MSG_CLASS_INIT, nullptr, 0, 0, 0, nullptr, nullptr);
}

// Each entry is its own allocation. The chain stores pointers, so the address of param, which
// procedures receive in the header, stays the same while the array grows.
ClassEntry* NewEntry(FrameProc proc, uint32_t flags) { return new ClassEntry{proc, 0, flags, false}; }

// Sends the destroy message once; false when the frame died meanwhile.
bool SendDestroy(Frame* frame, ClassEntry* entry) {
  FrameId id = frame->msg.frameId;
  if (entry->destroySent)
    return true;
  // Marked before the call, so when the handler destroys the frame, the nested teardown passes
  // over this entry.
  entry->destroySent = true;
  CallProc(entry->proc, id, FRAME_MSG_DESTROY, &entry->param, frame->styles, entry->flags, 0, nullptr, nullptr);
  // The entry dies with its frame, so this test comes before the entry is touched again.
  if (Find(id) != frame)
    return false;
  // Until here the class could still receive messages from within its own destroy handler. From
  // now on DispatchTarget goes past it to a class below.
  entry->flags &= ~CLASS_FLAG_DISPATCHABLE;
  ++s_hitSerial;
  return true;
}

// Gives the message to the topmost class that can take it; classes below see it only if that one
// calls FrameCallNextProc. Create and destroy are refused because they go to each class
// separately, through CallProc.
int Dispatch(Frame* frame, uint32_t msgId, void* data, void* result) {
  ASSERTMSG(msgId != FRAME_MSG_CREATE, "msgId != FRAME_MSG_CREATE");
  ASSERTMSG(msgId != FRAME_MSG_DESTROY, "msgId != FRAME_MSG_DESTROY");
  uint32_t    index;
  ClassEntry* entry = DispatchTarget(frame, &index);
  if (!entry)
    return 0;
  return CallProc(entry->proc, frame->msg.frameId, msgId, &entry->param, frame->styles, entry->flags, index, data,
                  result);
}

// Classes stay as they are while the frame's classes are being destroyed.
void AssertChainOpen(const Frame* frame) {
  ASSERTMSG(!frame->tearingDown, "!frame->tearingDown");
}

// Replaces the class in a slot: destroy message to the old one, new fields, class init, then
// create. Each of these calls can run a handler that destroys the frame or changes the chain, so
// after each the frame is looked up by id and the slot compared with the entry. A null proc leaves
// the slot empty.
void InstallAt(Frame* frame, uint32_t index, FrameProc proc, uint32_t flags) {
  AssertChainOpen(frame);
  ASSERTMSG(index < frame->msg.m_classes.Count(), "index < m_classes.Count()");
  ClassEntry* entry = frame->msg.m_classes[index];
  // The parameter word is not reset below, so it must already be 0 when a class is replaced.
  ASSERTMSG(!entry->param, "!m_classes[index].param");
  FrameId id = frame->msg.frameId;
  // A destroy handler may destroy the frame and with it this entry.
  if (entry->proc && !SendDestroy(frame, entry))
    return;
  // Or remove the entry.
  if (index >= frame->msg.m_classes.Count() || frame->msg.m_classes[index] != entry)
    return;
  entry->proc        = proc;
  entry->flags       = flags | CLASS_FLAG_DISPATCHABLE;
  // The entry is reused, and the new class is owed a destroy message of its own.
  entry->destroySent = false;
  ++s_hitSerial;
  if (proc) {
    KnowProc(proc);
    if (Find(id) != frame || index >= frame->msg.m_classes.Count() || frame->msg.m_classes[index] != entry)
      return;
    // A class installed here gets create parameter 0; only a chain made by BuildClassChain carries
    // other values.
    FrameCreateRecord record = {0};
    CallProc(proc, id, FRAME_MSG_CREATE, &entry->param, frame->styles, entry->flags, 0, &record, nullptr);
    if (Find(id) != frame || index >= frame->msg.m_classes.Count() || frame->msg.m_classes[index] != entry)
      return;
    entry->flags |= CLASS_FLAG_DISPATCHABLE;
    ++s_hitSerial;
  }
}

}  // namespace

namespace IFrame {

// Searches from the most derived class down, past empty slots and classes that are not yet created
// or already destroyed. The index is written only when a class is found.
ClassEntry* DispatchTarget(const Frame* frame, uint32_t* index) {
  const CArray<ClassEntry*>& classes = frame->msg.m_classes;
  for (uint32_t i = classes.Count(); i--;) {
    ClassEntry* entry = classes[i];
    if (entry->proc && (entry->flags & CLASS_FLAG_DISPATCHABLE)) {
      *index = i;
      return entry;
    }
  }
  return nullptr;
}

int Send(Frame* frame, uint32_t msgId, void* data, void* result) { return Dispatch(frame, msgId, data, result); }

// Offers the notification to the frame itself first and to its parent only if the frame leaves the
// handled word at 0. The procedure's return value plays no part. A frame without a parent gets no
// self notification either.
void Notify(Frame* frame, uint32_t notifyId, uint32_t value, void* data) {
  Frame* parent = Parent(frame);
  if (!parent)
    return;
  FrameId           id      = frame->msg.frameId;
  FrameNotifyRecord record  = {id, frame->msg.childCode, notifyId, value, data};
  uint32_t          handled = 0;
  Dispatch(frame, FRAME_MSG_NOTIFY_SELF, &record, &handled);
  // The id is compared first, as the frame must not be read if its own handler destroyed it.
  if (Find(id) != frame || handled)
    return;
  // The parent outlives its children's notifications only while it is live.
  parent = Parent(frame);
  if (parent)
    Dispatch(parent, FRAME_MSG_CHILD_NOTIFY, &record, nullptr);
}

// The list needs the link offset before the first registration is added to it.
void MsgInit(Frame* frame) {
  frame->msg.registrations.SetLinkOffset(IList::Offset<Registration, &Registration::frameLink>());
  ++s_liveMsgParts;
}

// Asks each procedure for its base, with frame id 0, until one names none. The entries are
// collected derived class first and then turned round. No create message goes out and no class is
// dispatchable yet; CreateClasses does both.
void BuildClassChain(Frame* frame, FrameProc proc, uintptr_t createParam, FrameId parentId) {
  CArray<uintptr_t> params;
  uint32_t          flags = 0;
  while (proc) {
    KnowProc(proc);
    frame->msg.m_classes.Add(NewEntry(proc, flags));
    params.Add(createParam);
    FrameProc      baseProc  = nullptr;
    uint32_t       baseFlags = 0;
    // Preset to the class's own parameter, so a class that does not answer hands its value down
    // unchanged.
    uintptr_t      baseParam = createParam;
    FrameBaseQuery query     = {parentId, &frame->styles, createParam, &baseProc, &baseFlags, &baseParam};
    CallProc(proc, 0, FRAME_MSG_QUERY_BASE, nullptr, 0, 0, 0, &query, nullptr);
    ASSERTMSG(!(baseFlags & CLASS_FLAG_DISPATCHABLE), "!(baseFlags & CLASS_FLAG_DISPATCHABLE)");
    ASSERTMSG(baseProc != proc, "baseProc != proc");
    proc        = baseProc;
    flags       = baseFlags;
    createParam = baseParam;
  }
  // Most basic class first; the create parameters stay with their classes
  // in the parameter words until the create messages take them.
  CArray<ClassEntry*>& classes = frame->msg.m_classes;
  uint32_t             n       = classes.Count();
  // With three classes only slots 0 and 2 trade places.
  for (uint32_t i = 0; i < n / 2; ++i) {
    ClassEntry* t      = classes[i];
    classes[i]         = classes[n - 1 - i];
    classes[n - 1 - i] = t;
  }
  // The params array is still in derived-first order, hence the mirrored index: of three, slot 0
  // takes params[2].
  for (uint32_t i = 0; i < n; ++i)
    classes[i]->param = params[n - 1 - i];
  ++s_hitSerial;
}

void CreateClasses(Frame* frame) {
  // The chain as built: classes added meanwhile get their create message
  // from the installing operation. The parameter word starts at 0.
  uint32_t          n = frame->msg.m_classes.Count();
  CArray<uintptr_t> params;
  for (uint32_t i = 0; i < n; ++i) {
    params.Add(frame->msg.m_classes[i]->param);
    frame->msg.m_classes[i]->param = 0;
  }
  for (uint32_t i = 0; i < n; ++i) {
    // Read from the array in each round, since a create handler may have made the array grow.
    ClassEntry*       entry  = frame->msg.m_classes[i];
    uint32_t          flags  = entry->flags;
    FrameCreateRecord record = {params[i]};
    // Set before the create message, so that a message sent from the handler already reaches this
    // class. The classes above it are still unmarked and do not get it.
    entry->flags |= CLASS_FLAG_DISPATCHABLE;
    ++s_hitSerial;
    CallProc(entry->proc, frame->msg.frameId, FRAME_MSG_CREATE, &entry->param, frame->styles, flags, 0, &record,
             nullptr);
  }
}

// Sends the destroy messages from the top down and deletes entries only after the last one, so the
// base entries still exist while a derived class's handler runs.
void DestroyClasses(Frame* frame) {
  CArray<ClassEntry*>& classes = frame->msg.m_classes;
  for (uint32_t i = classes.Count(); i--;)
    if (classes[i]->proc)
      SendDestroy(frame, classes[i]);
  for (ClassEntry* entry : classes)
    delete entry;
  classes.Clear();
  classes.Trim();
  ++s_hitSerial;
}

// Works in the middle of a broadcast too: entryLink comes off whichever list holds it, the entry's
// or the broadcast's pending one, so a dying frame is not visited later.
void UnregisterAll(Frame* frame) {
  while (Registration* node = frame->msg.registrations.Head()) {
    node->entryLink.Unlink();
    node->frameLink.Unlink();
    delete node;
  }
}

void MsgRelease(Frame* frame) {
  UnregisterAll(frame);
  ASSERT(s_liveMsgParts);
  if (--s_liveMsgParts)
    return;
  // Runs when the last frame is gone. Clearing the list afterwards means that a later frame sends
  // class init again.
  for (uint32_t i = s_knownProcs.Count(); i--;)
    CallProc(s_knownProcs[i], 0, FRAME_MSG_CLASS_SHUTDOWN, nullptr, 0, 0, 0, nullptr, nullptr);
  s_knownProcs.Clear();
}

uint32_t LiveFrameCount() { return s_liveMsgParts; }

}  // namespace IFrame

int FrameSendMessage(FrameId frameId, uint32_t msgId, void* data, void* result) {
  Frame* frame = Get(frameId);
  ASSERTMSG(msgId >= FRAME_MSG_EX, "msgId >= FRAME_MSG_EX");
  return Dispatch(frame, msgId, data, result);
}

// The record is on the stack and holds the text pointer, not a copy of the text.
int FrameSendTextMessage(FrameId frameId, uint32_t msgId, const wchar_t* text, uint32_t length,
                         const MathRect& rect, uint32_t word0, uint32_t word1, uint32_t word2, void* ptr0,
                         void* ptr1) {
  ASSERTMSG(text, "text");
  FrameTextMessage record = {text, length, rect, {word0, word1, word2}, {ptr0, ptr1}};
  return FrameSendMessage(frameId, msgId, &record, nullptr);
}

// Goes on just below the caller's slot and hands the new index along, so each class can continue
// the walk. From slot 2 with slot 1 empty, slot 0 is called; from slot 0 the loop ends at once
// with 0. Create and destroy stop here because every class gets its own.
int FrameCallNextProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (!hdr->frameId || hdr->msgId == FRAME_MSG_CREATE || hdr->msgId == FRAME_MSG_DESTROY)
    return 0;
  // The frame may have died in the handler before it passed the message on; the result is then 0.
  Frame* frame = Find(hdr->frameId);
  if (!frame)
    return 0;
  CArray<ClassEntry*>& classes = frame->msg.m_classes;
  ASSERTMSG(hdr->reserved < classes.Count(), "hdr.reserved < frame->msg.m_classes.Count()");
  for (uint32_t i = hdr->reserved; i--;) {
    ClassEntry* entry = classes[i];
    if (entry->proc)
      return CallProc(entry->proc, hdr->frameId, hdr->msgId, &entry->param, hdr->styles, entry->flags, i, data,
                      result);
  }
  return 0;
}

void FrameNotify(FrameId childId, uint32_t notifyId, uint32_t value, void* data) {
  ASSERTMSG(childId, "childId");
  ASSERTMSG(notifyId >= FRAME_NOTIFY_EX, "notifyId >= FRAME_NOTIFY_EX");
  Notify(Get(childId), notifyId, value, data);
}

// Adds an empty slot on top and installs into it. The index is returned even if the create handler
// destroyed the frame, so a caller has to check the frame itself.
uint32_t FrameSubclass(FrameId frameId, FrameProc proc, uint32_t classFlags) {
  Frame* frame = Get(frameId);
  AssertChainOpen(frame);
  uint32_t index = frame->msg.m_classes.Count();
  frame->msg.m_classes.Add(NewEntry(nullptr, 0));
  ++s_hitSerial;
  InstallAt(frame, index, proc, classFlags);
  return index;
}

void FrameSetClassProc(FrameId frameId, uint32_t index, FrameProc proc, uint32_t classFlags) {
  InstallAt(Get(frameId), index, proc, classFlags);
}

// Only the top slot can go, which keeps the indexes of the others valid. No destroy message is
// sent here; FrameSetClassProc with a null procedure sends it and leaves the slot empty.
void FrameUnsubclass(FrameId frameId, uint32_t index) {
  Frame* frame = Get(frameId);
  AssertChainOpen(frame);
  ASSERTMSG(index + 1 == frame->msg.m_classes.Count(), "index == m_classes.Count() - 1");
  delete frame->msg.m_classes[index];
  frame->msg.m_classes.Remove(index);
  ++s_hitSerial;
}

void FrameSetClassFlags(FrameId frameId, FrameProc proc, uint32_t setMask, uint32_t clearMask) {
  Frame* frame = Get(frameId);
  ASSERTMSG(proc, "subclassFrameProc");
  ASSERTMSG(!(setMask & CLASS_FLAG_DISPATCHABLE), "!(set & CLASS_FLAG_DISPATCHABLE)");
  ASSERTMSG(!(clearMask & CLASS_FLAG_DISPATCHABLE), "!(clear & CLASS_FLAG_DISPATCHABLE)");
  // Clearing comes before setting, so a bit in both masks ends up set: 0x55 with set 0x02 and
  // clear 0x0F becomes 0x52.
  for (ClassEntry* entry : frame->msg.m_classes)
    if (entry->proc == proc)
      entry->flags = setMask | (entry->flags & ~clearMask);
  ++s_hitSerial;
}

bool FrameHasClass(FrameId frameId, FrameProc proc) {
  for (const ClassEntry* entry : Get(frameId)->msg.m_classes)
    if (entry->proc == proc)
      return true;
  return false;
}

// ---------------------------------------------------------------------------
// Broadcasts

void FrameRegisterMessage(FrameId frameId, uint32_t msgId) {
  Frame* frame = Get(frameId);
  // A second registration for the same id is ignored, so a frame gets a broadcast once.
  for (Registration* r = frame->msg.registrations.Head(); r; r = frame->msg.registrations.Next(r))
    if (r->id == msgId)
      return;
  RegEntry*     entry = FindOrAddEntry(msgId);
  Registration* node  = new Registration;
  node->frame         = frame;
  node->id            = msgId;
  entry->list.LinkTail(node);
  frame->msg.registrations.LinkTail(node);
}

void FrameUnregisterMessage(FrameId frameId, uint32_t msgId) {
  Frame* frame = Get(frameId);
  for (Registration* r = frame->msg.registrations.Head(); r; r = frame->msg.registrations.Next(r))
    if (r->id == msgId) {
      r->entryLink.Unlink();
      r->frameLink.Unlink();
      delete r;
      // Leaves at once, since the loop step would read the deleted node.
      return;
    }
}

// Moves the whole list to a local one and takes nodes from its head, so handlers may unregister or
// destroy frames freely. With frames 1, 2 and 3, if 1 unregisters 2, the next head is 3. A frame
// registered during the broadcast joins the entry's list and does not get this message.
void IFrameBroadcast(uint32_t msgId, void* data, void* result) {
  RegEntry* entry = FindEntry(msgId);
  if (!entry)
    return;
  LIST_DECLARE(Registration, entryLink) pending;
  pending.Splice(&entry->list, nullptr, nullptr, LIST_LINK_BEFORE);
  while (Registration* node = pending.Head()) {
    ASSERTMSG(node->id == entry->id, "node->id == GetValue()");
    // Put back before the call, because the handler may delete the node; it is not touched
    // afterwards.
    entry->list.LinkTail(node);
    ASSERT(msgId != FRAME_MSG_CREATE && msgId != FRAME_MSG_DESTROY);
    Dispatch(node->frame, msgId, data, result);
  }
}

void FrameBroadcastMessage(uint32_t msgId, void* data, void* result) {
  ASSERTMSG(msgId >= FRAME_MSG_EX, "msgId >= FRAME_MSG_EX");
  IFrameBroadcast(msgId, data, result);
}
