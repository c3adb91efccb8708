// The message dialog.
#include "engine/dialog/dlgmsg.h"

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/event/event.h"

namespace {

// Builds a message dialog out of child controls: a scrolled view of marked-up text, one to three
// answer buttons, and an optional image and check box. The dialog's style bits decide at creation
// which children exist; later code finds them by child code and treats a missing one as absent.
// Arrange and MeasureDialog apply the same gaps and button minimum, so a change to one needs the
// same change in the other. Clicks and links come back as child notifications, are passed to the
// parent as dialog notifications and then usually destroy the dialog. The image list is shared by
// all dialogs and held until the quit event.
enum : uint32_t {
  BUTTON_STYLES = 0x300 | 0x200000 | CTL_BTN_STYLE_PUSH_LIKE,
  VIEW_STYLES = 0x20300,
  CHECK_STYLES = CTL_BTN_STYLE_CHECK | 0x300,
  CLASS_FLAGS = 0x30,
};
constexpr float kButtonMinWidth = 120, kImageSize = 56;

HFrameImageList s_imageList;

// Clearing the handle after the release keeps a later DlgMsgSetImageList from releasing it again,
// and makes dialogs created afterwards skip the list image.
void OnQuit(const EventHdr*, const void*) {
  if (s_imageList)
    HandleRelease(s_imageList);
  s_imageList = nullptr;
}

bool Has(FrameId frameId, uint32_t style) { return FrameTestStyles(frameId, style) != 0; }

FrameId Child(FrameId frameId, int32_t code) { return FrameGetChild(frameId, code); }

void CreateButton(FrameId dialog, int32_t code, uint32_t keys) {
  FrameCreate(dialog, BUTTON_STYLES | keys, code, CtlBtnProc, 0, nullptr);
}

// The text belongs to the view's page, not to the view, so the page is asked for first. If the
// view reports none, the text is dropped.
void SetMessage(FrameId view, const wchar_t* coded) {
  FrameId page = 0;
  FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  if (page)
    CtlTextMlSetCodedText(page, coded);
}

void CreateChildren(FrameId frameId, const wchar_t* coded) {
  bool image = Has(frameId, DLG_MSG_STYLE_IMAGE_0 | DLG_MSG_STYLE_IMAGE_1 | DLG_MSG_STYLE_IMAGE_2);
  if (image)
    FrameCreate(frameId, 0, DLG_MSG_CHILD_IMAGE, CtlImgProc, 0, nullptr);
  // The page parameter lives on the stack, so the pointer handed to the view is good only until
  // this function returns.
  CtlViewChildParam page = {0, CtlTextMlProc, 0};
  FrameId           view = FrameCreate(frameId, VIEW_STYLES, DLG_MSG_CHILD_VIEW, CtlViewProc, (uintptr_t)&page, nullptr);
  bool yes = Has(frameId, DLG_MSG_STYLE_BTN_YES), no = Has(frameId, DLG_MSG_STYLE_BTN_NO);
  bool ok = Has(frameId, DLG_MSG_STYLE_BTN_OK), cancel = Has(frameId, DLG_MSG_STYLE_BTN_CANCEL);
  uint32_t enter = CTL_BTN_STYLE_DEFAULT, escape = CTL_BTN_STYLE_CANCEL;
  // OK with Cancel is tested first and wins over any Yes and No styles. Enter goes to the
  // affirmative button and Escape to the one that backs out.
  if (ok && cancel) {
    CreateButton(frameId, DLG_MSG_CHILD_OK, enter);
    CreateButton(frameId, DLG_MSG_CHILD_CANCEL, escape);
  } else if (yes && no && !cancel) {
    CreateButton(frameId, DLG_MSG_CHILD_YES, enter);
    // Without a Cancel button, No answers Escape; in the three-button case below Cancel takes it
    // and No has no key.
    CreateButton(frameId, DLG_MSG_CHILD_NO, escape);
  } else if (yes && no) {
    CreateButton(frameId, DLG_MSG_CHILD_YES, enter);
    CreateButton(frameId, DLG_MSG_CHILD_NO, 0);
    CreateButton(frameId, DLG_MSG_CHILD_CANCEL, escape);
  } else {
    // Any other mix, even no button style at all, gets a single button that answers both Enter and
    // Escape, so the dialog can still be closed: OK if its style is set, otherwise Cancel.
    CreateButton(frameId, ok ? DLG_MSG_CHILD_OK : DLG_MSG_CHILD_CANCEL, enter | escape);
  }
  if (Has(frameId, DLG_MSG_STYLE_BTN_CHECK))
    FrameCreate(frameId, CHECK_STYLES, DLG_MSG_CHILD_CHECK, CtlBtnProc, 0, nullptr);
  // Set directly rather than with DLG_MSG_MSG_SET_TEXT, since ViewProc, which handles that
  // message, is attached only at FRAME_MSG_CREATED.
  if (coded)
    SetMessage(view, coded);
  if (image && s_imageList) {
    // If several image styles are set, the highest number wins.
    uint32_t   index = Has(frameId, DLG_MSG_STYLE_IMAGE_2) ? 2 : Has(frameId, DLG_MSG_STYLE_IMAGE_1) ? 1 : 0;
    FramePoint dims = FrameImageListGetImageDims(s_imageList);
    FramePoint texDims, texPos;
    HGrMaterial material = FrameImageListGetImage(s_imageList, index, &texDims, &texPos);
    if (material) {
      // Size and position are turned into fractions of the texture. A 32 by 32 image at (32, 0) in
      // a 128 by 64 texture gives scales 0.25 and 0.5 and offsets 0.25 and 0.
      CtlImgDescription desc = {material, dims.x / texDims.x, dims.y / texDims.y, texPos.x / texDims.x,
                                texPos.y / texDims.y, (uint32_t)dims.x, (uint32_t)dims.y};
      CtlImgSetImage(Child(frameId, DLG_MSG_CHILD_IMAGE), &desc);
      HandleRelease(material);
    }
  }
}

// The message view passes a new message to its marked-up text.
int ViewProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == DLG_MSG_MSG_SET_TEXT) {
    // Null text keeps the old message; the view is still redrawn and the message counts as
    // handled.
    if (data)
      SetMessage(hdr->frameId, static_cast<const wchar_t*>(data));
    FrameInvalidate(hdr->frameId);
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Buttons are placed from the right edge inwards, so this order reads Yes, No, OK, Cancel from
// left to right.
const int32_t kButtonOrder[] = {DLG_MSG_CHILD_CANCEL, DLG_MSG_CHILD_OK, DLG_MSG_CHILD_NO, DLG_MSG_CHILD_YES};

FrameMarginsParams ButtonParams() {
  FrameMarginsParams p = {};
  p.inputMask = FrameMarginsParams::INPUT_MIN_WIDTH;
  p.width = kButtonMinWidth;
  return p;
}

FrameMarginsParams Exactly(float w, float h) {
  FrameMarginsParams p = {};
  p.inputMask = FrameMarginsParams::INPUT_WIDTH | FrameMarginsParams::INPUT_HEIGHT;
  p.width = w;
  p.height = h;
  return p;
}

// Lays out from the bottom up, with y0 as the lower edge. Each placement or inset shrinks r for
// what follows, so the order of the steps is the layout.
void Arrange(FrameId frameId, float W, float H) {
  MathRect r = {0, 0, W, H};
  float    tallest = 0;
  for (int32_t code : kButtonOrder)
    if (FrameId b = Child(frameId, code)) {
      FrameMarginsParams p = ButtonParams();
      FrameMarginsPlace(b, BOTTOM | RIGHT | MARGINS_CONSUME_H, &r, &p);
      tallest = p.outHeight > tallest ? p.outHeight : tallest;
    }
  // The buttons used up width from r. It starts again at full width, above the tallest button.
  r = {0, tallest, W, H};
  if (FrameId image = Child(frameId, DLG_MSG_CHILD_IMAGE)) {
    FrameMarginsParams p = Exactly(kImageSize, kImageSize);
    FrameMarginsPlace(image, TOP | LEFT | MARGINS_CONSUME_H, &r, &p);
    FrameMarginsInset(10, LEFT, &r);
  }
  if (FrameId check = Child(frameId, DLG_MSG_CHILD_CHECK)) {
    FrameMarginsInset(10, BOTTOM, &r);
    FrameMarginsParams p = {};
    FrameMarginsPlace(check, BOTTOM | LEFT | MARGINS_CONSUME_V, &r, &p);
    FrameMarginsInset(16, BOTTOM, &r);
  } else {
    FrameMarginsInset(14, BOTTOM, &r);
  }
  FrameMarginsInset(10, TOP, &r);
  if (Child(frameId, DLG_MSG_CHILD_IMAGE))
    FrameMarginsInset(20, RIGHT, &r);
  // The view gets whatever is left, clamped at 0 when the dialog is too small for the rest.
  if (FrameId view = Child(frameId, DLG_MSG_CHILD_VIEW)) {
    FrameMarginsParams p = {};
    p.inputMask = FrameMarginsParams::INPUT_WIDTH | FrameMarginsParams::INPUT_HEIGHT;
    p.width = r.x1 > r.x0 ? r.x1 - r.x0 : 0;
    p.height = r.y1 > r.y0 ? r.y1 - r.y0 : 0;
    FrameMarginsPlace(view, TOP | LEFT | MARGINS_CONSUME_V, &r, &p);
  }
}

// Example with an image, no check box, 30 high buttons and h = 300: W0 is 400, and the view is
// offered 400 - 66 - 20 = 314 by 300 - 44 - 10 = 246. If it needs 314 by 40, the width is 314 + 20
// + 66 = 400 and the height 56 + 14 + 30 = 100, which the minimum raises to 130.
FramePoint MeasureDialog(FrameId frameId, float h) {
  bool     hasImage = Child(frameId, DLG_MSG_CHILD_IMAGE) != 0;
  float    W0 = (Has(frameId, DLG_MSG_STYLE_WIDE) ? 560.f : 360.f) + (hasImage ? 40.f : 0.f);
  MathRect r = {0, 0, W0, h};
  float    rowWidth = 0, B = 0;
  for (int32_t code : kButtonOrder)
    if (FrameId b = Child(frameId, code)) {
      FrameMarginsParams p = ButtonParams();
      FramePoint         used = {0, 0};
      // Measured on a copy, so one button does not narrow the space offered to the next.
      MathRect           probe = r;
      FrameMarginsMeasure(b, BOTTOM | RIGHT | MARGINS_CONSUME_H, &probe, &used, &p);
      float w = p.outWidth > kButtonMinWidth ? p.outWidth : kButtonMinWidth;
      rowWidth += w;
      B = p.outHeight > B ? p.outHeight : B;
    }
  r.y0 += B;
  float columnW = hasImage ? kImageSize + 10 : 0, columnH = hasImage ? kImageSize : 0;
  r.x0 += columnW;
  // 14 is the gap Arrange leaves when there is no check box.
  float checkW = 0, checkH = 14;
  if (FrameId check = Child(frameId, DLG_MSG_CHILD_CHECK)) {
    FrameMarginsParams p = {};
    FramePoint         used = {0, 0};
    MathRect           probe = r;
    FrameMarginsMeasure(check, BOTTOM | LEFT | MARGINS_CONSUME_V, &probe, &used, &p);
    checkW = p.outWidth;
    checkH = 10 + p.outHeight + 16;
  }
  r.y0 += checkH;
  r.y1 -= 10;
  if (hasImage)
    r.x1 -= 20;
  FramePoint view = {0, 0};
  if (FrameId v = Child(frameId, DLG_MSG_CHILD_VIEW)) {
    float w = r.x1 > r.x0 ? r.x1 - r.x0 : 0, hh = r.y1 > r.y0 ? r.y1 - r.y0 : 0;
    FrameMeasure(&view, v, FramePoint{w, hh});
  }
  float width = view.x + (hasImage ? 20 : 0) + columnW;
  width = width > rowWidth ? width : rowWidth;
  width = width > checkW ? width : checkW;
  float viewH = view.y + 10;
  // Image and text stand side by side, so only the taller one counts. The image has no top inset,
  // hence the 10 is added to the text alone.
  float height = (viewH > columnH ? viewH : columnH) + checkH + B;
  return {width > 330 ? width : 330, height > 130 ? height : 130};
}

// Answers close the dialog unless it stays open or the parent closed it.
void Answer(FrameId frameId, uint32_t notifyId, uint32_t value, void* data) {
  // The parent is told while the dialog still exists, and may destroy it in its handler. The
  // validity test must therefore come before the style test, and callers return at once without
  // using the frame again.
  FrameNotify(frameId, notifyId, value, data);
  if (FrameIsValid(frameId) && !Has(frameId, DLG_MSG_STYLE_KEEP_OPEN))
    FrameDestroy(frameId);
}

void SetCaption(FrameId frameId, int32_t code, const void* coded) {
  if (FrameId child = Child(frameId, code))
    if (coded)
      CtlBtnSetCodedText(child, static_cast<const wchar_t*>(coded));
}

}  // namespace

int DlgMsgProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      FrameBaseQuery* q = static_cast<FrameBaseQuery*>(data);
      *q->baseProc = CtlDefDlgProc;
      if (q->baseFlags)
        *q->baseFlags |= CLASS_FLAGS;
      return 1;
    }
    case FRAME_MSG_CREATE: {
      // The base procedure handles the creation first; its result is returned once the children
      // exist.
      int rc = FrameCallNextProc(hdr, data, result);
      CreateChildren(frameId, reinterpret_cast<const wchar_t*>(static_cast<FrameCreateRecord*>(data)->createParam));
      return rc;
    }
    case FRAME_MSG_CREATED: {
      // The dialog sends itself this message so that a procedure on its chain can fill in the
      // hooks. Both start null, so with no answer nothing extra is attached.
      DlgMsgHook hook = {nullptr, nullptr};
      FrameSendMessage(frameId, DLG_MSG_MSG_HOOK, &hook, nullptr);
      if (FrameId view = Child(frameId, DLG_MSG_CHILD_VIEW)) {
        FrameSubclass(view, ViewProc, 0);
        if (hook.viewProc)
          FrameSubclass(view, hook.viewProc, 0);
      }
      if (hook.buttonProc)
        for (int32_t code = DLG_MSG_CHILD_CANCEL; code <= DLG_MSG_CHILD_YES; ++code)
          if (FrameId child = Child(frameId, code))
            FrameSubclass(child, hook.buttonProc, 0);
      break;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* rec = static_cast<const FrameNotifyRecord*>(data);
      switch (rec->childCode) {
        case DLG_MSG_CHILD_VIEW:
          if (rec->notifyId == CTL_TEXTML_NOTIFY_LINK_CLICK) {
            Answer(frameId, DLG_MSG_NOTIFY_LINK, rec->value, rec->data);
            return 1;
          }
          break;
        case DLG_MSG_CHILD_CHECK:
          if (rec->notifyId == CTL_BTN_NOTIFY_CHECKED || rec->notifyId == CTL_BTN_NOTIFY_UNCHECKED) {
            FrameNotify(frameId, DLG_MSG_NOTIFY_CHECK, rec->notifyId == CTL_BTN_NOTIFY_CHECKED, nullptr);
            return 1;
          }
          break;
        case DLG_MSG_CHILD_CANCEL:
        case DLG_MSG_CHILD_NO:
        case DLG_MSG_CHILD_OK:
        case DLG_MSG_CHILD_YES:
          if (rec->notifyId == CTL_BTN_NOTIFY_CLICK) {
            // Indexed by distance from the Cancel code. Slot 1 is a code that is not an answer
            // button and cannot be reached from these cases, so it stays 0. Reordering the child
            // codes means reordering this table.
            static const uint32_t kAnswers[] = {DLG_MSG_NOTIFY_CANCEL, 0, DLG_MSG_NOTIFY_NO, DLG_MSG_NOTIFY_OK,
                                                DLG_MSG_NOTIFY_YES};
            Answer(frameId, kAnswers[rec->childCode - DLG_MSG_CHILD_CANCEL], 0, nullptr);
            return 1;
          }
          break;
      }
      break;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      Arrange(frameId, a->clientWidth, a->clientHeight);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      const FrameMeasureRecord* m = static_cast<const FrameMeasureRecord*>(data);
      // Only the available height is used; the width starts from the style's own 360 or 560.
      FramePoint                size = MeasureDialog(frameId, m->availHeight);
      m->size[0] = size.x;
      m->size[1] = size.y;
      return 1;
    }
    case DLG_MSG_MSG_GET_CHECKED:
      ASSERTMSG(result, "isChecked");
      ASSERTMSG(Has(frameId, DLG_MSG_STYLE_BTN_CHECK), "FrameTestStyles(frameId, DLG_MSG_STYLE_BTN_CHECK)");
      *static_cast<uint32_t*>(result) = 0;
      // The result was set to 0 beforehand, so the caller reads unchecked if the control writes
      // nothing.
      FrameSendMessage(Child(frameId, DLG_MSG_CHILD_CHECK), CTL_BTN_MSG_GET_CHECKED, nullptr, result);
      return 1;
    case DLG_MSG_MSG_SET_CHECKED:
      ASSERTMSG(Has(frameId, DLG_MSG_STYLE_BTN_CHECK), "FrameTestStyles(frameId, DLG_MSG_STYLE_BTN_CHECK)");
      FrameSendMessage(Child(frameId, DLG_MSG_CHILD_CHECK), CTL_BTN_MSG_SET_CHECKED, data, nullptr);
      return 1;
    case DLG_MSG_MSG_SET_TEXT:
      // The same message id is sent on to the view, where ViewProc picks it up.
      if (FrameId view = Child(frameId, DLG_MSG_CHILD_VIEW))
        FrameSendMessage(view, DLG_MSG_MSG_SET_TEXT, data, nullptr);
      FrameInvalidate(frameId);
      return 1;
    case DLG_MSG_MSG_SET_CANCEL_TEXT: SetCaption(frameId, DLG_MSG_CHILD_CANCEL, data); return 1;
    case DLG_MSG_MSG_SET_CHECK_TEXT: SetCaption(frameId, DLG_MSG_CHILD_CHECK, data); return 1;
    case DLG_MSG_MSG_SET_NO_TEXT: SetCaption(frameId, DLG_MSG_CHILD_NO, data); return 1;
    case DLG_MSG_MSG_SET_OK_TEXT: SetCaption(frameId, DLG_MSG_CHILD_OK, data); return 1;
    case DLG_MSG_MSG_SET_YES_TEXT: SetCaption(frameId, DLG_MSG_CHILD_YES, data); return 1;
    case DLG_MSG_MSG_SET_IMAGE:
      // Without an image style there is no image child, and the new image is ignored.
      if (FrameId image = Child(frameId, DLG_MSG_CHILD_IMAGE))
        CtlImgSetImage(image, static_cast<const CtlImgDescription*>(data));
      FrameInvalidate(frameId);
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

void DlgMsgSetImageList(HFrameImageList imageList) {
  ASSERTMSG(imageList, "imageList");
  // Duplicated before the old handle is released, so passing the list already held does not lose
  // it. The caller keeps its own handle, and dialogs already created keep their image.
  HFrameImageList copy = (HFrameImageList)HandleDuplicate(imageList);
  if (s_imageList)
    HandleRelease(s_imageList);
  s_imageList = copy;
  // Removed before it is set, so repeated calls do not register OnQuit twice.
  EventRemoveHandler(EVENT_QUIT, OnQuit);
  EventSetHandler(EVENT_QUIT, OnQuit, 0);
}
