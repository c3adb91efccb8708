#pragma once
// Small helpers of the book kinds' frame procedures: an instance kept in
// the class parameter, the base class answer, message words and child
// placement.
#include <algorithm>
#include <new>

#include "engine/frame/frame.h"

namespace bookctl {

template <class T>
T* Inst(const FrameMsgHdr* hdr) {
  return hdr->param ? reinterpret_cast<T*>(*hdr->param) : nullptr;
}
template <class T>
void Make(const FrameMsgHdr* hdr, const T& init) {
  if (hdr->param)
    *hdr->param = reinterpret_cast<uintptr_t>(new (std::nothrow) T(init));
}
template <class T>
void Free(const FrameMsgHdr* hdr) {
  if (hdr->param) {
    delete reinterpret_cast<T*>(*hdr->param);
    *hdr->param = 0;
  }
}
inline bool SetBase(const FrameMsgHdr* hdr, void* data, FrameProc base) {
  if (hdr->msgId != FRAME_MSG_QUERY_BASE || !data)
    return false;
  *static_cast<FrameBaseQuery*>(data)->baseProc = base;
  return true;
}
inline uint32_t Word(const void* data) { return (uint32_t)(uintptr_t)data; }
inline void*    Ptr(uintptr_t v) { return reinterpret_cast<void*>(v); }
inline void     Place(FrameId parent, int32_t child, float x, float y, float w, float h) {
  if (FrameId f = FrameGetChild(parent, child))
    FrameSetRectOrigin(f, FramePoint{x, y}, FramePoint{std::max(w, 0.0f), std::max(h, 0.0f)});
}
// The height child `child` measures at `width`; 0 when hidden or missing.
inline float MeasuredHeight(FrameId parent, int32_t child, float width) {
  const FrameId f = FrameGetChild(parent, child);
  FramePoint    out{0, 0};
  if (f && FrameIsShown(f))
    FrameMeasure(&out, f, FramePoint{width, 10000});
  return out.y;
}
// A caption and its separator along the top edge of a W x H client; the
// y below them.
inline float PlaceTop(FrameId frame, int32_t caption, int32_t separator, float W, float H) {
  const float ch = MeasuredHeight(frame, caption, W);
  Place(frame, caption, 0, H - ch, W, ch);
  Place(frame, separator, 0, H - ch - 4, W, 4);
  return H - ch - 8;
}
// The fixed measure of a control.
inline void MeasureFixed(void* data, float w, float h) {
  auto* m = static_cast<FrameMeasureRecord*>(data);
  if (m && m->size) {
    m->size[0] = w;
    m->size[1] = h;
  }
}

}  // namespace bookctl
