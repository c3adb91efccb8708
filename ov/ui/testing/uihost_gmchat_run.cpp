// uihost_run's chat window case ("gmchat-window"): the generator's outpost
// opens and the game view is made as in "world-view"; a chat line arrives
// as the comm client broadcasts it; Enter opens the window for typing (the
// default key map binds it to the view's open-chat command), a line is typed as
// the system's keyboard gives it and Enter sends it (the chat client keeps
// it in its history: there is no game connection here to take it); opened
// again with Enter, Up recalls the line and Escape empties the edit and collapses;
// "/help" runs the help word; the window is opened full; a click on a
// sender's name in the full log opens a whisper to it and Tab moves from the
// message to the name. Pictures of the window in its collapsed ("gmchat-0"),
// typing ("gmchat-2") and full ("gmchat-1") states.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "engine/text/text.h"
#include "ov/chat/chatcli.h"
#include "ov/ui/game/gmview.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uiroot.h"

namespace {

enum : uint32_t {
  CHAT_CHILD = 12,
  MSG_COLLAPSE = 70,
  MSG_IS_COLLAPSED = 72,
  MSG_OPEN_FULL = 73,
  UI_MSG_OPEN_HELP = 0x10000196,
};
enum : int32_t { HELP_GUIDE_DIALOG = 18 + 16 };

unsigned s_openedAt;

FrameId Game() { return FrameGetChild(FrameGetChild(0, 0), UI_ROOT_CHILD_GAME); }
FrameId View() { return FrameGetChild(Game(), CONTROL_GAME_VIEW); }
FrameId Chat() { return View() ? FrameGetChild(View(), CHAT_CHILD) : 0; }

bool StoreMap(uint32_t id, const char* path) {
  std::vector<uint8_t> data;
  if (FILE* f = fopen((std::string(OV_WORLDGEN_DIR "/") + path).c_str(), "rb")) {
    uint8_t buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), f)) > 0;)
      data.insert(data.end(), buffer, buffer + n);
    fclose(f);
  }
  HFile file = data.empty() ? nullptr : FileOpenIdStream(nullptr, id, 0, FILE_OPEN_WRITE, nullptr);
  bool  ok = file && FileWriteAll(file, data.data(), (uint32_t)data.size());
  if (file)
    FileClose(file);
  return ok;
}

int WatchProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == UI_MSG_OPEN_HELP)
    LogMsg(1, "uihost: gmchat help opened");
  return FrameCallNextProc(hdr, data, result);
}

// The chat window's rectangle in the root's coordinates.
MathRect ChatRect() {
  MathRect   r = {0, 0, 0, 0};
  FramePoint origin = {0, 0};
  FrameId    chat = Chat();
  if (!chat)
    return r;
  FrameGetRect(&r, chat);
  FrameMapPoint(&origin, chat, FramePoint{0, 0}, 0);
  return MathRect{origin.x, origin.y, origin.x + (r.x1 - r.x0), origin.y + (r.y1 - r.y0)};
}

// Each character as the keyboard gives it: its key's press, the character
// (the frame system hands a character only to the frame that got the press)
// and the release.
void Type(const wchar_t* text) {
  HWND window = static_cast<HWND>(GrDeviceGetWindow(nullptr));
  for (; *text; ++text) {
    const wchar_t c = *text;
    const UINT    vKey = c >= L'a' && c <= L'z' ? (UINT)(c - L'a' + 'A') : c == L' ' ? VK_SPACE : VK_OEM_2;
    const UINT    scan = MapVirtualKeyW(vKey, MAPVK_VK_TO_VSC);
    const LPARAM  down = (LPARAM)(1 | scan << 16);
    PostMessageW(window, WM_KEYDOWN, vKey, down);
    PostMessageW(window, WM_CHAR, (WPARAM)c, down);
    PostMessageW(window, WM_KEYUP, vKey, down | (LPARAM)0xC0000000);
  }
}

void Picture(const char* name) {
  const MathRect rect = ChatRect();
  UiHostPicture(name, &rect, 1);
}

std::wstring Text(int32_t child) {
  wchar_t text[256] = {};
  if (FrameId chat = Chat())
    if (FrameId edit = FrameGetChild(chat, child))
      CtlEditGetText(edit, 256, text);
  text[255] = 0;
  return text;
}
std::wstring Message() { return Text(1); }

bool Focused(int32_t child) {
  FrameId chat = Chat();
  return chat && FrameGetChild(chat, child) && FrameGetFocus() == FrameGetChild(chat, child);
}

int32_t Tab() {
  int32_t page = -1;
  if (FrameId chat = Chat())
    if (FrameId tabs = FrameGetChild(chat, 5))
      FrameSendMessage(tabs, CTL_PAGE_MSG_GET_CURRENT, nullptr, &page);
  return page;
}

// The log's newest line: the last item of its list.
FrameId NewestLine() {
  FrameId chat = Chat(), log = chat ? FrameGetChild(chat, 4) : 0, view = log ? FrameGetChild(log, 0) : 0, page = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page ? FrameGetRelative(page, FRAME_REL_CHILD_LAST, 0) : 0;
}

bool Collapsed() {
  uint32_t collapsed = 2;
  if (FrameId chat = Chat())
    FrameSendMessage(chat, MSG_IS_COLLAPSED, nullptr, &collapsed);
  return collapsed == 1;
}

}  // namespace

bool UiHostGmChatCase(const std::string& name) { return name == "gmchat-window"; }

// From the fourth tick; false once the case has ended.
bool UiHostGmChatTick(const std::string&, unsigned tick) {
  if (tick == 4) {
    if (!StoreMap(600001, "maps/outpost.strip"))
      LogMsg(1, "uihost: gmchat map not stored");
    // The chat module starts with the login, before any game view.
    ChatStart();
    uint32_t     result = 7;
    UiMsgMapOpen open = {600001, 41, 0, 100, -50, 0.5f, 0, &result};
    FrameBroadcastMessage(UI_MSG_MAP_OPEN, &open, nullptr);
    FrameBroadcastMessage(UI_MSG_AGENT_VIEW_READY, nullptr, nullptr);
    if (FrameId watch = FrameCreate(FrameGetChild(0, 0), 0, 103, WatchProc, 0, L"UiHostGmChat"))
      FrameRegisterMessage(watch, UI_MSG_OPEN_HELP);
    s_openedAt = tick;
    return true;
  }
  const unsigned t = tick - s_openedAt;
  FrameId        chat = Chat();
  if (t == 4) {
    LogMsg(1, "uihost: gmchat window %s collapsed %d", chat ? "shown" : "absent", Collapsed() ? 1 : 0);
    UiMsgChatLine line = {3, TextEncodeF(8, TEXT_PARAM_STR1, L"Mira: well met", 0)};
    FrameBroadcastMessage(UI_MSG_CHAT_LINE, &line, nullptr);
  } else if (t == 6) {
    Picture("gmchat-0");
  } else if (t == 8) {
    // Enter, bound to the view's open-chat command by the default key map.
    UiHostPressKey(VK_RETURN);
  } else if (t == 9) {
    Type(L"hello realm");
  } else if (t == 10) {
    LogMsg(1, "uihost: gmchat typing collapsed %d", Collapsed() ? 1 : 0);
    Picture("gmchat-2");
  } else if (t == 12) {
    UiHostPressKey(VK_RETURN);
  } else if (t == 14) {
    LogMsg(1, "uihost: gmchat sent collapsed %d", Collapsed() ? 1 : 0);
    UiHostPressKey(VK_RETURN);
  } else if (t == 15) {
    UiHostPressKey(VK_UP, true);
  } else if (t == 16) {
    LogMsg(1, "uihost: gmchat recalled %ls", Message().c_str());
    UiHostPressKey(VK_ESCAPE);
  } else if (t == 17) {
    LogMsg(1, "uihost: gmchat escaped collapsed %d message '%ls'", Collapsed() ? 1 : 0, Message().c_str());
    UiHostPressKey(VK_RETURN);
  } else if (t == 18) {
    Type(L"/help");
  } else if (t == 19) {
    UiHostPressKey(VK_RETURN);
  } else if (t == 20 && chat) {
    // The help guide "/help" opened is closed again: it would cover the log.
    if (FrameId guide = FrameGetChild(View(), HELP_GUIDE_DIALOG))
      FrameDestroy(guide);
    FrameSendMessage(chat, MSG_OPEN_FULL, nullptr, nullptr);
  } else if (t == 22) {
    LogMsg(1, "uihost: gmchat full collapsed %d", Collapsed() ? 1 : 0);
    Picture("gmchat-1");
    // A line whose sender's name is its link.
    UiMsgChatMessage named = {3, TextEncodeF(8, TEXT_PARAM_STR1, L"over here", 0),
                              TextEncodeF(8, TEXT_PARAM_STR1, L"Tarn", 0), nullptr};
    FrameBroadcastMessage(UI_MSG_CHAT_MESSAGE, &named, nullptr);
  } else if (t == 24) {
    // A click on the name, at the start of the newest line (the full log
    // takes the mouse).
    if (FrameId line = NewestLine()) {
      UiHostPointerKeep();
      POINT p = UiHostScreenPoint(line, 0, 0.5f);
      p.x += 6;
      UiHostMouse(0, p);
      UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
      UiHostMouse(MOUSEEVENTF_LEFTUP, p);
      UiHostPointerRestore();
    }
  } else if (t == 26) {
    LogMsg(1, "uihost: gmchat whisper page %d name '%ls' typing %d", Tab(), Text(2).c_str(),
           Focused(1) ? 1 : 0);
    UiHostPressKey(VK_TAB);
  } else if (t == 27) {
    LogMsg(1, "uihost: gmchat tab name %d", Focused(2) ? 1 : 0);
  } else if (t >= 28) {
    EventQuit();
    return false;
  }
  return true;
}
