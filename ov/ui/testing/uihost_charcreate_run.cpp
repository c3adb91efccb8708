// uihost_run's character-creation case "charcreate", started once the root
// exists: character select of an account with no characters goes on to the
// PvP or roleplaying page; its Next asks the game root for a new character,
// and the mission client's answer (UI message 0x10000093, broadcast here)
// opens the creation window. Next walks the wizard to the name state, Back
// walks it back, and Cancel ends creation. Each state logs the table rows
// it shows; the pages not built yet are plain frames.
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "ov/ui/game/charcreate/charcreate.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uipregame.h"
#include "ov/ui/uipvppage.h"

namespace {

enum : int32_t { CHILD_PAGE = 2 };
enum : uint32_t { MSG_SELECT_AFTER_LOGIN = 80, STEPS = 5 };

FrameId Game() { return FrameGetChild(FrameGetChild(0, 0), UI_ROOT_CHILD_GAME); }
FrameId Pregame() { return FrameGetChild(Game(), UI_GAME_CHILD_PREGAME); }
FrameId Window() { return FrameGetChild(Game(), UI_GAME_CHILD_CHAR_CREATE); }

uint32_t s_steps;

// The table rows shown, a bit per child code.
void LogRows(const char* when) {
  uint32_t shown = 0;
  for (uint32_t code = 0; code < CHAR_CREATE_TABLE_ROWS; ++code) {
    FrameId child = FrameGetChild(Window(), (int32_t)code);
    if (child && FrameIsShown(child))
      shown |= 1u << code;
  }
  LogMsg(1, "uihost: create rows %s %04x", when, shown);
}

void Press(int32_t code) {
  if (FrameId button = FrameGetChild(Window(), code))
    FrameNotify(button, 6, 0, nullptr);
  else
    LogMsg(1, "uihost: create has no child %d", code);
}

void Cancel() {
  Press(CHAR_CREATE_CHILD_CANCEL);
  UiHostAfter(0.5f, [] {
    uint32_t cancelled = 0;
    FrameBroadcastMessage(UI_MSG_CHAR_CREATE_IS_CANCELLED, &cancelled, nullptr);
    LogMsg(1, "uihost: create cancelled %u", cancelled);
    EventQuit();
  });
}

void Back() {
  Press(CHAR_CREATE_CHILD_PREV);
  UiHostAfter(0.25f, [] {
    LogRows("back");
    if (++s_steps < 2 * STEPS)
      Back();
    else
      Cancel();
  });
}

void Next() {
  Press(CHAR_CREATE_CHILD_NEXT);
  UiHostAfter(0.25f, [] {
    LogRows("next");
    if (++s_steps < STEPS)
      Next();
    else
      Back();
  });
}

void Open() {
  FrameBroadcastMessage(UI_MSG_CHAR_CREATE_MAP, nullptr, nullptr);
  UiHostAfter(0.5f, [] {
    LogMsg(1, "uihost: create state %d window %s", UiGetState(), Window() ? "there" : "none");
    if (!Window()) {
      EventQuit();
      return;
    }
    LogRows("open");
    Next();
  });
}

}  // namespace

bool UiHostCharCreateStart(const std::string& name) {
  if (name != "charcreate")
    return false;
  UiHostAfter(2, [] {
    if (!Pregame()) {
      LogMsg(1, "uihost: no pregame");
      EventQuit();
      return;
    }
    // No characters: character select goes straight on to the page.
    FrameSendMessage(Pregame(), MSG_SELECT_AFTER_LOGIN, nullptr, nullptr);
    UiHostAfter(1, [] {
      FrameId page = FrameGetChild(Pregame(), CHILD_PAGE);
      if (FrameId next = page ? FrameGetChild(page, UI_PVP_PAGE_NEXT) : 0)
        FrameNotify(next, 6, 0, nullptr);
      UiHostAfter(0.5f, [] {
        LogMsg(1, "uihost: create requested %s",
               FrameGetChild(Game(), UI_GAME_CHILD_CREATE_CANCEL) ? "waiting" : "not waiting");
        Open();
      });
    });
  });
  return true;
}
