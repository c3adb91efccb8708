// The game's edit box look over the engine's edit control: background,
// caret, selection, the input method's language indicator and text
// colours; the labelled edit; the looks of the input-method candidate and
// reading windows, and the small arrow buttons. Only class-wide resources.
#include <initializer_list>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/ctltextml.h"
#include "engine/event/event.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlpanel.h"

using namespace UiCtlLooks;

namespace {

// The RECT_ values are matched against the kind of content requested in add->force. IME_IMAGES is
// both the number of indicator images and the first index that is refused.
enum : uint32_t {
  COLOR_TEXT     = 0xFFF0F0F0,
  COLOR_DISABLED = 0xFFA0A0A0,
  LANG_CHT   = 2,
  LANG_CHS   = 3,
  LANG_OFF   = 5,  // the input method is on but no language is known yet
  IME_IMAGES     = 24,
  RECT_BACKGROUND = 0,
  RECT_CARET      = 1,
  RECT_SELECTION  = 13,
};

// Shared by the edit boxes using this look: made in EditBoxClassInit, released in
// EditBoxClassShutdown, and not owned by any single frame.
HGrMaterial     s_editCaretMaterial;
HGrMaterial     s_editSelectionMaterial;
HFrameImageList s_editImeImgList;

// The indicator is looked up whenever it is drawn, so an unknown input method would otherwise fill
// the log. The flag covers all combinations together: after the first report, a different language
// or mode is not logged either.
void LogIndicatorOnce(uint32_t language, uint32_t mode) {
  static bool s_logged;
  if (s_logged)
    return;
  s_logged = true;
  LogMsg(2, "UiCtlEdit: input method language %u mode %#x has no indicator", language, mode);
}

void EditBoxClassInit() {
  // A second initialisation without a shutdown between them would overwrite handles that are still
  // held.
  ASSERTMSG(!s_editCaretMaterial, "!s_editCaretMaterial");
  uint32_t caret = 0xFFF0F0F0, selection = 0x60A096DC;
  s_editCaretMaterial     = GrBuildSpriteColored(&caret, 992, 0);
  s_editSelectionMaterial = GrBuildSpriteColored(&selection, 992, 0);
  s_editImeImgList        = ImageList(8959, 128, 128, 17, 17, IME_IMAGES, 17, 7, 0);
}

void EditBoxClassShutdown() {
  // Walks the addresses of the handles, not copies, so that the globals themselves become null.
  // The assertion in EditBoxClassInit depends on that when the class is set up again.
  for (HGrMaterial* material : {&s_editCaretMaterial, &s_editSelectionMaterial}) {
    HandleRelease(*material);
    *material = nullptr;
  }
  HandleRelease(s_editImeImgList);
  s_editImeImgList = nullptr;
}

// Content requests of the edit box; false for those passed on.
bool EditBoxRect(FrameId frameId, const FrameAddRectRecord* add) {
  // Returning true means the request has been answered, even if nothing was drawn; false lets
  // UiCtlEditBoxProc hand it to the next procedure.
  switch (add->force) {
    case RECT_BACKGROUND: {
      bool active = FrameIsFocused(frameId) && !CtlSendMsg70Get(frameId);
      ArtGrid(frameId, add->rect, active ? 134717 : 134716, 32, 16, 7, 0, add->layer, add->outModel);
      return true;
    }
    case RECT_CARET:
    case RECT_SELECTION:
      FrameAddMaterial(frameId, add->rect, add->force == RECT_CARET ? s_editCaretMaterial : s_editSelectionMaterial,
                       FramePoint{1, 1}, FramePoint{0, 0}, add->layer, add->outModel);
      return true;
    case UI_EDIT_RECT_IME_INDICATOR: {
      // An unfocused box shows no indicator, yet the request still counts as answered so that the
      // base control does not handle it instead. A negative index below is treated the same way.
      if (!FrameIsFocused(frameId))
        return true;
      int32_t index = UiCtlImeIndicatorIndex(EventGetImeState(), EventGetImeStatus());
      if (index >= 0)
        FrameAddImageListImage(frameId, add->rect, s_editImeImgList, (uint32_t)index, add->layer, add->outModel);
      return true;
    }
    default:
      return false;
  }
}

// Arrow and paging buttons: insets grow on the pushed art.
void ArrowInsets(FrameId frameId, float inset, void* result) {
  bool pushed = false;
  {
    uint32_t value = 0;
    FrameSendMessage(frameId, CTL_BTN_MSG_GET_PUSHED, nullptr, &value);
    pushed = value != 0;
  }
  // The pushed insets move the content without resizing it: an inset of 10 becomes 12, 8, 8, 12,
  // which still adds up to 40.
  if (pushed)
    SetInsets(result, inset + 2, inset - 2, inset - 2, inset + 2);
  else
    SetInsets(result, inset, inset, inset, inset);
}

// The shared body of the two paging buttons. It is based on UiCtlArrowBtnProc and changes just the
// inset, from 10 to 4; the pushed, hover and checked art come from that base.
int PagingProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // ClassMessage is given the base procedure, and a message it takes ends here. The result is 1
  // for the base query and 0 for the others; the other procedures with a base below follow the
  // same pattern.
  if (ClassMessage(hdr, data, UiCtlArrowBtnProc))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  if (hdr->msgId == FRAME_MSG_GET_INSETS) {
    ArrowInsets(hdr->frameId, 4, result);
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// Labelled edit: child 0 the edit box, child 1 the label.

enum : int32_t { CHILD_EDIT = 0, CHILD_LABEL = 1 };

// A missing child counts as 0 by 0, so the layout and measuring code can use its size without a
// test.
FramePoint Unbounded(FrameId frameId) {
  FramePoint size = {0, 0};
  if (frameId)
    FrameMeasureUnbounded(&size, frameId);
  return size;
}

// A null param is accepted and gives an edit without extra styles and a label with no text.
void LabelledCreate(FrameId frameId, const UiLabelledEditParam* param) {
  uint32_t       styles = param ? param->editStyles : 0;
  const wchar_t* label  = param ? param->codedLabel : nullptr;
  FrameId        edit   = FrameCreate(frameId, styles | 0x300, CHILD_EDIT, UiCtlEditProc, 0, nullptr);
  // Creating a child can run other code, so the parent is checked again after each creation before
  // it is used further.
  if (!FrameIsValid(frameId))
    return;
  FrameId text = FrameCreate(frameId, 0x300, CHILD_LABEL, CtlTextMlProc, (uintptr_t)label, nullptr);
  if (!FrameIsValid(frameId) || !text)
    return;
  CtlSendValue(text, CTL_TEXTML_MSG_SET_TEXT_FORMAT, 16);
  FrameSetMouseFlags(text, 0, ~0u);
  (void)edit;
}

// The label keeps its natural width and the edit takes what is left after a gap of half the font
// height. With a label 60 wide, a font height of 20 and a client width of 200, the edit starts at
// 70 and is 130 wide; in a client 50 wide its width is held at 0.
void LabelledArrange(FrameId frameId, const FrameArrangeRecord* arrange) {
  FrameId    edit = FrameGetChild(frameId, CHILD_EDIT), label = FrameGetChild(frameId, CHILD_LABEL);
  FramePoint labelSize = Unbounded(label), editSize = Unbounded(edit);
  float      gap = FrameGetFontHeight(frameId) / 2;
  if (label)
    FrameSetRectOrigin(label, FramePoint{0, (editSize.y - labelSize.y) / 2}, labelSize);
  if (edit) {
    float x     = labelSize.x + gap;
    float width = arrange->clientWidth - x;
    FrameSetRectOrigin(edit, FramePoint{x, 0}, FramePoint{width > 0 ? width : 0, editSize.y});
  }
}

}  // namespace

// Maps the input method's state to an image index, or to -1 when there is nothing to show. No
// language and LANG_OFF are ordinary states and return before anything can be logged.
int32_t UiCtlImeIndicatorIndex(uint32_t language, uint32_t mode) {
  if (language == 0 || language == LANG_OFF)
    return -1;
  // The language and mode come from the system's input method: values
  // beyond the images are refused, not drawn.
  uint32_t index;
  // Small modes pick the image by language, or image 0 when the mode is 0: language 3 with mode 1
  // gives 3. Larger modes use their upper 16 bits plus an offset per language: 0x20000 gives 2 + 4
  // = 6 for LANG_CHT and 2 + 15 = 17 for LANG_CHS. Other languages get IME_IMAGES on purpose,
  // which the range check then refuses.
  if (mode < 0x10000)
    index = mode ? language : 0;
  else if (language == LANG_CHT)
    index = (mode >> 16) + 4;
  else if (language == LANG_CHS)
    index = (mode >> 16) + 15;
  else
    index = IME_IMAGES;
  // The index is unsigned, so this one comparison covers the whole range. For LANG_CHS an upper
  // half of 8 gives 23, the last image, and 9 gives 24 and is refused.
  if (index >= IME_IMAGES) {
    LogIndicatorOnce(language, mode);
    return -1;
  }
  return (int32_t)index;
}

int UiCtlEditProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ClassMessage(hdr, data, CtlEditProc))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  if (hdr->msgId == FRAME_MSG_CREATE) {
    // Behaviour comes from CtlEditProc as the base; the look is a separate procedure laid over the
    // frame when it is created.
    FrameSubclass(hdr->frameId, UiCtlEditBoxProc, 0);
    return 0;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlEditBoxProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
      EditBoxClassInit();
      return 0;
    case FRAME_MSG_CLASS_SHUTDOWN:
      EditBoxClassShutdown();
      return 0;
    case FRAME_MSG_ADD_RECT:
      if (EditBoxRect(frameId, static_cast<const FrameAddRectRecord*>(data)))
        return 1;
      break;
    case FRAME_MSG_ENABLE:
      // The text colour is chosen from the enabled state at drawing time, so a change of that
      // state needs a redraw. The message still goes on to the next procedure.
      FrameInvalidate(frameId);
      break;
    case FRAME_MSG_GET_INSETS:
      SetInsets(result, 6, 3, 6, 3);
      return 1;
    case CTL_EDIT_MSG_DRAW_TEXT:
      Text(frameId, static_cast<const FrameTextMessage*>(data), 0, 0,
           FrameIsEnabled(frameId) ? COLOR_TEXT : COLOR_DISABLED);
      return 1;
    case CTL_EDIT_MSG_CAPS_INDICATOR:
      *static_cast<CtlEditCapsIndicator*>(result) = CtlEditCapsIndicator{(uintptr_t)TextEncode(42), UiCtlTipProc};
      break;
    // Makes the edit control use this file's candidate and reading windows, along with the game's
    // scroll procedure.
    case CTL_EDIT_MSG_IME_PROCS:
      ASSERTMSG(result, "param");
      *static_cast<CtlEditImeProcs*>(result) = CtlEditImeProcs{UiCtlImeCandProc, UiCtlImeReadingProc,
                                                               UiCtlScrollProc};
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// A container with no base class. It passes the edit's notifications up and edit messages down, so
// an owner can treat it much like a plain edit.
int UiCtlLabelledEditProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ClassMessage(hdr, data, nullptr))
    return 0;
  FrameId frameId = hdr->frameId;
  FrameId edit    = frameId ? FrameGetChild(frameId, CHILD_EDIT) : 0;
  FrameId label   = frameId ? FrameGetChild(frameId, CHILD_LABEL) : 0;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      LabelledCreate(frameId, reinterpret_cast<const UiLabelledEditParam*>(
                                  static_cast<const FrameCreateRecord*>(data)->createParam));
      return 0;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      // The range from CHANGED to TAB is sent on as this frame's own notification, with id, value
      // and data unchanged, so the owner need not know about the inner edit.
      if (edit && note->childId == edit && note->notifyId >= CTL_EDIT_NOTIFY_CHANGED &&
          note->notifyId <= CTL_EDIT_NOTIFY_TAB) {
        FrameNotify(frameId, note->notifyId, note->value, note->data);
        return 1;
      }
      break;
    }
    case FRAME_MSG_ENABLE:
      // The edit alone is switched; the label is left as it is. The new state arrives in the data
      // pointer itself, null meaning disabled.
      if (edit)
        FrameEnable(edit, data != nullptr);
      break;
    case FRAME_MSG_ARRANGE:
      LabelledArrange(frameId, static_cast<const FrameArrangeRecord*>(data));
      return 1;
    case FRAME_MSG_MEASURE: {
      const FrameMeasureRecord* measure   = static_cast<const FrameMeasureRecord*>(data);
      FramePoint                labelSize = Unbounded(label), editSize = Unbounded(edit);
      // Takes the full width offered, since LabelledArrange gives the remainder to the edit. The
      // height is that of the taller child.
      measure->size[0] = measure->availWidth;
      measure->size[1] = labelSize.y > editSize.y ? labelSize.y : editSize.y;
      return 1;
    }
    case UI_LABELLED_EDIT_MSG_LABEL_SIZE:
      if (result)
        *static_cast<FramePoint*>(result) = Unbounded(label);
      return 1;
    case UI_LABELLED_EDIT_MSG_LABEL_COLOR:
      return label ? FrameSendMessage(label, CTL_TEXTML_MSG_SET_TEXT_COLOR, data, result) : 0;
    default:
      // Messages from FRAME_MSG_EX up to 81 are meant for the edit and go there directly. The
      // cases above are matched first, so this frame's own messages are not forwarded; without an
      // edit the answer is 0.
      if (hdr->msgId >= FRAME_MSG_EX && hdr->msgId <= 81)
        return edit ? FrameSendMessage(edit, hdr->msgId, data, result) : 0;
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlImeCandProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ClassMessage(hdr, data, CtlImeCandProc))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      FrameSubclass(hdr->frameId, UiCtlPanelProc, UI_PANEL_DARK);
      return 0;
    case FRAME_MSG_BUILD_CONTENT:
      return 1;  // the panel background has drawn it
    case CTL_IMECAND_MSG_LAYOUT:
      ASSERTMSG(result, "param");
      *static_cast<CtlImeCandLayout*>(result) =
          CtlImeCandLayout{UiCtlImePageNextProc, UiCtlImePagePrevProc, UiCtlImeRowProc, UiCtlScrollProc,
                           UiCtlImeRowNumberProc, 2, 3, 6, 16, 60, 24};
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlImeReadingProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ClassMessage(hdr, data, CtlImeReadingProc))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      FrameSubclass(hdr->frameId, UiCtlPanelProc, UI_PANEL_DARK);
      return 0;
    case FRAME_MSG_ADD_RECT:
      // Request 0 is answered without drawing, so the base window adds nothing over the dark
      // panel; other requests pass on.
      if (static_cast<const FrameAddRectRecord*>(data)->force == 0)
        return 1;
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The two behave alike but stay separate procedures, because the candidate layout names one for
// the next page and one for the previous page.
int UiCtlImePageNextProc(const FrameMsgHdr* hdr, void* data, void* result) { return PagingProc(hdr, data, result); }
int UiCtlImePagePrevProc(const FrameMsgHdr* hdr, void* data, void* result) { return PagingProc(hdr, data, result); }

int UiCtlImeRowProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ClassMessage(hdr, data, UiCtlListRowProc))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  if (hdr->msgId == CTL_TEXTSEL_MSG_DRAW_NUMBER) {
    // Works on a copy because the incoming message is read as const: the extra bit in words[1]
    // reaches the next procedure without changing the sender's record.
    FrameTextMessage text = *static_cast<const FrameTextMessage*>(data);
    text.words[1] |= 1;
    return FrameCallNextProc(hdr, &text, result);
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlImeRowNumberProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ClassMessage(hdr, data, CtlTextProc))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  if (hdr->msgId == FRAME_MSG_CREATE) {
    CtlSendValue(hdr->frameId, CTLTEXT_MSG_SET_EFFECTS, 17);
    return 0;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlArrowBtnProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ClassMessage(hdr, data, UiCtlBtnProc))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_ADD_RECT: {
      const FrameAddRectRecord* add = static_cast<const FrameAddRectRecord*>(data);
      // Request 0 is the button's background. Pushed wins over hover, and a button that is neither
      // draws nothing. Returning 1 in each case keeps the base button's own background from
      // appearing.
      if (add->force == 0) {
        uint32_t pushed = 0;
        FrameSendMessage(frameId, CTL_BTN_MSG_GET_PUSHED, nullptr, &pushed);
        if (pushed)
          ArtGrid(frameId, add->rect, 134698, 32, 32, 7, 0, 0, add->outModel);
        else if (FrameIsMouseOver(frameId))
          ArtGrid(frameId, add->rect, 134696, 32, 32, 7, 0, 0, add->outModel);
        return 1;
      }
      // Request 1 is the checked mark. It is answered even when the button is unchecked, so the
      // base does not draw its own mark.
      if (add->force == 1) {
        uint32_t checked = 0;
        FrameSendMessage(frameId, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
        if (checked)
          ArtGrid(frameId, add->rect, 157942, 32, 32, 7, 0, 4, add->outModel);
        return 1;
      }
      break;
    }
    case FRAME_MSG_GET_INSETS:
      // PagingProc answers this message before it gets here, so the 10 applies to arrow buttons
      // that are not paging buttons.
      ArrowInsets(frameId, 10, result);
      return 1;
    case CTL_BTN_MSG_CHECK_BOX_SIZE: {
      float* box = static_cast<float*>(result);
      box[0] = 32;
      box[1] = 32;
      box[2] = 8;
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
