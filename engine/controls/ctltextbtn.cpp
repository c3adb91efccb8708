// The text button: a clickable text in a link colour that brightens under
// the pointer, clicked by the mouse or by Enter and Space.
#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctlcaption.h"

namespace {

// Runs a clickable text as a frame procedure with one heap object per frame. Mouse and keys share
// a single pressed bit: going down sets it, coming up clears it and sends the click, unless the
// click-on-press style already sent it on the way down. The colour is picked while the text is
// built, so a hover change only has to invalidate the text layer, whereas a new text or format
// also invalidates the layout. A notification may destroy the frame, so the object is not touched
// after one unless FrameIsValid still holds.
enum { KEY_ENTER = 20, KEY_SPACE = 21, KEY_PAD_ENTER = 105 };
// A layer index, as FrameAddText takes it; the layer masks need 1u << 6 = 64.
enum : uint32_t { LAYER_TEXT = 6 };

struct CtlTextBtn {
  uint32_t         flags = 0;  // bit 0 pressed
  CtlCaption       caption;
  uint32_t         color = 0xFF64BEEB;
  // The default hover colour is the normal one with 20 added to each colour channel: 100, 190, 235
  // become 120, 210, 255.
  uint32_t         hoverColor = 0xFF78D2FF;
  uint32_t         format = 0x100;  // font flags of the text
  CtlTextModels    models;

  bool Pressed() const { return flags & 1; }
};

CtlTextBtn* Instance(const FrameMsgHdr* hdr) { return reinterpret_cast<CtlTextBtn*>(*hdr->param); }

const wchar_t* Shown(const CtlTextBtn* btn) { return btn->caption.Shown(); }

// For changes that can alter the size of the text; a mere colour change invalidates just the
// layer.
void Changed(FrameId frameId) {
  FrameInvalidateLayers(frameId, 1u << LAYER_TEXT);
  FrameInvalidateLayout(frameId);
}

bool IsClickKey(uint32_t key) { return key == KEY_ENTER || key == KEY_SPACE || key == KEY_PAD_ENTER; }

}  // namespace

// The first switch serves the messages that must work without a stored object; from the second on,
// btn has to exist. A break hands the message to the next procedure, while a return of 1 ends it
// here.
int CtlTextBtnProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlDefProc;
      return 1;
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    case FRAME_MSG_CREATE: {
      CtlTextBtn* btn = new CtlTextBtn;
      *hdr->param = reinterpret_cast<uintptr_t>(btn);
      // Asked for because a coded text is decoded again when the scale changes.
      FrameRegisterMessage(frameId, FRAME_MSG_SCALE_CHANGED);
      FrameSetCursor(frameId, FRAME_CURSOR_HAND);
      if (const wchar_t* coded =
              reinterpret_cast<const wchar_t*>(static_cast<FrameCreateRecord*>(data)->createParam))
        btn->caption.SetCoded(frameId, coded);
      return 0;
    }
    case FRAME_MSG_DESTROY:
      delete Instance(hdr);
      *hdr->param = 0;
      return 0;
    default:
      break;
  }
  CtlTextBtn* btn = Instance(hdr);
  // Read for each message, so a button follows a change of the style during its life.
  bool        onPress = FrameTestStyles(frameId, CTL_TEXTBTN_STYLE_CLICK_ON_PRESS) != 0;
  switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      const wchar_t*          text = Shown(btn);
      if (!text || !(build->layers & (1u << LAYER_TEXT)))
        break;
      MathRect rect = {0, 0, build->clientWidth, build->clientHeight};
      // The hover state is looked up at build time and not stored, which is why
      // FRAME_MSG_MOUSE_HOVER must invalidate this layer.
      uint32_t color = FrameIsMouseOver(frameId) ? btn->hoverColor : btn->color;
      if (FrameTestStyles(frameId, CTL_TEXTBTN_STYLE_MODEL_COLOR)) {
        FrameAddText(frameId, text, FRAME_TEXT_LENGTH_ZERO_TERMINATED, rect, FRAME_TEXT_CENTER_V, FRAME_TEXT_STYLE_DEFAULT,
                     btn->format, color, nullptr, btn->models.Fresh(), LAYER_TEXT);
        // Comes after the text has been added with the Fresh() result, as in the text control.
        btn->models.Paint();
      } else {
        FrameAddText(frameId, text, FRAME_TEXT_LENGTH_ZERO_TERMINATED, rect, FRAME_TEXT_CENTER_V, FRAME_TEXT_STYLE_DEFAULT,
                     btn->format, color, nullptr, nullptr, LAYER_TEXT);
      }
      break;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      // Without a text the button asks for no room at all.
      measure->size[0] = measure->size[1] = 0;
      if (const wchar_t* text = Shown(btn)) {
        MathRect   rect = {0, 0, measure->availWidth, measure->availHeight};
        FramePoint size = FrameMeasureText(frameId, text, FRAME_TEXT_LENGTH_ZERO_TERMINATED, rect, 0,
                                           FRAME_TEXT_STYLE_DEFAULT, btn->format, nullptr);
        measure->size[0] = size.x;
        measure->size[1] = size.y;
      }
      return 1;
    }
    case FRAME_MSG_MOUSE_DOWN: {
      const FrameMouseMsg* mouse = static_cast<const FrameMouseMsg*>(data);
      if (mouse->button != 0)
        break;
      btn->flags |= 1;
      if (onPress) {
        // The notification value is 1 for the second press of a double click and 0 otherwise;
        // clicks by key or on release send 0.
        FrameNotify(frameId, CTL_TEXTBTN_NOTIFY_CLICK, mouse->doubleClick & 1, nullptr);
        if (!FrameIsValid(frameId))
          return 1;
      }
      break;
    }
    case FRAME_MSG_MOUSE_MOVE: {
      const FrameMouseMsg* move = static_cast<const FrameMouseMsg*>(data);
      // While the button is held the pressed bit follows the pointer: dragging off clears it, so a
      // release there clicks nothing, and dragging back sets it again. The other bits of flags are
      // kept.
      if (move->buttonState & 1)
        btn->flags = move->inside ? (btn->flags | 1) : (btn->flags & ~1u);
      break;
    }
    case FRAME_MSG_MOUSE_UP: {
      const FrameMouseMsg* mouse = static_cast<const FrameMouseMsg*>(data);
      if (mouse->button != 0 || !btn->Pressed())
        break;
      // Cleared before the notification, since btn may be gone once the handler has run.
      btn->flags &= ~1u;
      if (mouse->inside && !onPress) {
        FrameNotify(frameId, CTL_TEXTBTN_NOTIFY_CLICK, 0, nullptr);
        if (!FrameIsValid(frameId))
          return 1;
      }
      break;
    }
    case FRAME_MSG_KEY_DOWN:
      if (!IsClickKey(static_cast<const FrameKeyRecord*>(data)->key))
        break;
      btn->flags |= 1;
      if (onPress) {
        FrameNotify(frameId, CTL_TEXTBTN_NOTIFY_CLICK, 0, nullptr);
        if (!FrameIsValid(frameId))
          return 1;
      }
      // Click keys end here, so the next procedure does not see them; other keys have left by the
      // break above.
      return 1;
    case FRAME_MSG_KEY_UP:
      if (!IsClickKey(static_cast<const FrameKeyRecord*>(data)->key))
        break;
      // A key released without a press seen by this button sends no click, yet the message is
      // still consumed.
      if (btn->Pressed()) {
        btn->flags &= ~1u;
        if (!onPress) {
          FrameNotify(frameId, CTL_TEXTBTN_NOTIFY_CLICK, 0, nullptr);
          if (!FrameIsValid(frameId))
            return 1;
        }
      }
      return 1;
    case FRAME_MSG_MOUSE_HOVER: {
      uint32_t over = (uint32_t)reinterpret_cast<uintptr_t>(data);
      FrameInvalidateLayers(frameId, 1u << LAYER_TEXT);
      // The hover state arrives in the pointer value of data and is passed on twice, as the
      // notification's number and as its pointer.
      FrameNotify(frameId, CTL_TEXTBTN_NOTIFY_HOVER, over, reinterpret_cast<void*>((uintptr_t)over));
      if (!FrameIsValid(frameId))
        return 1;
      break;
    }
    case FRAME_MSG_FOCUS:
      FrameInvalidateLayers(frameId, 1u << LAYER_TEXT);
      break;
    case FRAME_MSG_TEXT_STYLE:
      Changed(frameId);
      break;
    case FRAME_MSG_DECODED_TEXT: {
      const FrameDecodedText* decoded = static_cast<const FrameDecodedText*>(data);
      // A decode the caption does not accept causes neither a redraw nor a notification.
      if (!btn->caption.OnDecoded(decoded))
        break;
      Changed(frameId);
      FrameNotify(frameId, CTL_TEXTBTN_NOTIFY_DECODED, decoded->slot, nullptr);
      if (!FrameIsValid(frameId))
        return 1;
      break;
    }
    case FRAME_MSG_SCALE_CHANGED:
      // A plain text does not depend on the scale, so only a coded one is decoded again. Changed
      // runs first because the frame may no longer be valid after Redecode.
      if (btn->caption.IsCoded()) {
        Changed(frameId);
        if (btn->caption.Redecode(frameId, static_cast<const FrameScaleChangedRecord*>(data)->flag) &&
            !FrameIsValid(frameId))
          return 1;
      }
      break;
    case CTL_TEXTBTN_MSG_CLICK:
      // While pressed, the request is dropped, so a press with this message in its middle yields
      // one click and not two. Nothing touches btn after the notification, so no validity check is
      // needed.
      if (!btn->Pressed())
        FrameNotify(frameId, CTL_TEXTBTN_NOTIFY_CLICK, 0, nullptr);
      return 1;
    case CTL_TEXTBTN_MSG_GET_COLOR:
      ASSERTMSG(result, "color");
      *static_cast<uint32_t*>(result) = btn->color;
      return 1;
    case CTL_TEXTBTN_MSG_GET_HOVER_COLOR:
      ASSERTMSG(result, "color");
      *static_cast<uint32_t*>(result) = btn->hoverColor;
      return 1;
    case CTL_TEXTBTN_MSG_GET_TEXT: {
      CtlTextBtnBuffer* buffer = static_cast<CtlTextBtnBuffer*>(data);
      ASSERTMSG(buffer && buffer->text, "text");
      // length counts the terminator too, so with 0 there is no room even for that and the buffer
      // stays untouched.
      if (!buffer->length)
        return 1;
      const wchar_t* text = Shown(btn);
      uint32_t       n = text ? StrLen(text) : 0;
      // Keeps one place for the terminator: "Stop" into a length of 3 gives "St". The subtraction
      // cannot wrap, as 0 has returned above.
      if (n > buffer->length - 1)
        n = buffer->length - 1;
      for (uint32_t i = 0; i < n; ++i)
        buffer->text[i] = text[i];
      buffer->text[n] = 0;
      return 1;
    }
    case CTL_TEXTBTN_MSG_GET_TEXT_LENGTH: {
      // The answer goes through data, not result, and excludes the terminator; with no text shown
      // it is 0.
      uint32_t* length = static_cast<uint32_t*>(data);
      ASSERTMSG(length, "textLen");
      const wchar_t* text = Shown(btn);
      *length = text ? StrLen(text) : 0;
      return 1;
    }
    case CTL_TEXTBTN_MSG_SET_COLOR:
      btn->color = (uint32_t)reinterpret_cast<uintptr_t>(data);
      FrameInvalidateLayers(frameId, 1u << LAYER_TEXT);
      return 1;
    case CTL_TEXTBTN_MSG_SET_FORMAT:
      btn->format = (uint32_t)reinterpret_cast<uintptr_t>(data);
      // The format is used for measuring too, so the layout has to follow.
      Changed(frameId);
      return 1;
    case CTL_TEXTBTN_MSG_SET_HOVER_COLOR:
      btn->hoverColor = (uint32_t)reinterpret_cast<uintptr_t>(data);
      FrameInvalidateLayers(frameId, 1u << LAYER_TEXT);
      return 1;
    case CTL_TEXTBTN_MSG_SET_MODEL_COLOR:
      btn->models.SetColor((uint32_t)reinterpret_cast<uintptr_t>(data));
      return 1;
    case CTL_TEXTBTN_MSG_SET_CODED: {
      const wchar_t* coded = static_cast<const wchar_t*>(data);
      ASSERTMSG(coded, "codedText");
      // Marked before SetCoded, so nothing touches the frame after that call.
      Changed(frameId);
      btn->caption.SetCoded(frameId, coded);
      return 1;
    }
    case CTL_TEXTBTN_MSG_SET_TEXT: {
      const CtlTextBtnBuffer* source = static_cast<const CtlTextBtnBuffer*>(data);
      ASSERTMSG(source && source->text, "text");
      // length is the most characters taken: "Stop here" with 4 becomes "Stop".
      btn->caption.SetPlain(source->text, source->length);
      Changed(frameId);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The buffer record lives on the stack and is used only while the message is handled; text is
// filled when this returns. length is the room in characters, terminator included.
void CtlTextBtnGetText(FrameId frameId, wchar_t* text, uint32_t length) {
  CtlTextBtnBuffer buffer = {text, length};
  FrameSendMessage(frameId, CTL_TEXTBTN_MSG_GET_TEXT, &buffer, nullptr);
}

void CtlTextBtnSetCodedText(FrameId frameId, const wchar_t* codedText) {
  ASSERTMSG(codedText, "codedText");
  FrameSendMessage(frameId, CTL_TEXTBTN_MSG_SET_CODED, const_cast<wchar_t*>(codedText), nullptr);
}

// maxLength limits the characters taken from text. A null text is caught by the assertion in the
// procedure.
void CtlTextBtnSetText(FrameId frameId, const wchar_t* text, uint32_t maxLength) {
  CtlTextBtnBuffer buffer = {const_cast<wchar_t*>(text), maxLength};
  FrameSendMessage(frameId, CTL_TEXTBTN_MSG_SET_TEXT, &buffer, nullptr);
}

// The format travels as the message's value, which the procedure reads straight from data without
// following a pointer.
void CtlTextBtnSetFormat(FrameId frameId, uint32_t format) {
  CtlSendValue(frameId, CTL_TEXTBTN_MSG_SET_FORMAT, format);
}
