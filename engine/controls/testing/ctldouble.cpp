#include "engine/controls/testing/ctldouble.h"

#include <map>
#include <utility>

#include "base/rtl/err.h"
#include "base/rtl/str.h"

#include "engine/frame/frameint.h"

namespace {

FrameId                            s_focus;
std::vector<CtlDouble::AddTextCall> s_addText;
std::vector<std::string>           s_log;
// Decode requests by key: {frame, slot}.
std::map<uintptr_t, std::pair<FrameId, uint32_t>> s_requests;
uintptr_t                          s_nextKey = 1;

void Decoded(uintptr_t key, const wchar_t* text) {
  auto it = s_requests.find(key);
  if (it == s_requests.end())
    return;
  auto [frameId, slot] = it->second;
  s_requests.erase(it);
  FrameDecodedTextRecord record = {slot, text};
  if (IFrame::Find(frameId))
    CtlDouble::Send(frameId, FRAME_MSG_DECODED_TEXT, &record);
}

}  // namespace

FrameId FrameGetFocus() { return s_focus; }

void FrameSetFocus(FrameId frameId) {
  if (frameId == s_focus)
    return;
  FrameId old = s_focus;
  s_focus = frameId;
  if (old && IFrame::Find(old))
    CtlDouble::Send(old, FRAME_MSG_FOCUS, (void*)(uintptr_t)0);
  if (frameId && IFrame::Find(frameId))
    CtlDouble::Send(frameId, FRAME_MSG_FOCUS, (void*)(uintptr_t)1);
}

void FrameSetMouseFlags(FrameId frameId, uint32_t set, uint32_t clear) {
  s_log.push_back("mouse " + std::to_string(frameId) + " " + std::to_string(set) + " " + std::to_string(clear));
}

void FrameInvalidate(FrameId frameId) { s_log.push_back("invalidate " + std::to_string(frameId)); }

void FrameInvalidateLayers(FrameId frameId, uint32_t layerMask) {
  s_log.push_back("layers " + std::to_string(frameId) + " " + std::to_string(layerMask));
}

float FrameGetFontHeight(FrameId) { return 20; }

void FrameDecodeText(FrameId frameId, const wchar_t* codedText, uint32_t slot) {
  ASSERTMSG(codedText, "string");
  for (auto it = s_requests.begin(); it != s_requests.end();) {
    if (it->second == std::make_pair(frameId, slot)) {
      TextDecodeCancel(Decoded, it->first);
      it = s_requests.erase(it);
    } else {
      ++it;
    }
  }
  uintptr_t key = s_nextKey++;
  s_requests[key] = {frameId, slot};
  TextDecode(codedText, Decoded, key);
}

void FrameAddText(FrameId frameId, const wchar_t* text, int32_t length, const MathRect&, uint32_t layoutFlags,
                  int32_t, uint32_t effects, uint32_t color, void*, CArray<HGrModel>*, uint32_t layer) {
  std::wstring s = length < 0 ? std::wstring(text) : std::wstring(text, (size_t)length);
  s_addText.push_back({frameId, s, layoutFlags, effects, color, layer});
}

void FrameMeasureText(FramePoint* out, FrameId, const wchar_t* text, int32_t length, const MathRect&, uint32_t,
                      int32_t, uint32_t, void*) {
  out->x = 10.0f * (float)(length < 0 ? StrLen(text) : (unsigned)length);
  out->y = 20;
}

void GrModelSetSubmodelColor(HGrModel, uint32_t color) { s_log.push_back("color " + std::to_string(color)); }

int FrameDefProc(const FrameMsgHdr*, void*, void*) { return 0; }

namespace CtlDouble {

std::vector<AddTextCall>& AddTextCalls() { return s_addText; }
std::vector<std::string>& Log() { return s_log; }

void Reset() {
  s_focus = 0;
  s_addText.clear();
  s_log.clear();
  s_requests.clear();
}

int Send(FrameId frameId, uint32_t msgId, void* data, void* result) {
  Frame* frame = IFrame::Find(frameId);
  ASSERT(frame);
  return IFrame::Send(frame, msgId, data, result);
}

}  // namespace CtlDouble
