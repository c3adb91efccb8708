// The root frame: frames that live for the whole run, global key commands,
// per-frame housekeeping while no game view runs, web links and the chat
// log feed.
#include "ov/ui/uiroot.h"

#include <cstring>

#include "base/os/ostime.h"
#include "base/os/window.h"
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"
#include "base/services/url.h"
#include "engine/agent/agent.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/event/event.h"
#include "engine/gr/gr.h"
#include "engine/sound/snd.h"
#include "engine/text/text.h"
#include "net/msg/msgtable.h"
#include "ov/char/charcli.h"
#include "ov/chat/chatcli.h"
#include "ov/comm/commcli.h"
#include "ov/download/dnapi.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcsession.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/ui.h"
#include "ov/ui/uiart.h"
#include "ov/ui/uidownload.h"
#include "ov/ui/uierror.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uilang.h"
#include "ov/ui/uiscreen.h"

namespace {

// FLAG_, VALUE_ and ENUM_ ids go to different preference calls (PrefGetFlag, PrefSetValue,
// PrefGetEnum), so a number is meaningful only together with its prefix.
enum : uint32_t {
  EVENT_WINDOW_MOVED = 34,
  DEVICE_MODE_FULLSCREEN = 0,
  DEVICE_MODE_WINDOWED   = 2,
  METRIC_WINDOW_X = 6,
  METRIC_WINDOW_Y = 7,
  METRIC_WIDTH = 10,
  METRIC_HEIGHT = 11,
  METRIC_BORDERLESS = 16,
  // Preference ids.
  FLAG_RATING_NOTICE = 18,
  FLAG_WINDOWED = 46,
  FLAG_WARN_URL_GENERIC = 67,
  FLAG_WARN_URL_WIKI = 68,
  VALUE_SCREEN_SIZE_X = 14,
  VALUE_SCREEN_SIZE_Y = 15,
  VALUE_WINDOW_POS_X = 30,
  VALUE_WINDOW_POS_Y = 31,
  VALUE_WINDOW_SIZE_X = 32,
  VALUE_WINDOW_SIZE_Y = 33,
  VALUE_SCREEN_BORDERLESS = 38,
  ENUM_UI_SCALE = 6,
  // Frame timers of the root.
  TIMER_RATING = 0,
  TIMER_REMINDER = 1,
  // Shares the number 0 with TIMER_RATING without a clash: this one is set on the rating notice's
  // own frame, the other on the root.
  TIMER_RATING_FADE = 0,
};

// Registered in OnCreate. The chat line messages are left out on purpose: OnFriendState registers
// them after it has started the chat.
const uint32_t kFirstMessages[] = {UI_MSG_CHAR_RESET,     UI_MSG_AGENT_VIEW_READY, UI_MSG_FRIEND_STATE,
                                   UI_MSG_LEAVE_GAME,     UI_MSG_RATING_START,     UI_MSG_PREGAME_ENTERED,
                                   UI_MSG_LEAVE_GAME_ASK};
// These codes have no case of their own in UiRootProc; its default branch looks them up here and
// rebuilds the chat's names.
const uint32_t kChatRefresh[] = {0x100000C9, 0x100000CA, 0x100000D6, 0x100000D7, 0x100000D8, 0x10000112, 0x10000121,
                                 0x10000126};
const uint32_t kChatMessages[] = {UI_MSG_CHAT_LINE, UI_MSG_CHAT_MESSAGE, UI_MSG_CHAT_TAGGED, UI_MSG_CHAT_PLAYER};

// Guards against a second root. The graphs, the flags and the link question below are file-wide,
// so two roots alive together would overwrite each other's state.
uint32_t     s_count;
// Stands for all three graphs: ToggleGraphs creates the set when this handle is null, and
// OnDestroy releases the set when it is not. The other two may stay null while this one is set.
HGrPerfGraph s_netGraph;
HGrPerfGraph s_pingGraph;
HGrPerfGraph s_cpuGraph;
bool         s_graphsOn;
bool         s_uiHidden;

// The web-link question: its frame and the address it asks about.
struct WebLink {
  // Compared with the sender of a notification, so that a dialog already replaced cannot touch the
  // current question.
  FrameId frame;
  // A copy owned by this struct and freed in WebLinkFree; null while no question is open.
  char*   url;
  bool    wiki;
};
WebLink s_webLink;

// Clearing the whole struct makes OnWebLinkNotify ignore notifications that arrive afterwards.
// Callers don't check first whether a question is open, so url may be null here.
void WebLinkFree() {
  MemFree(s_webLink.url);
  s_webLink = {};
}

// Moves outside windowed mode are ignored, so the stored position stays that of the last window
// and is not overwritten by fullscreen coordinates.
void OnWindowMoved(const EventHdr*, const void*) {
  if (GrDeviceGetMode(nullptr) != DEVICE_MODE_WINDOWED)
    return;
  PrefSetValue(VALUE_WINDOW_POS_X, GrDeviceGetModeMetric(nullptr, DEVICE_MODE_WINDOWED, METRIC_WINDOW_X));
  PrefSetValue(VALUE_WINDOW_POS_Y, GrDeviceGetModeMetric(nullptr, DEVICE_MODE_WINDOWED, METRIC_WINDOW_Y));
}

// Builds a graph with two series on a scale from 0 to max. The series count must match the
// two-element sample arrays in UiRootGraphTick.
HGrPerfGraph CreateGraph(const wchar_t* title, const wchar_t* a, const wchar_t* b, uint32_t colorA, uint32_t colorB,
                         float max) {
  const wchar_t* names[2]  = {a, b};
  uint32_t       colors[2] = {colorA, colorB};
  float          range[2]  = {0, max};
  return GrPerfGraphCreate(title, 2, names, colors, range, 0, nullptr);
}

void ReleaseGraphs() {
  HandleRelease(s_netGraph);
  HandleRelease(s_pingGraph);
  HandleRelease(s_cpuGraph);
  // Null handles let the next ToggleGraphs build a fresh set. The timer has to go as well, because
  // UiRootGraphTick asserts that the network graph exists.
  s_netGraph = s_pingGraph = s_cpuGraph = nullptr;
  EventKillTimer(UiRootGraphTick, 0);
}

// Switching off changes the debug mode but keeps the graphs and their timer, so sampling goes on
// and the curves have no gap when they are shown again.
void ToggleGraphs() {
  s_graphsOn = !s_graphsOn;
  GrDeviceSetDebugMode(nullptr, s_graphsOn ? 1 : 0);
  if (!s_graphsOn)
    return;
  if (!s_netGraph) {
    s_netGraph = CreateGraph(L"Network Traffic", L"Bytes in", L"Bytes out", 0xFFCDCD00, 0xFF00CDCD, 2000);
    // Game-master state and account type are read when the set is first built. A later change has
    // no effect on which graphs exist until the root is destroyed and the set is built anew.
    if (MissionCliIsGameMaster())
      s_pingGraph = CreateGraph(L"Ping (ms)", L"Current", L"Average", 0xFF00CDCD, 0xFFFFFF00, 1000);
    if (GcApiGetAccountType() == 1)
      s_cpuGraph = CreateGraph(L"Srv Context Cpu", L"Last CPU", L"Last Tick Rate", 0xFFCDCD00, 0xFF00C8E1, 100);
  }
  // One timer only: turning the graphs on again restarts it.
  EventKillTimer(UiRootGraphTick, 0);
  // The zero delay asks for a first sample straight away; after that UiRootGraphTick sets its own
  // timer again.
  EventSetTimer(0, UiRootGraphTick, 0);
}

void ToggleUi() {
  s_uiHidden = !s_uiHidden;
  if (s_uiHidden) {
    FrameShowUi(false);
    AvActivate();
  } else {
    FrameShowUi(true);
    AvDeactivate();
  }
}

void OnKeyDown(FrameId frame, const FrameKeyRecord* key) {
  switch (key->key) {
    case UI_KEY_GRAPHS:
      // An exact comparison: Shift together with another modifier does nothing.
      if (key->modifiers == MODIFIER_SHIFT)
        ToggleGraphs();
      break;
    case UI_KEY_HIDE_UI:
      if (key->modifiers == (MODIFIER_CTRL | MODIFIER_SHIFT))
        ToggleUi();
      break;
    case UI_KEY_SCREENSHOT:
      // Passes true without Shift and false with it. Testing the single bit lets Ctrl or Alt be
      // held too, which fits the key's registration for any modifiers.
      UiScreenshotRequest(!(key->modifiers & MODIFIER_SHIFT));
      // The picture is taken when the render-done message arrives, not here, so that the request
      // can affect the frame being drawn. UiRootProc drops the registration again after one
      // capture.
      FrameRegisterMessage(frame, FRAME_MSG_RENDER_DONE);
      break;
    case UI_KEY_ALT_LANGUAGE:
      // Lasts until the key-up message, where UiRootProc calls UiLanguageRestore.
      UiLanguageUseAlternate();
      break;
  }
}

bool Windowed() { return GrDeviceGetMode(nullptr) == DEVICE_MODE_WINDOWED; }

// The title-bar buttons show where the window has no frame of its own.
void OnDisplayModeChanged(FrameId frame) {
  // Copies the device's actual state into the buttons and the preferences. For example, windowed
  // mode with borderless 1 shows the buttons and stores the windowed flag as true; windowed with
  // borderless 0 hides them.
  uint32_t mode       = GrDeviceGetMode(nullptr);
  uint32_t borderless = GrDeviceGetModeMetric(nullptr, mode, METRIC_BORDERLESS);
  bool     visible    = mode == DEVICE_MODE_FULLSCREEN || borderless != 0;
  for (int32_t code : {UI_ROOT_CHILD_BTN_EXIT, UI_ROOT_CHILD_BTN_RESTORE, UI_ROOT_CHILD_BTN_MIN})
    if (FrameId button = FrameGetChild(frame, code))
      FrameShow(button, visible);
  PrefSetFlag(FLAG_WINDOWED, mode == DEVICE_MODE_WINDOWED);
  PrefSetValue(VALUE_SCREEN_BORDERLESS, borderless);
  uint32_t width  = GrDeviceGetModeMetric(nullptr, mode, METRIC_WIDTH);
  uint32_t height = GrDeviceGetModeMetric(nullptr, mode, METRIC_HEIGHT);
  // Fullscreen and window sizes have separate preferences, so switching modes doesn't lose the
  // size last used in the other one.
  if (mode == DEVICE_MODE_FULLSCREEN) {
    PrefSetValue(VALUE_SCREEN_SIZE_X, width);
    PrefSetValue(VALUE_SCREEN_SIZE_Y, height);
  } else {
    PrefSetValue(VALUE_WINDOW_SIZE_X, width);
    PrefSetValue(VALUE_WINDOW_SIZE_Y, height);
  }
}

void OnDisplaySize() {
  uint32_t mode   = GrDeviceGetMode(nullptr);
  uint32_t width  = GrDeviceGetModeMetric(nullptr, mode, METRIC_WIDTH);
  uint32_t height = GrDeviceGetModeMetric(nullptr, mode, METRIC_HEIGHT);
  // A display must be at least 801 by 601 to use the preferred scale. 1024x600 fails on height and
  // 800x768 on width, so both get -1; 801x601 gets the preference.
  int32_t  scale  = (width < 801 || height < 601) ? -1 : PrefGetEnum(ENUM_UI_SCALE);
  // A relayout that leaves the scale unchanged doesn't set it again.
  if (scale != FrameGetUiScaleSetting())
    FrameSetUiScale(scale);
}

void OnTick(const FrameTickRecord* tick) {
  DownloadPump();
  // The elapsed time is multiplied by 1000 and cut to a whole number, so 0.25 becomes 250. A tick
  // without a record counts as no time passed.
  TextUpdate(tick ? (uint32_t)(tick->elapsed * 1000.0f) : 0);
  TextFreeScratch();
  // The interval is looked up on every tick, so a changed value applies from the next one.
  GcFlushInterval(MissionCliGetNamedValue(L"MsgQueueFlushMs", 16));
  SndUpdate();
}

// Switches three messages as a group: the tick and the two that announce a game view. Once a view
// has taken over, the root hears neither announcement again until UI_MSG_LEAVE_GAME turns the
// group back on. OnCreate registers the same three itself.
void RegisterHousekeeping(FrameId frame, bool on) {
  for (uint32_t msg : {(uint32_t)FRAME_MSG_TICK, (uint32_t)UI_MSG_CHAR_RESET, (uint32_t)UI_MSG_AGENT_VIEW_READY}) {
    if (on)
      FrameRegisterMessage(frame, msg);
    else
      FrameUnregisterMessage(frame, msg);
  }
}

// Replaces an open dialog that has the same child code, so asking twice leaves one question.
// Nothing is returned; the caller finds the dialog with FrameGetChild and must expect none if
// creation failed.
void MessageDialog(FrameId frame, int32_t code, uint32_t style) {
  if (FrameId old = FrameGetChild(frame, code))
    FrameDestroy(old);
  FrameId dialog = FrameCreate(frame, style, code, UiCtlMessageDialogProc, 0, nullptr);
  if (dialog)
    FrameSubclass(dialog, UiCtlDlgProc, 0);
}

// An address ends in one of three ways: refused with a log line, opened at once when the warning
// for its kind is off, or kept in s_webLink until the user answers the dialog.
void OnOpenUrl(FrameId frame, const char* url) {
  if (!UiRootIsUrlAllowed(url)) {
    LogMsg(2, "UiRoot: link refused: \"%.64s\"", url ? url : "");
    return;
  }
  bool     wiki = UiUrlIsWiki(url);
  uint32_t pref = wiki ? FLAG_WARN_URL_WIKI : FLAG_WARN_URL_GENERIC;
  if (!PrefGetFlag(pref)) {
    UiRootOpenUrl(url);
    return;
  }
  // The old dialog goes before the new state is stored. If its destroying notification arrives
  // during this call, it frees the old address; if it came later, the frame id would no longer
  // match and the new address would survive.
  if (FrameId old = FrameGetChild(frame, UI_ROOT_CHILD_WEB_LINK))
    FrameDestroy(old);
  WebLinkFree();
  FrameId dialog = FrameCreate(frame, 0x2B000, UI_ROOT_CHILD_WEB_LINK, UiCtlMessageDialogProc, 0, nullptr);
  if (!dialog)
    return;
  FrameSubclass(dialog, UiCtlDlgProc, 0);
  size_t bytes     = strlen(url) + 1;
  s_webLink.frame  = dialog;
  s_webLink.wiki   = wiki;
  s_webLink.url    = static_cast<char*>(MemAlloc(bytes, 0, __FILE__, __LINE__));
  memcpy(s_webLink.url, url, bytes);
  FrameSendMessage(dialog, 74, nullptr, nullptr);
  const wchar_t* body = TextEncode(68604);
  if (wiki)
    body = TextConcat(TextConcat(body, 7), 69099);
  FrameSendMessage(dialog, 72, (void*)body, nullptr);
  FrameSendMessage(dialog, 75, (void*)TextEncode(68605), nullptr);
  FrameSendMessage(dialog, 77, (void*)TextEncode(23), nullptr);
  FrameSendMessage(dialog, 73, (void*)TextEncode(24), nullptr);
}

void OnWebLinkNotify(FrameId frame, const FrameNotifyRecord* note) {
  // Drops notifications from a dialog that has been replaced and those that come after the address
  // was freed.
  if (note->childId != s_webLink.frame || !s_webLink.url)
    return;
  switch (note->notifyId) {
    case FRAME_NOTIFY_DESTROYING:
      WebLinkFree();
      break;
    case 7:
      FrameBroadcastMessage(UI_MSG_URL_DECLINED, s_webLink.url, nullptr);
      break;
    case 10: {
      uint32_t checked = 0;
      FrameSendMessage(note->childId, 71, nullptr, &checked);
      // The message sent to the dialog may run other handlers, so the root and the stored address
      // are checked again before use.
      if (!FrameIsValid(frame) || !s_webLink.url)
        return;
      // A ticked box clears the warning for this kind of link alone; the next link of that kind
      // opens without a question, while the other kind keeps its setting.
      if (checked)
        PrefSetFlag(s_webLink.wiki ? FLAG_WARN_URL_WIKI : FLAG_WARN_URL_GENERIC, 0);
      UiRootOpenUrl(s_webLink.url);
      break;
    }
  }
}

// Every friend-state message resets the comm state and stops the reminder. Chat and a new reminder
// timer start only when the payload has a nonzero a or b.
void OnFriendState(FrameId frame, const UiMsgFriendState* state) {
  CommCliReset();
  FrameKillTimer(frame, TIMER_REMINDER);
  if (!state || !(state->a || state->b))
    return;
  ChatStart();
  for (uint32_t msg : kChatMessages)
    FrameRegisterMessage(frame, msg);
  FrameSetTimer(frame, TIMER_REMINDER, 300);
}

void OnReminder(FrameId frame) {
  // The timer is set again before the early return below; otherwise the first check that comes too
  // soon would end the reminders.
  FrameSetTimer(frame, TIMER_REMINDER, 300);
  UiContext* context = UiContextGet();
  uint32_t   now     = TimeGetMinutes();
  // The timer runs every five minutes but a reminder needs 60 minutes since the last. With the
  // last one at minute 100, the check at 155 sees 55 and returns; the one at 160 posts and stores
  // 160.
  if (now - context->lastReminderMinute < 60)
    return;
  context->lastReminderMinute = now;
  uint32_t elapsed = now - context->startMinute;
  // Exactly 120 minutes still uses text 31476; 121 is the first to use 31477.
  uint32_t text    = elapsed > 120 ? 31477 : 31476;
  CommCliPostCoded(2, TextEncodeF(text, TEXT_PARAM_SEG1, UiGameFormatElapsed(elapsed * 60), 0));
}

void OnRatingTimer(FrameId frame) {
  // Set again before the conditions, so territory and preference are looked at anew every hour
  // even when no notice is shown now.
  FrameSetTimer(frame, TIMER_RATING, 3600);
  if (GcApiGetHomeTerritory() != 1 || !PrefGetFlag(FLAG_RATING_NOTICE))
    return;
  // A notice that still exists is faded in again instead of creating a second child with the same
  // code.
  FrameId notice = FrameGetChild(frame, UI_ROOT_CHILD_RATING);
  if (!notice)
    notice = FrameCreate(frame, FRAME_STYLE_POPUP, UI_ROOT_CHILD_RATING, UiRootRatingProc, 0, L"RatingKorea");
  if (!notice)
    return;
  FrameSetLayer(notice, 1);
  FrameFadeOpacity(notice, 0, 1, 0.25f, 4);
  FrameApplyForm(frame, L"UiRoot");
}

// The message id decides which struct data points to, so the two must belong together. Each case
// wraps sender and message into one coded string before it goes to the log.
void AddChatLine(const void* data, uint32_t msg) {
  if (!data)
    return;
  switch (msg) {
    case UI_MSG_CHAT_LINE: {
      const UiMsgChatLine* line = static_cast<const UiMsgChatLine*>(data);
      ChatLogAddLine(line->line, line->kind);
      break;
    }
    case UI_MSG_CHAT_MESSAGE: {
      const UiMsgChatMessage* m = static_cast<const UiMsgChatMessage*>(data);
      // The sender is already coded here and goes in as a segment. In the tagged case below it is
      // literal text, so it is cleaned and passed as a string parameter.
      ChatLogAddLine(TextEncodeF(1643, TEXT_PARAM_SEG1, m->sender, TEXT_PARAM_SEG1 + 1, m->message, 0), m->kind);
      break;
    }
    case UI_MSG_CHAT_TAGGED: {
      const UiMsgChatMessage* m = static_cast<const UiMsgChatMessage*>(data);
      const wchar_t*          line;
      // With a tag, the line is built in two steps: text 2067 joins the cleaned sender and tag,
      // and the coded result becomes the sender segment of text 1643. A null or empty tag skips
      // the first step.
      if (m->tag && m->tag[0]) {
        const wchar_t* sender = TextEncodeF(2067, TEXT_PARAM_STR1, TextCleanLiteral(m->sender), TEXT_PARAM_STR1 + 1,
                                            TextCleanLiteral(m->tag), 0);
        line = TextEncodeF(1643, TEXT_PARAM_SEG1, sender, TEXT_PARAM_SEG1 + 1, m->message, 0);
      } else {
        line = TextEncodeF(1643, TEXT_PARAM_STR1, TextCleanLiteral(m->sender), TEXT_PARAM_SEG1 + 1, m->message, 0);
      }
      ChatLogAddLine(line, m->kind);
      break;
    }
    case UI_MSG_CHAT_PLAYER: {
      const UiMsgChatPlayer* m    = static_cast<const UiMsgChatPlayer*>(data);
      // Text 1644 needs both kind 11 and an observer; either one alone gives 1643.
      uint32_t               text = (m->kind == 11 && MissionCliIsObserver()) ? 1644 : 1643;
      ChatLogAddLine(TextEncodeF(text, TEXT_PARAM_SEG1, CharCliGetPlayerName(m->playerId), TEXT_PARAM_SEG1 + 1,
                                 m->message, 0),
                     m->kind);
      break;
    }
  }
}

// Children are created before the form is applied to the root, and the display state is applied
// last because it looks the title-bar buttons up by child code.
void OnCreate(FrameId frame) {
  ASSERTMSG(!s_count++, "!s_count++");
  EventSetHandler(EVENT_WINDOW_MOVED, OnWindowMoved, 0);
  OsSetAppInfo("Orvanta", FileExists(nullptr, 4, 0) ? 1 : 0);
  wchar_t name[3];
  FileIdToName(144535, name);
  HFrameImageList images = FrameImageListCreateFromArt(0, 7, 0, GrDims{64, 64}, GrDims{256, 64}, name, 3);
  DlgMsgSetImageList(images);
  HandleRelease(images);
  // A row's position is the system cursor number it replaces, so the order matters. The loop below
  // has the count 6 written out and must change with the table.
  static const struct {
    uint32_t     fileId;
    FrameHotSpot hotSpot;
  } kCursors[] = {{8957, {0, 0}},       {134682, {8, 0}},    {134688, {16, 16}},
                  {134690, {16, 16}},   {134692, {16, 16}},  {134694, {16, 16}}};
  for (uint32_t i = 0; i < 6; ++i) {
    FileIdToName(kCursors[i].fileId, name);
    FrameSetSystemCursorArt(i, name, kCursors[i].hotSpot);
  }
  // The first two keys accept any modifiers, because the screenshot reads Shift itself and the
  // language key ignores modifiers. The other two are registered for their exact combinations.
  FrameRegisterKey(frame, UI_KEY_SCREENSHOT, FRAME_KEY_PRIORITY | FRAME_KEY_ANY_MODIFIERS);
  FrameRegisterKey(frame, UI_KEY_ALT_LANGUAGE, FRAME_KEY_PRIORITY | FRAME_KEY_ANY_MODIFIERS);
  FrameRegisterKey(frame, UI_KEY_HIDE_UI, FRAME_KEY_PRIORITY | FRAME_KEY_CTRL | FRAME_KEY_SHIFT);
  FrameRegisterKey(frame, UI_KEY_GRAPHS, FRAME_KEY_PRIORITY | FRAME_KEY_SHIFT);
  for (uint32_t msg : kFirstMessages)
    FrameRegisterMessage(frame, msg);
  FrameRegisterMessage(frame, FRAME_MSG_TICK);
  DnStatEnable(true);
  UiRootCreateTitleBar(frame);
  FrameId game = FrameCreate(frame, 0, UI_ROOT_CHILD_GAME, UiGameProc, 0, L"Game");
  if (game)
    FrameSetLayer(game, -1);
  FrameSubclass(frame, UiQuitOptionsProc, 0);
  FrameApplyForm(frame, L"UiRoot");
  for (uint32_t msg : kChatRefresh)
    FrameRegisterMessage(frame, msg);
  FrameRegisterMessage(frame, UI_MSG_OPEN_URL);
  FrameRegisterMessage(frame, FRAME_MSG_ROOT_RELAYOUT);
  OnDisplayModeChanged(frame);
}

// Undoes what outlives the frame: the event handler, chat, graphs with their timer, and the link's
// address. Both flags return to false so that a later root starts from the same state as the
// first.
void OnDestroy() {
  ASSERTMSG(!--s_count, "!--s_count");
  EventRemoveHandler(EVENT_WINDOW_MOVED, OnWindowMoved);
  ChatLogClear();
  ChatStop();
  if (s_netGraph)
    ReleaseGraphs();
  s_graphsOn = false;
  s_uiHidden = false;
  WebLinkFree();
}

}  // namespace

bool UiRootIsUrlAllowed(const char* url) {
  if (!url)
    return false;
  for (const char* scheme : {"http://", "https://"}) {
    size_t n = strlen(scheme);
    bool   match = true;
    // Stops at the first mismatch. In a string shorter than the scheme the terminator is that
    // mismatch, so nothing past it is read.
    for (size_t i = 0; i < n && match; ++i) {
      char c = url[i];
      if (c >= 'A' && c <= 'Z')
        c = (char)(c - 'A' + 'a');
      match = c == scheme[i];
    }
    if (match && url[n])
      return true;
  }
  return false;
}

void UiRootOpenUrl(const char* url) {
  // Checked here as well as in OnOpenUrl, because other code can call this function directly. The
  // log line shows at most 64 characters of the address.
  if (!UiRootIsUrlAllowed(url)) {
    LogMsg(2, "UiRoot: link refused: \"%.64s\"", url ? url : "");
    return;
  }
  // A fullscreen window is minimised before the address is handed over, so that it doesn't cover
  // the browser.
  if (GrDeviceGetMode(nullptr) == DEVICE_MODE_FULLSCREEN)
    OsWindowMinimize(GrDeviceGetWindow(nullptr));
  UrlOpenAddressA(url);
  FrameBroadcastMessage(UI_MSG_URL_OPENED, const_cast<char*>(url), nullptr);
}

// Creates the buttons without deciding whether they show; OnDisplayModeChanged does that, so it
// has to run afterwards.
void UiRootCreateTitleBar(FrameId rootFrame) {
  FrameCreate(rootFrame, 0x20000, UI_ROOT_CHILD_BTN_EXIT, UiArtTitleButtonProc, 0, L"BtnExit");
  FrameCreate(rootFrame, 0x1020000, UI_ROOT_CHILD_BTN_RESTORE, UiArtTitleButtonProc, 0, L"BtnRestore");
  FrameCreate(rootFrame, 0x820000, UI_ROOT_CHILD_BTN_MIN, UiArtTitleButtonProc, 0, L"BtnMin");
}

void UiRootGraphTick(const EventHdr*, const void*) {
  ASSERTMSG(s_netGraph, "s_netGraph");
  // The timer is set anew on each run, which makes one chain of ticks. ToggleGraphs kills the
  // timer before starting it so that a second chain never runs beside the first.
  EventSetTimer(1, UiRootGraphTick, 0);
  uint32_t traffic[2] = {(uint32_t)MsgPerfGetRate(0), (uint32_t)MsgPerfGetRate(1)};
  GrPerfGraphAddSample(s_netGraph, traffic);
  if (s_pingGraph) {
    uint32_t ping[2] = {};
    GcApiGetPing(&ping[0], &ping[1]);
    GrPerfGraphAddSample(s_pingGraph, ping);
  }
  if (s_cpuGraph) {
    float    cpu = 0;
    uint32_t cpuSample[2] = {};
    GcApiGetServerContextLoad(&cpu, &cpuSample[1]);
    // The load is a fraction and the graph's scale runs to 100, so 0.25 becomes 25.
    cpuSample[0] = (uint32_t)(cpu * 100.0f);
    GrPerfGraphAddSample(s_cpuGraph, cpuSample);
  }
}

// Returns 1 for the child codes it knows, even if the notification id causes no action, and 0 for
// other children.
int UiRootOnChildNotify(FrameId rootFrame, const FrameNotifyRecord* note) {
  switch (note->childCode) {
    case UI_ROOT_CHILD_BTN_EXIT:
      if (note->notifyId == 6)
        EventQuit();
      return 1;
    case UI_ROOT_CHILD_BTN_RESTORE:
      if (note->notifyId == 6) {
        // In windowed mode this button shows only while the window is borderless, so restoring
        // means giving it a frame. From fullscreen it means changing the mode. The refresh below
        // then updates the buttons and stores the result.
        if (Windowed())
          GrDeviceSetMetric(nullptr, DEVICE_MODE_WINDOWED, METRIC_BORDERLESS, 0);
        else
          GrDeviceSetMode(nullptr, DEVICE_MODE_WINDOWED);
        OnDisplayModeChanged(rootFrame);
      }
      return 1;
    case UI_ROOT_CHILD_BTN_MIN:
      if (note->notifyId == 6)
        OsWindowMinimize(GrDeviceGetWindow(nullptr));
      return 1;
    case UI_ROOT_CHILD_WEB_LINK:
      OnWebLinkNotify(rootFrame, note);
      return 1;
    case UI_ROOT_CHILD_LEAVE_GAME:
      if (note->notifyId == 10) {
        UiMsgLeaveGame leave = {1, 1};
        // The root is registered for this message too, so the confirmed answer comes back through
        // UiRootProc, which disconnects and resumes the housekeeping.
        FrameBroadcastMessage(UI_MSG_LEAVE_GAME, &leave, nullptr);
      }
      return 1;
  }
  return 0;
}

int UiRootRatingProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      // OnRatingTimer fades the notice in; this timer starts the fade-out after 3.5 seconds.
      FrameSetTimer(hdr->frameId, TIMER_RATING_FADE, 3.5f);
      FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
      return 1;
    case FRAME_MSG_DESTROY:
      return 1;
    case FRAME_MSG_BUILD_CONTENT: {
      wchar_t name[3];
      FileIdToName(106033, name);
      MathRect rect = {0, 0, 256, 128};
      FrameAddArt(hdr->frameId, rect, name, FramePoint{256, 128}, FramePoint{0, 0}, FramePoint{256, 128}, 7, 18, 7,
                  nullptr);
      return 1;
    }
    case FRAME_MSG_TIMER:
      FrameFadeOpacity(hdr->frameId, 1, 0, 0.25f, 1);
      return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiRootProc(const FrameMsgHdr* hdr, void* data, void*) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      OnCreate(frame);
      return 1;
    case FRAME_MSG_DESTROY:
      OnDestroy();
      return 1;
    case FRAME_MSG_KEY_DOWN:
      OnKeyDown(frame, static_cast<const FrameKeyRecord*>(data));
      return 1;
    case FRAME_MSG_KEY_UP:
      if (static_cast<const FrameKeyRecord*>(data)->key == UI_KEY_ALT_LANGUAGE)
        UiLanguageRestore();
      return 1;
    case FRAME_MSG_CHILD_NOTIFY:
      return UiRootOnChildNotify(frame, static_cast<const FrameNotifyRecord*>(data));
    case FRAME_MSG_ROOT_RELAYOUT:
      // A new display size comes with every change of the display mode.
      OnDisplayModeChanged(frame);
      OnDisplaySize();
      return 1;
    case FRAME_MSG_TICK:
      OnTick(static_cast<const FrameTickRecord*>(data));
      return 1;
    case FRAME_MSG_RENDER_DONE:
      UiScreenshotTake();
      // Without this the root would take a screenshot after every later render.
      FrameUnregisterMessage(frame, FRAME_MSG_RENDER_DONE);
      return 1;
    case FRAME_MSG_TIMER: {
      uint32_t timer = static_cast<const FrameTimerMsg*>(data)->timerId;
      if (timer == TIMER_REMINDER)
        OnReminder(frame);
      else if (timer == TIMER_RATING)
        OnRatingTimer(frame);
      return 1;
    }
    case UI_MSG_CHAR_RESET:
    case UI_MSG_AGENT_VIEW_READY:
      // The game view takes the per-frame housekeeping over.
      RegisterHousekeeping(frame, false);
      ChatLogGameViewStarted();
      return 1;
    case UI_MSG_LEAVE_GAME:
      ChatLogGameViewEnded();
      MissionCliDisconnect();
      // Resumed after the disconnect; from here the root's own tick does the per-frame work again.
      RegisterHousekeeping(frame, true);
      return 1;
    case UI_MSG_FRIEND_STATE:
      OnFriendState(frame, static_cast<const UiMsgFriendState*>(data));
      return 1;
    case UI_MSG_RATING_START:
      // Killing the timer first makes a repeated start message restart the wait instead of adding
      // to it. The first notice is due after 1, later ones after 3600.
      FrameKillTimer(frame, TIMER_RATING);
      FrameSetTimer(frame, TIMER_RATING, 1);
      return 1;
    case UI_MSG_PREGAME_ENTERED:
      FrameKillTimer(frame, TIMER_RATING);
      return 1;
    case UI_MSG_LEAVE_GAME_ASK:
      // A null payload or a zero value asks nothing, and a dialog already open stays.
      if (data && *static_cast<const uint32_t*>(data)) {
        MessageDialog(frame, UI_ROOT_CHILD_LEAVE_GAME, 0x89000);
        if (FrameId dialog = FrameGetChild(frame, UI_ROOT_CHILD_LEAVE_GAME)) {
          FrameSendMessage(dialog, 72, (void*)TextEncode(87737), nullptr);
          FrameSendMessage(dialog, 77, (void*)TextEncode(23), nullptr);
          FrameSendMessage(dialog, 73, (void*)TextEncode(24), nullptr);
        }
      }
      return 1;
    case UI_MSG_OPEN_URL:
      OnOpenUrl(frame, static_cast<const char*>(data));
      return 1;
    case UI_MSG_CHAT_LINE:
    case UI_MSG_CHAT_MESSAGE:
    case UI_MSG_CHAT_TAGGED:
    case UI_MSG_CHAT_PLAYER:
      AddChatLine(data, hdr->msgId);
      return 1;
    default:
      // Searched as a list so that kChatRefresh serves both registration and dispatch; a code
      // added there needs no further change here.
      for (uint32_t msg : kChatRefresh)
        if (hdr->msgId == msg) {
          ChatEditRebuildNames();
          return 1;
        }
      break;
  }
  return 0;
}

bool UiRootGraphsOn() { return s_graphsOn; }
bool UiRootUiHidden() { return s_uiHidden; }

// The UI's first frame, once start-up has finished: the root, whose creation
// builds the title bar, the game root and through it the first screen. It
// lives with the root frame's module so that programs that start the UI
// without a root do not link every screen.
void UiCreateRoot() {
  // UiRootProc handles the create message by building the title bar and the game root, so the
  // SCREEN form is applied to a root that already has its children.
  FrameId root = FrameCreate(0, 0, 0, UiRootProc, 0, L"Root");
  FrameApplyForm(root, L"SCREEN");
  // The forms could not be had (start-up logged why): say so in a box
  // instead of leaving the window without a layout. The box shows the form
  // file's id as its code.
  if (UiFormsMissing()) {
    constexpr uint32_t kFormFile = 96337, kTextError = 1240, kTextUnknown = 1272;
    LogMsg(2, "Ui: the screen's form is missing (form file %#x); showing an error", kFormFile);
    // A 32-bit number has at most 10 decimal digits, so 16 characters hold it with its terminator.
    // The box shows 96337, while the log has the same id in hexadecimal, 0x17851.
    wchar_t shown[16];
    StrPrintf(shown, 16, L"%u", kFormFile);
    UiErrorCreateText(root, UI_ROOT_CHILD_FORM_ERROR,
                      TextEncodeF(kTextError, TEXT_PARAM_SEG1, TextEncode(kTextUnknown), TEXT_PARAM_STR1 + 1, shown, 0),
                      false, false);
  }
}
