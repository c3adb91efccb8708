// Frame records, ids and lifecycle.

#include "engine/frame/frameint.h"

#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "engine/event/event.h"
#include "engine/event/evtgr/evtgr.h"

using namespace IFrame;

namespace {

// Marks an id whose frame is gone but which may not be handed out yet. It is only compared, never
// followed.
Frame* const FREED = reinterpret_cast<Frame*>(~(uintptr_t)0);

// Id manager: entry 0 is reserved, so no frame ever gets id 0.
struct IdManager {
  // Indexed by id. An entry is a live frame, FREED after a release, or null when the id is
  // reserved or free for reuse.
  CArray<Frame*>   refs;
  // Ids that may be handed out again, the last one added first.
  CArray<FrameId>  freeStack;
  // Ids released since the last ReleaseFreedIds; they wait here before reuse.
  CArray<FrameId>  freedSinceUpdate;

  // The first call fills entry 0 and so returns id 1. After that, recycled ids are used before the
  // table grows.
  FrameId Alloc(Frame* frame) {
    if (!refs.Count())
      refs.Add(nullptr);
    FrameId id;
    if (freeStack.Count()) {
      id = *freeStack.Top();
      freeStack.SetCount(freeStack.Count() - 1);
    } else {
      id = refs.Count();
      refs.Add(nullptr);
    }
    refs[id] = frame;
    return id;
  }
  // The id is held back from reuse, so a caller still holding it finds nothing instead of an
  // unrelated new frame.
  void Release(FrameId id) {
    refs[id] = FREED;
    freedSinceUpdate.Add(id);
  }
  Frame* Find(FrameId id) const {
    if (id >= refs.Count())
      return nullptr;
    Frame* frame = refs[id];
    return frame == FREED ? nullptr : frame;
  }
};

IdManager s_ids;
bool      s_initialized;
Frame*    s_root;
HGrDevice s_device;
int32_t   s_uiShowCounter;

}  // namespace

namespace IFrame {

bool IsLive(FrameId id) { return id && s_ids.Find(id); }

Frame* Find(FrameId id) { return id ? s_ids.Find(id) : nullptr; }

// For callers that require a live frame: a zero or dead id asserts here, where Find quietly gives
// null.
Frame* Get(FrameId id) {
  ASSERTMSG(id, "frameId");
  Frame* frame = s_ids.Find(id);
  ASSERTMSG(frame, "Validate(id)");
  return frame;
}

// Id 0 stands for the root, which is how FrameCreate with parent 0 attaches to it.
Frame* Resolve(FrameId id) {
  if (!id) {
    ASSERTMSG(s_root, "root");
    return s_root;
  }
  return Get(id);
}

Frame* Root() { return s_root; }

Frame* Parent(const Frame* frame) {
  CRelation* parent = frame->relation.m_parent;
  return parent ? parent->owner : nullptr;
}

// Makes held-back ids available to Alloc again. From here on an old id can name a new frame, so
// ids of destroyed frames must not be kept across this call.
void ReleaseFreedIds() {
  for (FrameId id : s_ids.freedSinceUpdate) {
    s_ids.refs[id] = nullptr;
    s_ids.freeStack.Add(id);
  }
  s_ids.freedSinceUpdate.Clear();
}

// Clears first, then sets, then toggles, so a bit in both setMask and clearMask ends up set. With
// old 0101, set 0010, clear 0100 and toggle 0001 the state becomes 0010 and changed is 0111. The
// new state is stored before the other parts are told, and they are told nothing if no bit
// changed.
void ChangeState(Frame* frame, uint32_t setMask, uint32_t clearMask, uint32_t toggleMask) {
  uint32_t old     = frame->state;
  uint32_t state   = toggleMask ^ (setMask | (old & ~clearMask));
  frame->state     = state;
  uint32_t changed = old ^ state;
  if (changed) {
    CacheStateChanged(frame, state, changed);
    ContentStateChanged(frame, state, changed);
    KeyStateChanged(frame, state, changed);
    MouseStateChanged(frame, state, changed);
  }
}

static FrameId AllocId(Frame* frame) { return s_ids.Alloc(frame); }
static void    ReleaseId(FrameId id) { s_ids.Release(id); }

// The newest child that a destruction can take now: iteration markers,
// children already tearing down and children waiting for one of theirs to
// finish are passed over (asking those again would never end).
static Frame* LastDestroyableChild(Frame* frame) {
  CList<CRelation>& list = frame->relation.m_childList;
  for (CRelation* r = list.Tail(); r; r = list.Prev(r))
    if (r->owner && !r->owner->tearingDown && !r->owner->destroyPending)
      return r->owner;
  return nullptr;
}

// Unlike LastDestroyableChild, this also counts children that are tearing down or pending, since
// they still link to the frame.
static bool HasChild(Frame* frame) {
  CList<CRelation>& list = frame->relation.m_childList;
  for (CRelation* r = list.Head(); r; r = list.Next(r))
    if (r->owner)
      return true;
  return false;
}

// Destroys the children, then the frame, and copes with handlers that destroy frames along the
// way. The id is saved at the start because the record may be deleted during any handler or child
// destruction; Find(id) is compared with the pointer before the record is touched again.
void DestroyRecord(Frame* frame) {
  ASSERTMSG(frame, "frame");
  ASSERTMSG(frame->state & FRAME_STATE_CREATED, "frame->state.Test(FRAME_STATE_CREATED)");
  // A handler called while the record is torn down (its destroy message, a
  // popup's deactivation) may ask again: the running destruction finishes it.
  if (frame->tearingDown)
    return;
  FrameId id            = frame->msg.frameId;
  bool    wasDestroying = frame->state & FRAME_STATE_DESTROYING;
  // The bit stays set when destruction is put off, so the later call that finishes it doesn't send
  // the notification twice.
  ChangeState(frame, FRAME_STATE_DESTROYING, 0, 0);
  if (!wasDestroying)
    Notify(frame, FRAME_NOTIFY_DESTROYING, 0, nullptr);
  if (Find(id) != frame)
    return;

  // Children newest first.
  while (Frame* last = LastDestroyableChild(frame)) {
    DestroyRecord(last);
    if (Find(id) != frame)
      return;
  }
  // Another request may have finished the destruction meanwhile.
  if (Find(id) != frame || frame->tearingDown)
    return;
  // A child that is tearing down still links to this frame: finish after it.
  if (HasChild(frame)) {
    // The last child to finish sees this flag at the end of its own DestroyRecord and restarts the
    // parent's destruction.
    frame->destroyPending = true;
    return;
  }
  // From here a nested request for this frame returns at once, so the steps below run once per
  // record.
  frame->tearingDown = true;

  RelationLeaveTables(frame);
  DestroyClasses(frame);
  // Children created by the handlers above die with the frame.
  while (Frame* last = LastDestroyableChild(frame))
    DestroyRecord(last);

  KeyUnlink(frame);
  MouseUnlink(frame);
  TextRelease(frame);
  TipRelease(frame);
  NonclientRelease(frame);
  TimerRelease(frame);
  // Read the parent before RelationUnlink removes the link. Its id is kept as well, to check later
  // that the pointer still names a live frame.
  Frame*  parent   = Parent(frame);
  FrameId parentId = parent ? parent->msg.frameId : 0;
  RelationUnlink(frame);
  RectRelease(frame);
  // Find no longer returns the frame after this, although the record itself lives until the delete
  // below.
  ReleaseId(id);
  MsgRelease(frame);
  MouseRelease(frame);
  DeleteLayoutItems(frame);
  KeyRelease(frame);
  CursorRelease(frame);
  ContentRelease(frame);
  if (frame == s_root)
    s_root = nullptr;
  delete frame;
  CacheFrameDestroyed();
  // Find is compared first, so a parent that has gone is never dereferenced. The flag is cleared
  // before the call because that call may have to set it again.
  if (parent && Find(parentId) == parent && parent->destroyPending && !HasChild(parent)) {
    parent->destroyPending = false;
    DestroyRecord(parent);
  }
}

}  // namespace IFrame

// Ids are handed out by the message part; the record's other parts follow.
static Frame* NewRecord(Frame* parent, uint32_t styles, int32_t childCode, const wchar_t* name) {
  Frame* frame         = new Frame;
  CacheFrameCreated();
  frame->msg.childCode = childCode;
  frame->msg.frameId   = AllocId(frame);
  MsgInit(frame);
  RelationLink(frame, parent, childCode, name);
  frame->styles = styles;
  // Copied once at creation; the root has no parent and starts from 0.
  frame->textStyle = parent ? parent->textStyle : 0;
  RectInit(frame);
  ContentInit(frame);
  CursorInit(frame);
  return frame;
}

// A second call or a null device changes nothing beyond the assertion.
void FrameInit(HGrDevice device) {
  ASSERTMSG(!s_initialized, "!s_initialized");
  ASSERTMSG(device, "device");
  if (s_initialized || !device)
    return;
  s_device = device;
  EvtGrAttachDevice(device);
  RegisterEventHandlers();
  // A replayed session moves no real pointer: the cursor stays hidden.
  if (EventIsPlayback())
    FrameShowCursor(false);
  // The window's size event may have come before the handler above.
  uint32_t width = 0, height = 0;
  // Both sizes start at zero, so an unknown or empty client area falls back to 1024 by 768.
  EventGetClientSize(&width, &height);
  if (width && height)
    FrameOnSizeEvent(width, height);
  else
    FrameSetScreenSize(1024, 768);
  // The root can't come from FrameCreate, which resolves parent 0 to the root and would find none.
  Frame* root = NewRecord(nullptr, 0, 0, nullptr);
  s_root      = root;
  // DestroyRecord asserts this bit, so the root needs it too, though it skips the rest of
  // FrameCreate.
  ChangeState(root, FRAME_STATE_CREATED, 0, 0);
  s_initialized = true;
}

// The root goes first, taking its children with it, while the parts that DestroyRecord calls are
// still set up; only then are they reset. Without a matching FrameInit it does nothing.
void FrameShutdown() {
  if (!s_initialized)
    return;
  if (s_root)
    DestroyRecord(s_root);
  KeyReset();
  MouseReset();
  NonclientReset();
  TipReset();
  CursorReset();
  FrameFlushArtCache();
  FontsFlush();
  ContentReset();
  s_initialized = false;
  s_device      = nullptr;
  LayoutReset();
  void IFrameEventsReset();
  IFrameEventsReset();
  UnregisterEventHandlers();
}

HGrDevice IFrameDevice() { return s_device; }

FrameId FrameCreate(FrameId parentId, uint32_t styles, int32_t childCode, FrameProc proc, uintptr_t createParam,
                    const wchar_t* name) {
  Frame*  parent = Resolve(parentId);
  Frame*  frame  = NewRecord(parent, styles, childCode, name);
  // Kept apart from the record, because handlers run during creation may destroy the frame. Each
  // later Find(id) test guards against that, and a result of 0 tells the caller that no frame
  // survived.
  FrameId id     = frame->msg.frameId;

  BuildClassChain(frame, proc, createParam, parent->msg.frameId);
  RelationEnterTables(frame);
  // Both style bits are gathered into one change, so the state hooks run at most once for them.
  uint32_t set = 0;
  if (frame->styles & FRAME_STYLE_HIDDEN)
    set |= FRAME_STATE_HIDDEN;
  if (frame->styles & FRAME_STYLE_DISABLED)
    set |= FRAME_STATE_DISABLED;
  if (set)
    ChangeState(frame, set, 0, 0);
  ParentPropagation(frame);
  ContentDimSetup(frame);
  KeyModalSetup(frame);
  MouseLinkIn(frame);
  CreateClasses(frame);
  if (Find(id) != frame)
    return 0;
  ChangeState(frame, FRAME_STATE_CREATED, 0, 0);
  Notify(frame, FRAME_NOTIFY_CREATED, 0, nullptr);
  if (Find(id) != frame)
    return 0;
  Send(frame, FRAME_MSG_CREATED, nullptr, nullptr);
  return id;
}

// An id that is already dead is ignored, and the result is always 0. If a child is still tearing
// down, the frame outlives this call and goes when that child does.
uint32_t FrameDestroy(FrameId frameId) {
  ASSERTMSG(frameId, "frameId");
  if (Frame* frame = Find(frameId))
    DestroyRecord(frame);
  return 0;
}

// Stops when only children that are already tearing down or pending remain, so some may still be
// linked on return. The frame is checked after each child because a handler may have destroyed it.
void FrameDestroyChildren(FrameId frameId) {
  Frame* frame = Get(frameId);
  while (Frame* last = LastDestroyableChild(frame)) {
    DestroyRecord(last);
    if (Find(frameId) != frame)
      return;
  }
}

// Asks the frame itself first, then its listeners through the notification; a non-zero veto from
// either keeps it open. A frame destroyed by one of these handlers ends the call too.
void FrameClose(FrameId frameId) {
  Frame*   frame = Get(frameId);
  uint32_t veto  = 0;
  Send(frame, FRAME_MSG_QUERY_CLOSE, nullptr, &veto);
  if (Find(frameId) != frame || veto)
    return;
  Notify(frame, FRAME_NOTIFY_CLOSE, 0, &veto);
  if (Find(frameId) != frame || veto)
    return;
  DestroyRecord(frame);
}

bool FrameIsValid(FrameId frameId) { return IsLive(frameId); }

void FrameValidate(FrameId frameId) { Get(frameId); }

Frame* FrameGetRecord(FrameId frameId) { return Get(frameId); }

FrameId FrameGetId(const Frame* frame) { return frame->msg.frameId; }

int32_t FrameGetChildCode(FrameId frameId) { return Get(frameId)->msg.childCode; }

uint32_t FrameGetUserData(FrameId frameId) { return Get(frameId)->userData; }

void FrameSetUserData(FrameId frameId, uint32_t value) { Get(frameId)->userData = value; }

uint32_t FrameTestStyles(FrameId frameId, uint32_t mask) { return Get(frameId)->styles & mask; }

void FrameShow(FrameId frameId, bool show) {
  Frame* frame = Get(frameId);
  // Nothing is sent when the frame is already as asked. Past this test the bit is known to be
  // wrong, so toggling it is enough.
  if (!(frame->state & FRAME_STATE_HIDDEN) == show)
    return;
  ChangeState(frame, 0, 0, FRAME_STATE_HIDDEN);
  // The flag travels as the pointer's own value, 0 or 1; a handler must not dereference it.
  uintptr_t value = show;
  Send(frame, FRAME_MSG_SHOW, (void*)value, nullptr);
}

void FrameEnable(FrameId frameId, bool enable) {
  Frame* frame = Get(frameId);
  if (!(frame->state & FRAME_STATE_DISABLED) == enable)
    return;
  ChangeState(frame, 0, 0, FRAME_STATE_DISABLED);
  uintptr_t value = enable;
  Send(frame, FRAME_MSG_ENABLE, (void*)value, nullptr);
}

// Sends no message of its own, unlike FrameShow and FrameEnable; only the hooks in ChangeState see
// the change.
static void SetOrClear(FrameId frameId, uint32_t bit, bool set) {
  Frame* frame = Get(frameId);
  if (set)
    ChangeState(frame, bit, 0, 0);
  else
    ChangeState(frame, 0, bit, 0);
}

void FrameSetHideWithUi(FrameId frameId, bool flag) { SetOrClear(frameId, FRAME_STATE_HIDE_WITH_UI, flag); }
void FrameSetOwnOpacity(FrameId frameId, bool flag) { SetOrClear(frameId, FRAME_STATE_OWN_OPACITY, flag); }
void FrameEnableClientRender(FrameId frameId, bool enable) {
  // The state bit means the opposite of the argument, hence the negation.
  SetOrClear(frameId, FRAME_STATE_NO_CLIENT_RENDER, !enable);
}

// Looks at the frame's own bit only, so it can be true while FrameIsVisible is false because of a
// hidden ancestor.
bool FrameIsShown(FrameId frameId) { return !(Get(frameId)->state & FRAME_STATE_HIDDEN); }

bool FrameIsVisible(FrameId frameId) {
  for (Frame* frame = Get(frameId); frame; frame = Parent(frame))
    if (frame->state & FRAME_STATE_INVISIBLE_MASK)
      return false;
  return true;
}

bool FrameIsEnabled(FrameId frameId) { return !(Get(frameId)->state & FRAME_STATE_DISABLED); }

bool FrameIsEnabledRecursive(FrameId frameId) {
  for (Frame* frame = Get(frameId); frame; frame = Parent(frame)) {
    if (frame->state & FRAME_STATE_DISABLED)
      return false;
    // A top-level frame is tested itself, but the walk ends there: a disabled frame above it
    // doesn't disable it or its children.
    if (frame->styles & FRAME_STYLE_TOP_LEVEL_MASK)
      break;
  }
  return true;
}

bool FrameIsFocused(FrameId frameId) { return Get(frameId)->state & FRAME_STATE_FOCUSED; }
bool FrameIsMouseOver(FrameId frameId) { return Get(frameId)->state & FRAME_STATE_MOUSE_OVER; }
bool FrameIsDestroying(FrameId frameId) { return Get(frameId)->state & FRAME_STATE_DESTROYING; }

bool FrameIsUiShown() { return s_uiShowCounter >= 0; }

// Calls are counted, so hides nest. From 0, two hides give -2, and one show gives -1, which is
// still hidden; the second show brings the UI back. The draw order is invalidated only when the
// sign flips.
void FrameShowUi(bool show) {
  bool wasShown = s_uiShowCounter >= 0;
  s_uiShowCounter += show ? 1 : -1;
  if (wasShown != (s_uiShowCounter >= 0))
    FrCacheInvalidateOrder();
}

// Each edge is snapped on its own, so rectangles that share an edge still share it afterwards,
// though a width may change slightly. out may be the same object as rect.
void FrameSnapRectToPixel(MathRect* out, const MathRect& rect) {
  out->x0 = FrameSnapToPixel(rect.x0);
  out->y0 = FrameSnapToPixel(rect.y0);
  out->x1 = FrameSnapToPixel(rect.x1);
  out->y1 = FrameSnapToPixel(rect.y1);
}
