// The text control: one coded or plain text in the frame's text style.
#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctlcaption.h"

namespace {

// Runs a text control as a frame procedure: messages change the caption, colour or effects kept in
// one heap object per frame, and the next build or measure reads them back. A plain text is
// redrawn as soon as it is set, a coded one when FRAME_MSG_DECODED_TEXT brings a decode the
// caption accepts. Drawing and measuring take their layout flags from the same helper, so both
// work on the same layout. The object lives from FRAME_MSG_CREATE to FRAME_MSG_DESTROY, and the
// free functions at the end reach it by sending messages.
struct CtlText {
  CtlCaption       caption;
  uint32_t         color = 0;
  uint32_t         effects = 0;
  bool             model = false;
  CtlTextModels    models;
};

CtlText* Instance(const FrameMsgHdr* hdr) { return reinterpret_cast<CtlText*>(*hdr->param); }

// Styles are read afresh on each call, so a changed style is seen by the next draw or measure.
// Example: CTLTEXT_STYLE_LAYOUT_2 with CTLTEXT_STYLE_ONE_LINE gives 2 | 16 = 18.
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

// The array is emptied first and ends with a zero: "Go" gives three elements and a null text gives
// one, so the reader gets a terminated string either way.
void CopyToArray(CArray<wchar_t>* out, const wchar_t* text) {
  out->SetCount(0);
  if (text)
    out->Add(StrLen(text), text);
  out->Add(0);
}

void Draw(FrameId frameId, CtlText* ctl, const FrameBuildRecord* request) {
  const wchar_t* text = ctl->caption.Shown();
  if (!text || !(request->layers & CTLTEXT_LAYER_MASK))
    return;
  MathRect rect = {0, 0, request->clientWidth, request->clientHeight};
  if (!ctl->model) {
    FrameAddText(frameId, text, FRAME_TEXT_LENGTH_ZERO_TERMINATED, rect, LayoutFlags(frameId),
                 FRAME_TEXT_STYLE_DEFAULT, ctl->effects, ctl->color, nullptr, nullptr, CTLTEXT_LAYER);
    return;
  }
  FrameAddText(frameId, text, FRAME_TEXT_LENGTH_ZERO_TERMINATED, rect, LayoutFlags(frameId), FRAME_TEXT_STYLE_DEFAULT,
               ctl->effects, ctl->color, nullptr, ctl->models.Fresh(), CTLTEXT_LAYER);
  // Has to follow FrameAddText, which is the call that receives the Fresh() result.
  ctl->models.Paint();
}

}  // namespace

// Creation, destruction and the class messages are dealt with before Instance is read, since no
// object exists outside the span from create to destroy. Later cases return 1 when the message
// ends here and break when the next procedure should see it too.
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
      // The model style is sampled once, here; giving it to the frame later does not change how
      // Draw works.
      ctl->model = FrameTestStyles(frameId, CTLTEXT_STYLE_MODEL) != 0;
      *hdr->param = reinterpret_cast<uintptr_t>(ctl);
      FrameSetMouseFlags(frameId, 0, 0xFFFFFFFF);
      FrameRegisterMessage(frameId, FRAME_MSG_SCALE_CHANGED);
      // createParam carries a pointer to the coded text, or zero for none. The object is already
      // stored in hdr->param, so a message that reaches the frame during SetCoded finds it.
      const wchar_t* coded = reinterpret_cast<const wchar_t*>(static_cast<FrameCreateRecord*>(data)->createParam);
      if (coded)
        ctl->caption.SetCoded(frameId, coded);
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
      if (!ctl->caption.Shown()) {
        measure->size[0] = 0;
        // With nothing to show, a one-line control still asks for one font height, so its row does
        // not collapse before a decode arrives.
        measure->size[1] = FrameTestStyles(frameId, CTLTEXT_STYLE_ONE_LINE) ? FrameGetFontHeight(frameId) : 0;
      } else {
        MathRect   rect = {0, 0, measure->availWidth, measure->availHeight};
        FramePoint size = FrameMeasureText(frameId, ctl->caption.Shown(),
                                           FRAME_TEXT_LENGTH_ZERO_TERMINATED, rect, LayoutFlags(frameId),
                                           FRAME_TEXT_STYLE_DEFAULT, ctl->effects, nullptr);
        measure->size[0] = size.x;
        measure->size[1] = size.y;
      }
      return 1;
    }
    // A new text style can change the size as well as the look, hence the layout too.
    case FRAME_MSG_TEXT_STYLE:
      FrameInvalidate(frameId);
      FrameInvalidateLayout(frameId);
      break;
    case FRAME_MSG_DECODED_TEXT: {
      const FrameDecodedText* decoded = static_cast<const FrameDecodedText*>(data);
      if (!ctl->caption.OnDecoded(decoded))
        break;
      // Invalidation comes before the notification because the handler may destroy the frame. In
      // that case the code returns without touching ctl, which FRAME_MSG_DESTROY has deleted.
      FrameInvalidateLayers(frameId, CTLTEXT_LAYER_MASK);
      FrameInvalidateLayout(frameId);
      FrameNotify(frameId, CTL_NOTIFY_DECODED, decoded->slot, nullptr);
      if (!FrameIsValid(frameId))
        return 1;
      break;
    }
    case FRAME_MSG_SCALE_CHANGED:
      // Validity is asked only after Redecode has returned true. A frame gone by then must not
      // reach FrameCallNextProc.
      if (ctl->caption.Redecode(frameId, static_cast<const FrameScaleChangedRecord*>(data)->flag) &&
          !FrameIsValid(frameId))
        return 1;
      break;
    case CTLTEXT_MSG_GET_CODED:
      ASSERTMSG(result, "codedText");
      CopyToArray(static_cast<CArray<wchar_t>*>(result), ctl->caption.Stored());
      return 1;
    case CTLTEXT_MSG_GET_COLOR:
      ASSERTMSG(result, "color");
      *static_cast<uint32_t*>(result) = ctl->color;
      return 1;
    case CTLTEXT_MSG_GET_DECODED:
      ASSERTMSG(result, "decodedText");
      // Shown() may be null, which CopyToArray turns into an empty string.
      CopyToArray(static_cast<CArray<wchar_t>*>(result), ctl->caption.Shown());
      return 1;
    case CTLTEXT_MSG_SET_MODEL_COLOR: {
      ASSERTMSG(FrameTestStyles(frameId, CTLTEXT_STYLE_MODEL), "FrameTestStyles(hdr.frameId, CTLTEXT_STYLE_MODEL)");
      ASSERTMSG(data, "color");
      uint32_t color = *static_cast<const uint32_t*>(data);
      // The colour goes to the models object alone; the text layers are not invalidated for it.
      if (color != ctl->models.Color())
        ctl->models.SetColor(color);
      return 1;
    }
    case CTLTEXT_MSG_SET_COLOR: {
      ASSERTMSG(data, "color");
      uint32_t color = *static_cast<const uint32_t*>(data);
      // data points to the colour here, while the effects below travel in the pointer value
      // itself. An equal colour costs no redraw, and a new one leaves the layout alone.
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
        // The effects are also passed to FrameMeasureText, so the size may change with them.
        FrameInvalidateLayout(frameId);
      }
      return 1;
    }
    case CTLTEXT_MSG_SET_CODED: {
      const wchar_t* coded = static_cast<const wchar_t*>(data);
      ASSERTMSG(coded, "codedText");
      ctl->caption.SetCoded(frameId, coded);
      return 1;
    }
    case CTLTEXT_MSG_SET_TEXT: {
      const wchar_t* text = static_cast<const wchar_t*>(data);
      ASSERTMSG(text, "text");
      ctl->caption.SetPlain(text);
      // A plain text has no decode to wait for, so the redraw is asked for here.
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

// The array holds an empty string before the message goes out, so the caller can read it even if
// the frame's procedure does not answer.
void CtlTextGetDecodedText(FrameId frameId, CArray<wchar_t>* decodedText) {
  ASSERTMSG(decodedText, "decodedText");
  decodedText->SetCount(0);
  decodedText->Add(0);
  FrameSendMessage(frameId, CTLTEXT_MSG_GET_DECODED, nullptr, decodedText);
}

// color must not be null: the procedure asserts it and reads the value through it.
void CtlTextSetColor(FrameId frameId, const uint32_t* color) {
  FrameSendMessage(frameId, CTLTEXT_MSG_SET_COLOR, const_cast<uint32_t*>(color), nullptr);
}

// const_cast only fits the text into the untyped data argument; the procedure reads it as const.
void CtlTextSetCodedText(FrameId frameId, const wchar_t* codedText) {
  ASSERTMSG(codedText, "codedText");
  FrameSendMessage(frameId, CTLTEXT_MSG_SET_CODED, const_cast<wchar_t*>(codedText), nullptr);
}

void CtlTextSetText(FrameId frameId, const wchar_t* text) {
  ASSERTMSG(text, "text");
  FrameSendMessage(frameId, CTLTEXT_MSG_SET_TEXT, const_cast<wchar_t*>(text), nullptr);
}
