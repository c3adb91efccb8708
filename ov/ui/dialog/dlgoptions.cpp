// The options dialog: the build line under a page control holding the
// general, graphics, sound, key bindings and customize pages. It remembers
// the last page chosen and its own placement, and tells the UI whether the
// customize page is showing.
#include <cmath>

#include "base/rtl/propctx.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/net/cli/gcauth.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/dialog/dlgoptions.h"
#include "ov/ui/dialog/dlgoptpages.h"
#include "ov/ui/dialog/uidlg.h"

namespace {

// Builds the dialog's frames, restores its page and placement, and answers its messages.
// DlgOptionsProc calls DlgOptionsBuild on creation, which adds each page through AddPage, selects
// one and places the window from its stored record if DlgOptionsFitEdges accepts it. Later page
// changes update s_lastPage, which is kept for the life of the program and shared by the compact
// and full forms. The end of a move or resize stores the placement through
// DlgOptionsSavePlacement.
int32_t s_lastPage;

// What AddPage needs to make one page. With scrolling set, the page's proc runs inside a list in a
// view; otherwise it is the page itself.
struct PageDesc {
  uint32_t  title;
  FrameProc proc;
  bool      scrolling;
  bool      full;  // only in the full dialog
};
// Indexed by the DLG_OPTIONS_PAGE_ constants, so the order must match them; the index also becomes
// the page's child code.
const PageDesc kPages[DLG_OPTIONS_PAGES] = {
    {38697, DlgOptGeneralProc, true, false}, {38700, DlgOptGrProc, true, false},
    {38701, DlgOptSoundProc, true, false},   {38699, DlgKeyProc, false, true},
    {38698, DlgCustomizeProc, false, true},
};

// The page of a compact dialog that has no content.
int EmptyPageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return FrameCallNextProc(hdr, data, result);
}

void AddPage(FrameId pages, int32_t index, bool compact) {
  const PageDesc& desc = kPages[index];
  // The page is still added, but empty and disabled, so the pages keep the same indices in both
  // forms of the dialog.
  if (compact && desc.full) {
    CtlPageAddPage(pages, TextEncode(desc.title), 0, index, EmptyPageProc, 0);
    CtlSendValue(pages, CTL_PAGE_MSG_DISABLE_PAGE, (uintptr_t)index);
    return;
  }
  if (!desc.scrolling) {
    CtlPageAddPage(pages, TextEncode(desc.title), 0, index, desc.proc, 0);
    return;
  }
  FrameId view = CtlPageAddPage(pages, TextEncode(desc.title), 0x20000, index, UiCtlViewProc, 0);
  CtlViewChildParam list = {0, CtlFrameListProc, 0};
  FrameSendMessage(view, CTL_VIEW_MSG_CREATE_PAGE, &list, nullptr);
  // Stays 0 if the view hands back no page, and then no content is created.
  FrameId page = 0;
  FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  if (page)
    CtlFrameListCreateItem(page, 0, 0, desc.proc, 0);
}

void BroadcastCustomize(bool shown) {
  // The pointer argument carries the number 1 or 0 itself; receivers must not dereference it.
  FrameBroadcastMessage(DLG_MSG_CUSTOMIZE_SHOWN, reinterpret_cast<void*>((uintptr_t)(shown ? 1 : 0)), nullptr);
}

// Each form has its own record, so moving the compact dialog doesn't shift the full one.
uint32_t WindowPref(FrameId dialog) {
  return FrameTestStyles(dialog, DLG_OPTIONS_STYLE_COMPACT) ? DLG_OPTIONS_PREF_WINDOW_COMPACT
                                                             : DLG_OPTIONS_PREF_WINDOW;
}

void Arrange(FrameId dialog, const FrameArrangeRecord* arrange) {
  if (arrange->clientWidth == 0 || arrange->clientHeight == 0)
    return;
  // The build line is placed first and takes its height out of margins; the pages get what is
  // left. With a client height of 400 and a build line of 20, the pages are given 380.
  MathRect margins = {0, 0, arrange->clientWidth, arrange->clientHeight};
  if (FrameId build = FrameGetChild(dialog, DLG_OPTIONS_CHILD_BUILD))
    FrameMarginsPlace(build, BOTTOM | LEFT | MARGINS_CONSUME_V, &margins, nullptr);
  if (FrameId pages = FrameGetChild(dialog, DLG_OPTIONS_CHILD_PAGES)) {
    FrameMarginsParams params = {};
    params.inputMask = FrameMarginsParams::INPUT_HEIGHT;
    params.height = margins.y1 - margins.y0;
    FrameMarginsPlace(pages, BOTTOM | LEFT | MARGINS_CONSUME_V, &margins, &params);
  }
}

}  // namespace

bool DlgOptionsFitEdges(const PrefWindow& stored, float parentWidth, float parentHeight, float edges[4]) {
  const float left = stored.e1, top = stored.e2, right = stored.e3, bottom = stored.e4;
  if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom))
    return false;
  const float w = right - left, h = bottom - top;
  // Written as !(w > 0) so that a NaN fails too. Two finite edges can still be so far apart that
  // their difference overflows to infinity, hence the second check.
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h))
    return false;
  // The top-left corner is pulled in so that as much of the dialog as fits
  // shows, its title strip always.
  const float x = std::fmax(0.0f, std::fmin(left, std::fmax(0.0f, parentWidth - w)));
  // The same rule as for x. With a parent 800 wide, edges 700 to 1000 give a width of 300 and a
  // limit of 500, so x becomes 500. A dialog 900 wide has a limit of 0 and runs past the far side.
  const float y = std::fmax(0.0f, std::fmin(top, std::fmax(0.0f, parentHeight - h)));
  edges[0] = x;
  edges[1] = y;
  edges[2] = x + w;
  edges[3] = y + h;
  return true;
}

void DlgOptionsBuild(FrameId dialog) {
  FrameValidate(dialog);
  const bool compact = FrameTestStyles(dialog, DLG_OPTIONS_STYLE_COMPACT) != 0;
  FrameId build = FrameCreate(dialog, 0, DLG_OPTIONS_CHILD_BUILD, CtlTextProc,
                              (uintptr_t)TextEncodeF(1346, TEXT_PARAM_NUM1, GC_BUILD_NUMBER, TEXT_PARAM_STR1,
                                                     ProgramGetShortName(), 0),
                              nullptr);
  CtlSendValue(build, CTLTEXT_MSG_SET_EFFECTS, 16);
  FrameId pages = FrameCreate(dialog, 0x20000, DLG_OPTIONS_CHILD_PAGES, UiCtlPageProc, 0, nullptr);
  for (int32_t i = 0; i < DLG_OPTIONS_PAGES; ++i)
    AddPage(pages, i, compact);

  // The customize style wins over the remembered page. A remembered page that is disabled, such as
  // key bindings in a compact dialog, is not selected.
  if (FrameTestStyles(dialog, DLG_OPTIONS_STYLE_CUSTOMIZE)) {
    CtlSendValue(pages, CTL_PAGE_MSG_SELECT, DLG_OPTIONS_PAGE_CUSTOMIZE);
    BroadcastCustomize(true);
  } else if (s_lastPage >= 0 && s_lastPage < DLG_OPTIONS_PAGES && CtlPageIsPageEnabled(pages, s_lastPage)) {
    CtlSendValue(pages, CTL_PAGE_MSG_SELECT, (uintptr_t)s_lastPage);
    BroadcastCustomize(s_lastPage == DLG_OPTIONS_PAGE_CUSTOMIZE);
  }

  PrefWindow stored;
  PrefGetWindow(WindowPref(dialog), &stored);
  // 12 is the flag value DlgOptionsSavePlacement writes. A record with other flags, the shown bit
  // aside, leaves the placement alone.
  if ((stored.flags & ~PREF_WINDOW_SHOWN) == 12) {
    FramePoint parentSize = {0, 0};
    FrameGetMetrics(dialog, nullptr, nullptr, &parentSize, nullptr);
    // A root not laid out yet covers the screen.
    if (parentSize.x <= 0 || parentSize.y <= 0)
      FrameGetScreenSize(&parentSize);
    float edges[4];
    // Anchored at the left and top: the vertical pair is the bottom and top
    // edges' distances from the parent's top.
    if (DlgOptionsFitEdges(stored, parentSize.x, parentSize.y, edges))
      FrameSetPlacement(dialog,
                        FramePlacement{FRAME_PLACE_LEFT | FRAME_PLACE_TOP, edges[0], edges[3], edges[2], edges[1]});
  }
}

void DlgOptionsSavePlacement(FrameId dialog, uint32_t pref) {
  FramePoint pos = {0, 0}, size = {0, 0}, parentSize = {0, 0};
  FrameGetMetrics(dialog, &pos, &size, &parentSize, nullptr);
  const float H = parentSize.y;
  // Frame positions count up from the parent's bottom, stored edges down from its top. With H 600,
  // pos.y 100 and a height of 300, the top is stored as 200 and the bottom as 500. The shown bit
  // is carried over because the whole record is replaced.
  PrefWindow window = {12u | (PrefGetWindowShown(pref) ? PREF_WINDOW_SHOWN : 0u), pos.x, H - pos.y - size.y,
                       pos.x + size.x, H - pos.y};
  PrefSetWindow(pref, window);
}

int DlgOptionsProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId dialog = hdr->frameId;
  if (!dialog)
    return 0;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      DlgOptionsBuild(dialog);
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      if (note->childCode != DLG_OPTIONS_CHILD_PAGES || note->notifyId != CTL_PAGE_NOTIFY_SELECTED)
        break;
      // A dialog opened straight on the customize page leaves the remembered page as it was.
      if (!FrameTestStyles(dialog, DLG_OPTIONS_STYLE_CUSTOMIZE)) {
        int32_t current = 0;
        FrameSendMessage(note->childId, CTL_PAGE_MSG_GET_CURRENT, nullptr, &current);
        s_lastPage = current;
      }
      BroadcastCustomize((int32_t)note->value == DLG_OPTIONS_PAGE_CUSTOMIZE);
      return 1;
    }
    case FRAME_MSG_ARRANGE:
      Arrange(dialog, static_cast<const FrameArrangeRecord*>(data));
      return 1;
    // The placement is stored once, when the drag ends, and not on each arrange.
    case FRAME_MSG_MOVE_END:
    case FRAME_MSG_SIZE_END:
      DlgOptionsSavePlacement(dialog, WindowPref(dialog));
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
