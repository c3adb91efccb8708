// Tooltips: a frame's description of the popup that explains it, and the
// one tooltip frame shown for the frame the mouse names.
#include <cstring>
#include <new>

#include "base/rtl/err.h"
#include "engine/frame/frameint.h"

using namespace IFrame;

namespace IFrame {

// Created with room for the copied create bytes after it.
struct TipRecord {
  uint32_t    styles;
  FrameProc   proc;
  const void* createParam;
  uint32_t    createBytes;  // room after the record, also when fewer are in use
  uint32_t    usedBytes;
  uint32_t    anchorFlags;
  uint32_t    tipFlags;
  FramePoint  offset;
  uint8_t*    Bytes() { return reinterpret_cast<uint8_t*>(this + 1); }
};

}  // namespace IFrame

namespace {

Frame*  s_active;   // the frame whose tooltip is active
FrameId s_tipFrame;  // the tooltip frame, or 0

TipRecord* NewRecord(uint32_t room, const TipRecord* old) {
  void*      mem = ::operator new(sizeof(TipRecord) + room);
  TipRecord* rec = new (mem) TipRecord{0, nullptr, nullptr, room, 0, 12, 3, {0, 0}};
  if (old) {
    rec->anchorFlags = old->anchorFlags;
    rec->tipFlags    = old->tipFlags;
    rec->offset      = old->offset;
  }
  return rec;
}

void FreeRecord(TipRecord* rec) {
  if (rec) {
    rec->~TipRecord();
    ::operator delete(rec);
  }
}

Frame* TipFrame() { return s_tipFrame ? Find(s_tipFrame) : nullptr; }

void DestroyTipFrame() {
  if (Frame* tip = TipFrame()) {
    s_tipFrame = 0;
    DestroyRecord(tip);
  }
}

bool IsWithin(const Frame* frame, const Frame* ancestor) {
  for (; frame; frame = Parent(frame))
    if (frame == ancestor)
      return true;
  return false;
}

// Picks one coordinate of a rectangle by the flags' pair of bits.
float Pick(uint32_t flags, uint32_t lowBit, uint32_t highBit, float lo, float hi) {
  if (flags & lowBit)
    return lo;
  if (flags & highBit)
    return hi;
  return (lo + hi) / 2;
}

// Creates the tooltip frame of s_active and places it beside its owner.
void Show() {
  Frame*     owner = s_active;
  TipRecord* rec   = owner ? owner->tip : nullptr;
  if (!rec || !rec->proc)
    return;
  FrameId ownerId = owner->msg.frameId;
  FrameId id = FrameCreate(0, rec->styles | FRAME_STYLE_POPUP, FRAME_CODE_TOOLTIP, rec->proc,
                           (uintptr_t)rec->createParam, nullptr);
  // Its own handlers may have destroyed it (or its owner) already.
  if (!Find(id))
    return;
  // A handler that changed the description meanwhile showed a newer one.
  if (s_tipFrame && s_tipFrame != id && TipFrame()) {
    FrameDestroy(id);
    return;
  }
  s_tipFrame = id;
  FrameSetMouseFlags(id, 0, ~0u);
  FramePoint size;
  FrameMeasureUnbounded(&size, id);
  if (!Find(id) || Find(ownerId) != owner || s_active != owner || !owner->tip)
    return;
  const MathRect& r = owner->m_rect;
  rec               = owner->tip;
  float x           = Pick(rec->anchorFlags, TIP_ANCHOR_LEFT, TIP_ANCHOR_RIGHT, r.x0, r.x1);
  float y           = Pick(rec->anchorFlags, TIP_ANCHOR_BOTTOM, TIP_ANCHOR_TOP, r.y0, r.y1);
  float left        = Pick(rec->tipFlags, TIP_ANCHOR_LEFT, TIP_ANCHOR_RIGHT, x, x - size.x);
  float bottom      = Pick(rec->tipFlags, TIP_ANCHOR_BOTTOM, TIP_ANCHOR_TOP, y, y - size.y);
  // With neither bit the middle goes to the anchor: Pick gave x - w/2.
  FramePoint pos = {left + rec->offset.x, bottom + rec->offset.y};
  FrameSetRect(id, pos, size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
}

// Shows the owner's tooltip again after its description changed.
void Refresh(Frame* owner) {
  if (owner != s_active)
    return;
  FrameId id = owner->msg.frameId;
  DestroyTipFrame();
  if (Find(id) == owner && s_active == owner)
    Show();
}

}  // namespace

void FrameSetTip(FrameId frameId, uint32_t styles, FrameProc frameProc, const void* createParam,
                 uint32_t createBytes) {
  ASSERTMSG(frameProc, "frameProc");
  ASSERTMSG(!createBytes || createParam, "!createBytes || createParam");
  Frame*     frame = Get(frameId);
  TipRecord* old   = frame->tip;
  TipRecord* rec   = old;
  if (!rec || rec->createBytes < createBytes)
    rec = NewRecord(createBytes, old);
  rec->styles    = styles;
  rec->proc      = frameProc;
  rec->usedBytes = createBytes;
  if (createBytes) {
    // The bytes may be the record's own copy: the old record lives on until
    // the tooltip made with it is gone.
    memmove(rec->Bytes(), createParam, createBytes);
    rec->createParam = rec->Bytes();
  } else {
    rec->createParam = createParam;
  }
  frame->tip = rec;
  if (rec == old) {
    Refresh(frame);
    return;
  }
  if (frame == s_active)
    DestroyTipFrame();
  FreeRecord(old);
  if (Find(frameId) == frame)
    Refresh(frame);
}

void FrameSetTipParams(FrameId frameId, uint32_t anchorFlags, uint32_t tipFlags, const FramePoint& offset) {
  Frame* frame = Get(frameId);
  if (!frame->tip)
    frame->tip = NewRecord(0, nullptr);
  TipRecord* rec   = frame->tip;
  rec->anchorFlags = anchorFlags;
  rec->tipFlags    = tipFlags;
  rec->offset      = offset;
  Refresh(frame);
}

void FrameClearTip(FrameId frameId) {
  Frame* frame = Get(frameId);
  if (TipRecord* rec = frame->tip) {
    rec->styles      = 0;
    rec->proc        = nullptr;
    rec->createParam = nullptr;
    rec->usedBytes   = 0;
  }
  if (frame == s_active)
    DestroyTipFrame();
}

bool FrameHasTip(FrameId frameId) {
  Frame* frame = Get(frameId);
  return frame->tip && frame->tip->proc;
}

void FrameSetActiveTip(FrameId frameId) { TipSetActive(frameId ? Get(frameId) : nullptr); }

namespace IFrame {

void TipSetActive(Frame* frame) {
  if (frame == s_active)
    return;
  Frame* tip = TipFrame();
  if (tip && frame && IsWithin(frame, tip))
    return;
  FrameId id = frame ? frame->msg.frameId : 0;
  DestroyTipFrame();
  if (frame && Find(id) != frame)
    frame = nullptr;
  s_active = frame;
  if (!frame)
    return;
  ASSERTMSG(IsLive(id), "CMsg::Validate(id)");
  Show();
}

void TipRelease(Frame* frame) {
  if (frame->msg.frameId == s_tipFrame)
    s_tipFrame = 0;
  if (frame == s_active) {
    s_active = nullptr;
    DestroyTipFrame();
  }
  if (frame == s_active)
    s_active = nullptr;
  TipRecord* rec = frame->tip;
  frame->tip     = nullptr;
  FreeRecord(rec);
}

void TipReset() {
  s_active   = nullptr;
  s_tipFrame = 0;
}

}  // namespace IFrame
