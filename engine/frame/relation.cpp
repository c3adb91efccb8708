// Frame relations: the tree, lookup tables, popups and overlays, z-order.

#include "base/rtl/err.h"
#include "base/rtl/str.h"
#include "engine/frame/frameint.h"

using namespace IFrame;

namespace {

// Must stay a power of two, because Bucket masks the hash with this value less one.
enum { TABLE_BUCKETS = 1024 };

// The lists are intrusive: a relation holds a separate link for the child, depth, code and name
// lists, so it can be on all four at once. The offset tells a list which link is its own.
int32_t ChildOffset() { return IList::Offset<CRelation, &CRelation::childLink>(); }
int32_t DepthOffset() { return IList::Offset<CRelation, &CRelation::depthLink>(); }

// Hash tables of relation parts keyed by (parent, value); chains keep
// insertion order so lookups find the earliest added.
struct RelTable {
  CList<CRelation>* buckets = nullptr;
  int32_t           offset;
  // Kept up to date for the code table only, by RelationLink and RelationUnlink.
  uint32_t          count = 0;
  explicit RelTable(int32_t linkOffset) : offset(linkOffset) {}
  // Creates the buckets on first use, giving each its link offset before anything is linked. The
  // hash only picks a chain, and unrelated keys can share one, so callers still have to compare
  // parent and value.
  CList<CRelation>& Bucket(const CRelation* parent, uint32_t value) {
    if (!buckets) {
      buckets = new CList<CRelation>[TABLE_BUCKETS];
      for (uint32_t i = 0; i < TABLE_BUCKETS; ++i)
        buckets[i].SetLinkOffset(offset);
    }
    uintptr_t h = (uintptr_t)parent * 31u + value;
    // Folds high bits down, since the mask keeps just the low ten.
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return buckets[h & (TABLE_BUCKETS - 1)];
  }
};

RelTable s_codeTable(IList::Offset<CRelation, &CRelation::codeLink>());
RelTable s_nameTable(IList::Offset<CRelation, &CRelation::nameLink>());
// Ordered from back to front: the tail is the frontmost popup, and ActivatePopup keeps the order.
LIST_DECLARE(Frame, popupLink) s_popupTable;
LIST_DECLARE(Frame, overlayLink) s_overlayTable;

CRelation* FindCode(const CRelation* parent, int32_t code) {
  CList<CRelation>& bucket = s_codeTable.Bucket(parent, (uint32_t)code);
  for (CRelation* r = bucket.Head(); r; r = bucket.Next(r))
    if (r->m_parent == parent && r->childCode == code)
      return r;
  return nullptr;
}

// Compares hashes, not text, so two names with the same hash count as one name under a parent.
CRelation* FindName(const CRelation* parent, uint32_t hash) {
  CList<CRelation>& bucket = s_nameTable.Bucket(parent, hash);
  for (CRelation* r = bucket.Head(); r; r = bucket.Next(r))
    if (r->m_parent == parent && r->nameHash == hash)
      return r;
  return nullptr;
}

// Inserts after the last sibling whose layer is not greater.
void InsertByLayer(CRelation* parent, CRelation* rel) {
  CList<CRelation>& list = parent->m_depthList;
  CRelation*        after = nullptr;
  for (CRelation* r = list.Tail(); r; r = list.Prev(r)) {
    // On a layer change the frame is still in the list and must not be placed relative to itself.
    // Markers have no layer of their own to compare.
    if (r == rel || !r->m_parent)
      continue;
    if (r->layer <= rel->layer) {
      after = r;
      break;
    }
  }
  if (after)
    list.Link(rel, LIST_LINK_AFTER, after);
  else
    list.LinkHead(rel);
}

// Skips marker nodes (no parent).
CRelation* Real(const CList<CRelation>& list, CRelation* r, bool forward) {
  while (r && !r->m_parent)
    r = forward ? list.Next(r) : list.Prev(r);
  return r;
}

// The parent must be the root itself; the same code deeper in the tree is an ordinary frame.
bool IsTooltip(Frame* f) {
  Frame* parent = Parent(f);
  return parent && !Parent(parent) && f->msg.childCode == FRAME_CODE_TOOLTIP;
}

bool IsDrag(Frame* f) {
  Frame* parent = Parent(f);
  return parent && !Parent(parent) && f->msg.childCode == FRAME_CODE_DRAG;
}

}  // namespace

namespace IFrame {

CRelation::CRelation()
    : m_childList(ChildOffset()), m_depthList(DepthOffset()) {}

// Puts a new frame into its parent's lists and the lookup tables. The only frame without a parent
// is the root, which has to come first, while the code table is empty.
void RelationLink(Frame* frame, Frame* parent, int32_t childCode, const wchar_t* name) {
  CRelation* rel = &frame->relation;
  rel->owner     = frame;
  rel->childCode = childCode;
  if (!parent) {
    ASSERTMSG(!s_codeTable.count, "m_keyCode.m_parent || !s_codeTable.Head()");
  } else {
    // Set before the tables are touched, because the parent is part of both keys.
    rel->m_parent = &parent->relation;
    parent->relation.m_childList.LinkTail(rel);
    InsertByLayer(&parent->relation, rel);
  }
  s_codeTable.Bucket(rel->m_parent, (uint32_t)childCode).LinkTail(rel);
  ++s_codeTable.count;
  if (name) {
    rel->hasName  = true;
    rel->nameHash = StrHash(name);
    // Only the first sibling with a given name hash enters the table; inNameTable records this so
    // that RelationUnlink knows whether there is a link to undo.
    if (!FindName(rel->m_parent, rel->nameHash)) {
      s_nameTable.Bucket(rel->m_parent, rel->nameHash).LinkTail(rel);
      rel->inNameTable = true;
    }
  }
}

void RelationEnterTables(Frame* frame) {
  ASSERTMSG((frame->styles & FRAME_STYLE_TOP_LEVEL_MASK) != FRAME_STYLE_TOP_LEVEL_MASK,
            "A frame cannot be both a popup and an overlay.");
  if (frame->styles & FRAME_STYLE_POPUP) {
    // Linked before activation, since ActivatePopup gives up on a popup that is not in the table.
    s_popupTable.LinkTail(frame);
    ActivatePopup(frame);
  } else if (frame->styles & FRAME_STYLE_OVERLAY) {
    s_overlayTable.LinkTail(frame);
    FrCacheInvalidateOrder();
  }
}

void RelationLeaveTables(Frame* frame) {
  if (s_popupTable.IsLinked(frame)) {
    // Activation passes to the popup behind while this one is still the tail, so that this one
    // gets the deactivate message. With ordinary popups A and B and B leaving, A is moved in front
    // of B and B is then unlinked. If none is behind, only the deactivation is sent.
    if (s_popupTable.Tail() == frame)
      ActivatePopup(s_popupTable.Prev(frame));
    s_popupTable.Unlink(frame);
    FrCacheInvalidateOrder();
  }
  if (s_overlayTable.IsLinked(frame)) {
    s_overlayTable.Unlink(frame);
    FrCacheInvalidateOrder();
  }
}

// RelationLeaveTables must have run first, as the assertion checks. The parent pointer is left as
// it was.
void RelationUnlink(Frame* frame) {
  CRelation* rel = &frame->relation;
  ASSERT(!frame->popupLink.IsLinked() && !frame->overlayLink.IsLinked());
  if (rel->m_parent)
    ASSERT(rel->childLink.IsLinked() && rel->depthLink.IsLinked());
  rel->childLink.Unlink();
  rel->depthLink.Unlink();
  rel->codeLink.Unlink();
  --s_codeTable.count;
  if (rel->inNameTable) {
    rel->nameLink.Unlink();
    rel->inNameTable = false;
  }
  FrCacheInvalidateOrder();
}

// Kinds 0, 2, 4 and 7 walk the z-order as first, next, previous and last; 1, 5, 6 and 3 do the
// same for the child order. The next and previous kinds need an other that is linked in this
// frame's matching list. Returns null past either end.
Frame* Relative(Frame* frame, unsigned kind, const CRelation* other) {
  CRelation*        rel = &frame->relation;
  CList<CRelation>& cl  = rel->m_childList;
  CList<CRelation>& dl  = rel->m_depthList;
  CRelation*        r   = nullptr;
  switch (kind) {
    case 0: r = Real(dl, dl.Head(), true); break;
    case 1: r = Real(cl, cl.Head(), true); break;
    case 2: r = Real(dl, dl.Next(other), true); break;
    case 3: r = Real(cl, cl.Tail(), false); break;
    case 4: r = Real(dl, dl.Prev(other), false); break;
    case 5: r = Real(cl, cl.Next(other), true); break;
    case 6: r = Real(cl, cl.Prev(other), false); break;
    case 7: r = Real(dl, dl.Tail(), false); break;
    default: FATAL("No valid case for switch variable 'relation'");
  }
  return r ? r->owner : nullptr;
}

// Steps a walk and moves the marker just past the frame it returns, so the walk can go on even if
// that frame is then removed or reordered. With children A and B, kind 1 returns A and leaves A,
// marker, B; kind 5 then returns B, and after that null. The marker stays linked at the end. One
// walk must keep to either depth or child kinds, because each list uses a different link of the
// marker.
Frame* Advance(Frame* parent, unsigned kind, CRelation* marker) {
  Frame* found = Relative(parent, kind, marker);
  if (!found)
    return nullptr;
  CRelation* r      = &found->relation;
  bool       depth  = kind == 0 || kind == 2 || kind == 4 || kind == 7;
  bool       after  = kind == 0 || kind == 1 || kind == 2 || kind == 5;
  CList<CRelation>& list = depth ? parent->relation.m_depthList : parent->relation.m_childList;
  list.Link(marker, after ? LIST_LINK_AFTER : LIST_LINK_BEFORE, r);
  return found;
}

void ActivatePopup(Frame* popup) {
  // Taken before any message goes out, because a handler may free the frame and the pointer alone
  // could not show that.
  FrameId popupId = popup ? popup->msg.frameId : 0;
  if (Frame* front = s_popupTable.Tail())
    Send(front, FRAME_MSG_ACTIVATE, (void*)(uintptr_t)0, nullptr);
  // The deactivated popup's handler may have destroyed this one.
  if (!popup || Find(popupId) != popup || !s_popupTable.IsLinked(popup))
    return;
  bool stale = false;
  // Tooltips go to the very front, above every other popup.
  if (IsTooltip(popup)) {
    if (s_popupTable.Tail() != popup) {
      s_popupTable.LinkTail(popup);
      stale = true;
    }
  } else if (IsDrag(popup)) {
    Frame* last   = s_popupTable.Tail();
    Frame* behind = last ? s_popupTable.Prev(last) : nullptr;
    if (behind && behind != popup) {
      s_popupTable.LinkTail(behind);
      stale = true;
    }
  } else {
    // An ordinary popup goes directly in front of the foremost other ordinary one, which keeps it
    // behind tooltips and drags nearer the front. With A, B and a tooltip T, activating A skips T,
    // finds B and gives B, A, T.
    for (Frame* p = s_popupTable.Tail(); p; p = s_popupTable.Prev(p)) {
      if (p == popup || IsTooltip(p) || IsDrag(p))
        continue;
      s_popupTable.Link(popup, LIST_LINK_AFTER, p);
      stale = true;
      break;
    }
  }
  // The popup is not used after this, as its handler may destroy it.
  Send(popup, FRAME_MSG_ACTIVATE, (void*)(uintptr_t)1, nullptr);
  if (stale)
    FrCacheInvalidateOrder();
}

Frame* PopupFirst() { return s_popupTable.Head(); }
Frame* PopupNext(Frame* popup) { return s_popupTable.Next(popup); }
Frame* OverlayFirst() { return s_overlayTable.Head(); }
Frame* OverlayNext(Frame* overlay) { return s_overlayTable.Next(overlay); }

}  // namespace IFrame

FrameId FrameGetChild(FrameId parentId, int32_t childCode) {
  Frame*     parent = Resolve(parentId);
  CRelation* r      = FindCode(&parent->relation, childCode);
  return r ? r->owner->msg.frameId : 0;
}

FrameId FrameGetParent(FrameId frameId) {
  Frame* parent = Parent(Get(frameId));
  return parent ? parent->msg.frameId : 0;
}

FrameId FrameGetRelative(FrameId frameId, unsigned kind, FrameId otherId) {
  Frame*           frame = Get(frameId);
  const CRelation* other = nullptr;
  // These kinds step from a sibling; for the others otherId is ignored and may be 0.
  if (kind == 2 || kind == 4 || kind == 5 || kind == 6)
    other = &Get(otherId)->relation;
  Frame* found = Relative(frame, kind, other);
  return found ? found->msg.frameId : 0;
}

// A frame counts as its own ancestor, because the walk starts at the other frame itself.
bool FrameIsAncestorOf(FrameId frameId, FrameId otherId) {
  Frame* frame = Get(frameId);
  if (!otherId)
    return false;
  for (Frame* f = Get(otherId); f; f = Parent(f))
    if (f == frame)
      return true;
  return false;
}

void FrameSetLayer(FrameId frameId, int32_t layer) {
  Frame*     frame = Get(frameId);
  CRelation* rel   = &frame->relation;
  // Setting the same layer again does not raise the frame; a changed layer puts it in front of the
  // siblings already there.
  if (rel->layer == layer)
    return;
  rel->layer = layer;
  if (rel->m_parent)
    InsertByLayer(rel->m_parent, rel);
  FrCacheInvalidateOrder();
}

int32_t FrameGetLayer(FrameId frameId) { return Get(frameId)->relation.layer; }

// Changes the child order only; the z-order stays with the layers. The frames must share a parent,
// and kinds other than 0 and 1 change nothing.
void FrameSetRelation(FrameId frameId, unsigned kind, FrameId siblingId) {
  Frame*     frame  = Get(frameId);
  CRelation* parent = frame->relation.m_parent;
  ASSERTMSG(parent, "parent");
  CRelation* sibling = siblingId ? &Get(siblingId)->relation : nullptr;
  ASSERTMSG(!sibling || sibling->GetParent() == parent, "!sibling || sibling->relation.GetParent() == parent");
  ASSERTMSG(sibling != &frame->relation, "node != existingNode");
  if (kind == 0)
    parent->m_childList.Link(&frame->relation, LIST_LINK_AFTER, sibling);
  else if (kind == 1)
    parent->m_childList.Link(&frame->relation, LIST_LINK_BEFORE, sibling);
}

// Activates the nearest popup from the frame upwards, itself included. With none on the way, the
// front popup is merely deactivated.
void FrameBringToFront(FrameId frameId) {
  for (Frame* f = Get(frameId); f; f = Parent(f))
    if (f->styles & FRAME_STYLE_POPUP) {
      ActivatePopup(f);
      return;
    }
  ActivatePopup(nullptr);
}

// The hash has to be made as RelationLink makes it, with StrHash on the name. Returns 0 if no
// child carries it.
FrameId FrameFindNamedChild(FrameId parentId, uint32_t nameHash) {
  Frame*     parent = Resolve(parentId);
  CRelation* r      = FindName(&parent->relation, nameHash);
  return r ? r->owner->msg.frameId : 0;
}
