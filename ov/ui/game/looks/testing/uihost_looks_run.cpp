// uihost_run's dye window case ("looks-dye"), against the realm in the
// test's process with its outpost world: the test account logs in and
// character select plays Bram; in the outpost the game view opens the dye
// window as the inventory asks it to (0x10000190 with the dye, item 6, on
// the chest piece, item 4). The log gets:
//   looks dye open O A      the window is there (O 1), "Apply" enabled (A)
// the picture "looks-dye" (the window with the doll wearing the chest in
// the dye's colour) once its art is in; then "Apply" is clicked with the
// system's mouse and
//   looks dye closed C      the window gone after it (C 1)
// then the game view opens the stylist (the account has changes of look:
// the realm's "looks" account script):
//   looks stylist open O A  the stylist there (O 1), "Apply" enabled (A:
//                           0, nothing changed yet)
// pictured ("looks-stylist") once its art is in; a sample of another hair
// style clicked, "Apply" and the confirmation's "Yes" with the system's
// mouse:
//   looks stylist changed C "Apply" enabled after the click (C 1)
//   looks stylist confirm Y the confirmation's "Yes" was there (Y 1)
//   looks stylist closed C  the stylist gone after it (C 1)
// then the mercenary roster (three slots: the realm's "looks" script):
//   looks roster open O     the roster there (O 1)
//   looks roster slots N    its portraits
// pictured ("looks-roster"); its first slot filled with "Take this look"
// (the realm logs character message 84) and the window closed; then the
// case ends.
#include <windows.h>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/item/itemcli.h"
#include "ov/ui/game/gmviewint.h"
#include "engine/controls/controls.h"
#include "engine/dialog/dlgmsg.h"
#include "ov/ui/game/looks/gmdye.h"
#include "ov/ui/game/looks/gmhair.h"
#include "ov/ui/game/looks/gmmerc.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 240, PLAYER = 100, DYE = 6, TARGET = 4, UI_DYE_TARGET = 0x10000190 };
enum : int32_t { DYE_DIALOG = 18 + DLG_DYE, STYLIST_DIALOG = 18 + DLG_HAIR_STYLE, ROSTER_DIALOG = 18 + DLG_MERCENARY_ROSTER };

unsigned s_openAt, s_pictured, s_clickedAt, s_closedAt, s_stylistAt, s_pickedAt, s_rosterAt, s_filledAt;
bool     s_stylistPictured, s_rosterPictured;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Window() { return View() ? FrameGetChild(View(), DYE_DIALOG) : 0; }

void Picture() {
  MathRect r;
  FrameGetRect(&r, Window());
  UiHostPicture("looks-dye", &r, 1);
  s_pictured = 1;
}
FrameId Dialog(int32_t code) { return View() ? FrameGetChild(View(), code) : 0; }
// A sample of the stylist's hair style picker.
FrameId StyleSample(uint32_t index) {
  const FrameId stylist = Dialog(STYLIST_DIALOG);
  const FrameId picker = stylist ? FrameGetChild(stylist, HAIR_CHILD_STYLE_PICKER) : 0;
  const FrameId view = picker ? FrameGetChild(picker, HAIR_PICKER_CHILD_ICONS) : 0;
  FrameId       page = 0, item = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  if (page)
    FrameSendMessage(page, CTL_FRAMELIST_MSG_GET_ITEM, (void*)(uintptr_t)index, &item);
  return item;
}
void Click(FrameId frame) {
  if (!frame)
    return;
  const POINT p = UiHostScreenPoint(frame, 0.5f, 0.5f);
  UiHostMouse(0, p);
  UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
  UiHostMouse(MOUSEEVENTF_LEFTUP, p);
}
void PictureStylist() {
  MathRect r;
  FrameGetRect(&r, Dialog(STYLIST_DIALOG));
  UiHostPicture("looks-stylist", &r, 1);
  s_stylistPictured = true;
}
void PictureRoster() {
  MathRect r;
  FrameGetRect(&r, Dialog(ROSTER_DIALOG));
  UiHostPicture("looks-roster", &r, 1);
  s_rosterPictured = true;
}

}  // namespace

UiHostCaseStep UiHostLooksCase(const char* name, unsigned tick) {
  bool                 inPlay;
  const UiHostCaseStep start =
      UiHostPlayCaseStart(name, "looks-dye", tick, TICKS_MAX, L"UiHostLooks", L"Bram", &inPlay);
  if (!inPlay)
    return start;
  if (!s_openAt) {
    if (!View() || CharCliAgentGetControlled() != PLAYER || !ItemCliValidate(DYE) || !ItemCliValidate(TARGET))
      return UIHOST_CASE_GOES_ON;
    UiHostPointerKeep();
    uint32_t words[2] = {DYE, TARGET};
    FrameBroadcastMessage(UI_DYE_TARGET, words, nullptr);
    s_openAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (tick == s_openAt + 2) {
    const FrameId apply = Window() ? FrameGetChild(Window(), DYE_CHILD_APPLY) : 0;
    LogMsg(1, "uihost: looks dye open %d %d", Window() ? 1 : 0, apply && FrameIsEnabled(apply) ? 1 : 0);
    if (!Window())
      return UIHOST_CASE_DONE;
    UiHostWhenArtReady(Picture);
    return UIHOST_CASE_GOES_ON;
  }
  if (s_pictured && !UiHostArtWaitPending() && !UiHostPicturePending() && !s_clickedAt) {
    const FrameId apply = FrameGetChild(Window(), DYE_CHILD_APPLY);
    const POINT   p = UiHostScreenPoint(apply, 0.5f, 0.5f);
    UiHostMouse(0, p);
    UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
    UiHostMouse(MOUSEEVENTF_LEFTUP, p);
    s_clickedAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (s_clickedAt && tick == s_clickedAt + 3) {
    LogMsg(1, "uihost: looks dye closed %d", Window() ? 0 : 1);
    UiHostPointerRestore();
    s_closedAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (s_closedAt && !s_stylistAt) {
    GmViewOpenDialog(View(), DLG_HAIR_STYLE, true, 0);
    s_stylistAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (s_stylistAt && tick == s_stylistAt + 2) {
    const FrameId stylist = Dialog(STYLIST_DIALOG);
    const FrameId apply = stylist ? FrameGetChild(stylist, 0) : 0;
    LogMsg(1, "uihost: looks stylist open %d %d", stylist ? 1 : 0, apply && FrameIsEnabled(apply) ? 1 : 0);
    if (!stylist)
      return UIHOST_CASE_DONE;
    UiHostWhenArtReady(PictureStylist);
    return UIHOST_CASE_GOES_ON;
  }
  if (s_stylistPictured && !UiHostArtWaitPending() && !s_pickedAt) {
    // Another hair style: sample 2 of the first row, or sample 1 when 2 is
    // the present one (the clicks take effect by the next tick).
    Click(StyleSample(2));
    s_pickedAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (s_pickedAt && tick == s_pickedAt + 1) {
    const FrameId stylist = Dialog(STYLIST_DIALOG);
    const FrameId apply = stylist ? FrameGetChild(stylist, HAIR_CHILD_APPLY) : 0;
    if (apply && !FrameIsEnabled(apply))
      Click(StyleSample(1));
    return UIHOST_CASE_GOES_ON;
  }
  if (s_pickedAt && tick == s_pickedAt + 2) {
    const FrameId stylist = Dialog(STYLIST_DIALOG);
    const FrameId apply = stylist ? FrameGetChild(stylist, HAIR_CHILD_APPLY) : 0;
    LogMsg(1, "uihost: looks stylist changed %d", apply && FrameIsEnabled(apply) ? 1 : 0);
    // The pointer rests on "Apply" before the press.
    if (apply)
      UiHostMouse(0, UiHostScreenPoint(apply, 0.5f, 0.5f));
    return UIHOST_CASE_GOES_ON;
  }
  if (s_pickedAt && tick == s_pickedAt + 3) {
    if (const FrameId stylist = Dialog(STYLIST_DIALOG)) {
      const FrameId apply = FrameGetChild(stylist, HAIR_CHILD_APPLY);
      Click(apply);
    }
    return UIHOST_CASE_GOES_ON;
  }
  if (s_pickedAt && tick == s_pickedAt + 5) {
    const FrameId stylist = Dialog(STYLIST_DIALOG);
    const FrameId confirm = stylist ? FrameGetChild(stylist, HAIR_CHILD_CONFIRM) : 0;
    const FrameId yes = confirm ? FrameGetChild(confirm, DLG_MSG_CHILD_YES) : 0;
    LogMsg(1, "uihost: looks stylist confirm %d", yes ? 1 : 0);
    if (!yes)
      LogMsg(1, "uihost: looks stylist dialog %d stylist %d", confirm ? 1 : 0, stylist ? 1 : 0);
    else
      UiHostMouse(0, UiHostScreenPoint(yes, 0.5f, 0.5f));
    return UIHOST_CASE_GOES_ON;
  }
  if (s_pickedAt && tick == s_pickedAt + 6) {
    const FrameId stylist = Dialog(STYLIST_DIALOG);
    const FrameId confirm = stylist ? FrameGetChild(stylist, HAIR_CHILD_CONFIRM) : 0;
    Click(confirm ? FrameGetChild(confirm, DLG_MSG_CHILD_YES) : 0);
    return UIHOST_CASE_GOES_ON;
  }
  if (s_pickedAt && tick == s_pickedAt + 8) {
    LogMsg(1, "uihost: looks stylist closed %d", Dialog(STYLIST_DIALOG) ? 0 : 1);
    GmViewOpenDialog(View(), DLG_HAIR_STYLE, false, 0);
    GmViewOpenDialog(View(), DLG_MERCENARY_ROSTER, true, 0);
    s_rosterAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (s_rosterAt && tick == s_rosterAt + 2) {
    LogMsg(1, "uihost: looks roster open %d", Dialog(ROSTER_DIALOG) ? 1 : 0);
    {
      // The portraits the picker holds.
      const FrameId picker = Dialog(ROSTER_DIALOG) ? FrameGetChild(Dialog(ROSTER_DIALOG), MERC_CHILD_PICKER) : 0;
      const FrameId view = picker ? FrameGetChild(picker, 0) : 0;
      FrameId       page = 0;
      if (view)
        FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
      uint32_t slots = 0;
      for (FrameId item = 0; page && slots < 9; ++slots) {
        item = 0;
        FrameSendMessage(page, CTL_FRAMELIST_MSG_GET_ITEM, (void*)(uintptr_t)slots, &item);
        if (!item)
          break;
      }
      LogMsg(1, "uihost: looks roster slots %u", slots);
    }
    if (!Dialog(ROSTER_DIALOG))
      return UIHOST_CASE_DONE;
    // The game view keeps no place for the roster (no window preference):
    // the case puts it where the picture takes it, at its form's size.
    FrameSetRectOrigin(Dialog(ROSTER_DIALOG), FramePoint{150, 60}, FramePoint{560, 400});
    UiHostWhenArtReady(PictureRoster);
    return UIHOST_CASE_GOES_ON;
  }
  if (s_rosterPictured && !UiHostArtWaitPending() && !s_filledAt) {
    // "Take this look" for the first slot with the system's mouse.
    const FrameId roster = Dialog(ROSTER_DIALOG);
    const FrameId fill = roster ? FrameGetChild(roster, MERC_CHILD_RANDOM) : 0;
    if (fill)
      UiHostMouse(0, UiHostScreenPoint(fill, 0.5f, 0.5f));
    s_filledAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (s_filledAt && tick == s_filledAt + 1) {
    const FrameId roster = Dialog(ROSTER_DIALOG);
    Click(roster ? FrameGetChild(roster, MERC_CHILD_RANDOM) : 0);
    return UIHOST_CASE_GOES_ON;
  }
  if (s_filledAt && tick == s_filledAt + 3) {
    GmViewOpenDialog(View(), DLG_MERCENARY_ROSTER, false, 0);
    UiHostPointerRestore();
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}
