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

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "ov/account/cli/accttemplate.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charattrib.h"
#include "ov/comm/commcli.h"
#include "ov/ui/game/gmviewint.h"
#include "ov/ui/game/templates/templates.h"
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

// uihost_run's template browser case ("templates-browse"), against the
// realm's outpost world with Bram, who takes secondary profession 3 with a
// rank in its attribute 14 ("!secondary"): the skills save window opens for
// the player; with the system's keyboard the name "Tests\Build one" is pasted
// into its name edit and Enter saves the build (picture "templates-save"
// before). A file that cannot be read and a code Bram cannot take are put
// into the same folder with one that fits him; the load window opens, the
// folder is opened by a double click and the saved template loaded back
// with the mouse (picture "templates-load": the two others greyed). The manage window renames the
// template to "Build two" (Rename, the name pasted, the dialog's button)
// and deletes it (Delete). The log gets:
//   templates save button S            Save's state with the name typed
//   templates file NAME exists E CODE  a file of the folder and its code
//   templates load button L            Load's state for the saved template
//   templates browse done
namespace {

enum : uint32_t { BROWSE_TICKS_MAX = 200, KIND_LOAD_SKILL = 3, KIND_MANAGE = 4, KIND_SAVE_SKILL = 6, SECONDARY = 3 };
enum : int32_t { SAVE_BUTTON = 2, SAVE_NAME = 4, LOAD_BUTTON = 1, LOAD_LIST = 4, PAGE_DELETE = 1, PAGE_RENAME = 4,
                 PAGE_LIST = 5, PAGE_DIALOG = 6, DLG_RENAME = 1, DLG_EDIT = 2 };

unsigned s_browseAt, s_browseHeld;
bool s_browseHeldOn, s_secondaryAsked;

std::wstring TemplateFolder() {
  wchar_t base[260] = {};
  AccountCliTemplateGetDirPath(0, base);
  return std::wstring(base) + L"\\Tests";
}

void WriteTemplateFile(const std::wstring& path, const char* text) {
  CreateDirectoryW(TemplateFolder().c_str(), nullptr);
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    LogMsg(2, "uihost: templates cannot write %S", path.c_str());
    return;
  }
  DWORD written = 0;
  WriteFile(f, text, (DWORD)strlen(text), &written, nullptr);
  CloseHandle(f);
}

void LogFile(const wchar_t* name) {
  const std::wstring path = TemplateFolder() + L"\\" + name + L".txt";
  std::string code = "(none)";
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  const bool exists = f != INVALID_HANDLE_VALUE;
  if (exists) {
    char text[512] = {};
    DWORD read = 0;
    ReadFile(f, text, sizeof(text) - 1, &read, nullptr);
    CloseHandle(f);
    code = std::string(text, read);
  }
  LogMsg(1, "uihost: templates file %s exists %d %s", Narrow(name).c_str(), exists ? 1 : 0, code.c_str());
}

void Press(FrameId frame, unsigned phase) {
  if (!frame) {
    LogMsg(1, "uihost: templates nothing to press");
    return;
  }
  Click(frame, phase == 0 ? 0 : phase == 1 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
}

// The list pane's entry of a child code (folder d: 2d, template t: 2t+1).
FrameId Entry(FrameId pane, int32_t code) {
  FrameId page = 0, item = 0;
  if (const FrameId view = pane ? FrameGetChild(pane, 0) : 0)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  if (page)
    FrameSendMessage(page, CTL_FRAMELIST_MSG_GET_ITEM, (void*)(uintptr_t)code, &item);
  return item;
}
int32_t TemplateCode(const wchar_t* name) {
  for (uint32_t id = 0; AccountCliTemplateFindInDir(0, L"Tests\\", &id);)
    if (!wcscmp(AccountCliTemplateGetName(id), name))
      return (int32_t)(id * 2 + 1);
  return -1;
}
int32_t FolderCode() {
  for (uint32_t id = 0; AccountCliTemplateFindDir(0, L"", &id);)
    if (!wcscmp(AccountCliTemplateGetDirName(id), L"Tests"))
      return (int32_t)(id * 2);
  return -1;
}
FrameId ManagePage() {
  const FrameId w = Window(KIND_MANAGE);
  FrameId page = 0;
  if (const FrameId pages = w ? FrameGetChild(w, 0) : 0)
    FrameSendMessage(pages, CTL_PAGE_MSG_GET_PAGE_FRAME, (void*)(uintptr_t)0, &page);
  return page;
}
void Paste(const wchar_t* text) {
  if (!Clipboard(text))
    LogMsg(2, "uihost: templates clipboard refused");
  Keys({{VK_CONTROL, true}, {'A', true}, {'A', false}, {VK_CONTROL, false}});
  Keys({{VK_CONTROL, true}, {'V', true}, {'V', false}, {VK_CONTROL, false}});
}

}  // namespace

UiHostCaseStep UiHostTemplatesBrowseCase(const char* name, unsigned tick) {
  bool inPlay;
  const UiHostCaseStep start =
      UiHostPlayCaseStart(name, "templates-browse", tick, BROWSE_TICKS_MAX, L"UiHostTemplates", L"Bram", &inPlay);
  if (!inPlay)
    return start;
  if (!s_browseAt) {
    if (!View() || CharCliAgentGetControlled() != PLAYER)
      return UIHOST_CASE_GOES_ON;
    // First the realm gives Bram a secondary profession with a rank in one
    // of its attributes: his build then uses it (63 when loaded back).
    if (!s_secondaryAsked) {
      s_secondaryAsked = true;
      CommCliSendChat(L"!secondary", 0);
      return UIHOST_CASE_GOES_ON;
    }
    if (CharCliGetSecondaryProfession(PLAYER) != SECONDARY)
      return UIHOST_CASE_GOES_ON;
    uint32_t save[2] = {0, PLAYER};
    FrameBroadcastMessage(UI_MSG_TEMPLATE_SAVE_OPEN, save, nullptr);
    UiHostPointerKeep();
    s_browseAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (s_browseHeldOn) {
    ++s_browseHeld;
    return UIHOST_CASE_GOES_ON;
  }
  const unsigned t = tick - s_browseAt - s_browseHeld;
  const FrameId save = Window(KIND_SAVE_SKILL), load = Window(KIND_LOAD_SKILL);
  // Each step's window must be there (a missing one ends the case, logged).
  const FrameId needed = t < 10 ? save : t >= 13 && t <= 26 ? load : t >= 30 && t <= 50 ? ManagePage() : 1;
  if (!needed) {
    LogMsg(1, "uihost: templates browse window missing at %u (manage %u)", t, (unsigned)Window(KIND_MANAGE));
    return UIHOST_CASE_DONE;
  }
  switch (t) {
    // The save window: the name pasted, Enter saves.
    case 2: Press(FrameGetChild(save, SAVE_NAME), 0); break;
    case 3: Press(FrameGetChild(save, SAVE_NAME), 1); break;
    case 4: Press(FrameGetChild(save, SAVE_NAME), 2); break;
    case 5: Paste(L"Tests\\Build one"); break;
    case 7:
      LogMsg(1, "uihost: templates save button %d", save && FrameIsEnabled(FrameGetChild(save, SAVE_BUTTON)) ? 1 : 0);
      s_browseHeldOn = true;
      UiHostWhenArtReady([] {
        Picture("templates-save", Window(KIND_SAVE_SKILL));
        s_browseHeldOn = false;
      });
      break;
    case 9: Keys({{VK_RETURN, true}, {VK_RETURN, false}}); break;
    case 11:
      LogMsg(1, "uihost: templates save window %d", save ? 1 : 0);
      LogFile(L"Build one");
      // More files: one that cannot be read, a code Bram cannot take and
      // one that fits him.
      WriteTemplateFile(TemplateFolder() + L"\\Broken.txt", "!!!");
      WriteTemplateFile(TemplateFolder() + L"\\Duelist.txt", Narrow(kUiHostSkillWarned).c_str());
      WriteTemplateFile(TemplateFolder() + L"\\Fits.txt", Narrow(kUiHostSkill).c_str());
      {
        uint32_t open[2] = {0, PLAYER};
        FrameBroadcastMessage(0x100001B6, open, nullptr);
      }
      break;
    // The load window: the folder opened by a double click.
    case 13: Press(Entry(FrameGetChild(load, LOAD_LIST), FolderCode()), 0); break;
    case 14: {
      // A double click: both clicks within the system's double-click time.
      const FrameId folder = Entry(FrameGetChild(load, LOAD_LIST), FolderCode());
      for (unsigned i = 0; i < 2; ++i) {
        Press(folder, 1);
        Press(folder, 2);
      }
      break;
    }
    case 16: {
      wchar_t path[260] = {};
      FrameSendMessage(FrameGetChild(load, LOAD_LIST), TEMPLATES_LIST_MSG_GET_PATH, path, nullptr);
      LogMsg(1, "uihost: templates load path %s", Narrow(path).c_str());
      break;
    }
    case 19: Press(Entry(FrameGetChild(load, LOAD_LIST), TemplateCode(L"Build one")), 0); break;
    case 20: Press(Entry(FrameGetChild(load, LOAD_LIST), TemplateCode(L"Build one")), 1); break;
    case 21: Press(Entry(FrameGetChild(load, LOAD_LIST), TemplateCode(L"Build one")), 2); break;
    case 23:
      LogMsg(1, "uihost: templates load button %d", load && FrameIsEnabled(FrameGetChild(load, LOAD_BUTTON)) ? 1 : 0);
      Press(FrameGetChild(load, LOAD_BUTTON), 0);  // the pointer away from the list: no tooltip
      s_browseHeldOn = true;
      UiHostWhenArtReady([] {
        Picture("templates-load", Window(KIND_LOAD_SKILL));
        s_browseHeldOn = false;
      });
      break;
    case 25: Press(FrameGetChild(load, LOAD_BUTTON), 1); break;
    case 26: Press(FrameGetChild(load, LOAD_BUTTON), 2); break;
    // The manage window: into the folder, rename, delete.
    case 12: LogMsg(1, "uihost: templates load window open %d", load ? 1 : 0); break;
    case 28: {
      LogMsg(1, "uihost: templates load window %d", load ? 1 : 0);
      uint32_t manage = 0;
      FrameBroadcastMessage(0x100001B7, &manage, nullptr);
      break;
    }
    case 30: {
      const FrameId list = ManagePage() ? FrameGetChild(ManagePage(), PAGE_LIST) : 0;
      const TemplatesListSelection folder = {(uint32_t)FolderCode() / 2, 0};
      if (list) {
        FrameSendMessage(list, TEMPLATES_LIST_MSG_SELECT, (void*)&folder, nullptr);
        FrameSendMessage(list, TEMPLATES_LIST_MSG_OPEN, nullptr, nullptr);
      }
      break;
    }
    case 31:
      LogMsg(1, "uihost: templates manage entry %d", TemplateCode(L"Build one"));
      Press(Entry(FrameGetChild(ManagePage(), PAGE_LIST), TemplateCode(L"Build one")), 0);
      break;
    case 32: Press(Entry(FrameGetChild(ManagePage(), PAGE_LIST), TemplateCode(L"Build one")), 1); break;
    case 33: Press(Entry(FrameGetChild(ManagePage(), PAGE_LIST), TemplateCode(L"Build one")), 2); break;
    case 34: Press(FrameGetChild(ManagePage(), PAGE_RENAME), 0); break;
    case 35: Press(FrameGetChild(ManagePage(), PAGE_RENAME), 1); break;
    case 36: Press(FrameGetChild(ManagePage(), PAGE_RENAME), 2); break;
    case 38: Paste(L"Build two"); break;  // the dialog's edit has the focus
    case 40: Press(FrameGetChild(FrameGetChild(ManagePage(), PAGE_DIALOG), DLG_RENAME), 0); break;
    case 41: Press(FrameGetChild(FrameGetChild(ManagePage(), PAGE_DIALOG), DLG_RENAME), 1); break;
    case 42: Press(FrameGetChild(FrameGetChild(ManagePage(), PAGE_DIALOG), DLG_RENAME), 2); break;
    case 44:
      LogFile(L"Build one");
      LogFile(L"Build two");
      break;
    case 45: Press(Entry(FrameGetChild(ManagePage(), PAGE_LIST), TemplateCode(L"Build two")), 0); break;
    case 46: Press(Entry(FrameGetChild(ManagePage(), PAGE_LIST), TemplateCode(L"Build two")), 1); break;
    case 47: Press(Entry(FrameGetChild(ManagePage(), PAGE_LIST), TemplateCode(L"Build two")), 2); break;
    case 48: Press(FrameGetChild(ManagePage(), PAGE_DELETE), 0); break;
    case 49: Press(FrameGetChild(ManagePage(), PAGE_DELETE), 1); break;
    case 50: Press(FrameGetChild(ManagePage(), PAGE_DELETE), 2); break;
    case 52:
      LogFile(L"Build two");
      UiHostPointerRestore();
      LogMsg(1, "uihost: templates browse done");
      return UIHOST_CASE_DONE;
    default: break;
  }
  return UIHOST_CASE_GOES_ON;
}
