// The button: push button, check box and radio button in one procedure. It
// reports clicks and check changes to its parent; a parent may destroy it
// from any notification, so every step after one checks the frame first.
#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctlcaption.h"

namespace {

// Independent bits of CtlBtn::state. STATE_BLINK marks the phase in which the caption is hidden,
// not that blinking is on; blinkPeriod tells that.
enum : uint32_t {
  STATE_CHECKED = 1,
  STATE_BLINK   = 2,
  STATE_PUSHED  = 4,
};

enum { KEY_ESCAPE = 9, KEY_ENTER = 20, KEY_SPACE = 21, KEY_PAD_ENTER = 105 };
// Passed as plain numbers when content is added, but as bits in layer masks: 1 << 4 is 16 for the
// image, 1 << 6 is 64 for the text.
enum : uint32_t { LAYER_IMAGE = 4, LAYER_TEXT = 6 };

// One per frame: created on FRAME_MSG_CREATE, kept in the frame's param, deleted on
// FRAME_MSG_DESTROY. A pointer to it dangles once a notification has destroyed the frame.
struct CtlBtn {
  uint32_t        state = 0;
  CtlCaption      caption;
  // The button's own duplicate, closed when it is replaced or the button goes.
  HFrameImageList imageList = nullptr;
  uint32_t        imageIndex = 0;
  // Above zero only while blinking; the timer message rearms itself with it.
  float           blinkPeriod = 0;
  uint32_t        hotKey = 0;  // registered key code, 0 for none

  ~CtlBtn() {
    if (imageList)
      HandleClose(imageList);
  }
};

CtlBtn* Instance(const FrameMsgHdr* hdr) { return reinterpret_cast<CtlBtn*>(*hdr->param); }

// The number travels in the pointer itself, which is not dereferenced.
uint32_t Value(const void* data) { return (uint32_t)reinterpret_cast<uintptr_t>(data); }

// Whether the button is laid out with a box beside its text. A push-like one is laid out as a
// plain button, yet Click still toggles it, because Click tests the styles itself.
bool CheckStyle(FrameId frameId) {
  uint32_t styles = FrameTestStyles(frameId, 0xFFFFFFFF);
  return (styles & (CTL_BTN_STYLE_CHECK | CTL_BTN_STYLE_RADIO)) && !(styles & CTL_BTN_STYLE_PUSH_LIKE);
}

const wchar_t* Shown(const CtlBtn* btn) { return btn->caption.Shown(); }

// Only the keys the frame system has codes for: digits and A to Z. Letters
// of other scripts have no key code of their own.
uint32_t HotKey(const wchar_t* text) {
  if (!text)
    return 0;
  for (; *text; ++text)
    if (*text == L'_') {
      // At worst this is the terminator, as in "a_", which matches neither range and gives 0.
      wchar_t ch = text[1];
      // The codes are those of the capitals, so "e_xit" gives 'X'.
      if (ch >= L'a' && ch <= L'z')
        ch = (wchar_t)(ch - L'a' + L'A');
      if ((ch >= L'0' && ch <= L'9') || (ch >= L'A' && ch <= L'Z'))
        return ch;
      // The first underscore decides: "_!_x" has no hot key.
      return 0;
    }
  return 0;
}

// The flags must match those in RegisterHotKey, or a registration stays behind. Clearing hotKey
// makes a second call do nothing.
void UnregisterHotKey(FrameId frameId, CtlBtn* btn) {
  if (!btn->hotKey)
    return;
  FrameUnregisterKey(frameId, btn->hotKey, 0);
  FrameUnregisterKey(frameId, btn->hotKey, FRAME_KEY_PRIORITY | FRAME_KEY_ALT);
  btn->hotKey = 0;
}

void RegisterHotKey(FrameId frameId, CtlBtn* btn) {
  // The old code has to go while hotKey still holds it; the next line overwrites it.
  UnregisterHotKey(frameId, btn);
  btn->hotKey = HotKey(Shown(btn));
  if (!btn->hotKey)
    return;
  FrameRegisterKey(frameId, btn->hotKey, 0);
  FrameRegisterKey(frameId, btn->hotKey, FRAME_KEY_PRIORITY | FRAME_KEY_ALT);
}

// Tells the parent nothing: Click sends the notifications, so CTL_BTN_MSG_SET_CHECKED and
// UncheckGroup change buttons silently.
void SetChecked(FrameId frameId, CtlBtn* btn, bool checked) {
  if (checked == ((btn->state & STATE_CHECKED) != 0))
    return;
  // Toggling is right only because the test above has shown that the states differ.
  btn->state ^= STATE_CHECKED;
  FrameInvalidate(frameId);
  FrameInvalidateSize(frameId);
}

bool IsButton(FrameId frameId) { return frameId && FrameHasClass(frameId, CtlBtnProc); }

// Unchecks the other radio buttons around frameId, first backwards, then forwards. A group starts
// at a button with the group style and ends before the next such button or at a sibling that is no
// button. With a (group), b, c, d (group), e, a click on c unchecks b and a, then stops at d.
// Buttons of other styles inside the group are passed over without ending it.
void UncheckGroup(FrameId frameId) {
  // Back to the group's first button, which is unchecked too.
  FrameId current = frameId;
  // Tested before stepping, so a group's first button does not walk back into the group before it.
  while (!FrameTestStyles(current, CTL_BTN_STYLE_GROUP)) {
    FrameId parent = FrameGetParent(current);
    current = parent ? FrameGetRelative(parent, FRAME_REL_CHILD_PREV, current) : 0;
    // Also catches 0, when there is no parent or no earlier sibling, before the styles are tested.
    if (!IsButton(current))
      break;
    if (FrameTestStyles(current, CTL_BTN_STYLE_RADIO))
      CtlSendValue(current, CTL_BTN_MSG_SET_CHECKED, 0);
  }
  FrameId parent = FrameGetParent(frameId);
  if (!parent)
    return;
  for (FrameId next = FrameGetRelative(parent, FRAME_REL_CHILD_NEXT, frameId);
       IsButton(next) && !FrameTestStyles(next, CTL_BTN_STYLE_GROUP);
       next = FrameGetRelative(parent, FRAME_REL_CHILD_NEXT, next))
    if (FrameTestStyles(next, CTL_BTN_STYLE_RADIO))
      CtlSendValue(next, CTL_BTN_MSG_SET_CHECKED, 0);
}

// Sends the check change first and the click last. Each notification may destroy the frame and btn
// with it, so callers must test FrameIsValid before they touch either again.
void Click(FrameId frameId, CtlBtn* btn) {
  if (!FrameIsEnabled(frameId))
    return;
  uint32_t styles = FrameTestStyles(frameId, 0xFFFFFFFF);
  if (styles & CTL_BTN_STYLE_CHECK) {
    // Read before the toggle, since it picks the notification: an unchecked box sends CHECKED,
    // then CLICK.
    bool was = (btn->state & STATE_CHECKED) != 0;
    SetChecked(frameId, btn, !was);
    FrameNotify(frameId, was ? CTL_BTN_NOTIFY_UNCHECKED : CTL_BTN_NOTIFY_CHECKED, 0, nullptr);
    if (!FrameIsValid(frameId))
      return;
  } else if (styles & CTL_BTN_STYLE_RADIO) {
    // A button that is already checked skips the change notification but still clears its group
    // and reports the click.
    if (!(btn->state & STATE_CHECKED)) {
      SetChecked(frameId, btn, true);
      // The parent hears this before the group is cleared, so the previously checked button can
      // still read as checked here.
      FrameNotify(frameId, CTL_BTN_NOTIFY_CHECKED, 0, nullptr);
      if (!FrameIsValid(frameId))
        return;
    }
    UncheckGroup(frameId);
    if (!FrameIsValid(frameId))
      return;
  }
  FrameNotify(frameId, CTL_BTN_NOTIFY_CLICK, 0, nullptr);
}

// Asks by message instead of reading the state, so that a subclassing procedure can give its own
// answer. No answer counts as false.
bool AskSelf(FrameId frameId, uint32_t msgId) {
  uint32_t answer = 0;
  FrameSendMessage(frameId, msgId, nullptr, &answer);
  return answer != 0;
}

// The order of the fields is the message's layout: a skin writes the result as three floats,
// height, width, gap.
struct CheckBox {
  float height, width, gap;
};

// CtlBtnProc has no case for this message, so the sizes stay zero unless another procedure in the
// chain fills them in.
CheckBox AskCheckBox(FrameId frameId) {
  CheckBox box = {0, 0, 0};
  FrameSendMessage(frameId, CTL_BTN_MSG_CHECK_BOX_SIZE, nullptr, &box);
  return box;
}

// Least width as a multiple of the height, indexed by the two aspect bits of the style.
const float kAspect[4] = {1.0f, 3.0f, 4.5f, 6.0f};

// Takes the size of the text, else of the image, else a square of the font height, then applies
// the aspect and the box.
void Measure(FrameId frameId, CtlBtn* btn, FrameMeasureRecord* measure) {
  bool     check = CheckStyle(frameId);
  CheckBox box = AskCheckBox(frameId);
  // Text beside a box is measured in the width left over, and without the single line flag that
  // push buttons use.
  float    start = check ? box.width + box.gap : 0;
  float    width, height;
  if (const wchar_t* text = Shown(btn)) {
    MathRect   rect = {start, 0, measure->availWidth, measure->availHeight};
    FramePoint size = FrameMeasureText(frameId, text, FRAME_TEXT_LENGTH_ZERO_TERMINATED, rect,
                                       check ? 0u : (uint32_t)FRAME_TEXT_SINGLE_LINE, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
    width = size.x;
    height = size.y;
  } else if (btn->imageList) {
    FramePoint dims = FrameImageListGetImageDims(btn->imageList);
    width = dims.x;
    height = dims.y;
  } else {
    width = height = FrameGetFontHeight(frameId);
  }
  // Style 0x200000 gives index 2, so content 20 high is at least 90 wide.
  uint32_t aspect = (FrameTestStyles(frameId, CTL_BTN_STYLE_ASPECT_MASK) >> 20) & 3;
  if (width < height * kAspect[aspect])
    width = height * kAspect[aspect];
  // Added after the aspect, which therefore concerns the content alone.
  if (check) {
    width += box.width + box.gap;
    if (height < box.height)
      height = box.height;
  }
  measure->size[0] = width;
  measure->size[1] = height;
}

// Puts the picture at the left edge, centred vertically, and the text to its right. An image list
// takes the place of the check box. A box 20 high and 16 wide with a gap of 4, in a client height
// of 22, spans 1 to 21, and the text starts at 20.
void Build(FrameId frameId, CtlBtn* btn, const FrameBuildRecord* build) {
  bool     check = CheckStyle(frameId);
  CheckBox box = AskCheckBox(frameId);
  float    w = build->clientWidth, h = build->clientHeight;
  MathRect picture = {0, 0, 0, 0};
  if (btn->imageList) {
    FramePoint dims = FrameImageListGetImageDims(btn->imageList);
    picture = {0, h / 2 - dims.y / 2, dims.x, h / 2 - dims.y / 2 + dims.y};
  } else if (check) {
    picture = {0, h / 2 - box.height / 2, box.width, h / 2 - box.height / 2 + box.height};
  }
  if (build->layers & (1u << LAYER_IMAGE)) {
    if (btn->imageList)
      FrameAddImageListImage(frameId, picture, btn->imageList, btn->imageIndex, LAYER_IMAGE, nullptr);
    else if (check)
      FrameAddRect(frameId, CTL_BTN_RECT_CHECK_BOX, 0, picture, LAYER_IMAGE, nullptr);
  }
  const wchar_t* text = Shown(btn);
  if ((build->layers & (1u << LAYER_TEXT)) && text) {
    MathRect rect = {picture.x1 + (check ? box.gap : 0), 0, w, h};
    // In a frame narrower than the picture the text rectangle becomes empty instead of inverted.
    if (rect.x0 > w)
      rect.x0 = w;
    // Sent as a message so that a skin can draw the caption itself. CTL_BTN_MSG_DRAW_TEXT finds
    // the flags in words[0] and the hidden phase in words[2].
    FrameSendTextMessage(frameId, CTL_BTN_MSG_DRAW_TEXT, text, StrLen(text), rect,
                         check ? FRAME_TEXT_CENTER_V : FRAME_TEXT_CENTER_H | FRAME_TEXT_CENTER_V, 2,
                         (btn->state & STATE_BLINK) ? 1 : 0, nullptr, nullptr);
  }
}

// Fills the rectangle less one unit on each side. A side shorter than 2 collapses to its middle: 0
// to 1 would become 1 to 0, so both ends are set to 0.5.
void FillRect(FrameId frameId, const FrameAddRectRecord* record, uint32_t argb) {
  MathRect    rect = {record->rect.x0 + 1, record->rect.y0 + 1, record->rect.x1 - 1, record->rect.y1 - 1};
  if (rect.x1 < rect.x0)
    rect.x0 = rect.x1 = (record->rect.x0 + record->rect.x1) / 2;
  if (rect.y1 < rect.y0)
    rect.y0 = rect.y1 = (record->rect.y0 + record->rect.y1) / 2;
  HGrMaterial sprite = GrBuildSpriteColored(&argb, 0x3E0, 0);
  FrameAddMaterial(frameId, rect, sprite, FramePoint{1, 1}, FramePoint{0, 0}, record->layer, record->outModel);
  HandleClose(sprite);
}

// The keys the button registered: the focus receives every key, and Tab
// or a letter typed on a focused button must not click it.
bool IsClickKey(FrameId frameId, const CtlBtn* btn, uint32_t key) {
  uint32_t styles = FrameTestStyles(frameId, 0xFFFFFFFF);
  // Without the test for zero, a key code of 0 would match a button that has no hot key.
  if (btn->hotKey && key == btn->hotKey)
    return true;
  // These styles and keys must stay in step with the registrations in FRAME_MSG_CREATE.
  if ((styles & (CTL_BTN_STYLE_KEYS | CTL_BTN_STYLE_DEFAULT)) &&
      (key == KEY_ENTER || key == KEY_PAD_ENTER || key == KEY_SPACE))
    return true;
  return (styles & CTL_BTN_STYLE_CANCEL) && key == KEY_ESCAPE;
}

void SetPushed(FrameId frameId, CtlBtn* btn, bool pushed) {
  if (pushed == ((btn->state & STATE_PUSHED) != 0))
    return;
  btn->state ^= STATE_PUSHED;
  FrameInvalidate(frameId);
  FrameInvalidateSize(frameId);
}

}  // namespace

// The first switch handles messages that need no instance or that create or delete it; the second
// works on the instance. A break passes the message on to the next procedure, a return ends it
// here. After a click that destroyed the frame the message must not be passed on, hence the
// returns.
int CtlBtnProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlDefProc;
      return 1;
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    case FRAME_MSG_CREATE: {
      CtlBtn* btn = new CtlBtn;
      *hdr->param = reinterpret_cast<uintptr_t>(btn);
      const wchar_t* coded = reinterpret_cast<const wchar_t*>(static_cast<FrameCreateRecord*>(data)->createParam);
      FrameRegisterMessage(frameId, FRAME_MSG_SCALE_CHANGED);
      uint32_t styles = FrameTestStyles(frameId, 0xFFFFFFFF);
      if (styles & CTL_BTN_STYLE_KEYS) {
        FrameRegisterKey(frameId, KEY_ENTER, 0);
        FrameRegisterKey(frameId, KEY_PAD_ENTER, 0);
        FrameRegisterKey(frameId, KEY_SPACE, 0);
      }
      // Takes Enter with priority, unlike the keys style; Space has none in either.
      if (styles & CTL_BTN_STYLE_DEFAULT) {
        FrameRegisterKey(frameId, KEY_ENTER, FRAME_KEY_PRIORITY);
        FrameRegisterKey(frameId, KEY_PAD_ENTER, FRAME_KEY_PRIORITY);
        FrameRegisterKey(frameId, KEY_SPACE, 0);
      }
      if (styles & CTL_BTN_STYLE_CANCEL)
        FrameRegisterKey(frameId, KEY_ESCAPE, FRAME_KEY_PRIORITY);
      // No hot key yet: it is registered when FRAME_MSG_DECODED_TEXT brings the text.
      if (coded)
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
  CtlBtn* btn = Instance(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_ADD_RECT: {
      // Records with another force value are left to the next procedure. Checked or pushed takes
      // precedence over the mouse being over the button.
      const FrameAddRectRecord* record = static_cast<const FrameAddRectRecord*>(data);
      if (record->force != 0)
        break;
      uint32_t argb = AskSelf(frameId, CTL_BTN_MSG_GET_CHECKED) || AskSelf(frameId, CTL_BTN_MSG_GET_PUSHED)
                          ? 0xFF8080FF
                      : FrameIsMouseOver(frameId) ? 0xFF808080
                                                  : 0xFF404040;
      FillRect(frameId, record, argb);
      return 1;
    }
    case FRAME_MSG_BUILD_CONTENT:
      Build(frameId, btn, static_cast<const FrameBuildRecord*>(data));
      break;
    case FRAME_MSG_ENABLE:
    case FRAME_MSG_FOCUS:
    case FRAME_MSG_MOUSE_HOVER:
    case FRAME_MSG_SHOW:
      FrameInvalidate(frameId);
      break;
    case CTL_FRAME_MSG_ACTION:
      if (data && static_cast<const uint32_t*>(data)[1] == 1) {
        Click(frameId, btn);
        // Answered even if the button is disabled and Click did nothing.
        if (result)
          *static_cast<uint32_t*>(result) = 1;
        if (!FrameIsValid(frameId))
          return 1;
      }
      break;
    // Comes on top of what Measure returns: an image of 32 by 20 makes a button of 40 by 28.
    case FRAME_MSG_GET_INSETS: {
      if (result)
        *static_cast<MathRect*>(result) = {4, 4, 4, 4};
      return 1;
    }
    case FRAME_MSG_KEY_DOWN:
      if (!IsClickKey(frameId, btn, static_cast<const FrameKeyRecord*>(data)->key))
        break;
      Click(frameId, btn);
      if (!FrameIsValid(frameId))
        return 1;
      break;
    case FRAME_MSG_MOUSE_DOWN: {
      const FrameMouseMsg* mouse = static_cast<const FrameMouseMsg*>(data);
      // A disabled button is not pushed, so the release that follows does not click either.
      if (mouse->button == 0 && FrameIsEnabled(frameId) && !(btn->state & STATE_PUSHED)) {
        SetPushed(frameId, btn, true);
        if (FrameTestStyles(frameId, CTL_BTN_STYLE_CLICK_ON_PRESS)) {
          Click(frameId, btn);
          if (!FrameIsValid(frameId))
            return 1;
        }
      }
      break;
    }
    case FRAME_MSG_MOUSE_MOVE: {
      const FrameMouseMsg* move = static_cast<const FrameMouseMsg*>(data);
      // While the button is held, the pushed look follows the pointer: moving off clears it,
      // moving back sets it again.
      if (move->buttonState & 1)
        SetPushed(frameId, btn, move->inside && FrameIsEnabled(frameId));
      break;
    }
    case FRAME_MSG_MOUSE_UP: {
      const FrameMouseMsg* mouse = static_cast<const FrameMouseMsg*>(data);
      // A press that was dragged off has already lost this bit, so releasing elsewhere does
      // nothing.
      if (mouse->button == 0 && (btn->state & STATE_PUSHED)) {
        // Cleared before the click, as btn may be gone afterwards.
        SetPushed(frameId, btn, false);
        // With click on press, the click was already sent when the mouse went down.
        if (mouse->inside && !FrameTestStyles(frameId, CTL_BTN_STYLE_CLICK_ON_PRESS)) {
          Click(frameId, btn);
          if (!FrameIsValid(frameId))
            return 1;
        }
      }
      break;
    }
    case FRAME_MSG_MEASURE:
      Measure(frameId, btn, static_cast<FrameMeasureRecord*>(data));
      return 1;
    case FRAME_MSG_TEXT_STYLE:
      FrameInvalidateLayers(frameId, (1u << LAYER_IMAGE) | (1u << LAYER_TEXT));
      FrameInvalidateLayout(frameId);
      break;
    case FRAME_MSG_DECODED_TEXT: {
      const FrameDecodedText* decoded = static_cast<const FrameDecodedText*>(data);
      // Refuses a result that no longer belongs to the caption, such as a late one after plain
      // text was set; it must not register a hot key.
      if (!btn->caption.OnDecoded(decoded))
        break;
      FrameInvalidateLayers(frameId, 1u << LAYER_TEXT);
      FrameInvalidateLayout(frameId);
      RegisterHotKey(frameId, btn);
      break;
    }
    case FRAME_MSG_TIMER:
      // Each tick flips the phase and sets the timer anew. The period test ignores a tick that
      // arrives after blinking has stopped.
      if (static_cast<const FrameTimerMsg*>(data)->timerId == 0 && btn->blinkPeriod > 0) {
        btn->state ^= STATE_BLINK;
        FrameSetTimer(frameId, 0, btn->blinkPeriod);
        FrameInvalidateLayers(frameId, 1u << LAYER_TEXT);
      }
      break;
    case FRAME_MSG_SCALE_CHANGED:
      // Only coded captions are decoded again; a plain one keeps its text and hot key. The key
      // dropped here returns with the decoded text.
      if (btn->caption.IsCoded()) {
        UnregisterHotKey(frameId, btn);
        FrameInvalidateLayers(frameId, 1u << LAYER_TEXT);
        FrameInvalidateLayout(frameId);
        if (btn->caption.Redecode(frameId, 0) && !FrameIsValid(frameId))
          return 1;
      }
      break;
    case CTL_BTN_MSG_CLICK:
      // Ignored while the mouse holds the button down.
      if (!(btn->state & STATE_PUSHED))
        Click(frameId, btn);
      return 1;
    case CTL_BTN_MSG_SET_CHECKED:
      SetChecked(frameId, btn, Value(data) != 0);
      return 1;
    case CTL_BTN_MSG_GET_CHECKED:
      ASSERTMSG(result, "checked");
      *static_cast<uint32_t*>(result) = btn->state & STATE_CHECKED;
      return 1;
    // Reduced to 0 or 1, as the bit itself is 4.
    case CTL_BTN_MSG_GET_PUSHED:
      ASSERTMSG(result, "pushed");
      *static_cast<uint32_t*>(result) = (btn->state & STATE_PUSHED) ? 1 : 0;
      return 1;
    case CTL_BTN_MSG_SET_IMAGE_INDEX:
      btn->imageIndex = Value(data);
      // No new layout, unlike a change of list: Measure does not use the index.
      FrameInvalidateLayers(frameId, 1u << LAYER_IMAGE);
      return 1;
    case CTL_BTN_MSG_SET_IMAGE_LIST: {
      HFrameImageList list = static_cast<HFrameImageList>(data);
      if (btn->imageList)
        HandleClose(btn->imageList);
      // The caller keeps its own handle and may close it at once; null removes the picture.
      btn->imageList = list ? HandleDuplicate(list) : nullptr;
      FrameInvalidateLayers(frameId, 1u << LAYER_IMAGE);
      FrameInvalidateLayout(frameId);
      return 1;
    }
    case CTL_BTN_MSG_SET_CODED: {
      const wchar_t* coded = static_cast<const wchar_t*>(data);
      ASSERTMSG(coded, "codedText");
      UnregisterHotKey(frameId, btn);
      btn->caption.SetCoded(frameId, coded);
      FrameInvalidateLayers(frameId, 1u << LAYER_TEXT);
      FrameInvalidateLayout(frameId);
      return 1;
    }
    // A null period, or one not above zero, stops the blinking. A new period given while blinking
    // takes effect only after the running timer fires: going from 0.5 to 2, the current phase
    // still ends after 0.5.
    case CTL_BTN_MSG_BLINK: {
      const float* period = static_cast<const float*>(data);
      float        value = period ? *period : 0;
      // Starting hides the caption first; stopping always shows it again,
      // whichever phase the blink had reached.
      if (value > 0 && !(btn->blinkPeriod > 0)) {
        btn->state |= STATE_BLINK;
        FrameSetTimer(frameId, 0, value);
      } else if (!(value > 0) && btn->blinkPeriod > 0) {
        btn->state &= ~STATE_BLINK;
        FrameKillTimer(frameId, 0);
      }
      btn->blinkPeriod = value > 0 ? value : 0;
      FrameInvalidateLayers(frameId, 1u << LAYER_TEXT);
      return 1;
    }
    case CTL_BTN_MSG_SET_TEXT: {
      const wchar_t* text = static_cast<const wchar_t*>(data);
      ASSERTMSG(text, "text");
      UnregisterHotKey(frameId, btn);
      btn->caption.SetPlain(text);
      FrameInvalidateLayers(frameId, 1u << LAYER_TEXT);
      FrameInvalidateLayout(frameId);
      // Plain text is known at once, so its key needs no decoding step, unlike
      // CTL_BTN_MSG_SET_CODED.
      RegisterHotKey(frameId, btn);
      return 1;
    }
    case CTL_BTN_MSG_DRAW_TEXT: {
      const FrameTextMessage* text = static_cast<const FrameTextMessage*>(data);
      // In the hidden phase nothing is added, which leaves the layer without a caption. Disabled
      // grey takes precedence over the hover colour.
      if (!(text->words[2] & 1)) {
        uint32_t color = !FrameIsEnabled(frameId)    ? 0xFF808080
                         : FrameIsMouseOver(frameId) ? 0xFFFFFFFF
                                                     : 0xFFDCDCDC;
        FrameAddText(frameId, text->text, text->length, text->rect, text->words[0], FRAME_TEXT_STYLE_DEFAULT, 0,
                     color, nullptr, nullptr, LAYER_TEXT);
      }
      break;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The caption shows nothing and has no hot key until the decoded text arrives.
void CtlBtnSetCodedText(FrameId frameId, const wchar_t* codedText) {
  ASSERTMSG(frameId, "frameId");
  ASSERTMSG(codedText, "codedText");
  FrameSendMessage(frameId, CTL_BTN_MSG_SET_CODED, const_cast<wchar_t*>(codedText), nullptr);
}

void CtlBtnSetText(FrameId frameId, const wchar_t* text) {
  ASSERTMSG(frameId, "frameId");
  ASSERTMSG(text, "text");
  // The cast only fits the message's untyped parameter; the handler reads the text as const.
  FrameSendMessage(frameId, CTL_BTN_MSG_SET_TEXT, const_cast<wchar_t*>(text), nullptr);
}
