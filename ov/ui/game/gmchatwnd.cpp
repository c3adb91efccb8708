// The chat window "Chat" of the game view: six tabs bound to comm types, the
// message and whisper name edits, the channel filters, the log and the state
// button; the display states, sending, commands, whispers and inserted text.
// The rules that need no frame are in gmchat.cpp.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/chat/chatcli.h"
#include "ov/comm/commcli.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcsession.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmchatint.h"
#include "ov/ui/game/gmchatwnd.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/ui.h"

namespace {

// Frame messages, key presses and child notifications all reach GmChatProc, which turns them into
// a display state, a tab or a text for one ChatFrame object. SetState is the path by which state
// and tab change: it asks for a plan, applies it to the children and records the new pair at the
// end. Enter in the message edit runs Send, which tries the text as a local command, then as a
// word command, and then sends it as chat. The edits report keys and colour requests upward
// through GmChatEditProc. Create must build the children and the swappable state procedure before
// the first SetState. Handlers can destroy the window, so the code tests FrameIsValid after many
// calls.
enum : int32_t {
  CHILD_BTN_STATE = 0,
  CHILD_EDIT_MESSAGE = 1,
  CHILD_EDIT_NAME = 2,
  CHILD_FILTERS = 3,
  CHILD_LOG = 4,
  CHILD_TABS = 5,
  CHILD_WARNING = 0x1000000,
};

enum : uint32_t {
  KEY_QUOTE = 3,
  KEY_ESCAPE = 9,
  KEY_ENTER = 20,
  KEY_TAB = 22,
  KEY_DOWN = 28,
  KEY_UP = 31,
  KEY_PAD_ENTER = 105,
  KEY_CMD_SLASH = 192,
  KEY_FLAGS_TAB = 0x20,
  KEY_FLAGS_SLASH = 4,

  NOTIFY_DESTROYING = FRAME_NOTIFY_DESTROYING,
  NOTIFY_CHANGED = CTL_EDIT_NOTIFY_CHANGED,
  // This and NOTIFY_KEY are sent by GmChatEditProc with a pointer to one of its local variables,
  // so the receiver may use the data during the call but must not keep it.
  NOTIFY_COLOR = 12,
  NOTIFY_KEY = 13,
  NOTIFY_CLICKED = 6,
  NOTIFY_CHECKED = CTL_BTN_NOTIFY_CHECKED,
  NOTIFY_UNCHECKED = CTL_BTN_NOTIFY_UNCHECKED,

  UI_MSG_CHAT_NAME_SET = 0x1000007D,
  UI_MSG_GUILD_SET = 0x100000C9,
  UI_MSG_GUILD_CLEARED = 0x100000CA,
  UI_MSG_PREF_FLAG_CHANGED = 0x1000013F,
  UI_MSG_CHAT_INSERT = 0x10000189,
  UI_MSG_CHAT_EXAMINE = 0x10000191,
  UI_MSG_CHAT_TOGGLE_EXAMINE = 0x10000192,
  UI_MSG_OPEN_VOTE = 0x1000006D,
  UI_MSG_OPEN_HELP = 0x10000196,

  PREF_VALUE_STATE = 1,
  PREF_VALUE_TAB = 2,
  PREF_FLAG_OUTPOST_HINT = 47,

  TEXT_NAME_PLACEHOLDER = 730,
  TEXT_INSERT_TOO_LONG = 63457,
  TEXT_TITLE = 845,
  // Counts the end character, so at most 255 characters of an edit are read.
  EDIT_BUFFER = 256,
};

// Filter check boxes: comm type and label (observer label).
struct FilterRow {
  // An observer sees observerLabel unless it is CHAT_TEXT_NONE, in which case label serves for
  // both.
  uint32_t commType, label, observerLabel;
};
// The row index is also the check box's child code, and the comm type is looked up through it. Box
// 2, for example, filters comm type 11 and is labelled 720, or 719 for an observer. Reordering the
// rows reorders the boxes.
constexpr FilterRow kFilters[CHAT_TABS] = {
    {3, 718, CHAT_TEXT_NONE}, {9, 717, CHAT_TEXT_NONE},   {11, 720, 719},
    {12, 721, CHAT_TEXT_NONE}, {0, 27504, CHAT_TEXT_NONE}, {6, 716, CHAT_TEXT_NONE},
};

// One object per chat window, kept in the frame's slot from create to destroy. The children are
// not stored here but looked up by code each time, since BuildTabs replaces the tab control while
// the window lives.
struct ChatFrame {
  FrameId           frame = 0;
  // Set by the first text that goes out as chat, which also stores the tab preference; commands
  // handled here leave it false.
  bool              sentOnce = false;
  uint32_t          state = CHAT_STATE_NONE;
  // CHAT_TABS means that no tab is chosen yet, so code that indexes or checks by tab tests for it
  // first.
  uint32_t          tab = CHAT_TABS;
  // The handle of the subclass entry whose procedure SetState exchanges between GmChatCompactProc
  // and GmChatFullProc.
  uint32_t          stateProc = 0;
  // The result of the last message check. While it is not zero, Enter in the message edit does
  // nothing.
  uint32_t          failureFlags = 0;
  // Assumed true until a guild message arrives; BuildTabs reads it to decide which pages are
  // enabled.
  bool              inGuild = true;
  GmChatCharCapture capture;
};

// Null before create has filled the slot and after destroy has cleared it.
ChatFrame* Obj(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<ChatFrame*>(*hdr->param) : nullptr; }

FrameId Child(const ChatFrame* c, int32_t code) { return FrameGetChild(c->frame, code); }

// The edit's text, cut to the buffer.
void EditText(FrameId edit, wchar_t (&out)[EDIT_BUFFER]) {
  out[0] = 0;
  if (edit)
    CtlEditGetText(edit, EDIT_BUFFER, out);
  out[EDIT_BUFFER - 1] = 0;
}

// Counts the text as cut by EditText, so the result is at most 255, and it is 0 for a missing
// edit.
uint32_t EditLength(FrameId edit) {
  wchar_t text[EDIT_BUFFER];
  EditText(edit, text);
  return StrLen(text);
}

// A null text empties the edit, and a missing edit is skipped, so callers can pass the result of
// Child directly.
void SetEditText(FrameId edit, const wchar_t* text) {
  if (edit)
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, const_cast<wchar_t*>(text ? text : L""), nullptr);
}

void FocusAtEnd(FrameId edit) {
  if (!edit)
    return;
  FrameSetFocus(edit);
  // An empty selection behind the last character places the caret there: with "/" in the edit the
  // selection is 1 to 1, and typing continues after the slash.
  const uint32_t n = EditLength(edit);
  CtlEditSetSelection(edit, n, n);
}

// The range test comes before the page lookup because CHAT_TABS is a legal value of the tab field
// but no page code.
bool TabEnabled(const ChatFrame* c, uint32_t tab) {
  FrameId tabs = Child(c, CHILD_TABS);
  return tabs && tab < CHAT_TABS && FrameGetChild(tabs, (int32_t)tab) && CtlPageIsPageEnabled(tabs, (int32_t)tab);
}

// Bit t stands for tab t: with just tabs 0 and 2 enabled the mask is 1 + 4 = 5.
uint32_t EnabledMask(const ChatFrame* c) {
  uint32_t mask = 0;
  for (uint32_t t = 0; t < CHAT_TABS; ++t)
    if (TabEnabled(c, t))
      mask |= 1u << t;
  return mask;
}

// The tab to use: the tab when its page exists and is enabled, else the
// lowest such page.
uint32_t SetTab(const ChatFrame* c, uint32_t tab) {
  const uint32_t chosen = GmChatChooseTab(tab, EnabledMask(c));
  ASSERTMSG(chosen != CHAT_TABS, "chosenTab != CHAT_TABS");
  return chosen;
}

// Checks the message as it would be sent on the given tab, then updates the marks in the edit, the
// stored failure flags and the warning. The tab is a parameter because SetState calls this before
// it has recorded the new tab.
void ValidateInput(ChatFrame* c, uint32_t tab) {
  if (tab >= CHAT_TABS)
    return;
  FrameId edit = Child(c, CHILD_EDIT_MESSAGE);
  if (!edit)
    return;
  wchar_t message[EDIT_BUFFER];
  EditText(edit, message);
  CArray<uint32_t> marks;
  bool             marked = false;
  const uint32_t   flags = GmChatCheckMessage(tab, message, MissionCliIsObserver(), MissionCliGetChatMapFlag(),
                                              GcApiGetTerritory(), &marks, &marked);
  // The record points into the local marks array, which therefore has to live until the message
  // returns. When nothing is marked, an empty list is sent in place of the earlier marks.
  CtlEditHighlights highlights = {marked ? marks.Count() : 0, marked ? marks.Ptr() : nullptr};
  FrameSendMessage(edit, CTL_EDIT_MSG_SET_HIGHLIGHTS, &highlights, nullptr);
  if (!FrameIsValid(c->frame))
    return;
  // The warning is sent again just when the flags change, so typing on with the same failure
  // leaves the tip alone. For CHAT_TEXT_NONE the edit's procedure destroys its tip.
  if (flags != c->failureFlags) {
    c->failureFlags = flags;
    if (FrameId e = Child(c, CHILD_EDIT_MESSAGE))
      CtlSendValue(e, GM_CHAT_EDIT_MSG_WARNING, GmChatWarningText(flags));
  }
}

uint32_t NameLength(const ChatFrame* c) { return EditLength(Child(c, CHILD_EDIT_NAME)); }

// The limit depends on the tab and on the length of the whisper name. The added 1 is for the end
// character, as in the name edit, whose 20 characters are set as 21.
void SetMessageLimit(ChatFrame* c, uint32_t tab) {
  if (FrameId edit = Child(c, CHILD_EDIT_MESSAGE))
    CtlSendValue(edit, CTL_EDIT_MSG_SET_MAX_CHARS, GmChatMessageLimit(tab, NameLength(c)) + 1);
}

// Needed after each change of the name or of the text by code: the limit is set first and the
// message is then checked for the current tab. Without a chosen tab there is no limit to compute.
void UpdateMessageLimit(ChatFrame* c) {
  if (c->tab >= CHAT_TABS)
    return;
  SetMessageLimit(c, c->tab);
  ValidateInput(c, c->tab);
}

// Takes the wanted state and tab while the object still holds the old ones. The plan compares both
// pairs and says what to show, which form to apply and what to store; when it returns false
// nothing is touched. The new pair is recorded last, so an early return on a destroyed frame
// leaves the object unwritten.
void SetState(ChatFrame* c, uint32_t state, uint32_t tab) {
  GmChatStatePlan plan;
  if (!GmChatPlanState(c->state, c->tab, state, tab, GmChatShowsOutpostHint(), &plan))
    return;
  const FrameId frame = c->frame;
  if (FrameId f = Child(c, CHILD_FILTERS))
    FrameShow(f, plan.showFilters);
  if (FrameId f = Child(c, CHILD_EDIT_MESSAGE))
    FrameShow(f, plan.showMessage);
  if (FrameId f = Child(c, CHILD_EDIT_NAME))
    FrameShow(f, plan.showName);
  if (FrameId f = Child(c, CHILD_TABS))
    FrameShow(f, plan.showTabs);
  // The log is shown in every planned state; Create hides it until the first one. The plan decides
  // just between its full and its reduced form.
  if (FrameId log = Child(c, CHILD_LOG)) {
    FrameShow(log, true);
    CtlSendValue(log, GM_CHAT_LOG_MSG_SET_FULL, plan.logFull ? 1 : 0);
    if (!FrameIsValid(frame))
      return;
  }
  // An empty form name means that the layout in use stays.
  if (plan.form[0])
    FrameApplyForm(frame, plan.form);
  // Exchanges the procedure in the slot reserved by Create instead of stacking another subclass on
  // each change.
  FrameSetClassProc(frame, c->stateProc, plan.compact ? GmChatCompactProc : GmChatFullProc, 0);
  FrameInvalidate(frame);
  FrameInvalidateSize(frame);
  if (FrameId btn = Child(c, CHILD_BTN_STATE))
    CtlSendValue(btn, GM_CHAT_BTN_MSG_SET_STATE, state);
  if (FrameId tabs = Child(c, CHILD_TABS))
    CtlSendValue(tabs, GM_CHAT_PAGE_MSG_SET_STATE, state);
  if (FrameId edit = Child(c, CHILD_EDIT_MESSAGE)) {
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_HINT,
                     plan.placeholder == CHAT_TEXT_NONE ? nullptr : const_cast<wchar_t*>(TextEncode(plan.placeholder)),
                     nullptr);
    FrameSendMessage(edit, GM_CHAT_EDIT_MSG_REDRAW, nullptr, nullptr);
  }
  if (!FrameIsValid(frame))
    return;
  // The new tab is passed explicitly because c->tab is still the old one here. The limit belongs
  // to the tab, so both it and the check must be renewed even if the text did not change.
  SetMessageLimit(c, tab);
  ValidateInput(c, tab);
  if (plan.selectPage)
    if (FrameId tabs = Child(c, CHILD_TABS))
      CtlSendValue(tabs, CTL_PAGE_MSG_SELECT, tab);
  if (plan.storeState)
    PrefSetValue(PREF_VALUE_STATE, state);
  if (plan.storeTab)
    PrefSetValue(PREF_VALUE_TAB, tab);
  c->state = state;
  c->tab = tab;
}

// Just works out the state that typing leads to; the caller passes it to SetState.
uint32_t TypingState(const ChatFrame* c) { return GmChatNextState(c->state, CHAT_EVENT_TYPE); }

// Replaces the whole tab control, since captions and enabled pages depend on observing and guild
// membership. The selected page and the visibility are read from the old control before it is
// destroyed and are given to the new one. During Create the state is still CHAT_STATE_NONE, so the
// last step is left to Create's own SetState.
void BuildTabs(ChatFrame* c) {
  int32_t page = CHAT_TABS;
  bool    shown = true;
  if (FrameId old = Child(c, CHILD_TABS)) {
    FrameSendMessage(old, CTL_PAGE_MSG_GET_CURRENT, nullptr, &page);
    shown = FrameIsShown(old);
    FrameDestroy(old);
  }
  FrameId tabs = FrameCreate(c->frame, 0, CHILD_TABS, GmChatPageProc, 0, L"Tabs");
  if (!tabs)
    return;
  FrameSetLayer(tabs, -1);
  FrameApplyForm(c->frame, L"GmChat");
  const bool observing = MissionCliIsObserver();
  const uint32_t enabled = GmChatTabEnabledMask(observing, c->inGuild);
  for (const GmChatTabRow& row : kGmChatTabRows) {
    const uint32_t caption = observing && row.observerCaption != CHAT_TEXT_NONE ? row.observerCaption : row.caption;
    CtlPageAddPage(tabs, TextEncode(caption), 0, (int32_t)row.page, nullptr, 0);
    // A page that may not be used is still added and then disabled, so every row keeps its page
    // code.
    if (!(enabled & (1u << row.page)))
      CtlSendValue(tabs, CTL_PAGE_MSG_DISABLE_PAGE, row.page);
  }
  // The earlier page is selected again only if it is still enabled. With page 1 and an enabled
  // mask of 5, bit 1 is clear and the selection is skipped.
  if (page >= 0 && page < (int32_t)CHAT_TABS && (enabled & (1u << page)))
    CtlSendValue(tabs, CTL_PAGE_MSG_SELECT, (uint32_t)page);
  FrameShow(tabs, shown);
  if (c->state != CHAT_STATE_NONE) {
    // The page control is new: the current tab's page is selected again.
    const uint32_t tab = SetTab(c, c->tab);
    const uint32_t state = c->state;
    // Forgetting the tab makes the following call differ from the recorded pair. With the same
    // state and tab on both sides, the plan could find nothing to do and the new control would
    // miss its state and page.
    c->tab = CHAT_TABS;
    SetState(c, state, tab);
  }
}

// Switches to the whisper tab, empties the message and picks the name: the given one, else what
// the name edit holds, else the last whispered name. The focus goes to the message when there is a
// name and to the name edit otherwise. The result is false for a disabled tab, else whether the
// focus could be set.
bool OpenWhisper(ChatFrame* c, const wchar_t* name) {
  if (!TabEnabled(c, CHAT_TAB_WHISPER))
    return false;
  SetState(c, TypingState(c), CHAT_TAB_WHISPER);
  SetEditText(Child(c, CHILD_EDIT_MESSAGE), L"");
  FrameId nameEdit = Child(c, CHILD_EDIT_NAME);
  FrameId message = Child(c, CHILD_EDIT_MESSAGE);
  if (name && name[0]) {
    // Another player's text: cut to the edit's 20 characters.
    wchar_t cut[CHAT_NAME_CHARS + 1];
    GmChatWhisperName(name, cut);
    SetEditText(nameEdit, cut);
    // A longer name leaves less or more room by the tab's rule, so the limit is renewed before the
    // player can type.
    UpdateMessageLimit(c);
    return FrameSetFocus(message);
  }
  if (!EditLength(nameEdit)) {
    const wchar_t* last = ChatEditGetLastWhisperName();
    if (last && last[0]) {
      SetEditText(nameEdit, last);
      UpdateMessageLimit(c);
      return FrameSetFocus(message);
    }
    return FrameSetFocus(nameEdit);
  }
  return FrameSetFocus(message);
}

// Choosing a tab by key empties the message, unlike a click on a tab, which keeps it. The whisper
// tab goes through OpenWhisper because a name has to be found as well.
void SelectTabByKey(ChatFrame* c, uint32_t tab) {
  if (!TabEnabled(c, tab))
    return;
  if (tab == CHAT_TAB_WHISPER) {
    OpenWhisper(c, nullptr);
    return;
  }
  SetState(c, TypingState(c), tab);
  FrameId edit = Child(c, CHILD_EDIT_MESSAGE);
  SetEditText(edit, L"");
  FrameSetFocus(edit);
}

// Spaces after the token are skipped by the lookup; the argument is what
// follows.
bool RunLocalCommand(const wchar_t* text) {
  // False means "not handled", and Send then goes on with the same text. Players who are not game
  // masters therefore have these words treated like any other text.
  if (!MissionCliIsGameMaster())
    return false;
  const wchar_t* argument = nullptr;
  switch (GmChatLookupLocal(text, &argument)) {
    case CHAT_LOCAL_EXAMINE:
      // Needs a manual target and no argument; otherwise the text is passed on as not handled.
      if (!AvGetManualTarget() || (argument && argument[0]))
        return false;
      FrameBroadcastMessage(UI_MSG_CHAT_EXAMINE, nullptr, nullptr);
      return true;
    case CHAT_LOCAL_TOGGLE_EXAMINE:
      FrameBroadcastMessage(UI_MSG_CHAT_TOGGLE_EXAMINE, nullptr, nullptr);
      return true;
    case CHAT_LOCAL_DUMP:
      ChatLogDump();
      return true;
    default:
      return false;
  }
}

// The data of UI_MSG_OPEN_VOTE. The name points into a local buffer of RunWordCommand and is valid
// during the broadcast only.
struct VoteRecord {
  uint32_t       agent;
  const wchar_t* name;
};

// Follows the same rule as RunLocalCommand: true keeps the text from being sent as chat, false
// lets it go out.
bool RunWordCommand(ChatFrame* c, const wchar_t* text) {
  const wchar_t* argument = nullptr;
  switch (GmChatLookupWord(text, &argument)) {
    case CHAT_WORD_WIKI: {
      wchar_t address[CHAT_URL_CHARS];
      // A search address that does not fit opens nothing, yet the command still counts as handled,
      // so the typed line does not appear in the chat.
      if (GmChatWikiAddress(argument, address))
        UiOpenUrlW(address);
      return true;
    }
    case CHAT_WORD_REPORT: {
      wchar_t name[EDIT_BUFFER];
      EditText(Child(c, CHILD_EDIT_NAME), name);
      // The report takes its name from the name edit, so it works just on the whisper tab, with a
      // name there and no argument. In other cases the text is treated as ordinary chat.
      if ((argument && argument[0]) || c->tab != CHAT_TAB_WHISPER || !name[0])
        return false;
      VoteRecord vote = {0, name};
      FrameBroadcastMessage(UI_MSG_OPEN_VOTE, &vote, nullptr);
      return true;
    }
    case CHAT_WORD_HELP:
      FrameBroadcastMessage(UI_MSG_OPEN_HELP, nullptr, nullptr);
      return true;
    default:
      return false;
  }
}

// Works with two texts: the message as typed, used for the history and the command lookups, and
// the full text built from tab, message and name, which is what goes out. An empty message, or a
// full text without content, ends here before the history is touched. The caller clears the edit
// afterwards.
void Send(ChatFrame* c) {
  wchar_t message[EDIT_BUFFER], name[EDIT_BUFFER];
  EditText(Child(c, CHILD_EDIT_MESSAGE), message);
  EditText(Child(c, CHILD_EDIT_NAME), name);
  CArray<wchar_t> full;
  GmChatBuildTextFrom(c->tab, message, name, &full);
  if (!message[0] || !GmChatHasContent(full.Ptr()))
    return;
  ChatEditAddHistory(message);
  if (!RunLocalCommand(message) && !RunWordCommand(c, message)) {
    // The current target goes along only with a text that starts with a slash while a manual
    // target exists; for other texts it is 0.
    const uint32_t target = message[0] == L'/' && AvGetManualTarget() ? AvGetTarget() : 0;
    if (!c->sentOnce) {
      PrefSetValue(PREF_VALUE_TAB, c->tab);
      c->sentOnce = true;
    }
    CommCliSendChat(full.Ptr(), target);
  }
  if (!FrameIsValid(c->frame))
    return;
  // The outpost hint ends with the first text handled here, even if that was a command: the flag
  // is cleared and the hint removed from the edit.
  if (GmChatShowsOutpostHint()) {
    PrefSetFlag(PREF_FLAG_OUTPOST_HINT, 0);
    if (FrameId edit = Child(c, CHILD_EDIT_MESSAGE))
      FrameSendMessage(edit, CTL_EDIT_MSG_SET_HINT, nullptr, nullptr);
  }
}

void DropFocus() { FrameSetFocus(0); }

// Shared by the Escape key, by Enter after sending and by Enter in an empty name edit. Only the
// message edit's calls empty the message and rewind the history; leaving the name edit keeps the
// text.
void Escape(ChatFrame* c, bool emptyMessage) {
  if (emptyMessage) {
    SetEditText(Child(c, CHILD_EDIT_MESSAGE), L"");
    ChatEditHistoryReset();
  }
  DropFocus();
  SetState(c, GmChatNextState(c->state, CHAT_EVENT_ESCAPE), c->tab);
}

// GmChatKeyGetTab maps key to tab, and this searches it backwards for the key to register. Both
// Create and ReleaseCapture need it.
void RegisterKeys(FrameId frame) {
  for (uint32_t t = CHAT_TABS; t-- > 0;) {
    uint32_t key = 0;
    // Stops at the first code that belongs to the tab. Code 0 doubles as "not found", so it cannot
    // serve as a tab key.
    for (uint32_t k = 0; k < 128 && !key; ++k)
      if (GmChatKeyGetTab(k) == t)
        key = k;
    ASSERTMSG(key || t == CHAT_TABS, "KEYS != tabHotKey");
    FrameRegisterKey(frame, key, KEY_FLAGS_TAB);
  }
  FrameRegisterKey(frame, KEY_CMD_SLASH, KEY_FLAGS_SLASH);
}

// Shift and a tab key in an empty edit choose the tab; the designator the
// same press types is captured and dropped.
void OtherKey(ChatFrame* c, FrameId edit, const FrameKeyRecord& key) {
  // CHAT_TABS means that the press is no tab choice. The edit must be empty, so that such a
  // character can still be typed inside a message.
  const uint32_t tab = GmChatShiftTabKey(EditLength(edit) == 0, key.key, key.modifiers);
  if (tab == CHAT_TABS)
    return;
  SelectTabByKey(c, tab);
  if (!FrameIsValid(c->frame))
    return;
  // Armed after the tab change, for the key just pressed. The window now receives the character
  // itself, and GmChatProc ends the capture on the character or on the key's release.
  c->capture.Arm(key.key);
  FrameRegisterChars(c->frame, 5);
}

void ReleaseCapture(ChatFrame* c) {
  // The character registration goes with the keys; the hot keys come back.
  FrameUnregisterAllKeys(c->frame);
  RegisterKeys(c->frame);
}

void MessageKey(ChatFrame* c, FrameId edit, const FrameKeyRecord& key) {
  switch (key.key) {
    case KEY_ESCAPE:
      Escape(c, true);
      return;
    case KEY_ENTER:
    case KEY_PAD_ENTER:
      // A message that failed the check stays in the edit with its warning.
      if (c->failureFlags)
        return;
      Send(c);
      // Sending can run a command that destroys the window, so it is tested before Escape uses its
      // children.
      if (FrameIsValid(c->frame))
        Escape(c, true);
      return;
    case KEY_TAB:
      FrameSetFocus(Child(c, CHILD_EDIT_NAME));
      return;
    case KEY_DOWN:
    case KEY_UP: {
      // Up walks to older lines and down to newer ones. Null leaves the edit as it is.
      const wchar_t* line = key.key == KEY_UP ? ChatEditHistoryOlder() : ChatEditHistoryNewer();
      if (line) {
        SetEditText(edit, line);
        FocusAtEnd(edit);
        ValidateInput(c, c->tab);
      }
      return;
    }
    default:
      OtherKey(c, edit, key);
  }
}

// Enter moves on to the message once a name is present. With an empty name it leaves the chat
// without clearing the message.
void NameKey(ChatFrame* c, FrameId edit, const FrameKeyRecord& key) {
  switch (key.key) {
    case KEY_ESCAPE:
      Escape(c, false);
      return;
    case KEY_ENTER:
    case KEY_PAD_ENTER:
      if (EditLength(edit))
        FrameSetFocus(Child(c, CHILD_EDIT_MESSAGE));
      else
        Escape(c, false);
      return;
    case KEY_TAB:
      FrameSetFocus(Child(c, CHILD_EDIT_MESSAGE));
      return;
    default:
      OtherKey(c, edit, key);
  }
}

// Runs while the edit is being destroyed and saves its text and whether it had the focus. Create
// reads both back when the next chat window is made.
void StoreFragment(FrameId edit, bool message) {
  wchar_t text[EDIT_BUFFER];
  EditText(edit, text);
  const uint32_t focus = FrameGetFocus() == edit ? 1 : 0;
  if (message)
    ChatEditSetMessageFragment(text, focus);
  else
    ChatEditSetWhisperFragment(text, focus);
}

void OnNotify(ChatFrame* c, const FrameNotifyRecord* note) {
  switch (note->childCode) {
    case CHILD_BTN_STATE:
      if (note->notifyId == NOTIFY_CLICKED) {
        // The button needs a current state to work out the next one, and Create sets it before the
        // player can click.
        ASSERTMSG(c->state != CHAT_STATE_NONE, "No valid case for switch variable 'm_state'");
        SetState(c, GmChatNextState(c->state, CHAT_EVENT_SWITCH_BUTTON), c->tab);
      }
      return;
    case CHILD_EDIT_MESSAGE:
      switch (note->notifyId) {
        case NOTIFY_DESTROYING:
          StoreFragment(note->childId, true);
          return;
        case NOTIFY_CHANGED:
          ValidateInput(c, c->tab);
          return;
        // The answer is written back through the notification's data pointer. Before a tab is
        // chosen the colour of tab 0 is used, because CHAT_TABS is out of range.
        case NOTIFY_COLOR: {
          if (!note->data)
            return;
          wchar_t message[EDIT_BUFFER];
          EditText(note->childId, message);
          *static_cast<uint32_t*>(note->data) = GmChatEditColor(c->tab < CHAT_TABS ? c->tab : 0, message,
                                                                c->failureFlags);
          return;
        }
        case NOTIFY_KEY:
          if (note->data)
            MessageKey(c, note->childId, *static_cast<const FrameKeyRecord*>(note->data));
          return;
        default:
          return;
      }
    case CHILD_EDIT_NAME:
      switch (note->notifyId) {
        case NOTIFY_DESTROYING:
          StoreFragment(note->childId, false);
          return;
        case NOTIFY_CHANGED:
          // The name's length counts against the message limit, so each change of the name renews
          // it.
          UpdateMessageLimit(c);
          return;
        case NOTIFY_KEY:
          if (note->data)
            NameKey(c, note->childId, *static_cast<const FrameKeyRecord*>(note->data));
          return;
        default:
          return;
      }
    case CHILD_LOG:
      if (note->notifyId == GM_CHAT_LOG_NOTIFY_WHISPER)
        OpenWhisper(c, static_cast<const wchar_t*>(note->data));
      return;
    case CHILD_TABS:
      if (note->notifyId == CTL_PAGE_NOTIFY_SELECTED) {
        const uint32_t page = note->value;
        ASSERTMSG(page < CHAT_TABS, "pageCode < CHAT_TABS");
        // A selected page changes the tab and keeps the display state. The typed message stays.
        SetState(c, c->state, page);
        if (!FrameIsValid(c->frame))
          return;
        FrameId name = Child(c, CHILD_EDIT_NAME);
        if (page == CHAT_TAB_WHISPER && !EditLength(name))
          FrameSetFocus(name);
        else
          FrameSetFocus(Child(c, CHILD_EDIT_MESSAGE));
      }
      return;
    default:
      return;
  }
}

// Appends the text to the message, opening a collapsed window first. It is inserted whole or not
// at all: if it does not fit, the edit stays unchanged and a notice is posted to the chat.
void InsertText(ChatFrame* c, const wchar_t* text) {
  if (!text)
    return;
  if (c->state == CHAT_STATE_COLLAPSED)
    SetState(c, GmChatNextState(c->state, CHAT_EVENT_INSERT), c->tab);
  FrameId edit = Child(c, CHILD_EDIT_MESSAGE);
  wchar_t message[EDIT_BUFFER];
  EditText(edit, message);
  const uint32_t n = StrLen(message), add = StrLen(text);
  if (c->tab >= CHAT_TABS || !GmChatInsertFits(c->tab, n, NameLength(c), add)) {
    CommCliPostCoded(7, TextEncode(TEXT_INSERT_TOO_LONG));
    return;
  }
  // Joined with its own end character: a message of 5 and an insertion of 3 give 9 entries.
  CArray<wchar_t> joined;
  joined.Add(n, message);
  joined.Add(add, text);
  joined.Add(0);
  SetEditText(edit, joined.Ptr());
  UpdateMessageLimit(c);
}

// The order matters: children, kept texts, tabs, state procedure, first state, then keys and
// messages. The tab choice reads the name edit, so the kept name has to be in place by then, and
// SetState needs the tabs as well as c->stateProc.
void Create(ChatFrame* c) {
  const FrameId frame = c->frame;
  FrameCreate(frame, 0x10000, CHILD_BTN_STATE, GmChatBtnProc, 0, L"BtnStateSwitch");
  FrameId message = FrameCreate(frame, 0x2020000, CHILD_EDIT_MESSAGE, UiCtlEditProc, 0, L"EditMessage");
  FrameId name = FrameCreate(frame, 0x492E000, CHILD_EDIT_NAME, UiCtlAutoCompleteProc, 0, L"EditName");
  FrameCreate(frame, 0, CHILD_FILTERS, GmChatFiltersProc, 0, L"Filters");
  FrameId log = FrameCreate(frame, 0, CHILD_LOG, GmChatLogProc, 0, L"Log");
  if (!FrameIsValid(frame))
    return;
  // Subclassing both edits lets GmChatEditProc see their keys before the edit does and pass them
  // to this window.
  if (message)
    FrameSubclass(message, GmChatEditProc, 0);
  if (name) {
    FrameSubclass(name, GmChatEditProc, 0);
    CtlSendValue(name, CTL_EDIT_MSG_SET_MAX_CHARS, CHAT_NAME_CHARS + 1);
    FrameSendMessage(name, CTL_EDIT_MSG_SET_HINT, const_cast<wchar_t*>(TextEncode(TEXT_NAME_PLACEHOLDER)), nullptr);
  }
  if (log) {
    FrameSetLayer(log, -1);
    FrameShow(log, false);
  }
  FrameApplyForm(frame, L"GmChat");

  CArray<wchar_t> fragment;
  uint32_t        hadFocus = 0;
  ChatEditGetMessageFragment(&fragment, &hadFocus);
  // The count is tested before the first character because an untouched fragment can be empty. An
  // end character is added since the edit takes a plain string.
  if (fragment.Count() && fragment[0]) {
    fragment.Add(0);
    SetEditText(message, fragment.Ptr());
    if (hadFocus)
      FocusAtEnd(message);
  }
  // The same array is used again, so the message must be removed before the whisper name is read.
  fragment.Clear();
  hadFocus = 0;
  ChatEditGetWhisperFragment(&fragment, &hadFocus);
  if (fragment.Count() && fragment[0]) {
    fragment.Add(0);
    // A name kept from an earlier window is cut to the edit's bound too.
    wchar_t cut[CHAT_NAME_CHARS + 1];
    GmChatWhisperName(fragment.Ptr(), cut);
    SetEditText(name, cut);
    if (hadFocus)
      FocusAtEnd(name);
  } else if (const wchar_t* last = ChatEditGetLastWhisperName()) {
    if (last[0]) {
      wchar_t cut[CHAT_NAME_CHARS + 1];
      GmChatWhisperName(last, cut);
      SetEditText(name, cut);
    }
  }

  BuildTabs(c);
  if (!FrameIsValid(frame))
    return;
  FrameSubclass(frame, UiCtlPanelProc, UI_PANEL_DARK);
  // An entry without a procedure, kept for SetState, which puts the compact or the full one into
  // it.
  c->stateProc = FrameSubclass(frame, nullptr, 0);

  // A stored value beyond the last state, CHAT_STATE_TYPING, falls back to collapsed.
  uint32_t state = PrefGetValue(PREF_VALUE_STATE);
  if (state > CHAT_STATE_TYPING)
    state = CHAT_STATE_COLLAPSED;
  uint32_t tab = PrefGetValue(PREF_VALUE_TAB);
  // Falls back to tab 0 for a stored value out of range, and for whisper when no name could be
  // restored. SetTab then moves on if that page is not enabled.
  if (tab >= CHAT_TABS || (tab == CHAT_TAB_WHISPER && !EditLength(name)))
    tab = 0;
  tab = SetTab(c, tab);
  // The hint is shown in the message edit, so a window that would start collapsed starts in the
  // typing state.
  if (state == CHAT_STATE_COLLAPSED && GmChatShowsOutpostHint())
    state = CHAT_STATE_TYPING;
  SetState(c, state, tab);

  CArray<wchar_t> names;
  ChatEditGetNames(&names);
  if (name) {
    // With no names an empty string and a count of 0 are passed instead of the array's pointer.
    CtlEditCandidates candidates = {names.Count() ? names.Ptr() : L"", 0, names.Count()};
    FrameSendMessage(name, CTL_EDIT_MSG_SET_CANDIDATES, &candidates, nullptr);
  }
  RegisterKeys(frame);
  FrameRegisterMessage(frame, UI_MSG_CHAT_NAME_SET);
  FrameRegisterMessage(frame, UI_MSG_GUILD_SET);
  FrameRegisterMessage(frame, UI_MSG_GUILD_CLEARED);
  FrameRegisterMessage(frame, UI_MSG_PREF_FLAG_CHANGED);
  FrameRegisterMessage(frame, UI_MSG_CHAT_INSERT);
}

}  // namespace

// Handled in two steps: the first switch takes messages that may come without an object, and the
// second can rely on one. Messages before create or after destroy go to the next procedure.
int GmChatProc(const FrameMsgHdr* hdr, void* data, void* result) {
  ChatFrame* c = Obj(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CHAR:
      // The character a tab key's press typed; the capture ends with it.
      if (c && c->capture.OnChar())
        ReleaseCapture(c);
      // The character is consumed whether or not a capture was active, so it does not reach the
      // next procedure.
      return 1;
    case FRAME_MSG_KEY_UP:
      if (c && data && c->capture.OnKeyUp(static_cast<const FrameKeyRecord*>(data)->key))
        ReleaseCapture(c);
      return FrameCallNextProc(hdr, data, result);
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!c, "!obj");
      // The object is put into the slot before Create runs, because children made there can
      // already notify this procedure.
      c = new ChatFrame;
      c->frame = hdr->frameId;
      *hdr->param = reinterpret_cast<uintptr_t>(c);
      FrameSetTitle(hdr->frameId, TextEncode(TEXT_TITLE));
      Create(c);
      return 0;
    }
    case FRAME_MSG_DESTROY:
      delete c;
      *hdr->param = 0;
      return 0;
    default:
      break;
  }
  if (!c)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case FRAME_MSG_KEY_DOWN: {
      if (!data)
        return 1;
      const uint32_t key = static_cast<const FrameKeyRecord*>(data)->key;
      const uint32_t tab = GmChatKeyGetTab(key);
      if (tab != CHAT_TABS) {
        SelectTabByKey(c, tab);
      } else if (key == KEY_CMD_SLASH) {
        // Opens the typing state first, then replaces the message with a slash and puts the caret
        // behind it, ready for a command.
        SetState(c, TypingState(c), c->tab);
        FrameId edit = Child(c, CHILD_EDIT_MESSAGE);
        SetEditText(edit, L"/");
        FocusAtEnd(edit);
      }
      return 1;
    }
    case FRAME_MSG_CHILD_NOTIFY:
      OnNotify(c, static_cast<const FrameNotifyRecord*>(data));
      return 1;
    // The window asks for all the space it is offered.
    case FRAME_MSG_MEASURE: {
      const FrameMeasureRecord* m = static_cast<const FrameMeasureRecord*>(data);
      m->size[0] = m->availWidth;
      m->size[1] = m->availHeight;
      return 1;
    }
    case GM_CHAT_MSG_COLLAPSE:
      SetState(c, GmChatNextState(c->state, CHAT_EVENT_COLLAPSE), c->tab);
      return 1;
    // A visible name edit without a name comes first; otherwise the message edit gets the focus,
    // if it is shown.
    case GM_CHAT_MSG_FOCUS: {
      FrameId name = Child(c, CHILD_EDIT_NAME);
      FrameId message = Child(c, CHILD_EDIT_MESSAGE);
      if (name && FrameIsShown(name) && !EditLength(name))
        FrameSetFocus(name);
      else if (message && FrameIsShown(message))
        FrameSetFocus(message);
      return 1;
    }
    case GM_CHAT_MSG_IS_COLLAPSED:
      if (result)
        *static_cast<uint32_t*>(result) = c->state == CHAT_STATE_COLLAPSED;
      return 1;
    // Acts only on a collapsed window, so one already open in another state is not switched.
    case GM_CHAT_MSG_OPEN_FULL:
      if (c->state == CHAT_STATE_COLLAPSED)
        SetState(c, CHAT_STATE_FULL, c->tab);
      return 1;
    case GM_CHAT_MSG_OPEN_TYPING:
      if (c->state == CHAT_STATE_COLLAPSED)
        SetState(c, CHAT_STATE_TYPING, c->tab);
      return 1;
    case GM_CHAT_MSG_WHISPER: {
      const bool opened = OpenWhisper(c, static_cast<const wchar_t*>(data));
      if (result)
        *static_cast<uint32_t*>(result) = opened;
      return 1;
    }
    case UI_MSG_CHAT_NAME_SET:
      if (FrameId name = Child(c, CHILD_EDIT_NAME)) {
        const CArray<wchar_t>* names = static_cast<const CArray<wchar_t>*>(data);
        CtlEditCandidates      candidates = {names && names->Count() ? names->Ptr() : L"", 0,
                                             names ? names->Count() : 0};
        FrameSendMessage(name, CTL_EDIT_MSG_SET_CANDIDATES, &candidates, nullptr);
      }
      return 1;
    case UI_MSG_GUILD_SET:
    case UI_MSG_GUILD_CLEARED:
      // Set before BuildTabs, which reads it to enable or disable pages.
      c->inGuild = hdr->msgId == UI_MSG_GUILD_SET;
      BuildTabs(c);
      return 1;
    case UI_MSG_PREF_FLAG_CHANGED: {
      // Missing data counts as flag 0, which rebuilds nothing. Flags 4 and 7 to 10 do rebuild the
      // tabs; 6 or 11, for example, do not.
      const uint32_t flag = data ? *static_cast<const uint32_t*>(data) : 0;
      if (flag == 4 || (flag >= 7 && flag <= 10))
        BuildTabs(c);
      return 1;
    }
    case UI_MSG_CHAT_INSERT:
      InsertText(c, static_cast<const wchar_t*>(data));
      return 1;
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

// ---------------------------------------------------------------------------
// The edits, their warning, the filters and the state procedures.

int GmChatEditProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Sits in front of both edits. Keys and colour requests go to the chat window first, and what it
  // does not settle continues to the edit itself.
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_KEY_DOWN:
      if (data) {
        // The window gets a copy, and the key still goes to the edit afterwards unless the edit
        // was destroyed by the handling.
        FrameKeyRecord key = *static_cast<const FrameKeyRecord*>(data);
        FrameNotify(frame, NOTIFY_KEY, 0, &key);
        if (!FrameIsValid(frame))
          return 1;
      }
      return FrameCallNextProc(hdr, data, result);
    case CTL_EDIT_MSG_DRAW_TEXT: {
      // Stays 0 if the window gives no colour, as for the name edit, and the next procedure then
      // draws the text. With a colour the text is drawn here instead.
      uint32_t color = 0;
      FrameNotify(frame, NOTIFY_COLOR, 0, &color);
      if (!FrameIsValid(frame))
        return 1;
      if (!color || !data)
        return FrameCallNextProc(hdr, data, result);
      const FrameTextMessage* text = static_cast<const FrameTextMessage*>(data);
      FrameAddText(frame, text->text, text->length, text->rect, text->words[0], FRAME_TEXT_STYLE_DEFAULT, 0, color,
                   nullptr, nullptr, CTLTEXT_LAYER);
      return 1;
    }
    case GM_CHAT_EDIT_MSG_REDRAW:
      FrameInvalidate(frame);
      return 1;
    case GM_CHAT_EDIT_MSG_WARNING: {
      // The text id is the pointer value itself. An existing tip gets the new text, so at most one
      // warning hangs on the edit.
      const uint32_t textId = (uint32_t)(uintptr_t)data;
      FrameId        tip = FrameGetChild(frame, CHILD_WARNING);
      if (textId == CHAT_TEXT_NONE) {
        if (tip)
          FrameDestroy(tip);
        return 1;
      }
      if (!tip)
        tip = FrameCreate(frame, 0x120, CHILD_WARNING, GmChatTipProc, 0, nullptr);
      if (tip)
        CtlTextMlSetCodedText(tip, TextEncode(textId));
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      // The edit arranges itself first; the tip is placed afterwards from the finished client
      // size.
      const int rc = FrameCallNextProc(hdr, data, result);
      FrameId    tip = FrameGetChild(frame, CHILD_WARNING);
      if (!tip || !data)
        return rc;
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      FramePoint                size;
      FrameMeasureUnbounded(&size, tip);
      // The warning goes to the side of the edit that faces the screen's
      // centre.
      MathRect rect, root;
      FrameGetRect(&rect, frame);
      FrameGetRect(&root, 0);
      const float cx = (rect.x0 + rect.x1) / 2, cy = (rect.y0 + rect.y1) / 2;
      const float rx = (root.x0 + root.x1) / 2, ry = (root.y0 + root.y1) / 2;
      // Positions are relative to the edit. With the edit's centre at 200 and the screen's at 500
      // the tip starts at the client width; with the centre at 800 and a tip 150 wide it starts at
      // -150. The other axis works alike.
      const float x = cx < rx ? a->clientWidth : -size.x;
      const float y = cy < ry ? a->clientHeight : -size.y;
      FrameSetRectOrigin(tip, FramePoint{x, y}, size);
      return rc;
    }
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

int GmChatTipProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlTextMlProc;
      return 1;
    case FRAME_MSG_CREATE:
      FrameSubclass(hdr->frameId, UiCtlTipProc, 0);
      return 0;
    case FRAME_MSG_MEASURE: {
      // A copy is changed, not the caller's record. An offered width of 900 becomes 400, and 300
      // stays 300.
      FrameMeasureRecord m = *static_cast<const FrameMeasureRecord*>(data);
      if (m.availWidth > 400)
        m.availWidth = 400;
      return FrameCallNextProc(hdr, &m, result);
    }
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

// The boxes hold no state of their own beyond their check mark: it is read from the channel's
// hidden setting on create and written back to the preference flag on each click.
int GmChatFiltersProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const bool observing = MissionCliIsObserver();
      // Counts down from 5 to 0, and each box's child code equals its row in kFilters.
      for (uint32_t i = CHAT_TABS; i-- > 0;) {
        const FilterRow& row = kFilters[i];
        const uint32_t   label = observing && row.observerLabel != CHAT_TEXT_NONE ? row.observerLabel : row.label;
        FrameId box = FrameCreate(frame, CTL_BTN_STYLE_CHECK, (int32_t)i, UiCtlBtnProc, (uintptr_t)TextEncode(label),
                                  nullptr);
        if (!FrameIsValid(frame))
          return 0;
        if (box)
          CtlSendValue(box, CTL_BTN_MSG_SET_CHECKED, ChatIsChannelHidden(row.commType) ? 0 : 1);
      }
      return 0;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      // Equal columns: a client width of 600 gives boxes 100 wide, and box 2 starts at 200.
      const float               w = a->clientWidth / (float)CHAT_TABS;
      for (uint32_t i = 0; i < CHAT_TABS; ++i)
        if (FrameId box = FrameGetChild(frame, (int32_t)i))
          FrameSetRectOrigin(box, FramePoint{w * (float)i, 0}, FramePoint{w, a->clientHeight});
      return 1;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      // The child code indexes kFilters below, so it is tested before use; other notifications are
      // ignored.
      if (note->childCode < 0 || note->childCode >= (int32_t)CHAT_TABS ||
          (note->notifyId != NOTIFY_CHECKED && note->notifyId != NOTIFY_UNCHECKED))
        return 1;
      const uint32_t pref = ChatGetChannelPref(kFilters[note->childCode].commType);
      ASSERTMSG(pref != PREF_FLAGS, "PREF_FLAGS != prefFilterFlag");
      // A checked box shows its channel: the filter flag is cleared.
      PrefSetFlag(pref, note->notifyId == NOTIFY_CHECKED ? 0 : 1);
      return 1;
    }
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

// Active while the plan asks for the compact look. Building content is answered without calling
// the next procedure, and hit tests report code 0, while the children remain separate frames.
int GmChatCompactProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT:
      return 1;
    case FRAME_MSG_HIT_TEST_CLIENT:
    case FRAME_MSG_HIT_TEST:
      if (data && static_cast<const FrameHitTestMsg*>(data)->code)
        *static_cast<const FrameHitTestMsg*>(data)->code = 0;
      return 1;
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

// Changes nothing by itself; its use is to take GmChatCompactProc's place in the state entry, so
// drawing and hit tests reach the next procedure again.
int GmChatFullProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
