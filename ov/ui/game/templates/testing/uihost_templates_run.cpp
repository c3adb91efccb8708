// uihost_run's template code window case ("templates-code"), against the
// realm's outpost world: the test account logs in and character select
// plays Bram (primary profession 2). A chat link's message opens the skill
// code window with a code of the script (gen_template_cases.py --uihost)
// whose secondary profession Bram lacks: its summary warns of it and apply
// stays off (picture "templates-skill"). With the system's keyboard and
// mouse a code that fits is pasted into the code edit (a click into it,
// Ctrl+A, Ctrl+V of the clipboard), then Apply and Link are clicked: the
// realm gets the attributes (14) and the skill bar (91), and the chat input
// gets the link. The player's own build opens next (UI message with the
// player's agent); the first code again, its summary judged for the player
// (the lacking secondary in the warning colour, "templates-summary"); the
// player's equipment as the realm's record gives it; then an equipment code
// of the script ("templates-equip").
// The log gets:
//   templates apply A save S link L   the buttons' states (after each code)
//   templates pasted CODE             the code edit's text after the paste
//   templates chat TEXT               the chat input's text after Link
//   templates own CODE                the player's build's code
//   templates own equipment CODE      the player's equipment's code (the
//                                     realm's record, slot 7 left out)
//   templates case done
#include <windows.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/ui/game/gmviewint.h"
#include "ov/ui/game/templates/templatessummary.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"
#include "template_uihost.h"

namespace {

enum : uint32_t { TICKS_MAX = 160, PLAYER = 100, KIND_EQUIP = 0, KIND_SKILL = 1 };
enum : int32_t { CHAT_CHILD = 12, CHAT_EDIT = 1, CLOSE = 0, APPLY = 1, SAVE = 2, LINK = 3, CODE = 4, SUMMARY = 6 };

unsigned s_openedAt;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Window(uint32_t kind) { return View() ? GmViewGetDialog(View(), GmViewTemplateDialog(kind)) : 0; }

std::string Narrow(const wchar_t* text) {
  std::string s;
  for (; *text; ++text)
    s += *text < 0x80 ? (char)*text : '?';
  return s;
}
std::string EditText(FrameId edit) {
  wchar_t text[512] = {};
  if (edit)
    FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)512, text);
  return Narrow(text);
}

void LogButtons(FrameId w) {
  auto on = [&](int32_t code) { return FrameGetChild(w, code) && FrameIsEnabled(FrameGetChild(w, code)) ? 1 : 0; };
  LogMsg(1, "uihost: templates apply %d save %d link %d", on(APPLY), on(SAVE), on(LINK));
}

void Click(FrameId frame, DWORD flags) { UiHostMouse(flags, UiHostScreenPoint(frame, 0.5f, 0.5f)); }

void Keys(std::initializer_list<std::pair<WORD, bool>> keys) {
  for (const auto& k : keys) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = k.first;
    in.ki.wScan = (WORD)MapVirtualKeyW(k.first, MAPVK_VK_TO_VSC);
    in.ki.dwFlags = k.second ? 0 : KEYEVENTF_KEYUP;
    if (SendInput(1, &in, sizeof(in)) != 1)
      LogMsg(2, "uihost: key input refused (%lu)", GetLastError());
  }
}

bool Clipboard(const wchar_t* text) {
  if (!OpenClipboard(nullptr))
    return false;
  EmptyClipboard();
  const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  bool ok = false;
  if (memory) {
    memcpy(GlobalLock(memory), text, bytes);
    GlobalUnlock(memory);
    ok = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!ok)
      GlobalFree(memory);
  }
  CloseClipboard();
  return ok;
}

void Picture(const char* name, FrameId w) {
  MathRect rect = {0, 0, 0, 0};
  FrameGetRect(&rect, w);
  UiHostPicture(name, &rect, 1);
}

// The steps stand still while a picture waits for its art (a slow machine
// draws the 30 frames it waits for in more than a tick or two).
bool     s_held;
unsigned s_heldTicks;
void     PictureWhenArtReady(void (*take)()) {
  s_held = true;
  UiHostWhenArtReady(take);
}

}  // namespace

UiHostCaseStep UiHostTemplatesCase(const char* name, unsigned tick) {
  bool inPlay;
  const UiHostCaseStep start =
      UiHostPlayCaseStart(name, "templates-code", tick, TICKS_MAX, L"UiHostTemplates", L"Bram", &inPlay);
  if (!inPlay)
    return start;
  if (!s_openedAt) {
    if (!View() || CharCliAgentGetControlled() != PLAYER)
      return UIHOST_CASE_GOES_ON;
    // As a chat link opens it: no source agent, the code and the link's name.
    UiMsgTemplateCode open = {0, 0, kUiHostSkillWarned, L"Duelist"};
    FrameBroadcastMessage(UI_MSG_TEMPLATE_CODE_OPEN, &open, nullptr);
    s_openedAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (s_held) {
    ++s_heldTicks;
    return UIHOST_CASE_GOES_ON;
  }
  const unsigned t = tick - s_openedAt - s_heldTicks;
  const FrameId w = Window(t <= 30 ? KIND_SKILL : KIND_EQUIP);
  if (!w && t < 40) {
    LogMsg(1, "uihost: templates window missing at %u", t);
    return UIHOST_CASE_DONE;
  }
  switch (t) {
    case 2: LogButtons(w); break;
    case 3: PictureWhenArtReady([] {
        Picture("templates-skill", Window(KIND_SKILL));
        s_held = false;
      }); break;
    case 6:
      UiHostPointerKeep();
      if (!Clipboard(kUiHostSkill))
        LogMsg(2, "uihost: templates clipboard refused");
      Click(FrameGetChild(w, CODE), 0);
      break;
    case 7: Click(FrameGetChild(w, CODE), MOUSEEVENTF_LEFTDOWN); break;
    case 8: Click(FrameGetChild(w, CODE), MOUSEEVENTF_LEFTUP); break;
    case 9: Keys({{VK_CONTROL, true}, {'A', true}, {'A', false}, {VK_CONTROL, false}}); break;
    case 10: Keys({{VK_CONTROL, true}, {'V', true}, {'V', false}, {VK_CONTROL, false}}); break;
    case 12:
      LogMsg(1, "uihost: templates pasted %s", EditText(FrameGetChild(w, CODE)).c_str());
      LogButtons(w);
      Click(FrameGetChild(w, APPLY), 0);
      break;
    case 13: Click(FrameGetChild(w, APPLY), MOUSEEVENTF_LEFTDOWN); break;
    case 14: Click(FrameGetChild(w, APPLY), MOUSEEVENTF_LEFTUP); break;
    case 15: Click(FrameGetChild(w, LINK), 0); break;
    case 16: Click(FrameGetChild(w, LINK), MOUSEEVENTF_LEFTDOWN); break;
    case 17: Click(FrameGetChild(w, LINK), MOUSEEVENTF_LEFTUP); break;
    case 19: {
      const FrameId chat = View() ? FrameGetChild(View(), CHAT_CHILD) : 0;
      LogMsg(1, "uihost: templates chat %s", EditText(chat ? FrameGetChild(chat, CHAT_EDIT) : 0).c_str());
      UiHostPointerRestore();
      // The player's own build.
      UiMsgTemplateCode own = {PLAYER, 0, nullptr, nullptr};
      FrameBroadcastMessage(UI_MSG_TEMPLATE_CODE_OPEN, &own, nullptr);
      break;
    }
    case 21: LogMsg(1, "uihost: templates own %s", EditText(FrameGetChild(w, CODE)).c_str()); break;
    case 22: {
      // The first code again, its summary judged for the player: the
      // lacking secondary profession in the warning colour.
      UiMsgTemplateCode open = {0, 0, kUiHostSkillWarned, L"Duelist"};
      FrameBroadcastMessage(UI_MSG_TEMPLATE_CODE_OPEN, &open, nullptr);
      break;
    }
    case 23:
      FrameSendMessage(FrameGetChild(w, SUMMARY), TEMPLATES_SUMMARY_MSG_TARGET, (void*)(uintptr_t)PLAYER, nullptr);
      break;
    case 24: PictureWhenArtReady([] {
        Picture("templates-summary", Window(KIND_SKILL));
        s_held = false;
      }); break;
    case 26: {
      // The player's own equipment: the window waits for the record.
      UiMsgTemplateCode own = {PLAYER, 1, nullptr, nullptr};
      FrameBroadcastMessage(UI_MSG_TEMPLATE_CODE_OPEN, &own, nullptr);
      break;
    }
    case 28:
      LogMsg(1, "uihost: templates own equipment %s", EditText(FrameGetChild(Window(KIND_EQUIP), CODE)).c_str());
      break;
    case 30: {
      UiMsgTemplateCode equip = {0, 1, kUiHostEquip, L"Plate"};
      FrameBroadcastMessage(UI_MSG_TEMPLATE_CODE_OPEN, &equip, nullptr);
      break;
    }
    case 32: LogButtons(w); break;
    case 33: PictureWhenArtReady([] {
        Picture("templates-equip", Window(KIND_EQUIP));
        s_held = false;
      }); break;
    case 38:
      LogMsg(1, "uihost: templates case done");
      return UIHOST_CASE_DONE;
    default: break;
  }
  return UIHOST_CASE_GOES_ON;
}
