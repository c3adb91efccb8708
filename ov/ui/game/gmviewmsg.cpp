// The game view's UI messages: the ones it registers for at creation and
// what each does (floating texts, notices and popups, camera effects,
// targets, windows, items and trade, parties), and the notifications of its
// HUD children. Payloads come from other modules (many from the servers):
// each handler reads only the words its message carries, checks ids before
// they index anything, and refuses what it cannot use with a log line.
#include <cmath>
#include <cstring>
#include <cwchar>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"
#include "engine/event/event.h"
#include "engine/sound/snd.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charchat.h"
#include "ov/char/cli/charequip.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charrequest.h"
#include "ov/char/cli/charstat.h"
#include "ov/chat/chatcli.h"
#include "ov/cinematic/cli/ciclint.h"
#include "ov/comm/commcli.h"
#include "ov/friend/friendcli.h"
#include "ov/guild/guildcli.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/pref/pref.h"
#include "ov/trade/tradecli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmcam.h"
#include "ov/ui/game/gmperson.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmselect.h"
#include "ov/ui/game/gmitemhelpers.h"
#include "ov/ui/game/gmviewint.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/char/cli/charquest.h"
#include "ov/ui/uidistrict.h"
#include "ov/ui/uiicon.h"
#include "ov/ui/uiplace.h"

namespace {
// The agent kind that TradeButtonForTarget requires before it looks at the player behind the
// target; agents of other kinds get no trade button.
constexpr uint32_t kKindChar        = 219;
// Upper bound, exclusive, for the feature id in message 0x10000001: 0 to 131 go on to the unlock
// lookup, 132 and above are refused.
constexpr uint32_t kAccountFeatures = 132;
constexpr uint32_t kFlagNoLabelOwed = GM_VIEW_NO_LABEL;
// A bit of the shared GmViewState::flags word, next to the GM_VIEW_* bits, so it must not overlap
// any of them. Message 0x10000192 toggles it, 0x10000020 reads it, and 0x1000008a clears it for a
// player who is no game master.
constexpr uint32_t kViewExamine     = 0x8;
// Set while message 0x10000185 names an agent and cleared when it names none.
constexpr uint32_t kViewHover       = GM_VIEW_HOVER_REQUESTED;
// Child codes under the view's frame. FrameGetChild finds a child by its code, and these share one
// number space with the GM_CHILD_* codes, the dialog codes and the per-agent range codes, so a new
// value must not collide with any of those.
constexpr uint32_t kChildAnimMonitor = 0, kChildCreditsRoll = 2, kChildCreditsBrowser = 3, kChildStats = 8,
                   kChildOverlay = 9, kChildBook = 10, kChildUnlockBlurb = 97, kChildTradePrompt = 98,
                   kChildTradePrompt2 = 99, kChildRedirect = 90, kChildHintWindow = 270, kChildPartyBattle = 45,
                   kChildPartySearch = 47, kChildSalvage = 58, kChildInvUpgrade = 40, kChildSkillTome = 63,
                   kChildSkillCapture = 61, kChildInvAccount = 36, kChildAnnouncement = 25, kChildFeatBoard = 30;

// Gives a reference, not a copy: handlers change the shared view state through it, and later
// messages depend on what earlier ones left there.
GmViewState& V() { return GmViewGetState(); }
// True on a game map as opposed to the other map kinds. Template opening, speech bubbles and the
// party window's visibility depend on it.
bool InGame() { return V().mapKind == MISSION_MAP_GAME; }

// The messages registered at creation: the handled ones, then the ones with
// no effect in the view.
const uint32_t kRanges[][2] = {
    {0x10000001, 0x10000001}, {0x10000007, 0x10000009}, {0x1000000c, 0x10000012}, {0x10000017, 0x1000001b},
    {0x1000001f, 0x10000022}, {0x10000028, 0x10000029}, {0x1000006e, 0x10000073}, {0x1000002d, 0x1000002d},
    {0x10000030, 0x10000030}, {0x10000034, 0x10000034}, {0x10000038, 0x10000038}, {0x1000003a, 0x1000003a},
    {0x10000040, 0x10000045}, {0x10000048, 0x10000048}, {0x1000004f, 0x1000004f}, {0x10000052, 0x10000052},
    {0x10000055, 0x10000055}, {0x10000057, 0x10000057}, {0x10000066, 0x10000066}, {0x1000006d, 0x1000006d},
    {0x10000075, 0x10000075}, {0x10000079, 0x10000079}, {0x1000007e, 0x1000007f}, {0x10000081, 0x10000081},
    {0x10000083, 0x10000083}, {0x10000089, 0x1000008c}, {0x10000090, 0x10000090}, {0x10000097, 0x10000097},
    {0x100000a0, 0x100000a0}, {0x100000a3, 0x100000a4}, {0x100000b1, 0x100000b3}, {0x100000bc, 0x100000bc},
    {0x100000be, 0x100000be}, {0x100000c0, 0x100000c1}, {0x100000c3, 0x100000c3}, {0x100000c9, 0x100000ca},
    {0x100000d3, 0x100000d3}, {0x100000d8, 0x100000d8}, {0x100000df, 0x100000e1}, {0x100000ef, 0x100000ef},
    {0x100000f2, 0x100000f2}, {0x100000f4, 0x100000f4}, {0x100000f7, 0x100000f7}, {0x100000fb, 0x100000fc},
    {0x100000fe, 0x10000101}, {0x10000104, 0x10000108}, {0x10000116, 0x10000117}, {0x1000011c, 0x1000011d},
    {0x10000121, 0x10000121}, {0x10000128, 0x10000128}, {0x1000012d, 0x1000012e}, {0x10000135, 0x10000135},
    {0x10000138, 0x10000138}, {0x1000013f, 0x1000013f}, {0x10000141, 0x10000141}, {0x10000144, 0x10000146},
    {0x10000149, 0x10000149}, {0x10000150, 0x10000154}, {0x10000158, 0x10000158}, {0x10000160, 0x10000160},
    {0x10000169, 0x1000016b}, {0x10000185, 0x10000185}, {0x10000187, 0x10000187}, {0x1000018d, 0x1000018d},
    {0x10000190, 0x10000193}, {0x10000196, 0x10000199}, {0x1000019b, 0x1000019b}, {0x1000019d, 0x1000019e},
    {0x100001a0, 0x100001a1}, {0x100001a3, 0x100001a3}, {0x100001a8, 0x100001a8}, {0x100001aa, 0x100001aa},
    {0x100001ad, 0x100001ad}, {0x100001af, 0x100001af}, {0x100001b4, 0x100001b9},
    // No effect in the view.
    {0x10000091, 0x10000092}, {0x100000a2, 0x100000a2}, {0x100000fd, 0x100000fd}, {0x1000010a, 0x1000010a},
    {0x1000012b, 0x1000012b}, {0x1000019f, 0x1000019f},
};
// Exactly one of these two is registered, depending on whether the view belongs to an observer;
// each has its own case in GmViewOnUiMessage.
constexpr uint32_t kPartyOwn = 0x10000112, kPartyObserving = 0x10000129;

// Calls the function once for each message id of the table. Registering and unregistering share
// this walk so that the two sets cannot drift apart.
void ForEachRegistered(void (*each)(FrameId, uint32_t), FrameId frame) {
  // Both ends of a range are included: {0x10000007, 0x10000009} gives three ids, and a single
  // message is written with the same id twice.
  for (const auto& range : kRanges)
    for (uint32_t msg = range[0]; msg <= range[1]; ++msg)
      each(frame, msg);
  // The choice is made anew on each walk. V().observer must therefore have the same value at
  // unregistering as it had at registering, or the wrong message is unregistered and the other one
  // stays.
  each(frame, V().observer ? kPartyObserving : kPartyOwn);
}

// Logs an id the first time it is seen and stays silent on repeats, so that a message sent again
// and again does not flood the log.
void NotHandled(uint32_t msg) {
  static uint32_t s_logged[32];
  static uint32_t s_count;
  for (uint32_t i = 0; i < s_count; ++i)
    if (s_logged[i] == msg)
      return;
  // The table remembers 32 ids for the life of the process. Once it is full, a further new id is
  // still logged, but on each arrival, since it cannot be remembered.
  if (s_count < 32)
    s_logged[s_count++] = msg;
  LogMsg(1, "Game view: UI message 0x%x not built", msg);
}

// Posts a coded text to the chat under the given kind. A null text is dropped here, so callers can
// pass the result of an encoding call straight in.
void Post(uint32_t kind, const wchar_t* coded) {
  if (coded)
    CommCliPostCoded(kind, coded);
}

// Destroys the child with this code if there is one, so callers need not check first. It takes a
// single child; codes shared by several children need DestroyAll.
void Destroy(FrameId frame, uint32_t code) {
  if (FrameId child = FrameGetChild(frame, (int32_t)code))
    FrameDestroy(child);
}
// Every child of a code (floating texts may share one).
void DestroyAll(FrameId frame, uint32_t code) {
  // The loop ends when the lookup finds nothing, so it relies on FrameDestroy taking the child out
  // of the lookup before it returns.
  while (FrameId child = FrameGetChild(frame, (int32_t)code))
    FrameDestroy(child);
}

// Passes a message on to the child with this code and drops it when that child does not exist. The
// data pointer goes through unchanged, so its lifetime stays the sender's concern.
void SendWords(FrameId frame, uint32_t code, uint32_t msg, void* data) {
  if (FrameId child = FrameGetChild(frame, (int32_t)code))
    FrameSendMessage(child, msg, data, nullptr);
}

// A frame queue's entry: {styles, code, builder proc, payload}.
void Enqueue(FrameId queue, uint32_t styles, int32_t code, FrameProc builder, const void* payload) {
  // The record lives on this function's stack and is valid just for the length of the send. The
  // payload pointer inside it belongs to the caller, which often passes a local or the message's
  // own data.
  UiPlacementItemCreate item = {styles, code, builder, (uintptr_t)payload};
  FrameId               created = 0;
  FrameSendMessage(queue, UI_QUEUE_MSG_ENQUEUE, &item, &created);
}

void PlaySound(uint32_t fileId, uint32_t flags) {
  // Sounds are named by file id: FileIdToName writes the id as a short wide string into this
  // three-character buffer, which SndPlay takes as the file name.
  wchar_t name[3];
  FileIdToName(fileId, name);
  SndPlay(name, flags);
}

// Decides whether the trade button is shown for the new target. It needs a valid agent of the
// character kind with a player id other than the own one, an allegiance other than 3, and no trade
// window that reports itself busy.
void TradeButtonForTarget(FrameId frame, uint32_t agent) {
  FrameId button = FrameGetChild(frame, GM_CHILD_BTN_TRADE);
  if (!button)
    return;
  // The window writes its answer through the data pointer of message 71. With no trade window open
  // the value stays 0, which counts as not busy.
  uint32_t busy = 0;
  if (FrameId trade = FrameGetChild(frame, DLG_TRADE + GM_DIALOG_CODE0))
    FrameSendMessage(trade, 71, &busy, nullptr);
  const uint32_t player = agent ? AvGetPlayerId(agent) : 0;
  const bool     shown  = AvValidate(agent) && AvGetKind(agent) == kKindChar && player &&
                     player != MissionCliGetPlayerId() && AvGetAllegiance(agent) != 3 && !busy;
  GmViewSetChildShown(frame, GM_CHILD_BTN_TRADE, shown, GM_SHOW_LOGIC);
}

// A speech bubble above an agent, shown 3 s.
void SpeechBubble(FrameId frame, uint32_t agent, const wchar_t* text, uint32_t flag) {
  // The code is derived from the agent, so each agent has its own bubble. A code of 0 means there
  // is none to use for this agent, and no bubble is made.
  const uint32_t code = GmViewRangeCode(GM_RANGE_SPEECH, agent);
  if (!code || !text)
    return;
  // The old bubble goes first, so a new line replaces the previous one above the same agent and
  // does not overlap it.
  Destroy(frame, code);
  const AtMonologueParam bubble = {agent, text, 3000, flag};
  // Message 0x10000017 builds the same kind of child with the same code and layer, so either
  // source replaces the other's bubble.
  if (FrameId child = FrameCreate(frame, 0, (int32_t)code, AtMonologueProc, (uintptr_t)&bubble, nullptr))
    FrameSetLayer(child, -7);
}

// Handles the template window messages. GmViewTemplateDialog turns a template window number into a
// dialog index; a result of GM_DIALOGS or more means no such dialog, which is checked where the
// number comes straight from the message.
void OnTemplate(FrameId frame, uint32_t msg, const uint32_t* w) {
  switch (msg) {
    // Closes the window whose number is in the first word.
    case 0x100001b4: {
      const uint32_t dialog = GmViewTemplateDialog(w[0]);
      if (dialog >= GM_DIALOGS)
        return;
      // A template window closed by the player before the message arrived.
      if (!GmViewGetDialog(frame, dialog)) {
        LogMsg(2, "Game view: template window %u is not open", w[0]);
        return;
      }
      GmViewOpenDialog(frame, dialog, false, 0);
      return;
    }
    // A question, not a command: the sender passes a number in word 0 and reads 1 (open) or 0 back
    // from word 1. The payload must therefore be writable and at least two words long. An unknown
    // number answers 0.
    case 0x100001b5: {
      const uint32_t dialog = GmViewTemplateDialog(w[0]);
      const_cast<uint32_t*>(w)[1] = dialog < GM_DIALOGS && GmViewGetDialog(frame, dialog) ? 1 : 0;
      return;
    }
    // Has no effect on a game map. Elsewhere a nonzero first word picks template window 2 and zero
    // picks 3; a window that is already open is left as it is, without the new payload.
    case 0x100001b6: {
      if (InGame())
        return;
      const uint32_t dialog = GmViewTemplateDialog(w[0] ? 2 : 3);
      if (!GmViewGetDialog(frame, dialog))
        GmViewOpenDialog(frame, dialog, true, (uintptr_t)w);
      return;
    }
    case 0x100001b7:
      // A second manager window comes to the front.
      if (FrameId open = GmViewGetDialog(frame, DLG_TEMPLATES_MANAGE)) {
        FrameBringToFront(open);
        return;
      }
      GmViewOpenDialog(frame, DLG_TEMPLATES_MANAGE, true, (uintptr_t)w);
      return;
    // Picks window 5 or 6 by the first word. Like 0x100001b6 it leaves an open window alone, but
    // it also works on game maps.
    case 0x100001b8: {
      const uint32_t dialog = GmViewTemplateDialog(w[0] ? 5 : 6);
      if (!GmViewGetDialog(frame, dialog))
        GmViewOpenDialog(frame, dialog, true, (uintptr_t)w);
      return;
    }
    // Here the second word picks the window, 0 when it is nonzero and 1 otherwise. The window is
    // closed before it is opened, so that it is created from this payload and keeps nothing of an
    // earlier one.
    case 0x100001b9: {
      const uint32_t dialog = GmViewTemplateDialog(w[1] ? 0 : 1);
      GmViewOpenDialog(frame, dialog, false, 0);
      GmViewOpenDialog(frame, dialog, true, (uintptr_t)w);
      return;
    }
    default: return;
  }
}

// A friend's or guild member's status change becomes a person notification
// when it crosses between offline and online. Friend statuses 0 (offline)
// and 4 (not yet known) count as not online; only friends (category 1)
// are announced. A guild member is online while its value M3 is not 0; the
// message carries the value from before the change.
void OnFriendChanged(const FriendChangedMsg* m) {
  if (!m || !m->entry || m->entry->category != 1)
    return;
  // The two branches below are not symmetrical. A change from 4 to 1 announces the friend as
  // online, and 1 to 0 as offline, but 1 to 4 announces nothing, because the offline branch asks
  // for exactly 0.
  const auto online = [](uint32_t status) { return status != 0 && status != FRIEND_STATUS_UNSET; };
  const FriendEntry* e = m->entry;
  if (!online(m->oldStatus) && online(e->status))
    GmPersonFriendOnline(e->friendName, e->characterName);
  else if (online(m->oldStatus) && e->status == 0)
    GmPersonFriendOffline(e->friendName, e->characterName);
}

// Compares the old value in the message with the current one in the roster, so the roster must
// already be updated when this runs. Going from 1 to 2 announces nothing, as both count as online.
// A name that the roster no longer holds is ignored.
void OnGuildMemberChanged(const GuildCliMemberChangedMsg* c) {
  const GuildCliMember* m = c ? GuildCliFindMember(c->name) : nullptr;
  if (!m)
    return;
  const wchar_t* own = GuildCliGetOwnMemberName();
  // The player's own entry changes too, and needs no announcement to the player. The comparison
  // ignores case.
  if (own && !StrCmpI(own, m->name))
    return;
  if (!c->m3 && m->m3)
    GmPersonGuildMemberOnline(m->name, m->displayName);
  else if (c->m3 && !m->m3)
    GmPersonGuildMemberOffline(m->name, m->displayName);
}

// Opens the trade window. The payload starts with {prompt, player id}: a nonzero first word gives
// the prompt layout and a sound, zero gives the full layout with the inventory opened beside it.
void OnTradeBegin(FrameId frame, const uint32_t* w) {
  // A second trade window comes to the front.
  if (FrameId open = GmViewGetDialog(frame, DLG_TRADE)) {
    LogMsg(2, "Game view: a trade window is already open");
    FrameBringToFront(open);
    return;
  }
  const uint32_t player = w[1];
  // The partner must have an agent here; without one the message is dropped before any window is
  // opened.
  if (!CharCliGetPlayerAgent(player))
    return;
  if (const wchar_t* name = CharCliGetPlayerCharName(player))
    if (*name)
      FriendAdd(name, name, 4);
  const wchar_t* form = L"GmView-Trade";
  if (w[0]) {
    PlaySound(134899, 0);
    form = L"GmView-Trade-Prompt";
  } else {
    // The full trade needs the inventory to offer items from. The target's trade button is hidden
    // directly here, since no target change follows that would run TradeButtonForTarget.
    GmViewOpenDialog(frame, DLG_INVENTORY, true, 0);
    GmViewSetChildShown(frame, GM_CHILD_BTN_TRADE, false, GM_SHOW_LOGIC);
  }
  GmViewOpenDialog(frame, DLG_TRADE, true, (uintptr_t)w);
  // The form is applied last, when the trade window and perhaps the inventory exist, so that it
  // can place them.
  FrameApplyForm(frame, form);
}

// Starts a trade with an agent, from the trade button or from other senders of 0x100001a0. With no
// trade window open the request goes straight out; otherwise the result depends on whether the
// open window already deals with the same player.
void OnTradeRequest(FrameId frame, uint32_t agent) {
  // The agent may be gone by the time the request arrives.
  if (!AvValidate(agent)) {
    LogMsg(2, "Game view: trade request with agent %u refused", agent);
    return;
  }
  FrameId window = GmViewGetDialog(frame, DLG_TRADE);
  if (!window) {
    CharCliRequestTrade(agent);
    return;
  }
  const uint32_t player = AvGetPlayerId(agent);
  if (!player) {
    LogMsg(2, "Game view: trade request with agent %u that is no player refused", agent);
    return;
  }
  uint32_t partner = 0;
  // The window writes its partner's player id through the data pointer. Handling the message may
  // destroy the window, hence the validity check before it is used again.
  FrameSendMessage(window, 72, &partner, nullptr);
  if (!FrameIsValid(window))
    return;
  // Same partner: the request is handed to the open window, and the running trade is kept.
  if (partner == player) {
    FrameSendMessage(window, 70, &agent, nullptr);
    return;
  }
  // Another partner: the old window is closed and the old trade cancelled before the new request
  // goes out, so that two trades do not overlap.
  FrameDestroy(window);
  TradeCliCancel();
  CharCliRequestTrade(agent);
}

// Shakes the camera with a strength that falls with the distance from the focus agent. Payload:
// {strength, duration, x, y} with point set, or {strength, duration, agent} without it. Nothing
// happens when the focus agent or the source agent is invalid or has no position.
void Shake(const uint32_t* w, bool point) {
  const uint32_t focus = AvGetFocusAgent();
  if (!AvValidate(focus))
    return;
  float at[3];
  if (!AvGetPosition(at, focus))
    return;
  float strength, duration, d;
  memcpy(&strength, &w[0], 4);
  memcpy(&duration, &w[1], 4);
  if (point) {
    float x, y;
    memcpy(&x, &w[2], 4);
    memcpy(&y, &w[3], 4);
    // The payload gives a point without a height, so the distance is measured on the ground plane;
    // the agent form below uses all three axes.
    d = std::sqrt((at[0] - x) * (at[0] - x) + (at[1] - y) * (at[1] - y));
  } else {
    float from[3];
    if (!AvValidate(w[2]) || !AvGetPosition(from, w[2]))
      return;
    d = std::sqrt((at[0] - from[0]) * (at[0] - from[0]) + (at[1] - from[1]) * (at[1] - from[1]) +
                  (at[2] - from[2]) * (at[2] - from[2]));
  }
  // The strength drops by 0.0032 for each unit of distance: 2.0 at 250 units leaves 1.2, and 1.6
  // reaches zero at 500. The duration is not reduced.
  const float t = strength - 0.0032f * d;
  // A NaN fails the first test and an infinity the second, so broken floats in the payload do not
  // reach the camera.
  if (t > 0 && std::isfinite(t))
    GmCamShake(t, duration);
}

// The game master's chat command "/.examine <agent>".
void Examine(uint32_t agent) {
  // The digits are collected from the last to the first and then written in reverse: 305 is stored
  // as 5, 0, 3. A 32-bit number has at most ten digits, so twelve places suffice. The do-while
  // makes agent 0 come out as "0", not as nothing.
  wchar_t digits[12];
  int     n = 0;
  do {
    digits[n++] = (wchar_t)(L'0' + agent % 10);
    agent /= 10;
  } while (agent);
  // The prefix takes 10 characters, up to ten digits follow, and the terminator makes 21, which
  // fits in 24. A longer prefix must keep that sum within the array.
  wchar_t line[24] = L"/.examine ";
  size_t  at       = wcslen(line);
  while (n)
    line[at++] = digits[--n];
  line[at] = 0;
  CommCliSendChat(line, 0);
}

// Some senders pass a word as the data pointer itself (the character and
// mission clients), others point at it (the agent view, for 0x10000007):
// for these messages a data value below 0x10000 is the word, no address.
bool WordInPointer(uint32_t msg) {
  // The switch on these ids in GmViewOnUiMessage must list the same messages: one added here
  // without a case there is swallowed without a log line.
  return msg == 0x10000007 || msg == 0x10000021 || msg == 0x10000048 || msg == 0x10000057 || msg == 0x10000066 ||
         msg == 0x100000c3;
}
uint32_t DataWord(const void* data) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(data);
  // A null pointer reads as the word 0, a valid value for these messages. That is why they are
  // handled before the general refusal of null data.
  return value < 0x10000 ? (uint32_t)value : *static_cast<const uint32_t*>(data);
}

// Reinterprets the bits of a payload word as a float, with no numeric conversion: 0x3F800000 gives
// 1.0. The copy through memcpy avoids reading the word through a pointer of another type.
float F(uint32_t word) {
  float f;
  memcpy(&f, &word, 4);
  return f;
}

// The party window again, e.g. after the own party changed.
void ReopenPartyWindow(FrameId frame) {
  GmViewShowPartyWindow(frame, false);
  GmViewShowPartyWindow(frame, true);
}

// Applies a changed preference flag, {preference, value}, to the parts of the view that keep their
// own copy of it. Preferences not listed here have no effect in the view.
void OnPrefFlag(FrameId frame, const uint32_t* w) {
  GmViewState& v = V();
  switch (w[0]) {
    case 17: AvSetFloaterPref(w[1] != 0); break;
    // The state bit has the opposite sense of the preference: switching the preference on clears
    // the bit. The same holds for 23 below, while 89 and 90 copy the value directly.
    case 21: v.flags = w[1] ? v.flags & ~GM_VIEW_CLICK_NO_INTERACT : v.flags | GM_VIEW_CLICK_NO_INTERACT; break;
    case 22: GmCamSetInvertY(w[1] != 0); break;
    case 23: v.flags = w[1] ? v.flags & ~GM_VIEW_NO_CLICK_MOVE : v.flags | GM_VIEW_NO_CLICK_MOVE; break;
    // The value in the message is not used here; the labels are simply applied again.
    case 59: GmViewApplySecondaryLabels(); break;
    case 66: WalkSetLock(w[1] != 0); break;
    case 89:
      v.flags = w[1] ? v.flags | GM_VIEW_NAMES_FIRST : v.flags & ~GM_VIEW_NAMES_FIRST;
      // The bit must be stored before this call, which takes no argument and so has to find the
      // new value in the view state.
      GmViewApplyNameLabels();
      break;
    case 90:
      v.flags = w[1] ? v.flags | GM_VIEW_NAMES_SECOND : v.flags & ~GM_VIEW_NAMES_SECOND;
      GmViewApplyNameLabels();
      break;
    default: break;
  }
  (void)frame;
}
// A confirmation of an item use: a message box holding the item's name.
void Confirm(FrameId frame, uint32_t code, uint32_t text, uint32_t item) {
  // An earlier box with this code is removed, so at most one confirmation per code is open, and
  // its answer belongs to the item asked about last.
  Destroy(frame, code);
  FrameId box = FrameCreate(frame, 0x254030, (int32_t)code, UiCtlMsgDlgProc, 0, nullptr);
  if (!box)
    return;
  // The box's answer comes back to GmViewOnHudNotify under the same child code: notification 11
  // continues the pending item use and 9 cancels it.
  FrameSubclass(box, UiCtlDlgProc, 0);
  const wchar_t* name = ItemCliComposeName(item, 0, 1);
  // An item whose name cannot be composed is shown with the stock text 3 in its place.
  FrameSendMessage(box, 72, (void*)TextEncodeF(text, TEXT_PARAM_SEG1, name ? name : TextEncode(3), 0), nullptr);
  FrameSendMessage(box, 78, (void*)TextEncode(25), nullptr);
  FrameSendMessage(box, 76, (void*)TextEncode(26), nullptr);
}

// Using a tool on an item: {?, item, w2, w3, w4}.
void OnToolUse(FrameId frame, const uint32_t* w) {
  GmViewState&       v     = V();
  const uint32_t     item  = w[1];
  const ItemCliData* data  = ItemCliGetData(item);
  if (!data) {
    LogMsg(2, "Game view: tool use on item %u refused", item);
    ItemCliCancelPendingUse();
    return;
  }
  const uint32_t flags  = data->flags;
  bool           usable = false;
  // The item is directly usable if its formula is not 1498 and neither bit of 0x1100 is set. If it
  // is not usable, it still goes on when it has a bit of 0x4110000. Flags of 0x100 alone end in
  // the notice below, while 0x10100 passes because of bit 0x10000.
  if (ItemCliGetFormula(item) != 1498 && !(flags & 0x1100)) {
    usable = true;
  } else if (!(flags & 0x4110000)) {
    Post(7, TextEncode(2516));
    ItemCliCancelPendingUse();
    return;
  }
  const uint32_t tool = ItemCliGetToolKind(v.inventoryBag);
  // Tool kind 3 does not open the salvage window: it asks for confirmation when a bit of 0x420000
  // is set and otherwise goes ahead at once.
  if (tool == 3) {
    if (flags & 0x420000)
      Confirm(frame, kChildTradePrompt, 31618, item);
    else
      ItemCliContinuePendingUse();
    return;
  }
  // For other tools a usable item with none of these bits goes straight on. Otherwise bit 0x800000
  // decides: clear opens the salvage window, set asks for confirmation in a box. Flags of 0x20000,
  // for example, open the window even though the item is usable.
  if (!usable || (flags & (0x4110000 | 0x800000 | 0x420000))) {
    if (!(flags & 0x800000)) {
      // The window gets the item, the three words passed through from the message, and the stored
      // agent and bag. The record is a local, so it is valid just during the call.
      const uint32_t record[6] = {item, w[2], w[3], w[4], v.inventoryAgent, v.inventoryBag};
      GmViewOpenDialog(frame, DLG_SALVAGE, true, (uintptr_t)record);
    } else {
      Confirm(frame, kChildTradePrompt2, 44178, item);
    }
    return;
  }
  ItemCliContinuePendingUse();
}
}  // namespace

// Must be matched by GmViewUnregisterMessages with the observer state unchanged, as both derive
// the last message id from it.
void GmViewRegisterMessages(FrameId frame) {
  ForEachRegistered([](FrameId f, uint32_t msg) { FrameRegisterMessage(f, msg); }, frame);
}

void GmViewUnregisterMessages(FrameId frame) {
  ForEachRegistered([](FrameId f, uint32_t msg) { FrameUnregisterMessage(f, msg); }, frame);
}

// Works in three stages: messages that need no data, messages whose data may be a bare word, then
// the ones with a payload. The order matters, since the first two kinds may come with a null
// pointer that the third stage refuses. All paths return true, also for refused or unknown
// messages.
bool GmViewOnUiMessage(FrameId frame, uint32_t msg, void* data, void* result) {
  GmViewState&    v = V();
  const uint32_t* w = static_cast<const uint32_t*>(data);
  (void)result;
  // The messages without a payload.
  switch (msg) {
    case 0x1000004f:
      // The dialogs stay open when the target is still the agent they belong to; lastDialogAgent
      // is stored by the cases that open them.
      if (AvGetTarget() != v.lastDialogAgent)
        GmViewCloseAgentDialogs(frame);
      WalkStop();
      WalkSetAutoRun(false);
      return true;
    case 0x1000008b:
      // This message and the next switch the orbit camera on and off. Observers hear no sound, and
      // leaving the mode also ends auto-run.
      GmCamSetMode(GM_CAM_MODE_ORBIT, true);
      if (!v.observer)
        PlaySound(265625, 65);
      return true;
    case 0x1000008c:
      GmCamSetMode(GM_CAM_MODE_ORBIT, false);
      WalkSetAutoRun(false);
      if (!v.observer)
        PlaySound(265626, 65);
      return true;
    case 0x10000191:
      // The client checks for a game master before it sends the command; for other players the
      // message does nothing.
      if (MissionCliIsGameMaster())
        Examine(AvGetTarget());
      return true;
    case 0x10000192:
      if (MissionCliIsGameMaster()) {
        // Flips the bit and then reads it back, so the posted text tells the new state. While it
        // is set, each target change sends the examine command.
        v.flags ^= kViewExamine;
        Post(10, TextEncodeF(8, TEXT_PARAM_STR1,
                             (v.flags & kViewExamine) ? L"Examine mode enabled." : L"Examine mode disabled.", 0));
      }
      return true;
    case 0x1000016a: GmViewToggleDialog(frame, DLG_AUTO_TOURN, 0); return true;
    case 0x10000043:
    case 0x10000193: GmViewOpenDialog(frame, DLG_HAIR_STYLE, true, 0); return true;
    case 0x10000044: GmViewOpenDialog(frame, DLG_MERCENARY_ROSTER, true, 0); return true;
    case 0x10000045: {
      uint32_t one = 1;
      // The payload is a local word, valid just while the broadcast runs.
      FrameBroadcastMessage(0x1000017e, &one, nullptr);
      return true;
    }
    case 0x10000196: GmViewOpenDialog(frame, DLG_HELP_GUIDE, true, 0); return true;
    case 0x100001a8: GmViewToggleDialog(frame, DLG_PARTY_SEARCH, 0); return true;
    case 0x100000fc:
      // A salvage child that exists but is hidden is left alone; a visible one is destroyed. The
      // upgrade window below follows the same rule.
      if (FrameId salvage = FrameGetChild(frame, kChildSalvage))
        if (FrameIsShown(salvage))
          FrameDestroy(salvage);
      return true;
    case 0x10000108:
      if (FrameId upgrade = FrameGetChild(frame, kChildInvUpgrade))
        if (FrameIsShown(upgrade))
          FrameDestroy(upgrade);
      return true;
    case 0x100000c9:
    case 0x100000ca:
      // Acts once: the first of these messages clears the bit, and later ones find it clear and do
      // nothing. The label is shown now unless GM_VIEW_LABEL_OWED is set.
      if (v.flags & GM_VIEW_NO_LABEL) {
        v.flags &= ~GM_VIEW_NO_LABEL;
        if (!(v.flags & GM_VIEW_LABEL_OWED))
          GmMapLabelShow();
      }
      return true;
    case 0x1000008a:
      // All keys are dropped before they are registered again, so that none is left over or
      // registered twice.
      FrameUnregisterAllKeys(frame);
      GmViewRegisterKeys(frame);
      // Goes from the last item down to 0 and creates just the icons that are missing, so the
      // message can arrive repeatedly without doubling them. The item must be listed and have an
      // icon.
      for (int32_t item = GM_START_MENU_ITEMS - 1; item >= 0; --item) {
        const int32_t code = (int32_t)GM_CHILD_START_MENU_ICON0 + item;
        if (!FrameGetChild(frame, code) && StartMenuItemIsListed((uint32_t)item) && StartMenuItemHasIcon((uint32_t)item))
          StartMenuIconCreate((uint32_t)item, frame, code);
      }
      // Examine mode ends here if the player is not a game master, so the bit cannot stay set from
      // an earlier state.
      if (!MissionCliIsGameMaster())
        v.flags &= ~kViewExamine;
      return true;
    case 0x1000012d:
      // An earlier redirect window is replaced. The form is applied after the creation, when there
      // is a child for it to place.
      Destroy(frame, kChildRedirect);
      if (FrameId redirect = FrameCreate(frame, 0, kChildRedirect, PtRedirectProc, 0, L"DlgRedirect")) {
        FrameSubclass(redirect, UiCtlTipProc, 0);
        FrameSetLayer(redirect, 2);
      }
      FrameApplyForm(frame, L"GmView-Popup");
      return true;
    case 0x1000016b:
      if (!FrameGetChild(frame, kChildCreditsBrowser))
        if (FrameId credits = FrameCreate(frame, 0x1020, kChildCreditsBrowser, GmCreditsProc, 0, nullptr)) {
          FrameSubclass(credits, UiCtlDlgProc, 0x59);
          // Position and size centre the window in an area of 1024 by 768: (1024 - 300) / 2 is 362
          // and (768 - 300) / 2 is 234.
          FrameSetRectOrigin(credits, FramePoint{362, 234}, FramePoint{300, 300});
          uint32_t five = 5;
          FrameSendMessage(credits, 70, &five, nullptr);
        }
      return true;
    case 0x10000107: {
      // The four words were gathered by earlier messages: 0x100001a1 stores 0, 1 and 3, and
      // 0x10000106 stores 2. Both must have arrived for this item, or the window opens with older
      // values. The copy is passed so that the dialog does not read the live state.
      uint32_t upgrade[4] = {v.upgrade[0], v.upgrade[1], v.upgrade[2], v.upgrade[3]};
      GmViewOpenDialog(frame, DLG_INV_UPGRADE, true, (uintptr_t)upgrade);
      return true;
    }
    case 0x100000fe:
    case 0x100000ff: ItemCliContinuePendingUse(); return true;
    case 0x10000091: case 0x10000092: case 0x100000a2: case 0x100000fd: case 0x1000010a: case 0x1000012b:
    case 0x1000019f:
      return true;  // registered, no effect in the view
    default: break;
  }
  if (WordInPointer(msg)) {
    const uint32_t word = DataWord(data);
    switch (msg) {
      case 0x10000007:
        // The word is an agent here and must be turned into a player first; an agent with no
        // player gets no tag. Message 0x10000048 below already carries the player.
        if (uint32_t player = AvGetPlayerId(word))
          GmViewAddPartyTag(frame, player);
        return true;
      case 0x10000048: GmViewAddPartyTag(frame, word); return true;
      case 0x10000021: WalkEnable(word); return true;
      case 0x10000057: GmCamEffectRemoved(word); return true;
      case 0x10000066:
        // Opens the deck builder when statistic 9 has just changed and is now exactly 2, except in
        // mission 212 and in missions with flag 0x40000.
        if (!(v.missionFlags & 0x40000) && v.missionId != 212 && word == 9 && CharCliGetStat(9) == 2)
          GmViewOpenDialog(frame, DLG_DECK_BUILDER, true, 0);
        return true;
      case 0x100000c3: {
        // The district child gets the current mission, territory and language together with the
        // word from the message, in this order.
        uint32_t words[4] = {v.missionId, (uint32_t)MissionCliGetDistrictTerritory(),
                             MissionCliGetDistrictLanguage(), word};
        SendWords(frame, GM_CHILD_DISTRICT, 70, words);
        return true;
      }
      default: return true;
    }
  }
  // The rest carry a payload.
  if (!w) {
    // Below this point w is not null, so the cases read its words without testing it. How many
    // words there are depends on the message, and no length is passed.
    LogMsg(2, "Game view: UI message 0x%x without data refused", msg);
    return true;
  }
  switch (msg) {
    // ---- agent texts, tags and speech ----
    case 0x10000009:
      // The word is a signed value sent as unsigned: 0xffffffff is -1. Followers are told of
      // negative values and not of zero or positive ones.
      if ((int32_t)w[2] < 0)
        if (uint32_t code = GmViewRangeCode(GM_RANGE_FOLLOWERS, w[0]))
          SendWords(frame, code, msg, data);
      return true;
    case 0x1000000c: {
      const CharCliAgentSpeakMsg* speech = static_cast<const CharCliAgentSpeakMsg*>(data);
      // The speech kind picks one of two dialogue queues, and below also the style of the entry.
      // The agent serves as the entry's code.
      const uint32_t              pane   = speech->kind ? GM_CHILD_NPC_DIALOGUE1 : GM_CHILD_NPC_DIALOGUE2;
      FrameId                     queue  = FrameGetChild(frame, (int32_t)pane);
      // Hidden by the player, or not there at all (observers): the line goes
      // to the chat.
      if (GmViewChildIsCustomHidden(pane) || !queue) {
        CharCliChatNamedMsg chat = {11, speech->text, speech->name, speech->agent, 0};
        // The view is itself registered for this message, and its case draws a bubble for channel
        // 11, so a line that has no pane can still show above the speaker.
        FrameBroadcastMessage(0x1000007f, &chat, nullptr);
        return true;
      }
      Enqueue(queue, speech->kind ? 0 : 4096, (int32_t)speech->agent, GmSpeechProc, data);
      return true;
    }
    case 0x1000000d:
    case 0x1000000f:
    case 0x10000011: {
      // All floaters of one agent share a code and the older ones are not removed, so several
      // numbers can rise at the same time.
      const uint32_t code = GmViewRangeCode(GM_RANGE_FLOATERS, w[0]);
      if (!code)
        return true;
      FrameProc proc = msg == 0x1000000d ? AtNumberFloaterProc : msg == 0x1000000f ? AtModelNumberFloaterProc
                                                                                    : AtModelTextFloaterProc;
      if (FrameId child = FrameCreate(frame, 0, (int32_t)code, proc, (uintptr_t)data, nullptr))
        FrameSetLayer(child, -7);
      return true;
    }
    case 0x1000000e:
    case 0x10000010:
    case 0x10000012:
      // The three removal messages do the same: since the code is shared, each takes away all
      // floating texts of the agent, whichever kind created them.
      if (uint32_t code = GmViewRangeCode(GM_RANGE_FLOATERS, w[0]))
        DestroyAll(frame, code);
      return true;
    case 0x10000017: {
      const uint32_t code = GmViewRangeCode(GM_RANGE_SPEECH, w[0]);
      if (!code)
        return true;
      // Unlike floaters, a new monologue replaces the agent's current one.
      Destroy(frame, code);
      if (FrameId child = FrameCreate(frame, 0, (int32_t)code, AtMonologueProc, (uintptr_t)data, nullptr))
        FrameSetLayer(child, -7);
      return true;
    }
    case 0x10000018:
      if (uint32_t code = GmViewRangeCode(GM_RANGE_SPEECH, w[0]))
        DestroyAll(frame, code);
      return true;
    case 0x10000019:
      if (uint32_t code = GmViewRangeCode(GM_RANGE_FOLLOWERS, w[0]))
        FrameCreate(frame, 256, (int32_t)code, AtFollowerProc, (uintptr_t)data, nullptr);
      return true;
    case 0x1000001a:
      if (uint32_t code = GmViewRangeCode(GM_RANGE_FOLLOWERS, w[0]))
        DestroyAll(frame, code);
      return true;
    case 0x1000001b:
      // The child gets the message under the next number, 0x1000001c, not under the one that
      // arrived here.
      if (uint32_t code = GmViewRangeCode(GM_RANGE_FOLLOWERS, w[0]))
        SendWords(frame, code, 0x1000001c, data);
      return true;
    case 0x1000007f: {
      const CharCliChatNamedMsg* line = static_cast<const CharCliChatNamedMsg*>(data);
      // Bubbles are drawn for channels 1 and 11 and are suppressed on a game map whose mission has
      // flag 0x40000. On other maps that flag has no influence.
      if (line->zero == 0 && (line->channel == 1 || line->channel == 11) && !(InGame() && (v.missionFlags & 0x40000)))
        SpeechBubble(frame, line->agent, line->text, 0);
      return true;
    }
    case 0x10000081: {
      const CharCliChatPlayerMsg* line = static_cast<const CharCliChatPlayerMsg*>(data);
      // The player form also accepts channel 3. It names a player, so the agent is looked up
      // first, and the bubble gets flag 1 where the other form gives 0.
      if ((line->channel == 1 || line->channel == 3 || line->channel == 11) && !(InGame() && (v.missionFlags & 0x40000)))
        SpeechBubble(frame, CharCliGetPlayerAgent(line->playerId), line->text, 1);
      return true;
    }

    // ---- notices and popups ----
    case 0x10000001:
      // Features come from the account server.
      if (w[0] >= kAccountFeatures) {
        LogMsg(2, "Game view: account feature %u refused", w[0]);
        return true;
      }
      // Nothing is posted for a feature that maps to no unlock type, or whose state is 0.
      if (const uint32_t type = UiAccountFeatureToUnlockType(w[0]); type != UI_UNLOCK_NONE)
        if (const uint32_t state = UiAccountFeatureGetState(type))
          Post(10, TextEncodeF(1728, TEXT_PARAM_NUM1, state, TEXT_PARAM_SEG1, TextEncode(UiAccountFeatureGetText(type)),
                               0));
      return true;
    case 0x1000003a: {
      // Kinds come from the server.
      if (w[2] > 2) {
        LogMsg(2, "Game view: hero behaviour %u refused", w[2]);
        return true;
      }
      // Indexed by the kind, which the check above limits to 0, 1 or 2. A new kind needs a text
      // here and a higher limit there.
      const uint32_t texts[3] = {56359, 56360, 56361};
      const wchar_t* name     = CharCliGetCharacterName(w[0]);
      Post(11, TextEncodeF(1643, TEXT_PARAM_SEG1, name ? name : TextEncode(3), TEXT_PARAM_SEG1 + 1,
                           TextEncode(texts[w[2]]), 0));
      return true;
    }
    case 0x1000007e: {
      // The message is broadcast with various kinds, among them 5 from the skill messages below;
      // the popup is made for kind 7 alone.
      if (w[0] != 7)
        return true;
      Destroy(frame, GM_CHILD_POPUP_TEXT);
      // The earlier popup's timer is stopped along with it, so that it cannot run out early on the
      // new popup, which gets its own 1.5 seconds.
      FrameKillTimer(frame, 0);
      if (FrameId popup = FrameCreate(frame, 0x24020, GM_CHILD_POPUP_TEXT, GmPopupTextProc, (uintptr_t)data,
                                      L"TxtError")) {
        FrameSetLayer(popup, 1);
        FrameSetTimer(frame, 0, 1.5f);
      }
      PlaySound(230194, 0);
      FrameApplyForm(frame, L"GmView-Popup");
      return true;
    }
    case 0x100000bc:
    case 0x100000be:
    case 0x100000c0:
    case 0x100000c1: {
      // This one kind of unlock needs a nonzero second word; without it there is nothing to show.
      if (msg == 0x100000c0 && !w[1])
        return true;
      FrameId blurb = FrameGetChild(frame, kChildUnlockBlurb);
      if (!blurb) {
        // The creation parameter is passed by address, so it is static. The queue is made at the
        // first unlock and reused by later ones.
        static const uint32_t kQueue1 = 1;
        blurb = FrameCreate(frame, 4096, kChildUnlockBlurb, UiFrameQueueProc, (uintptr_t)&kQueue1, L"UnlockBlurb");
        if (!blurb)
          return true;
      }
      FrameApplyForm(frame, L"GmView-Popup");
      // The four messages map to kinds 0 to 3 in the order of the case labels; the payload goes
      // along unread, for UnlockBlurbProc to interpret by kind.
      const uint32_t kind   = msg == 0x100000bc ? 0 : msg == 0x100000be ? 1 : msg == 0x100000c0 ? 2 : 3;
      GmUnlockCreate unlock = {kind, data};
      Enqueue(blurb, 0, 0, UnlockBlurbProc, &unlock);
      return true;
    }
    case 0x100000a0:
      if (FrameId notify = FrameGetChild(frame, GM_CHILD_NOTIFY_TEXT))
        GmNotifyTextQueue(notify, data);
      return true;
    case 0x100000df: {
      FrameId hints = FrameGetChild(frame, GM_CHILD_HINT);
      if (GmViewChildIsCustomHidden(GM_CHILD_HINT) || !hints)
        return true;
      // Asks the queue whether it already holds a hint with this code, so the same hint is not
      // queued twice. The word is widened as a signed number, the same way as for the dismissal,
      // so that both name the same entry.
      FrameId held = 0;
      FrameSendMessage(hints, UI_QUEUE_MSG_GET, (void*)(intptr_t)(int32_t)w[0], &held);
      // The queue may have been destroyed while it handled the question, so it is checked again
      // before use.
      if (!held && FrameIsValid(hints))
        Enqueue(hints, 0, (int32_t)w[0], GmHintProc, data);
      return true;
    }
    case 0x100000e0:
      if (!GmViewChildIsCustomHidden(GM_CHILD_HINT))
        SendWords(frame, GM_CHILD_HINT, UI_QUEUE_MSG_DISMISS, (void*)(intptr_t)(int32_t)w[0]);
      return true;
    case 0x10000090: SendWords(frame, GM_CHILD_CHAT, 75, data); return true;
    case 0x10000117: Post(7, static_cast<const PartyMsgNotice*>(data)->text); return true;

    // ---- camera and world ----
    case 0x1000006e: {
      const CineCameraQuery* query = static_cast<const CineCameraQuery*>(data);
      // A question answered through pointers in the payload. All three must be set; if one is
      // null, none is written.
      if (query->position && query->lookAt && query->fov) {
        GrPoint3 eye, target;
        float    fov = 0;
        GmCamGetView(&eye, &target, &fov);
        query->position[0] = eye.x, query->position[1] = eye.y, query->position[2] = eye.z;
        query->lookAt[0] = target.x, query->lookAt[1] = target.y, query->lookAt[2] = target.z;
        *query->fov = fov;
      }
      return true;
    }
    case 0x10000008: GmCamOnAgentRemoved(w[0]); return true;
    case 0x10000022: GmCamSetAgent(w[0]); return true;
    case 0x1000006f: GmCamFollowMarker(w[0]); return true;
    // These payload words are floats by their bits, so they go through F and not through a cast.
    case 0x10000070: GmCamShake(F(w[0]), F(w[1])); return true;
    case 0x10000071: GmCamShakeSmooth(F(w[0]), F(w[1]), F(w[2])); return true;
    case 0x10000072: Shake(w, false); return true;
    case 0x10000073: Shake(w, true); return true;
    case 0x10000055:
      // Effects of other agents do not touch the camera. The test for zero matters when no agent
      // is controlled, as an agent of 0 would then match.
      if (w[0] && w[0] == CharCliAgentGetControlled())
        GmCamEffectAdded(GmCamEffect{w[1], 0, w[1]});
      return true;
    case 0x1000001f:
      if (FrameId overlay = FrameCreate(frame, 128, kChildOverlay, GmOverlayProc, (uintptr_t)data, nullptr)) {
        FrameSetLayer(overlay, 1);
        FrameFadeOpacity(overlay, 0.5f, 0.0f, 0.25f, 5);
      }
      return true;

    // ---- targets ----
    case 0x10000020:
      // Runs for each target change, including one to no target, so that the button disappears
      // along with the target.
      TradeButtonForTarget(frame, w[0]);
      if (w[1]) {
        v.flags &= ~GM_VIEW_MOUSE_MOVED;
        AvSetHover(w[0]);
      }
      if (w[5])
        GmCamSetTargetAgent(0);
      if ((v.flags & kViewExamine) && w[0] && MissionCliIsGameMaster())
        Examine(w[0]);
      return true;
    case 0x10000185:
      // An agent sets the bit and becomes the hover agent. Zero just clears the bit and leaves the
      // hover agent as it was.
      if (w[0]) {
        v.flags |= kViewHover;
        AvSetHover(w[0]);
      } else {
        v.flags &= ~kViewHover;
      }
      return true;
    // Answers in place: the sender reads 1 from the first word if the view's actions are switched
    // off, otherwise 0. The payload must be writable.
    case 0x1000019b: const_cast<uint32_t*>(w)[0] = (v.flags & GM_VIEW_ACTIONS_OFF) ? 1 : 0; return true;

    // ---- windows ----
    case 0x10000028:
      Destroy(frame, kChildAnnouncement);
      GmViewOpenDialog(frame, DLG_ANNOUNCEMENT, true, (uintptr_t)data);
      return true;
    case 0x10000040:
      Destroy(frame, kChildInvAccount);
      GmViewOpenDialog(frame, DLG_INV_ACCOUNT, true, (uintptr_t)data);
      return true;
    case 0x10000041: GmViewOpenDialog(frame, DLG_AUTO_TOURN, true, (uintptr_t)data); return true;
    case 0x10000187:
      // The window is opened without a parameter and gets the payload by message 70, so this works
      // both for a new window and for one that is already open.
      if (FrameId tourn = GmViewOpenDialog(frame, DLG_AUTO_TOURN, true, 0))
        FrameSendMessage(tourn, 70, data, nullptr);
      return true;
    case 0x10000042:
      // A board that is already there is left as it is and does not get the new data.
      if (!FrameGetChild(frame, kChildFeatBoard))
        if (FrameId board = GmViewOpenDialog(frame, DLG_FEAT_BOARD, true, 0))
          FrameSendMessage(board, msg, data, nullptr);
      return true;
    case 0x10000052:
      Destroy(frame, kChildSkillCapture);
      GmViewOpenDialog(frame, DLG_SKILL_CAPTURE, true, (uintptr_t)data);
      return true;
    case 0x1000018d: GmViewToggleDialog(frame, DLG_DECK_BUILDER, w[0]); return true;
    case 0x10000190: GmViewOpenDialog(frame, DLG_DYE, true, (uintptr_t)data); return true;
    case 0x1000006d:
      // {flag, name}: a pointer follows the flag, so the payload itself is
      // the dialog's create parameter (the name is copied at creation).
      GmViewOpenDialog(frame, DLG_VOTE, true, (uintptr_t)data);
      return true;
    case 0x100000a3:
      // Dialogs of the previous agent are closed before the new one opens. The agent is remembered
      // last, for 0x1000004f to compare with the target.
      GmViewCloseAgentDialogs(frame);
      GmViewOpenDialog(frame, DLG_SKILL_PLACE, true, (uintptr_t)data);
      v.lastDialogAgent = w[1];
      return true;
    case 0x100000a4: {
      const CharCliDialogTextMsg* line = static_cast<const CharCliDialogTextMsg*>(data);
      // A missing or empty text means that the conversation is over: the window is closed, and the
      // remembered agent stays as it was.
      if (line->text && *line->text) {
        GmViewCloseAgentDialogs(frame);
        GmViewOpenDialog(frame, DLG_NPC_INTERACT, true, (uintptr_t)data);
        v.lastDialogAgent = w[1];
      } else {
        GmViewOpenDialog(frame, DLG_NPC_INTERACT, false, 0);
      }
      return true;
    }
    case 0x100000f2: {
      GmViewCloseAgentDialogs(frame);
      FrameId book = FrameGetChild(frame, kChildBook);
      // The book is created once and then reused; each message hands it the new content.
      if (!book) {
        book = FrameCreate(frame, 32, kChildBook, BookProc, 0, L"Book");
        if (!book)
          return true;
      }
      FrameApplyForm(frame, L"GmView");
      FrameSendMessage(book, 70, data, nullptr);
      return true;
    }
    case 0x100001a3:
      // For the party leader a nonzero word opens the window and zero closes it. Other members are
      // not affected.
      if (PartyCliIsLeader())
        GmViewOpenDialog(frame, DLG_PARTY_BATTLE, w[0] != 0, 0);
      return true;
    case 0x10000197: GmViewHeroCommander(frame, w[0], 0); return true;
    case 0x10000198: GmViewHeroCommander(frame, w[0], 1); return true;
    case 0x10000199: GmViewHeroCommander(frame, w[0], -1); return true;
    case 0x100001aa: GmViewPetCommander(frame, w[0], 0); return true;
    case 0x100001ad: GmViewPetCommander(frame, w[0], 1); return true;
    case 0x100001af: GmViewPetCommander(frame, w[0], -1); return true;
    case 0x100001b4: case 0x100001b5: case 0x100001b6: case 0x100001b7: case 0x100001b8: case 0x100001b9:
      OnTemplate(frame, msg, w);
      return true;
    // The data pointer is itself the frame id, not an address, so w must not be read in this case.
    case 0x10000083: GmViewOnDialogMoved(frame, (FrameId)(uintptr_t)data); return true;
    case 0x100000b3: GmViewOpenVendor(frame, static_cast<const GmVendorRecord*>(data)); return true;

    // ---- parties ----
    case 0x10000112: {
      const uint32_t party = w[0], controlled = CharCliAgentGetControlled();
      for (uint32_t i = 0, n = PartyCliGetPlayerCount(party); i < n; ++i) {
        const PartyPlayer* player = PartyCliGetPlayerEntry(party, i);
        // Skips players without an agent and the own one. The others, if they have a non-empty
        // name, are added to the same list as trade partners, but with 3 where those get 4.
        if (!player || !player->agentId || player->agentId == controlled)
          continue;
        if (const wchar_t* name = CharCliGetPlayerCharName(player->playerId))
          if (*name)
            FriendAdd(name, name, 3);
      }
      // The party window and the hero commander are rebuilt because both show the party that has
      // just changed.
      ReopenPartyWindow(frame);
      GmHeroCommanderRebuild();
      return true;
    }
    case 0x10000129:
      ReopenPartyWindow(frame);
      // Preference 36 remembers whether the observer had the party window open; GmViewOnHudNotify
      // clears it when the last one closes.
      GmViewSetChildShown(frame, GM_CHILD_PARTY_MAIN, PrefGetFlag(36) != 0, GM_SHOW_LOGIC);
      GmViewOpenDialog(frame, DLG_MAP_WINDOW, true, 0);
      return true;
    case 0x10000116:
      if (w[0] == 0 && PartyCliIsLeader())
        Destroy(frame, kChildPartyBattle);
      return true;
    case 0x10000128:
      if (w[0]) {
        // The preference is cleared as well as the window destroyed, so the search window is not
        // recorded as shown.
        PrefSetWindowShown(73, false);
        Destroy(frame, kChildPartySearch);
      }
      return true;
    case 0x1000012e:
      // Outside game maps, with mission flag 0x80000, the main party window is hidden while the
      // word is nonzero and comes back at zero.
      if (!InGame() && (v.missionFlags & 0x80000))
        GmViewSetChildShown(frame, GM_CHILD_PARTY_MAIN, w[0] == 0, GM_SHOW_LOGIC);
      // At zero a leader whose party is entering a mission gets the battle window, unless child 6
      // exists. With child 6 present, its own notification 6 opens that window instead.
      if (w[0] == 0 && PartyCliIsEnteringMission() && !FrameGetChild(frame, 6) && PartyCliIsLeader())
        GmViewOpenDialog(frame, DLG_PARTY_BATTLE, true, 0);
      return true;

    // ---- credits, statistics, score and the customisable children ----
    case 0x10000097:
      if (!FrameGetChild(frame, kChildCreditsRoll))
        if (FrameId credits = FrameCreate(frame, 128, kChildCreditsRoll, GmCreditsProc, 0, nullptr)) {
          FrameSetLayer(credits, -4);
          uint32_t chapter = w[0];
          FrameSendMessage(credits, 70, &chapter, nullptr);
        }
      return true;
    case 0x10000150: case 0x10000151: case 0x10000152: case 0x10000153: case 0x10000154:
      // The first of these messages creates the statistics child, which also receives the message
      // number to tell the five apart. While it exists, further ones are ignored.
      if (!FrameGetChild(frame, kChildStats))
        if (FrameId stats = FrameCreate(frame, 128, kChildStats, GmQuestCompleteProc, 0, nullptr)) {
          FrameSetLayer(stats, 6);
          FrameSendMessage(stats, msg, data, nullptr);
        }
      return true;
    case 0x10000158:
      // An existing summary is updated through message 70; otherwise a new one takes the same
      // payload as its creation parameter.
      if (FrameId summary = FrameGetChild(frame, GM_CHILD_SCORE_SUMMARY)) {
        FrameSendMessage(summary, 70, data, nullptr);
      } else if (FrameId created =
                     FrameCreate(frame, 256, GM_CHILD_SCORE_SUMMARY, GmScoreSummaryProc, (uintptr_t)data, nullptr)) {
        FrameSetLayer(created, 3);
      }
      return true;
    // The payload is the sender's own list, which is filled in place.
    case 0x10000169: GmViewGetCustomHudList(frame, static_cast<GmCustomHudList*>(data)); return true;
    case 0x10000141: {
      GmCustomHudList list;
      GmViewGetCustomHudList(frame, &list);
      // Searches from the last entry to the first, so with duplicates the highest index wins. The
      // test before the decrement makes an empty list skip the loop: a count of 3 visits 2, 1 and
      // 0.
      for (uint32_t i = list.count; i-- > 0;)
        if (list.prefSlots[i] == w[0]) {
          GmViewPlaceCustomHud(frame, i);
          break;
        }
      return true;
    }
    case 0x1000013f: OnPrefFlag(frame, w); return true;

    // ---- items and trade ----
    case 0x10000100: v.inventoryAgent = w[0], v.inventoryBag = w[1]; return true;
    case 0x10000101:
      Destroy(frame, kChildSkillTome);
      // The old window is closed in any case, but a new one opens just for an item that the client
      // still has data for.
      if (ItemCliGetData(w[0])) {
        uint32_t tome[3] = {w[0], w[1], w[2]};
        GmViewOpenDialog(frame, DLG_SKILL_TOME, true, (uintptr_t)tome);
      }
      return true;
    // The words are not stored in the order they arrive: word 2 goes to slot 0. Slot 2 is left for
    // 0x10000106, and 0x10000107 then opens the window with all four.
    case 0x100001a1: v.upgrade[0] = w[2], v.upgrade[1] = w[1], v.upgrade[3] = w[3]; return true;
    case 0x10000106: v.upgrade[2] = w[1]; return true;
    case 0x1000019d:
      // Both come from the sender's records; a missing one is refused.
      if (!w[0] || !w[1]) {
        LogMsg(2, "Game view: item use %u on agent %u refused", w[0], w[1]);
        return true;
      }
      // The message holds {item, agent}, while the call takes the agent first.
      CharCliUseItemOn(w[1], w[0]);
      return true;
    case 0x10000160: OnTradeBegin(frame, w); return true;
    case UI_MSG_FRIEND_CHANGED: OnFriendChanged(static_cast<const FriendChangedMsg*>(data)); return true;
    case UI_MSG_GUILD_MEMBER_CHANGED:
      OnGuildMemberChanged(static_cast<const GuildCliMemberChangedMsg*>(data));
      return true;
    case 0x100001a0: OnTradeRequest(frame, w[0]); return true;

    case 0x10000135: {
      // The searched party may be gone by the time this arrives.
      const PartySearchEntry* party = PartyCliSearchGetEntry(w[0]);
      if (!party) {
        LogMsg(2, "Game view: searched party %u is gone", w[0]);
        return true;
      }
      Post(10, TextEncodeF(57793, TEXT_PARAM_STR1, party->leaderName, 0));
      return true;
    }
    case 0x10000149: {
      CharCliQuestInfo quest = {};
      // A quest that is not known, or that has no name, gives no notice.
      if (CharCliGetQuestInfo(w[0], &quest) && quest.name && *quest.name) {
        const uint32_t record[2] = {0x10000000, 0};
        (void)record;
        // The quest's name is a coded text (the character client refuses an
        // unsound one): nested, not shown as literal characters.
        const wchar_t* text = TextEncodeF(1735, TEXT_PARAM_SEG1, quest.name, 0);
        // The text itself is the payload; the view's own case for this message queues it in the
        // notify text child.
        FrameBroadcastMessage(0x100000a0, const_cast<wchar_t*>(text), nullptr);
      }
      return true;
    }
    case 0x100000d3: {
      const wchar_t* const* names = reinterpret_cast<const wchar_t* const*>(data);
      (void)names;
      // Reads word 39, so the payload must hold at least 40 words. Values above 2 post nothing.
      switch (w[39]) {
        case 0: Post(10, TextEncode(32919)); break;
        case 1: Post(10, TextEncode(1844)); break;
        case 2: Post(10, TextEncode(32920)); break;
        default: break;
      }
      return true;
    }
    case 0x10000015: {
      FrameId monitor = FrameGetChild(frame, kChildAnimMonitor);
      if (!monitor) {
        monitor = FrameCreate(frame, 0, kChildAnimMonitor, GmAnimMonitorProc, 0, L"AnimMonitor");
        if (!monitor)
          return true;
        FrameApplyForm(frame, L"GmView");
      }
      FrameSendMessage(monitor, msg, data, nullptr);
      return true;
    }
    case 0x10000144:
    case 0x10000145:
    case 0x10000146: {
      // Kinds are 0 to 2. Kind 0 gets a centred window; 1 and 2 share a place at the side and
      // differ just in what GmPromotionProc makes of them.
      const uint32_t kind     = msg - 0x10000144;
      FrameId        old      = FrameGetChild(frame, kChildHintWindow);
      const bool     replaced = old != 0;
      if (old)
        FrameDestroy(old);
      GmPromotionCreate promotion = {kind, data};
      FrameId hint = FrameCreate(frame, kind == 0 ? 816 : 800, kChildHintWindow, GmPromotionProc,
                                 (uintptr_t)&promotion, nullptr);
      if (!hint)
        return true;
      FrameSetMouseFlags(hint, 17, 0);
      FrameSubclass(hint, UiCtlHintProc, kind == 0 ? 4 : 5);
      // Fades in when no hint was there before. One that replaces another appears at once, so the
      // window does not blink.
      if (!replaced)
        FrameFadeOpacity(hint, 0.0f, 1.0f, 0.5f, 0);
      const GrPoint2 size = GmViewGetSize();
      const float    root[2] = {size.x, size.y};
      // In a view of 1024 by 768, kind 0 is placed at (337, 320) and the other kinds at (25, 570),
      // all of them 350 by 128.
      if (kind == 0)
        FrameSetRectOrigin(hint, FramePoint{(root[0] - 350) * 0.5f, (root[1] - 128) * 0.5f}, FramePoint{350, 128});
      else
        FrameSetRectOrigin(hint, FramePoint{25, root[1] - 198}, FramePoint{350, 128});
      return true;
    }
    case 0x10000023: case 0x10000024: case 0x10000025: case 0x10000026: case 0x10000027: {
      // Indexed by the message number minus 0x10000023, so the order must follow the case labels:
      // 0x10000025 gives index 2, " used ".
      static const wchar_t* const kWhat[5] = {L" canceled ", L" executed ", L" used ",
                                              L" was interrupted while using ", L" is warming up "};
      const wchar_t* name = AvValidate(w[0]) ? CharCliGetCharacterName(w[0]) : nullptr;
      const ConstSkill* skill = ConstSkillFind(w[1]);
      const wchar_t* text = TextConcatCoded(name ? name : TextEncode(3), TextEncodeF(8, TEXT_PARAM_STR1,
                                                                                     kWhat[msg - 0x10000023], 0));
      if (skill)
        text = TextConcat(text, skill->name);
      struct {
        uint32_t       kind;
        const wchar_t* text;
      } line = {5, text};
      // Sent as kind 5, which the view's own case for this message ignores; it reacts to kind 7.
      FrameBroadcastMessage(0x1000007e, &line, nullptr);
      return true;
    }
    case 0x1000011d:
      // Concerns heroes of the own player. The broadcast goes out while the commander still knows
      // the hero, and the hero is forgotten afterwards.
      if (w[2] == MissionCliGetPlayerId()) {
        uint32_t hero = w[3];
        FrameBroadcastMessage(0x10000197, &hero, nullptr);
        GmHeroCommanderForget(hero);
      }
      return true;
    case 0x10000121: {
      const PartyPlayer* player = static_cast<const PartyMsgPlayer*>(data)->player;
      // Adds another player who has an agent here and a non-empty name, in the same way as the
      // party case above.
      if (player && player->playerId != MissionCliGetPlayerId() && CharCliGetPlayerAgent(player->playerId))
        if (const wchar_t* name = CharCliGetPlayerCharName(player->playerId))
          if (*name)
            FriendAdd(name, name, 3);
      return true;
    }
    case CHAR_UI_ATTRIB_LEFT:
      // Values below 0x10000 are bare words and not addresses, so they must not be read through.
      if (data && reinterpret_cast<uintptr_t>(data) >= 0x10000) {
        const uint32_t* a = static_cast<const uint32_t*>(data);
        SkillListContextUpdateAttribute(a[0], a[1]);
      }
      return true;
    case CHAR_UI_ATTRIB_CHANGED: {
      const CharCliAttribMsg* m = static_cast<const CharCliAttribMsg*>(data);
      if (m && reinterpret_cast<uintptr_t>(data) >= 0x10000 && m->record)
        SkillListContextUpdateAttribute(m->agent, m->record->attrib);
      return true;
    }
    case 0x1000011c: {
      const PartyHero* hero = static_cast<const PartyMsgHero*>(data)->hero;
      if (!hero)
        return true;
      // The skill list is refreshed for heroes of any owner, the commander just for the player's
      // own.
      SkillListContextRefresh(hero->agentId, hero->ownerId);
      if (hero->ownerId == MissionCliGetPlayerId())
        GmHeroCommanderRefresh(hero->heroId);
      return true;
    }
    case 0x10000029: GmMapLabelShowRecord(data); return true;
    case 0x100000e1: {
      const uint32_t pref = VendorBagPrefFlag(w[1]);
      if (pref != VENDOR_PREF_NONE)
        PrefSetFlag(pref, 1);
      return true;
    }
    case 0x10000138: {
      const PartyMsgJoinNotice* notice = static_cast<const PartyMsgJoinNotice*>(data);
      // Shown to the leader alone. The last argument tells whether the notice's code is the one
      // for an allowed join.
      if (PartyCliIsLeader() && notice->second == PARTY_JOIN_NOTICE && notice->text)
        GmViewErrorText(frame, notice->text, notice->code == PARTY_NOTICE_ALLOW);
      return true;
    }
    case 0x100000f4:
      // Preference 48 works as a one-time switch: the first nonzero item clears it, even when the
      // conditions below keep the inventory closed. Item types 6 and 20 do not open it.
      if (w[0] && PrefGetFlag(48)) {
        const ItemCliData* item = ItemCliGetData(w[0]);
        if (v.world == 1 && item && item->type != 6 && item->type != 20)
          if (FrameId inventory = GmViewOpenDialog(frame, DLG_INVENTORY, true, 0))
            FrameSendMessage(inventory, 72, nullptr, nullptr);
        PrefSetFlag(48, 0);
      }
      return true;
    case 0x1000019e:
      // {item, bag, slot, split}: the split dialog is the mouse part's.
      if (w[3])
        GmViewSplitItem(frame, w[0], w[1], w[2]);
      else
        GmItemMove(w[0], w[1], w[2], ItemCliGetQuantity(w[0]));
      return true;
    case 0x100000fb: OnToolUse(frame, w); return true;
    // ---- item icons in the shell's cache ----
    // An item that left a bag {agent, item, ..} or was destroyed {item}: its
    // icon is dropped (fetched again when shown).
    case 0x100000ef:
    case 0x100000f7:
      if (const uint32_t item = msg == 0x100000ef ? w[1] : w[0])
        UiIconForgetItem(item);
      return true;
    // An item's data changed or its files arrived {item}: its icon is made
    // again and its holders are told to fetch it.
    case 0x10000104:
    case 0x10000105:
      if (w[0])
        UiIconInvalidateItem(w[0]);
      return true;

    default:
      // Registered messages without a case end here. They are logged and still reported as
      // handled.
      NotHandled(msg);
      return true;
  }
}

// Routes a child's notification by its code: first the dialog range, then the start menu icons,
// then single children. The meaning of a notification id depends on the child, so 11 quits from
// one child and confirms an item use from another.
void GmViewOnHudNotify(FrameId frame, const FrameNotifyRecord* note) {
  const int32_t code = note->childCode;
  // The upper end is exclusive, here and for the icons below. Dialogs are passed on whole and must
  // not reach the switch.
  if (code >= (int32_t)GM_DIALOG_CODE0 && code < (int32_t)(GM_DIALOG_CODE0 + GM_DIALOGS)) {
    GmViewOnDialogNotify(frame, note);
    return;
  }
  const uint32_t id = note->notifyId;
  if (code >= (int32_t)GM_CHILD_START_MENU_ICON0 && code < (int32_t)(GM_CHILD_START_MENU_ICON0 + GM_START_MENU_ITEMS)) {
    const uint32_t item = (uint32_t)code - GM_CHILD_START_MENU_ICON0;
    // Id 6 activates the item. Ids 9 and 11 replace its icon, and just 11 passes its data on to
    // the rebuilding.
    if (id == 6) {
      GmViewActivateStartMenuItem(frame, item);
    } else if (id == 9 || id == 11) {
      Destroy(frame, (uint32_t)code);
      StartMenuRebuildIcon(frame, item, id == 11 ? note->data : nullptr);
    }
    return;
  }
  const uint32_t* words = static_cast<const uint32_t*>(note->data);
  switch (code) {
    case GM_CHILD_START_MENU_BAR:
      // The bar reports for all of its items, so the item number is in the first word. For id 9
      // the data for the new icon follows it.
      if (id == 10 && words)
        GmViewActivateStartMenuItem(frame, words[0]);
      else if (id == 9 && words)
        StartMenuRebuildIcon(frame, words[0], words + 1);
      return;
    case 6:
      // Nothing happens unless the party is still entering a mission. The leader gets the battle
      // window; the status child is told for all members.
      if (id == 6 && PartyCliIsEnteringMission()) {
        if (PartyCliIsLeader())
          GmViewOpenDialog(frame, DLG_PARTY_BATTLE, true, 0);
        // MissionStatus is a frame queue here, whose message 70 creates an
        // entry from a record: the word would be read as one.
        FrameId status = FrameGetChild(frame, GM_CHILD_MISSION_STATUS);
        if (status && !FrameHasClass(status, UiFrameQueueProc)) {
          uint32_t one = 1;
          FrameSendMessage(status, 70, &one, nullptr);
        }
      }
      return;
    case GM_CHILD_NOTIFY_TEXT:
      // Leaves the program: this ends the event loop, not just the notify text.
      if (id == 11)
        EventQuit();
      return;
    case GM_CHILD_BTN_TRADE:
      if (id == 6) {
        uint32_t target = AvGetTarget();
        // The view receives its own broadcast in the 0x100001a0 case, where OnTradeRequest
        // validates the target again.
        FrameBroadcastMessage(0x100001a0, &target, nullptr);
      }
      return;
    case GM_CHILD_SPLIT_MOVE:
      // The count confirmed: that many go where the drag ended.
      if (id == ITEM_SPLIT_NOTIFY_OK && words) {
        // The split dialog fills this in through the result pointer. The item and the confirmed
        // count come from the notification, the destination bag and slot from the dialog.
        GmItemSplitTarget target = {0, 0};
        FrameSendMessage(note->childId, ITEM_SPLIT_MSG_GET_TARGET, nullptr, &target);
        GmItemMove(words[0], target.bag, target.slot, words[1]);
      }
      return;
    case GM_CHILD_LEVEL_PROGRESS:
      if (id == 6)
        GmViewOpenDialog(frame, DLG_DECK_BUILDER, true, 0);
      return;
    case GM_CHILD_LEAVE:
      if (id == 11)
        FrameBroadcastMessage(0x10000178, nullptr, nullptr);
      return;
    case GM_CHILD_PARTY_SPAWNED:
      // A torn-off window shares the remaining handling with the main one, but must not start a
      // mission selection, so id 8 stops here before the fall-through.
      if (id == 8) {
        LogMsg(2, "Game view: mission selection from a torn-off party window refused");
        return;
      }
      [[fallthrough]];
    case GM_CHILD_PARTY_MAIN:
      if (id == 8 && code == (int32_t)GM_CHILD_PARTY_MAIN) {
        GmViewOpenDialog(frame, DLG_SELECT_MISSION, true, (uintptr_t)note->data);
      } else if (id == 6 && V().observer) {
        // A torn-off window closing lowers the count; the main one hides.
        GmViewState& v = V();
        if (code == (int32_t)GM_CHILD_PARTY_SPAWNED) {
          if (v.spawnedParties)
            --v.spawnedParties;
        } else {
          GmViewSetChildShown(frame, GM_CHILD_PARTY_MAIN, false, GM_SHOW_LOGIC);
        }
        // Also runs when the main window closes, so the preference survives as long as a torn-off
        // window is counted.
        if (!v.spawnedParties)
          PrefSetFlag(36, 0);
      } else if (id == 7) {
        NotHandled(0x46000007);
      }
      return;
    case GM_CHILD_WORLD_MAP:
      if (id == 6)
        GmViewOpenWorldMap(frame, false);
      return;
    case kChildTradePrompt:
    case kChildTradePrompt2:
      // The answer of a box made by Confirm: 11 goes ahead with the item use that was left
      // pending, 9 drops it.
      if (id == 11)
        ItemCliContinuePendingUse();
      else if (id == 9)
        ItemCliCancelPendingUse();
      return;
    default: return;
  }
}
