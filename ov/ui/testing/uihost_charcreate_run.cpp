// uihost_run's character-creation case "charcreate", started once the root
// exists: character select of an account with no characters goes on to the
// PvP or roleplaying page; its Next asks the game root for a new character,
// and the mission client's answer (UI message 0x10000093, broadcast here)
// opens the creation window. Next walks the wizard to the name state, Back
// walks it back, and Cancel ends creation. Each state logs the table rows
// it shows.
//
// "charcreate-create" creates a character with the system's mouse and
// keyboard input: cards confirmed by double clicks, a picker opened by the
// mouse over it and set by an arrow key and a click, a swatch, the state
// bar, the name typed and Create. The case plays the servers: the character
// and item clients' requests are answered with the UI messages their
// servers' answers bring, the mission client's creation message (137) is
// recorded at its call, then answered by a failure and, after the retry, by
// the new character; the play transaction goes to the realm.
#include <string>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/controls/controls.h"
#include "engine/event/event.h"
#include "engine/gr/gr.h"
#include "ov/char/charcli.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/game/charcreate/charcreate.h"
#include "ov/ui/game/charcreate/crcontext.h"
#include "ov/ui/game/charcreate/crpages.h"
#include "ov/ui/game/game.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/testing/uinarrow.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uipregame.h"
#include "ov/ui/uinamecreator.h"
#include "ov/ui/uipvppage.h"

namespace {

void Quit() {
  UiHostPointerRestore();
  EventQuit();
}

enum : int32_t { CHILD_PAGE = 2 };
enum : uint32_t { MSG_SELECT_AFTER_LOGIN = 80, STEPS = 5 };

FrameId Game() { return FrameGetChild(FrameGetChild(0, 0), UI_ROOT_CHILD_GAME); }
FrameId Pregame() { return FrameGetChild(Game(), UI_GAME_CHILD_PREGAME); }
FrameId Window() { return FrameGetChild(Game(), UI_GAME_CHILD_CHAR_CREATE); }

uint32_t s_steps;
bool     s_create;   // the "charcreate-create" case
bool     s_entered;  // the game root handed the mission client the name
uint32_t s_changes;  // the wizard's state changes
void     Wizard();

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
    Quit();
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
  // The creation map's arrival ends the mission client's transfer; the realm
  // (no world) holds it unanswered, so the case ends it in the arrival's
  // place: the play after the creation is not queued behind it.
  MissionCliCancelTravel();
  FrameBroadcastMessage(UI_MSG_CHAR_CREATE_MAP, nullptr, nullptr);
  UiHostAfter(0.5f, [] {
    LogMsg(1, "uihost: create state %d window %s", UiGetState(), Window() ? "there" : "none");
    if (!Window()) {
      Quit();
      return;
    }
    if (s_create) {
      Wizard();
      return;
    }
    LogRows("open");
    Next();
  });
}

// ---------------------------------------------------------------------------
// Creating a character

// The mission client's creation message as the window sends it, and the name
// the game root hands it on entering the game.
std::string Narrow(const wchar_t* text) { return UiTestNarrow(text); }

}  // namespace

void MissionCliSendCreate(const wchar_t* name, const uint32_t words[2]) {
  LogMsg(1, "uihost: message 137 %s %08x %08x", Narrow(name).c_str(), words[0], words[1]);
}

void MissionCliSetName(const wchar_t* name) {
  s_entered = true;
  LogMsg(1, "uihost: mission name %s", Narrow(name).c_str());
}

// The creation character's profession, as the character client asks the
// server for it: the server's answer comes a moment later.
void CharCliCreateRequest94(uint32_t chapter, uint32_t profession) {
  LogMsg(1, "uihost: profession %u asked in chapter %u", profession, chapter);
  static uint32_t s_asked;
  s_asked = profession;
  UiHostAfter(0.2f, [] {
    AgentProfessions p = {CharCliAgentGetControlled(), s_asked, 0};
    FrameBroadcastMessage(UI_MSG_AGENT_PROFESSIONS, &p, nullptr);
  });
}

// An equipment colour, as the item client asks the server for it: the
// server's answer (the dyed item changed) comes a moment later.
void ItemCliSetEquipColor(uint32_t equipSlot, uint32_t color) {
  LogMsg(1, "uihost: colour %u asked for slot %u", color, equipSlot);
  UiHostAfter(0.2f, [] {
    uint32_t item = 0;
    FrameBroadcastMessage(UI_MSG_ITEM_CHANGED, &item, nullptr);
  });
}

namespace {

constexpr wchar_t kName[] = L"Nova Star";
enum : uint32_t { FAILURE = 31 };
// The hair colour picker: its choices come from the constant tables (the
// faces' and hair styles' from the models, absent here).
enum : int32_t { PICK_HAIR_STYLE = 0, PICK_HAIR_COLOR = 1, PICK_SKIN_COLOR = 3, SLOT_HEAD = 0 };

POINT ScreenPoint(FrameId frame, float fx, float fy) { return UiHostScreenPoint(frame, fx, fy); }
void  SendMouse(DWORD flags, POINT p) { UiHostMouse(flags, p); }

void MoveTo(FrameId frame) { SendMouse(0, ScreenPoint(frame, 0.5f, 0.5f)); }
void Click(FrameId frame) {
  const POINT p = ScreenPoint(frame, 0.5f, 0.5f);
  SendMouse(0, p);
  SendMouse(MOUSEEVENTF_LEFTDOWN, p);
  SendMouse(MOUSEEVENTF_LEFTUP, p);
}

FrameId Page(int32_t code) { return FrameGetChild(Window(), code); }
FrameId Picker(int32_t code) { return FrameGetChild(Page(CHAR_CREATE_CHILD_APPEARANCE), code); }
FrameId Selection(int32_t code) { return FrameGetChild(Picker(code), CR_PICK_CHILD_SELECTION); }
FrameId HeadSlot() { return FrameGetChild(Page(CHAR_CREATE_CHILD_ITEM_COLOR), SLOT_HEAD); }

uint32_t ShowHeadTicked() {
  uint32_t checked = 0;
  if (FrameId box = FrameGetChild(HeadSlot(), CR_SLOT_CHILD_SHOW_HEAD))
    FrameSendMessage(box, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  else
    LogMsg(1, "uihost: create has no ShowHead");
  return checked;
}

const char* CreateButton() {
  FrameId create = Page(CHAR_CREATE_CHILD_CREATE);
  return !create ? "none" : FrameIsEnabled(create) ? "enabled" : "disabled";
}

// The wizard's broadcasts, and the appearance word the doll hands the
// scene, as they happen.
int SpyProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case CR_MSG_STATE_CHANGED:
      ++s_changes;
      LogMsg(1, "uihost: create state changed");
      break;
    case CR_MSG_APPEARANCE_CHANGED:
      LogMsg(1, "uihost: create appearance %u", data ? *static_cast<const uint32_t*>(data) : 99u);
      break;
    case CR_MSG_PROFESSION_CHANGED: LogMsg(1, "uihost: create profession changed"); break;
    case CR_MSG_DISPLAY_FLAGS_CHANGED: LogMsg(1, "uihost: create display flags changed"); break;
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int SceneSpyProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == CR_PREGAME_MSG_APPEARANCE)
    LogMsg(1, "uihost: scene appearance %08x", (uint32_t)(uintptr_t)data);
  return FrameCallNextProc(hdr, data, result);
}

void Spy() {
  FrameId spy = FrameCreate(FrameGetChild(0, 0), 0, 102, SpyProc, 0, L"UiHostCreateSpy");
  for (uint32_t msg : {(uint32_t)CR_MSG_STATE_CHANGED, (uint32_t)CR_MSG_APPEARANCE_CHANGED,
                       (uint32_t)CR_MSG_PROFESSION_CHANGED, (uint32_t)CR_MSG_DISPLAY_FLAGS_CHANGED})
    FrameRegisterMessage(spy, msg);
  FrameSubclass(Pregame(), SceneSpyProc, 0);
}

void Picture(uint32_t state) {
  const std::string name = "charcreate-state-" + std::to_string(state);
  UiHostPicture(name.c_str(), nullptr, 8);
  // At full size too, where the art's corner marks show.
  UiHostPicture((name + "-art").c_str(), nullptr, 1);
}

void LogSelections(const char* when) {
  LogMsg(1, "uihost: create selection %s %.2f %.2f", when, FrameGetOpacity(Selection(PICK_HAIR_STYLE)),
         FrameGetOpacity(Selection(PICK_HAIR_COLOR)));
}

// The play goes to the realm; its answer has the game root enter the game,
// which waits for the mission client: the case ends there.
void AwaitPlay() {
  static uint32_t s_polls;
  if (!s_entered && ++s_polls < 20) {
    UiHostAfter(0.5f, AwaitPlay);
    return;
  }
  LogMsg(1, "uihost: create entered state %d window %s", UiGetState(), Window() ? "there" : "none");
  Quit();
}

void Succeed() {
  MissionCliCharCreated created = {{0x11, 0x22, 0x33, 0x44}, kName, 0, 0, nullptr};
  FrameBroadcastMessage(UI_MSG_CHAR_CREATED, &created, nullptr);
  LogMsg(1, "uihost: create committing, net cancel %s", Page(CHAR_CREATE_CHILD_NET_CANCEL) ? "there" : "none");
  UiHostAfter(0.5f, AwaitPlay);
}

void Fail() {
  LogMsg(1, "uihost: create button while asking %s", CreateButton());
  uint32_t code = FAILURE;
  FrameBroadcastMessage(UI_MSG_CHAR_CREATE_FAILED, &code, nullptr);
  UiHostAfter(0.5f, [] {
    FrameId box = Page(CHAR_CREATE_CHILD_CREATE_ERROR);
    LogMsg(1, "uihost: create error box %s, button %s", box ? "there" : "none", CreateButton());
    UiHostPicture("charcreate-failed", nullptr, 8);
    UiHostAfter(0.5f, [] {
      // The box's second button: try again.
      if (FrameId box = Page(CHAR_CREATE_CHILD_CREATE_ERROR))
        FrameNotify(box, 7, 0, nullptr);
      UiHostAfter(0.5f, Succeed);
    });
  });
}

void Name() {
  LogRows("name");
  LogMsg(1, "uihost: create button before the name %s", CreateButton());
  // A click in the name creator's (the page's child 1) edit box, then the
  // name typed as the keyboard sends characters.
  Click(FrameGetChild(FrameGetChild(Page(CHAR_CREATE_CHILD_NAME), 1), NAME_CREATOR_CHILD_EDIT));
  UiHostAfter(0.3f, [] {
    for (const wchar_t* c = kName; *c; ++c) {
      INPUT in[2] = {};
      for (int k = 0; k < 2; ++k) {
        in[k].type       = INPUT_KEYBOARD;
        in[k].ki.wScan   = *c;
        in[k].ki.dwFlags = KEYEVENTF_UNICODE | (k ? KEYEVENTF_KEYUP : 0);
      }
      if (SendInput(2, in, sizeof(INPUT)) != 2)
        LogMsg(2, "uihost: key input refused (%lu)", GetLastError());
    }
  });
  UiHostAfter(1.0f, [] {
    wchar_t text[32] = {};
    if (FrameId page = Page(CHAR_CREATE_CHILD_NAME))
      FrameSendMessage(page, UI_NAME_MSG_GET_TEXT, (void*)(uintptr_t)32, text);
    LogMsg(1, "uihost: create button after the name \"%s\" %s", Narrow(text).c_str(), CreateButton());
    Picture(CREATE_STATE_NAME);
    UiHostAfter(0.5f, [] {
      Click(Page(CHAR_CREATE_CHILD_CREATE));
      UiHostAfter(0.5f, Fail);
    });
  });
}

void Body() {
  LogRows("body");
  Picture(CREATE_STATE_BODY);
  UiHostAfter(0.5f, [] {
    LogMsg(1, "uihost: create ShowHead before a swatch %u", ShowHeadTicked());
    // A swatch's pick as the colour picker tells it.
    if (FrameId colors = FrameGetChild(HeadSlot(), CR_SLOT_CHILD_COLORS))
      FrameNotify(colors, GM_COLOR_PICK_NOTIFY_PICK, 1, nullptr);
    LogMsg(1, "uihost: create ShowHead after a swatch %u", ShowHeadTicked());
    Press(CHAR_CREATE_CHILD_NEXT);
    UiHostAfter(0.5f, Name);
  });
}

// From the state bar's profession icon on to the body page by Next.
void Forward() {
  static uint32_t s_next;
  LogRows(s_next ? "next" : "bar");
  if (s_next++ < 3) {
    Press(CHAR_CREATE_CHILD_NEXT);
    UiHostAfter(0.3f, Forward);
    return;
  }
  Body();
}

// The skin colour picker's dolls (framing 3) opened by the mouse over it,
// then its first doll two wheel notches closer; then on by the state bar.
void Dolls() {
  MoveTo(Picker(PICK_SKIN_COLOR));
  UiHostAfter(0.8f, [] {
    UiHostWhenArtReady([] {
      UiHostPicture("charcreate-dolls", nullptr, 8);
      const POINT face = ScreenPoint(FrameGetChild(Picker(PICK_SKIN_COLOR), CR_PICK_CHILD_FACE), 0.5f, 0.5f);
      SendMouse(0, face);
      for (int notch = 0; notch < 2; ++notch) {
        INPUT in        = {};
        in.type         = INPUT_MOUSE;
        in.mi.mouseData = WHEEL_DELTA;
        in.mi.dwFlags   = MOUSEEVENTF_WHEEL;
        if (SendInput(1, &in, sizeof(in)) != 1)
          LogMsg(2, "uihost: wheel input refused (%lu)", GetLastError());
      }
      UiHostAfter(0.8f, [] {
        UiHostPicture("charcreate-dolls-zoomed", nullptr, 8);
        Click(FrameGetChild(Page(CHAR_CREATE_CHILD_STATE), CREATE_STATE_PROFESSION));
        UiHostAfter(0.5f, Forward);
      });
    });
  });
}

void Appearance() {
  Picture(CREATE_STATE_APPEARANCE);
  UiHostAfter(0.5f, [] {
    LogSelections("first");
    MoveTo(Picker(PICK_HAIR_COLOR));
    UiHostAfter(0.1f, [] {
      LogSelections("hover");
      UiHostAfter(0.6f, [] {
        LogSelections("opened");
        // The picker's portraits are drawn from art fetched as it opens.
        UiHostWhenArtReady([] {
          UiHostPicture("charcreate-picker", nullptr, 8);
          UiHostPressKey(VK_RIGHT, true);
          UiHostAfter(0.3f, [] {
            uint32_t shown = 0;
            for (int32_t i = 0; i < (int32_t)CR_PICK_PORTRAITS; ++i)
              shown += FrameIsShown(FrameGetChild(Picker(PICK_HAIR_COLOR), CR_PICK_CHILD_FACE + i));
            LogMsg(1, "uihost: create hair colours %u", shown);
            Click(FrameGetChild(Picker(PICK_HAIR_COLOR), CR_PICK_CHILD_FACE + 3));
            UiHostAfter(0.3f, Dolls);
          });
        });
      });
    });
  });
}

// A card page's choice confirmed by a double click on a card, which takes
// the wizard on to the next state: the mouse tries along the card
// selector's middle from a point across the screen until it hits one.
struct Confirming {
  int32_t     page;
  float       across;
  const char* rows;
  void (*next)();
  uint32_t    tries, changes;
} s_confirm;

void ConfirmTry() {
  // Steps narrower than the thinnest cards (the professions').
  constexpr float kAlong[] = {0, -0.02f, 0.02f, -0.04f, 0.04f, -0.06f, 0.06f, -0.08f, 0.08f};
  FrameId cards = FrameGetChild(Page(s_confirm.page), 0);
  if (!cards || s_confirm.tries >= sizeof(kAlong) / sizeof(kAlong[0])) {
    LogMsg(1, "uihost: create card not confirmed");
    Quit();
    return;
  }
  // Across the screen: the selectors fill the window.
  const POINT p = ScreenPoint(FrameGetChild(0, 0), s_confirm.across + kAlong[s_confirm.tries++], 0.5f);
  SendMouse(0, p);
  for (int k = 0; k < 2; ++k) {
    SendMouse(MOUSEEVENTF_LEFTDOWN, p);
    SendMouse(MOUSEEVENTF_LEFTUP, p);
  }
  UiHostAfter(0.7f, [] {
    if (s_changes == s_confirm.changes) {
      ConfirmTry();
      return;
    }
    LogRows(s_confirm.rows);
    UiHostAfter(1.0f, s_confirm.next);
  });
}

constexpr float kSexAcross = 0.37f;

void Confirm(int32_t page, float across, const char* rows, void (*next)()) {
  s_confirm = {page, across, rows, next, 0, s_changes};
  ConfirmTry();
}

// The sex is drawn at random: a click on the left card chooses the first
// one for the picture.
void Sex() {
  const POINT p = ScreenPoint(FrameGetChild(0, 0), kSexAcross, 0.5f);
  SendMouse(0, p);
  SendMouse(MOUSEEVENTF_LEFTDOWN, p);
  SendMouse(MOUSEEVENTF_LEFTUP, p);
  UiHostAfter(1.0f, [] {
    Picture(CREATE_STATE_SEX);
    UiHostAfter(0.5f, [] { Confirm(CHAR_CREATE_CHILD_SEX, kSexAcross, "sex", Appearance); });
  });
}

void Profession() {
  Picture(CREATE_STATE_PROFESSION);
  UiHostAfter(0.5f, [] { Confirm(CHAR_CREATE_CHILD_PROFESSION, 0.5f, "profession", Sex); });
}

void Wizard() {
  Spy();
  LogRows("open");
  UiHostAfter(1.0f, [] {
    Picture(CREATE_STATE_CHAPTER);
    UiHostAfter(0.5f, [] { Confirm(CHAR_CREATE_CHILD_CHAPTER, 0.27f, "chapter", Profession); });
  });
}

}  // namespace

bool UiHostCharCreateStart(const std::string& name) {
  if (name != "charcreate" && name != "charcreate-create")
    return false;
  s_create = name == "charcreate-create";
  UiHostPointerKeep();
  UiHostAfter(2, [] {
    if (!Pregame()) {
      LogMsg(1, "uihost: no pregame");
      Quit();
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
