// The text control: one coded or plain text in the frame's text style.
#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"

namespace {

struct CtlText {
  // The coded string and, once decoded, the text after it; or a plain text.
  CArray<wchar_t>  text{128};
  int32_t          decodedIndex = -1;
  bool             coded = false;
  uint32_t         awaitedSlot = 0;
  uint32_t         color = 0;
  uint32_t         effects = 0;
  bool             model = false;
  CArray<HGrModel> models{64};
  uint32_t         modelColor = 0xFFFFFFFF;

  ~CtlText() { ReleaseModels(); }
  void ReleaseModels() {
    for (HGrModel m : models)
      HandleClose(m);
    models.SetCount(0);
  }
};

CtlText* Instance(const FrameMsgHdr* hdr) { return reinterpret_cast<CtlText*>(*hdr->param); }

uint32_t LayoutFlags(FrameId frameId) {
  uint32_t styles = FrameTestStyles(frameId, 0xFFFFFFFF);
  uint32_t flags = 0;
  if (styles & CTLTEXT_STYLE_LAYOUT_1) flags |= 1;
  if (styles & CTLTEXT_STYLE_LAYOUT_2) flags |= 2;
  if (styles & CTLTEXT_STYLE_LAYOUT_4) flags |= 4;
  if (styles & CTLTEXT_STYLE_LAYOUT_8) flags |= 8;
  if (styles & CTLTEXT_STYLE_ONE_LINE) flags |= 16;
  return flags;
}

// Stores a coded string and starts decoding it into the slot.
void Decode(FrameId frameId, CtlText* ctl, uint32_t slot) {
  ctl->decodedIndex = -1;
  ctl->awaitedSlot = slot;
  // The decode may finish at once and append to the array: decode a copy.
  CArray<wchar_t> copy;
  copy.Add(ctl->text.Count(), ctl->text.Ptr());
  FrameDecodeText(frameId, copy.Ptr(), slot);
}

void CopyToArray(CArray<wchar_t>* out, const wchar_t* text) {
  out->SetCount(0);
  if (text)
    out->Add(StrLen(text), text);
  out->Add(0);
}

void Draw(FrameId frameId, CtlText* ctl, const FrameBuildRecord* request) {
  if (!ctl->text.Count() || ctl->decodedIndex < 0 || !(request->layers & CTLTEXT_LAYER_MASK))
    return;
  MathRect rect = {0, 0, request->clientWidth, request->clientHeight};
  const wchar_t* text = ctl->text.Ptr() + ctl->decodedIndex;
  if (!ctl->model) {
    FrameAddText(frameId, text, FRAME_TEXT_LENGTH_ZERO_TERMINATED, rect, LayoutFlags(frameId),
                 FRAME_TEXT_STYLE_DEFAULT, ctl->effects, ctl->color, nullptr, nullptr, CTLTEXT_LAYER);
    return;
  }
  ctl->ReleaseModels();
  FrameAddText(frameId, text, FRAME_TEXT_LENGTH_ZERO_TERMINATED, rect, LayoutFlags(frameId), FRAME_TEXT_STYLE_DEFAULT,
               ctl->effects, ctl->color, nullptr, &ctl->models, CTLTEXT_LAYER);
  for (HGrModel m : ctl->models)
    GrModelSetSubmodelColor(m, ctl->modelColor);
}

}  // namespace

int CtlTextProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlDefProc;
      return 1;
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    case FRAME_MSG_CREATE: {
      CtlText* ctl = new CtlText;
      ctl->model = FrameTestStyles(frameId, CTLTEXT_STYLE_MODEL) != 0;
      *hdr->param = reinterpret_cast<uintptr_t>(ctl);
      FrameSetMouseFlags(frameId, 0, 0xFFFFFFFF);
      FrameRegisterMessage(frameId, FRAME_MSG_SCALE_CHANGED);
      const wchar_t* coded = reinterpret_cast<const wchar_t*>(static_cast<FrameCreateRecord*>(data)->createParam);
      if (coded) {
        ctl->text.Add(TextCodedLength(coded), coded);
        ctl->coded = true;
        Decode(frameId, ctl, 0);
      }
      return 0;
    }
    case FRAME_MSG_DESTROY:
      delete Instance(hdr);
      *hdr->param = 0;
      return 0;
    default:
      break;
  }
  CtlText* ctl = Instance(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT:
      Draw(frameId, ctl, static_cast<const FrameBuildRecord*>(data));
      break;
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      if (ctl->decodedIndex < 0) {
        measure->size[0] = 0;
        measure->size[1] = FrameTestStyles(frameId, CTLTEXT_STYLE_ONE_LINE) ? FrameGetFontHeight(frameId) : 0;
      } else {
        MathRect   rect = {0, 0, measure->availWidth, measure->availHeight};
        FramePoint size = FrameMeasureText(frameId, ctl->text.Ptr() + ctl->decodedIndex,
                                           FRAME_TEXT_LENGTH_ZERO_TERMINATED, rect, LayoutFlags(frameId),
                                           FRAME_TEXT_STYLE_DEFAULT, ctl->effects, nullptr);
        measure->size[0] = size.x;
        measure->size[1] = size.y;
      }
      return 1;
    }
    case FRAME_MSG_TEXT_STYLE:
      FrameInvalidate(frameId);
      FrameInvalidateLayout(frameId);
      break;
    case FRAME_MSG_DECODED_TEXT: {
      const FrameDecodedText* decoded = static_cast<const FrameDecodedText*>(data);
      // Only the decode of the coded text shown now: a late result of text
      // replaced since is dropped.
      if (!ctl->coded || ctl->decodedIndex >= 0 || decoded->slot != ctl->awaitedSlot)
        break;
      ctl->decodedIndex = (int32_t)ctl->text.Count();
      ctl->text.Add(StrLen(decoded->text), decoded->text);
      ctl->text.Add(0);
      FrameInvalidateLayers(frameId, CTLTEXT_LAYER_MASK);
      FrameInvalidateLayout(frameId);
      FrameNotify(frameId, CTL_NOTIFY_DECODED, decoded->slot, nullptr);
      if (!FrameIsValid(frameId))
        return 1;
      break;
    }
    case FRAME_MSG_SCALE_CHANGED:
      if (ctl->coded && ctl->text.Count()) {
        ctl->text.SetCount(TextCodedLength(ctl->text.Ptr()));
        Decode(frameId, ctl, static_cast<const FrameScaleChangedRecord*>(data)->flag);
        if (!FrameIsValid(frameId))
          return 1;
      }
      break;
    case CTLTEXT_MSG_GET_CODED:
      ASSERTMSG(result, "codedText");
      CopyToArray(static_cast<CArray<wchar_t>*>(result), ctl->text.Count() ? ctl->text.Ptr() : nullptr);
      return 1;
    case CTLTEXT_MSG_GET_COLOR:
      ASSERTMSG(result, "color");
      *static_cast<uint32_t*>(result) = ctl->color;
      return 1;
    case CTLTEXT_MSG_GET_DECODED:
      ASSERTMSG(result, "decodedText");
      CopyToArray(static_cast<CArray<wchar_t>*>(result),
                  ctl->decodedIndex >= 0 ? ctl->text.Ptr() + ctl->decodedIndex : nullptr);
      return 1;
    case CTLTEXT_MSG_SET_MODEL_COLOR: {
      ASSERTMSG(FrameTestStyles(frameId, CTLTEXT_STYLE_MODEL), "FrameTestStyles(hdr.frameId, CTLTEXT_STYLE_MODEL)");
      ASSERTMSG(data, "color");
      uint32_t color = *static_cast<const uint32_t*>(data);
      if (color != ctl->modelColor) {
        ctl->modelColor = color;
        for (HGrModel m : ctl->models)
          GrModelSetSubmodelColor(m, color);
      }
      return 1;
    }
    case CTLTEXT_MSG_SET_COLOR: {
      ASSERTMSG(data, "color");
      uint32_t color = *static_cast<const uint32_t*>(data);
      if (color != ctl->color) {
        ctl->color = color;
        FrameInvalidateLayers(frameId, CTLTEXT_LAYER_MASK);
      }
      return 1;
    }
    case CTLTEXT_MSG_SET_EFFECTS: {
      uint32_t effects = (uint32_t)reinterpret_cast<uintptr_t>(data);
      if (effects != ctl->effects) {
        ctl->effects = effects;
        FrameInvalidateLayers(frameId, CTLTEXT_LAYER_MASK);
        FrameInvalidateLayout(frameId);
      }
      return 1;
    }
    case CTLTEXT_MSG_SET_CODED: {
      const wchar_t* coded = static_cast<const wchar_t*>(data);
      ASSERTMSG(coded, "codedText");
      CArray<wchar_t> copy;
      copy.Add(TextCodedLength(coded), coded);
      ctl->text.Swap(&copy);
      ctl->coded = true;
      Decode(frameId, ctl, 0);
      return 1;
    }
    case CTLTEXT_MSG_SET_TEXT: {
      const wchar_t* text = static_cast<const wchar_t*>(data);
      ASSERTMSG(text, "text");
      CArray<wchar_t> copy;
      copy.Add(StrLen(text) + 1, text);
      ctl->text.Swap(&copy);
      ctl->coded = false;
      ctl->decodedIndex = 0;
      FrameInvalidateLayers(frameId, CTLTEXT_LAYER_MASK);
      FrameInvalidateLayout(frameId);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

void CtlTextGetCodedText(FrameId frameId, CArray<wchar_t>* codedText) {
  FrameSendMessage(frameId, CTLTEXT_MSG_GET_CODED, nullptr, codedText);
}

void CtlTextGetDecodedText(FrameId frameId, CArray<wchar_t>* decodedText) {
  ASSERTMSG(decodedText, "decodedText");
  decodedText->SetCount(0);
  decodedText->Add(0);
  FrameSendMessage(frameId, CTLTEXT_MSG_GET_DECODED, nullptr, decodedText);
}

void CtlTextSetColor(FrameId frameId, const uint32_t* color) {
  FrameSendMessage(frameId, CTLTEXT_MSG_SET_COLOR, const_cast<uint32_t*>(color), nullptr);
}

void CtlTextSetCodedText(FrameId frameId, const wchar_t* codedText) {
  ASSERTMSG(codedText, "codedText");
  FrameSendMessage(frameId, CTLTEXT_MSG_SET_CODED, const_cast<wchar_t*>(codedText), nullptr);
}

void CtlTextSetText(FrameId frameId, const wchar_t* text) {
  ASSERTMSG(text, "text");
  FrameSendMessage(frameId, CTLTEXT_MSG_SET_TEXT, const_cast<wchar_t*>(text), nullptr);
}
