// uihost_run's game controls case ("gmctl-items"), started once the root
// exists: over the login screen, a panel holds an inventory-like grid of
// item images (PvP items 1 to 18 of the constant table, those of empty rows
// shown empty, with stack counts and key labels; a row with the blank icon;
// the selected and disabled frames; loaders over icons whose files are not
// in the archive) and
// rolling credits whose list the case fills, as the credits module will.
// The log gets:
//   gmctl items N loaders L      the images made and their waiting loaders
//                                (loaders come with the first draw: 0)
//   gmctl credits offset O       the roll's offset at the second picture
// Pictures at full size: "gmctl-items" (the panel) once the art is in,
// "gmctl-credits" (the control) a second and a half into the roll.
#include <windows.h>

#include <cstring>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/testing/uihost_cases.h"

namespace {

enum : uint32_t { COLUMNS = 6, ROWS = 3, CELL = 60, CREDIT_LINES = 12 };
constexpr float kPanelX = 40, kPanelY = 120;

FrameId s_panel, s_credits;
bool    s_started, s_done;

// Frame codes from 200 up keep clear of the root's own children.
enum : int32_t { CODE_PANEL = 205, CODE_CREDITS = 206 };

void MakeGrid() {
  s_panel = FrameCreate(FrameGetChild(0, 0), 0, CODE_PANEL, UiCtlPanelProc, 0, L"UiHostGmCtl");
  FrameSetRectOrigin(s_panel, FramePoint{kPanelX, kPanelY}, FramePoint{COLUMNS * CELL + 20, ROWS * CELL + 20});
  static const uint32_t kCounts[COLUMNS] = {1, 7, 10, 99, 250, 0xFFFFFFFFu};
  uint32_t              loaders = 0, made = 0;
  for (uint32_t row = 0; row < ROWS; ++row)
    for (uint32_t col = 0; col < COLUMNS; ++col) {
      const uint32_t style = GM_ITEM_IMAGE_STYLE_STACK | (row == 1 ? GM_ITEM_IMAGE_STYLE_BLANK : 0u) |
                             (row == 2 ? (col % 2 ? GM_ITEM_IMAGE_STYLE_SELECTED : GM_ITEM_IMAGE_STYLE_DISABLED) : 0u);
      const GmItemImageParam param = {{style, 0, 1 + row * COLUMNS + col, 1}};
      FrameId image = FrameCreate(s_panel, 0, (int32_t)(row * COLUMNS + col), GmCtlItemImageProc,
                                  (uintptr_t)&param, nullptr);
      if (!image)
        continue;
      ++made;
      FrameSetRectOrigin(image, FramePoint{10 + (float)col * CELL, 10 + (float)(ROWS - 1 - row) * CELL},
                         FramePoint{54, 54});
      if (kCounts[col] != 0xFFFFFFFFu)
        FrameSendMessage(image, GM_ITEM_IMAGE_MSG_SET_COUNT, (void*)(uintptr_t)kCounts[col], nullptr);
      FrameSendMessage(image, GM_ITEM_IMAGE_MSG_SET_KEY, (void*)(uintptr_t)(49 + col), nullptr);
    }
  FrameLayoutPass();
  for (uint32_t i = 0; i < ROWS * COLUMNS; ++i)
    loaders += FrameGetChild(FrameGetChild(s_panel, (int32_t)i), 0) != 0;
  LogMsg(1, "uihost: gmctl items %u loaders %u", made, loaders);
}

void MakeCredits() {
  s_credits = FrameCreate(FrameGetChild(0, 0), 0, CODE_CREDITS, GmCreditsProc, 0, L"UiHostCredits");
  // Right of the login frame, where nothing else is drawn.
  FrameSetRectOrigin(s_credits, FramePoint{920, 360}, FramePoint{300, 300});
  FrameSendMessage(s_credits, GM_CREDITS_MSG_SHOW_CHAPTER, (void*)(uintptr_t)1, nullptr);
  // The credits module's part: one text per category.
  FrameId list = FrameGetChild(s_credits, 0);
  for (uint32_t i = 0; i < CREDIT_LINES && list; ++i)
    CtlFrameListCreateItem(list, 0, (int32_t)i, CtlTextProc, (uintptr_t)TextEncode(447));
}

}  // namespace

UiHostCaseStep UiHostGmCtlCase(const char* name, unsigned tick) {
  if (strcmp(name, "gmctl-items"))
    return UIHOST_CASE_NOT_MINE;
  if (s_done)
    return UIHOST_CASE_DONE;
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (!s_started) {
    s_started = true;
    MakeGrid();
    UiHostWhenArtReady([] {
      MathRect grid;
      FrameGetRect(&grid, s_panel);
      UiHostPicture("gmctl-items", &grid, 1);
      MakeCredits();
      UiHostAfter(1.5f, [] {
        float offset = 0, limit = 0;
        GmCreditsGetRoll(s_credits, &offset, &limit);
        LogMsg(1, "uihost: gmctl credits offset %.0f limit %.0f", offset, limit);
        MathRect roll;
        FrameGetRect(&roll, s_credits);
        UiHostPicture("gmctl-credits", &roll, 1);
        UiHostAfter(0.5f, [] { s_done = true; });
      });
    });
  }
  if (tick > 60) {
    LogMsg(1, "uihost: case ended by its timer");
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}
