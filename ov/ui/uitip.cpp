// Tooltips: a marked-up text child that never takes the mouse, measured
// within the tooltip's width limit; the live one keeps its source and
// refreshes the text when the source says a message changed it.
#include "ov/ui/uitip.h"

#include <cstring>

#include "base/rtl/err.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"

namespace {

enum : uint32_t { TEXT_STYLES = 0x280, MESSAGE_GROWTH = 64 };
constexpr int32_t kTextCode = 0;

struct TipRecord {
  FrameId       frameId;
  CUiTipSource* source;
};

// Class messages come without a parameter word.
TipRecord* Record(const FrameMsgHdr* hdr) {
  return hdr->param ? reinterpret_cast<TipRecord*>(*hdr->param) : nullptr;
}

TipRecord* NewRecord(const FrameMsgHdr* hdr) {
  ASSERTMSG(!*hdr->param, "!obj");
  TipRecord* rec = new TipRecord{hdr->frameId, nullptr};
  *hdr->param    = reinterpret_cast<uintptr_t>(rec);
  return rec;
}

void FreeRecord(const FrameMsgHdr* hdr) {
  TipRecord* rec = Record(hdr);
  if (!rec)
    return;
  // The source goes first: it may still reach the frame.
  delete rec->source;
  delete rec;
  *hdr->param = 0;
}

void CreateText(FrameId tip, const wchar_t* coded) {
  FrameId text = FrameCreate(tip, TEXT_STYLES, kTextCode, CtlTextMlProc, 0, nullptr);
  if (!text || !FrameIsValid(text))
    return;
  FrameSetMouseFlags(text, 0, ~0u);
  if (coded)
    CtlTextMlSetCodedText(text, coded);
}

void SetText(FrameId tip, const wchar_t* coded) {
  if (FrameId text = FrameGetChild(tip, kTextCode))
    if (coded)
      CtlTextMlSetCodedText(text, coded);
}

void Measure(FrameId tip, const FrameMeasureRecord* m) {
  float limit = FrameTestStyles(tip, UI_TIP_STYLE_NARROW) ? 200.f : FrameTestStyles(tip, UI_TIP_STYLE_WIDE) ? 600.f
                                                                                                           : 400.f;
  FramePoint size = {0, 0};
  if (FrameId text = FrameGetChild(tip, kTextCode))
    FrameMeasure(&size, text, FramePoint{m->availWidth < limit ? m->availWidth : limit, m->availHeight});
  m->size[0] = size.x;
  m->size[1] = size.y;
}

// Messages both tooltips handle the same way; true when handled.
bool Common(const FrameMsgHdr* hdr, void* data) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlTipProc;
      return true;
    case FRAME_MSG_DESTROY:
      FreeRecord(hdr);
      return true;
    case FRAME_MSG_MEASURE:
      Measure(hdr->frameId, static_cast<const FrameMeasureRecord*>(data));
      return true;
    default:
      return false;
  }
}

uintptr_t CreateParam(void* data) {
  uintptr_t param = static_cast<FrameCreateRecord*>(data)->createParam;
  ASSERTMSG(param, "msg.createParam");
  return param;
}

}  // namespace

int UiTipTextProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CREATE) {
    NewRecord(hdr);
    CreateText(hdr->frameId, reinterpret_cast<const wchar_t*>(CreateParam(data)));
  } else {
    Common(hdr, data);
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiTipSourceProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId tip = hdr->frameId;
  if (hdr->msgId == FRAME_MSG_CREATE) {
    TipRecord*         rec   = NewRecord(hdr);
    const void*        param = reinterpret_cast<const void*>(CreateParam(data));
    UiTipSourceFactory factory;
    // The copy of the parameter need not be aligned for a pointer.
    memcpy(&factory, param, sizeof(factory));
    ASSERTMSG(factory, "createParam.factory");
    rec->source = factory(param);
    CreateText(tip, rec->source ? rec->source->GetText() : nullptr);
    if (FrameIsValid(tip) && rec->source) {
      CArray<uint32_t> ids;
      ids.SetGrowStep(MESSAGE_GROWTH);
      rec->source->GetMessages(&ids);
      for (uint32_t i = 0; i < ids.Count(); ++i)
        FrameRegisterMessage(tip, ids[i]);
    }
  } else if (!Common(hdr, data)) {
    TipRecord* rec = Record(hdr);
    if (rec && rec->source && rec->source->IsAffectedBy(hdr, data, result))
      SetText(tip, rec->source->GetText());
  }
  return FrameCallNextProc(hdr, data, result);
}
