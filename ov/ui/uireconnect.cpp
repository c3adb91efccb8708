// The reconnect dialog: a yes/no question with an icon and a scrolling
// message. Its timed form keeps "Yes" disabled for three seconds while a
// countdown shows the time left.
#include "ov/ui/uireconnect.h"

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctllayout.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/uicountdown.h"

namespace {

// The layout and the lookups both find children by these codes. CHILD_TIMER exists only in the
// timed form, and there only until the countdown ends.
enum : int32_t { CHILD_ICON = 0, CHILD_MESSAGE = 1, CHILD_TIMER = 2, CHILD_YES = 3, CHILD_NO = 4 };
enum : uint32_t {
  TEXT_YES       = 25,
  TEXT_NO        = 26,
  NOTIFY_YES     = 6,
  NOTIFY_NO      = 7,
  ICON_ART       = 144535,
  ICON_IMAGE     = 1,
  ICON_FORMAT    = 0,
  ICON_TEXTURE_OP = 7,
  STYLE_YES      = 0x224000,
  STYLE_NO       = 0x222000,
  STYLE_MESSAGE  = 0x20000,
  STYLE_TIMER    = 0x28000,
};
// Negative because the countdown runs upward: it starts at -3, gains the elapsed seconds and is
// over at 0.
constexpr int32_t kWaitSeconds = -3;

// Shared by the dialogs of this class: built at class init, released at class shutdown.
HFrameImageList s_imageList;

// The state of one dialog, its layout and its countdown, owned through the frame's param from
// create to destroy.
class CUiReconnect : public CCtlInstance {
 public:
  using CCtlInstance::CCtlInstance;

  // Describes a column: a row with icon and message, then the timer, a gap, and a row with the two
  // buttons. Begin and end calls must pair up, since an end closes the innermost open group.
  void BuildLayout(Ui::CLayout* layout) override {
    using L = Ui::CLayout;
    CLayoutBeginColumn(layout, L::PLACE_FILL, L::PLACE_FILL, true);
    CLayoutBeginRow(layout, L::PLACE_FILL, L::PLACE_FILL, true);
    CLayoutAddFrame(layout, CHILD_ICON, L::PLACE_START, L::PLACE_START, false);
    CLayoutAddSpace(layout, 8, L::PLACE_START, L::PLACE_START);
    CLayoutAddFrame(layout, CHILD_MESSAGE, L::PLACE_FILL, L::PLACE_FILL, true);
    CLayoutEnd(layout);
    // Listed in both forms, although the untimed one creates no such child.
    CLayoutAddFrame(layout, CHILD_TIMER, L::PLACE_CENTRE, L::PLACE_START, false);
    CLayoutAddSpace(layout, 8, L::PLACE_START, L::PLACE_START);
    CLayoutBeginRow(layout, L::PLACE_CENTRE, L::PLACE_END, false);
    CLayoutAddFrame(layout, CHILD_YES, L::PLACE_START, L::PLACE_START, false);
    CLayoutAddSpace(layout, 8, L::PLACE_START, L::PLACE_START);
    CLayoutAddFrame(layout, CHILD_NO, L::PLACE_START, L::PLACE_START, false);
    CLayoutEnd(layout);
    CLayoutEnd(layout);
  }

  // Stays 0 in the untimed form, which never steps it.
  float m_countdown = 0;
};

// Undoes the cast made in Create, where the object is stored as a CCtlInstance pointer.
CUiReconnect* Instance(const FrameMsgHdr* hdr) { return static_cast<CUiReconnect*>(CtlInstanceGet(hdr)); }

// Sets up the object first, then the children, then the countdown if asked for, and last the form
// and the layout.
void Create(const FrameMsgHdr* hdr, const FrameCreateRecord* create) {
  FrameId       frameId = hdr->frameId;
  CUiReconnect* dlg     = new CUiReconnect(frameId);
  *hdr->param           = reinterpret_cast<uintptr_t>(static_cast<CCtlInstance*>(dlg));
  // The class parameter is not used again here: the subclass may move it.
  FrameSubclass(frameId, UiCtlDlgProc, 0);

  const UiReconnectParam* param = reinterpret_cast<const UiReconnectParam*>(create->createParam);
  if (!param)
    LogMsg(2, "UiReconnect: created without its parameter, asked untimed and without a message");
  // A missing parameter and a null text both fall back to the coded text 0.
  const wchar_t* text = param && param->text ? param->text : TextEncode(0);

  FrameCreate(frameId, STYLE_YES, CHILD_YES, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_YES), L"BtnYes");
  FrameCreate(frameId, STYLE_NO, CHILD_NO, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_NO), L"BtnNo");
  const CtlViewChildParam page    = {0, CtlTextMlProc, 0};
  FrameId                 message = FrameCreate(frameId, STYLE_MESSAGE, CHILD_MESSAGE, UiCtlViewProc,
                                                (uintptr_t)&page, L"TxtMessage");
  // The message child is a view around a text page. The text belongs to the page, so its id is
  // asked for first; it stays 0, and the text is skipped, if the view was not created.
  FrameId                 pageId  = 0;
  if (message)
    FrameSendMessage(message, CTL_VIEW_MSG_GET_PAGE, nullptr, &pageId);
  if (pageId)
    CtlTextMlSetCodedText(pageId, text);
  // The image comes from the shared list, so class init must have run before a dialog is created.
  if (FrameId icon = FrameCreate(frameId, 0, CHILD_ICON, CtlImageListProc, 0, L"ImgIcon"))
    CtlImageListSetImage(icon, s_imageList, ICON_IMAGE);

  if (param && param->timed) {
    // Set before the timer is created, because the timer's first text is formatted from it: -3
    // shows as 00 and 03.
    UiCountdownSet(&dlg->m_countdown, kWaitSeconds);
    FrameEnable(FrameGetChild(frameId, CHILD_YES), false);
    FrameCreate(frameId, STYLE_TIMER, CHILD_TIMER, CtlTextProc, (uintptr_t)UiCountdownFormat(&dlg->m_countdown),
                L"TxtTimer");
    // Registered in the timed form alone, so an untimed dialog does not ask for elapsed time.
    FrameRegisterMessage(frameId, FRAME_MSG_TIME_ELAPSED);
  }
  // Applied after the children exist, the timer included.
  FrameApplyForm(frameId, L"DlgReconnect");
  dlg->BuildLayout(&dlg->m_layout);
}

// One frame's seconds: at 0 the timer goes and "Yes" can be pressed.
void Step(FrameId frameId, CUiReconnect* dlg, float seconds) {
  bool changed = false;
  // In steps of half a second, -3 becomes -2.5, which still counts as -3 and reports no change;
  // the next step reaches -2 and does.
  UiCountdownAdd(&dlg->m_countdown, seconds, &changed);
  // Whole seconds round down, so -0.5 counts as -1 and "Yes" stays disabled until the value really
  // reaches 0. A long frame that jumps past 0 ends the wait just the same.
  if (UiCountdownGetSeconds(&dlg->m_countdown) >= 0) {
    // Without this the dialog would go on being stepped after the countdown is over.
    FrameUnregisterMessage(frameId, FRAME_MSG_TIME_ELAPSED);
    if (FrameId timer = FrameGetChild(frameId, CHILD_TIMER))
      FrameDestroy(timer);
    FrameEnable(FrameGetChild(frameId, CHILD_YES), true);
    return;
  }
  // The text is rewritten only when the whole second changes, not on each frame. The return above
  // ensures the timer has not been destroyed here.
  if (changed)
    CtlTextSetCodedText(FrameGetChild(frameId, CHILD_TIMER), UiCountdownFormat(&dlg->m_countdown));
}

// Class init calls this too, before it builds the list, so an earlier list is not left behind.
// Clearing the handle keeps a second call from releasing the same list twice.
void ReleaseImageList() {
  HandleRelease(s_imageList);
  s_imageList = nullptr;
}

}  // namespace

int UiReconnectProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    // Adds the modal style to whatever styles the creator asked for.
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->styles |= FRAME_STYLE_MODAL;
      break;
    case FRAME_MSG_CLASS_INIT: {
      ReleaseImageList();
      wchar_t name[3];
      FileIdToName(ICON_ART, name);
      s_imageList = FrameImageListCreateFromArt(ICON_FORMAT, ICON_TEXTURE_OP, 0, GrDims{64, 64}, GrDims{256, 64},
                                                name, 3);
      break;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      ReleaseImageList();
      break;
    case FRAME_MSG_CREATE:
      Create(hdr, static_cast<const FrameCreateRecord*>(data));
      // The dialog may be gone by the time its children are built; the message must then not be
      // passed on for a dead frame.
      if (!FrameIsValid(frameId))
        return 1;
      break;
    case FRAME_MSG_DESTROY:
      // The object goes before the message is passed on, so nothing further down may reach it
      // through the param.
      delete Instance(hdr);
      *hdr->param = 0;
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* notify = static_cast<const FrameNotifyRecord*>(data);
      // Both button codes are checked, so a notification from the icon, message or timer is not
      // taken for an answer.
      if (notify->notifyId == CTL_BTN_NOTIFY_CLICK &&
          (notify->childCode == CHILD_YES || notify->childCode == CHILD_NO)) {
        FrameNotify(frameId, notify->childCode == CHILD_YES ? NOTIFY_YES : NOTIFY_NO, 0, nullptr);
        // The parent acts on the answer by destroying the dialog.
        if (!FrameIsValid(frameId))
          return 1;
      }
      break;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* arrange = static_cast<const FrameArrangeRecord*>(data);
      // A negative client size is raised to 0 before the layout sees it.
      MathRect rect = {0, 0, arrange->clientWidth > 0 ? arrange->clientWidth : 0,
                       arrange->clientHeight > 0 ? arrange->clientHeight : 0};
      CLayoutArrange(&Instance(hdr)->m_layout, &rect);
      break;
    }
    case FRAME_MSG_MEASURE: {
      // The layout answers the measure and its return value is final; the message does not go to
      // the next procedure.
      int ret = 0;
      CtlInstanceLayoutMessage(hdr, data, result, &ret);
      return ret;
    }
    case FRAME_MSG_TIME_ELAPSED:
      Step(frameId, Instance(hdr), static_cast<const FrameElapsedRecord*>(data)->elapsed);
      // Step destroys a child and enables another, so the dialog is checked again before its frame
      // is used.
      if (!FrameIsValid(frameId))
        return 1;
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
