// The chat window's log "Log": a scrolling list of up to 512 lines, each a
// marked-up text with its optional time stamp, coloured by comm type, the
// sender's name a link and template codes links that open the template. In
// the compact states new lines show 18.5 s and fade in 2.5 s; in the full
// state every line shows and the list takes the mouse.
#include <string>

#include "base/os/ostime.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/account/cli/accttemplate.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/chat/chatcli.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmchatint.h"
#include "ov/ui/game/gmchatwnd.h"
#include "ov/ui/uiroot.h"

namespace {

// Shows chat messages as a scrolling list of line frames. Messages and the saved history pass
// through AddLine, which stores the coded text in GmChatLogLines and sends it to a line frame;
// that frame adds the time stamp and colours and hands the text to its text control. The control's
// filter notification brings the decoded text back to EditDecoded, where it is censored and its
// links are built. A line's code serves at once as store slot, child code and timer id, so these
// must stay in step. The current expired and hidden flags live in the line frames, and the log
// asks for them by message.
enum : uint32_t {
  UI_MSG_CHAT_FILTER_LEVEL = 0x1000013D,
  UI_MSG_PREF_FLAG_CHANGED = 0x1000013F,
  UI_MSG_TEMPLATE_LINK_OPEN = 0x100001B9,
  PREF_FLAG_TIME_STAMPS = 86,
  TEXT_EMPTY = 1,
  TEXT_LINE_NAMED = 1643,
  TEXT_LINE_OBSERVED = 1644,
  TEXT_WHISPER_NAMES = 2067,
  TEXT_LINE_COMM_1 = 36304,
  TEXT_COMM_13 = 57736,
  TEXT_DISCLAIMER_EQUIP = 75647,
  TEXT_DISCLAIMER_SKILL = 75648,
  TEXT_TIME_STAMP = 100270,
  TEXT_LITERAL = 8,
  TIME_STAMP_COLOR = 0xC8FFFFFF,
  LINK_NAME = 1,
  LINK_CHARS = 256,
  COMM_TYPE_NEVER = 7,
  TEMPLATE_TYPES = 2,
};
constexpr int32_t CHILD_VIEW = 0;
constexpr int32_t CHILD_TEXT = 0;

// Created and deleted by GmChatLogProc; the line frames keep plain pointers to it. The disclaimers
// are indexed by template type, 0 for skill and 1 for equipment, and stay empty until their
// decoded text arrives.
struct LogObj {
  FrameId         frame = 0;
  bool            full = false;
  CArray<wchar_t> disclaimers[TEMPLATE_TYPES] = {CArray<wchar_t>(128), CArray<wchar_t>(128)};
  GmChatLogLines  lines;  // each line's own text, comm type and time
};

// State of one line frame, kept when the frame is recycled for a newer line, so SetLineData and
// the expired message must overwrite what the old line left. commType is stored because the
// decoded text comes back in a notification that doesn't carry it.
struct LineObj {
  FrameId            frame = 0;
  LogObj*            log = nullptr;
  uint32_t           commType = 3;
  bool               expired = false;
  bool               hidden = false;
  CArray<GmChatLink> links;
};

FrameId View(const LogObj* l) { return FrameGetChild(l->frame, CHILD_VIEW); }

FrameId Page(const LogObj* l) {
  FrameId view = View(l);
  FrameId page = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}

// Gives 0 while the view, the page or the line's frame is absent; callers test for that before
// they send.
FrameId Item(const LogObj* l, uint32_t code) {
  FrameId page = Page(l);
  return page ? FrameGetChild(page, (int32_t)code) : 0;
}

bool Filtered(uint32_t commType) { return ChatIsChannelHidden(commType) != 0; }

uint32_t SendGet(FrameId frame, uint32_t msg) {
  // Starting from zero makes an unanswered question read as "no".
  uint32_t value = 0;
  FrameSendMessage(frame, msg, nullptr, &value);
  return value;
}

void ShowLine(const LogObj* l, uint32_t code) {
  FrameId item = Item(l, code);
  const GmChatLogLine* line = l->lines.Line(code);
  if (!item || !line)
    return;
  // The stored line's flags date from its creation, so a temporary one is filled with the frame's
  // present answers before the shared rule is asked. Its text isn't needed for that and stays
  // empty.
  GmChatLogLine state;
  state.commType = line->commType;
  state.expired = SendGet(item, GM_CHAT_LINE_MSG_GET_EXPIRED) != 0;
  state.hidden = SendGet(item, GM_CHAT_LINE_MSG_HAS_CONTENT) == 0;
  FrameShow(item, GmChatLineShown(state, l->full, Filtered(line->commType)));
}

void SendData(const LogObj* l, uint32_t code) {
  FrameId              item = Item(l, code);
  const GmChatLogLine* line = l->lines.Line(code);
  if (!item || !line)
    return;
  // Lends the stored text for the length of the call; SetLineData encodes it into a buffer of its
  // own.
  GmChatLineData data = {line->text.Ptr(), (int32_t)line->commType, line->time};
  FrameSendMessage(item, GM_CHAT_LINE_MSG_SET_DATA, &data, nullptr);
}

void ScrollToEnd(const LogObj* l) {
  FrameId view = View(l);
  if (!view)
    return;
  CtlScrollData v = {};
  FrameSendMessage(view, CTL_VIEW_MSG_GET_VSCROLL_DATA, nullptr, &v);
  CtlSendValue(view, CTL_VIEW_MSG_SET_VSCROLL_POS, (uint32_t)v.max);
}

// Adds one line at the end of the list. Up to 512 lines a new frame is made; after that the oldest
// frame moves to the end and takes the new text. Null or empty text is dropped before the store is
// touched, and so is a line that arrives while there is no page.
void AddLine(LogObj* l, uint32_t commType, const wchar_t* text, uint64_t time, bool fromHistory) {
  // The clients check the servers' coded texts where they enter.
  if (!text || !text[0])
    return;
  FrameId page = Page(l);
  if (!page)
    return;
  // Read before Add, which moves the oldest mark on when it recycles; the assertion below compares
  // the two codes.
  const uint32_t               oldest = l->lines.Oldest();
  const GmChatLogLines::Added added = l->lines.Add(commType, text, time, fromHistory);
  FrameId                      item = 0;
  if (!added.recycled) {
    // The log's pointer travels as the creation parameter, and GmChatLineProc keeps it in the new
    // line object.
    item = CtlFrameListCreateItem(page, 0, (int32_t)added.code, GmChatLineProc, reinterpret_cast<uintptr_t>(l));
    if (!item)
      return;
    FrameSetMouseFlags(item, 0, ~0u);
  } else {
    ASSERTMSG(oldest == added.code, "itemFrameId");
    item = Item(l, added.code);
    ASSERTMSG(item, "itemFrameId");
    FrameId view = View(l);
    if (view && l->full && FrameIsShown(item)) {
      CtlScrollData v = {};
      FrameSendMessage(view, CTL_VIEW_MSG_GET_VSCROLL_DATA, nullptr, &v);
      if (GmChatLogKeepsView(true, true, (float)v.position, (float)v.min, (float)v.max)) {
        MathRect rect;
        FrameGetRect(&rect, item);
        // Measured while the frame still holds the old text and its old place. Adding a half
        // rounds to the nearest whole number: a height of 17.6 becomes 18, and a position of 200
        // moves to 182.
        const int32_t height = (int32_t)(rect.y1 - rect.y0 + 0.5f);
        CtlSendValue(view, CTL_VIEW_MSG_SET_VSCROLL_POS, (uint32_t)(v.position - height));
      }
    }
    // Keeps the order on screen equal to the store's, where the reused code now stands for the
    // newest line.
    CtlFrameListMove move = {(int32_t)added.code, CTL_FRAMELIST_LAST, 0};
    FrameSendMessage(page, CTL_FRAMELIST_MSG_MOVE_ITEM, &move, nullptr);
  }
  // Comes before the data is sent, because EditDecoded may hide the line when its text turns out
  // empty, and a later show would undo that. It also brings back a recycled frame that was hidden.
  FrameShow(item, !Filtered(commType));
  SendData(l, added.code);
  CtlSendValue(item, GM_CHAT_LINE_MSG_SET_EXPIRED, fromHistory ? 1 : 0);
  if (!FrameIsValid(l->frame))
    return;
  // Set for recycled frames too, which may have faded to 0 under their former text.
  FrameSetOpacity(item, fromHistory ? 0.0f : 1.0f);
  // The compact log follows the newest line; in the full state the reader's position is left alone
  // here.
  if (!l->full)
    ScrollToEnd(l);
  FrameSetUserData(item, commType);
  // A recycled code may still have its former line's timer running, which would expire the new
  // text too early.
  FrameKillTimer(l->frame, added.code);
  FrameSetTimer(l->frame, added.code, kGmChatLineShowSeconds);
}

void SetFull(LogObj* l, bool full) {
  // Set first, since ShowLine reads it in the loop below.
  l->full = full;
  FrameId view = View(l), page = Page(l);
  for (FrameId f : {view, page}) {
    if (!f)
      continue;
    if (full)
      FrameSetMouseFlags(f, 0x11, 0x28);
    else
      FrameSetMouseFlags(f, 0, ~0u);
  }
  if (view)
    CtlSendValue(view, CTL_VIEW_MSG_SET_BARS_SHOWN, full ? 1 : 0);
  for (uint32_t i = 0; i < l->lines.Count(); ++i) {
    const uint32_t code = l->lines.CodeAt(i);
    // Lines that faded out in the compact state stand at opacity 0 and would stay invisible in the
    // full one even when shown. ShowLine runs for both states, and on the way back to compact it
    // hides the expired lines.
    if (full)
      if (FrameId item = Item(l, code))
        FrameSetOpacity(item, 1.0f);
    ShowLine(l, code);
  }
}

// The last argument comes back as the slot of the decoded text and indexes the disclaimers, so it
// must equal the template type. Lines edited before the answer arrives carry no disclaimer and are
// decoded again when it does.
void DecodeDisclaimers(LogObj* l) {
  FrameDecodeText(l->frame, TextEncode(TEXT_DISCLAIMER_EQUIP), 1);
  FrameDecodeText(l->frame, TextEncode(TEXT_DISCLAIMER_SKILL), 0);
}

void SendAll(const LogObj* l, uint32_t msg) {
  for (uint32_t i = 0; i < l->lines.Count(); ++i)
    if (FrameId item = Item(l, l->lines.CodeAt(i)))
      FrameSendMessage(item, msg, nullptr, nullptr);
}

// Both parameters are coded texts, not plain strings. A null or empty one is replaced with the
// coded empty text, so the line's text gets its name and its message in either case.
void AddNamed(LogObj* l, uint32_t commType, uint32_t textId, const wchar_t* nameCoded, const wchar_t* message) {
  CArray<wchar_t> coded;
  TextEncodeToF(&coded, textId, TEXT_PARAM_SEG1, nameCoded && nameCoded[0] ? nameCoded : TextEncode(TEXT_EMPTY),
                TEXT_PARAM_SEG1 + 1, message && message[0] ? message : TextEncode(TEXT_EMPTY), 0);
  AddLine(l, commType, coded.Ptr(), TimeGetFileTime(), false);
}

// Four kinds of message end in AddLine: a finished coded line, a coded sender with a message,
// plain names, and a player id to be looked up. Comm type 7 is turned away in all four.
void OnChatMessage(LogObj* l, uint32_t msg, const void* data) {
  if (!data)
    return;
  switch (msg) {
    case UI_MSG_CHAT_LINE: {
      const UiMsgChatLine* m = static_cast<const UiMsgChatLine*>(data);
      if (GmChatLogTakesCommType(m->kind) && m->line)
        AddLine(l, m->kind, m->line, TimeGetFileTime(), false);
      return;
    }
    case UI_MSG_CHAT_MESSAGE: {
      const UiMsgChatMessage* m = static_cast<const UiMsgChatMessage*>(data);
      if (GmChatLogTakesCommType(m->kind))
        AddNamed(l, m->kind, TEXT_LINE_NAMED, m->sender ? m->sender : TextEncode(TEXT_EMPTY), m->message);
      return;
    }
    case UI_MSG_CHAT_TAGGED: {
      const UiMsgChatMessage* m = static_cast<const UiMsgChatMessage*>(data);
      if (!GmChatLogTakesCommType(m->kind))
        return;
      // Plain names from the servers: cleaned before they become literals.
      std::wstring    name = TextCleanLiteral(m->sender ? m->sender : L"");
      CArray<wchar_t> nameCoded;
      // With a tag, name and tag are combined by text 2067; without one the name alone becomes a
      // literal. Either way AddNamed receives a coded name.
      if (m->tag && m->tag[0]) {
        const std::wstring tag = TextCleanLiteral(m->tag);
        TextEncodeToF(&nameCoded, TEXT_WHISPER_NAMES, TEXT_PARAM_STR1, name.c_str(), TEXT_PARAM_STR1 + 1, tag.c_str(),
                      0);
      } else {
        TextEncodeToF(&nameCoded, TEXT_LITERAL, TEXT_PARAM_STR1, name.c_str(), 0);
      }
      AddNamed(l, m->kind, TEXT_LINE_NAMED, nameCoded.Ptr(), m->message);
      return;
    }
    case UI_MSG_CHAT_PLAYER: {
      const UiMsgChatPlayer* m = static_cast<const UiMsgChatPlayer*>(data);
      if (!GmChatLogTakesCommType(m->kind))
        return;
      // The character client's name is coded; an unknown player's line
      // names them with the text for no name.
      const wchar_t* name = GmChatPlayerLineName(CharCliGetPlayerName(m->playerId), m->playerId);
      AddNamed(l, m->kind, GmChatPlayerLineTextId(m->kind, MissionCliIsObserver()),
               name ? name : TextEncode(GM_CHAT_TEXT_NO_NAME), m->message);
      return;
    }
    default:
      return;
  }
}

// ---- a line's editing environment ----
uint32_t TemplateType(void*, const wchar_t* code) { return AccountCliTemplateClassifyCode(code); }

// The pieces arrive without a terminator and must leave without one, while the filter works on a
// terminated string; so one is added, the buffer widened, and the result cut back.
bool Censor(void*, CArray<wchar_t>* text) {
  if (!text->Count() || (*text)[text->Count() - 1])
    text->Add(0);
  // The filter may lengthen words: room for it to grow.
  const uint32_t n = StrLen(text->Ptr());
  // A piece of 10 characters gets 56 slots.
  text->SetCount(n * 4 + 16);
  (*text)[n] = 0;
  const bool suppressed = ChatFilterApply(text->Ptr(), PrefGetChatFilterLevel()) != 0;
  (*text)[text->Count() - 1] = 0;
  // Leaves the terminator out of the count, because the callers write Count() as the quote's
  // length; one too many would draw the next markup character into the quote.
  text->SetCount(StrLen(text->Ptr()));
  return suppressed;
}

// ctx is the log that EditDecoded put into the environment. The pointer leads into the log's own
// array, which the next decoded disclaimer rewrites, so it is for immediate use.
const wchar_t* Disclaimer(void* ctx, uint32_t type) {
  const LogObj* l = static_cast<const LogObj*>(ctx);
  if (!l || type >= TEMPLATE_TYPES || !l->disclaimers[type].Count())
    return L"";
  return l->disclaimers[type].Ptr();
}

// Builds the line's full coded text in order: time stamp or empty text, the lead-in of comm type
// 13, then the message. Null data or text leaves the line as it was.
void SetLineData(LineObj* line, const GmChatLineData* data) {
  if (!data || !data->codedText)
    return;
  // A recycled frame may carry the mark of a suppressed line; EditDecoded sets it anew once the
  // new text is decoded.
  line->hidden = false;
  const uint32_t  commType = (uint32_t)data->commType;
  CArray<wchar_t> coded;
  if (PrefGetFlag(PREF_FLAG_TIME_STAMPS)) {
    wchar_t color[16];
    // The text takes its colour as a decimal string: 0xC8FFFFFF becomes "3372220415", ten
    // characters in a buffer of 16.
    StrPrintf(color, 16, L"%u", (uint32_t)TIME_STAMP_COLOR);
    TextEncodeToF(&coded, TEXT_TIME_STAMP, TEXT_PARAM_STR1, color, TEXT_PARAM_SEG1 + 1,
                  ConstTimeFormatClock(data->time, OsTimeGetLocaleFormat()), 0);
    TextAppendToF(&coded, TEXT_LITERAL, TEXT_PARAM_STR1, L" ", 0);
  } else {
    TextEncodeTo(&coded, TEXT_EMPTY);
  }
  if (commType == 13)
    TextAppendTo(&coded, TEXT_COMM_13);
  TextAppendCodedTo(&coded, data->codedText);
  // Must be stored before the coded text is sent, as EditDecoded picks the line's editing rules by
  // it.
  line->commType = commType;
  FrameId text = FrameGetChild(line->frame, CHILD_TEXT);
  if (!text)
    return;
  uint32_t textColor = GmChatGetTextColor(commType), nameColor = GmChatGetNameColor(commType);
  FrameSendMessage(text, CTL_TEXTML_MSG_SET_TEXT_COLOR, &textColor, nullptr);
  FrameSendMessage(text, CTL_TEXTML_MSG_SET_LINK_COLOR, &nameColor, nullptr);
  FrameSendMessage(text, CTL_TEXTML_MSG_SET_CODED, coded.Ptr(), nullptr);
}

void EditDecoded(LineObj* line, CArray<wchar_t>* text) {
  // GmChatLineEditText returns at once from a text without a terminator, which would leave the
  // player's words uncensored and their markup live.
  if (!text->Count() || (*text)[text->Count() - 1])
    text->Add(0);
  GmChatLineEnv env = {line->log, TemplateType, Censor, Disclaimer};
  GmChatLineEditText(line->commType, text, env, &line->links);
  // Holds for a suppressed line as well as for a text that decoded to nothing.
  line->hidden = !(*text)[0];
  if (line->hidden)
    FrameShow(line->frame, false);
}

// Data of the broadcast that opens a template. code and name point into the line's links, which
// the next edit rebuilds, so a receiver has to copy what it keeps.
struct TemplateLinkOpen {
  uint32_t       zero;
  uint32_t       templateType;
  const wchar_t* code;
  const wchar_t* name;
};

// Link 1 is the sender's name, and template links count from 2. A click on the name offers it for
// a whisper, or targets that player's agent when the flag is set; a template link broadcasts its
// code and name.
void LinkClick(LineObj* line, uint32_t link, bool flag) {
  FrameId text = FrameGetChild(line->frame, CHILD_TEXT);
  if (!text)
    return;
  if (link == LINK_NAME) {
    wchar_t            name[LINK_CHARS];
    CtlTextMlLinkQuery query = {LINK_NAME, LINK_CHARS};
    // An empty start and a forced terminator keep the buffer a valid string whatever the query
    // writes into it.
    name[0] = 0;
    CtlTextMlGetLinkText(text, query, name);
    name[LINK_CHARS - 1] = 0;
    if (!flag) {
      FrameNotify(line->log->frame, GM_CHAT_LOG_NOTIFY_WHISPER, 0, name);
      return;
    }
    wchar_t cut[CHAT_NAME_CHARS + 1];
    // The link's text can hold more than the name, such as a bracketed tag, and the lookup needs
    // the name alone.
    GmChatWhisperName(name, cut);
    const uint32_t player = CharCliFindPlayerByName(cut);
    if (!player) {
      LogMsg(1, "Chat: no player of the clicked name is known");
      return;
    }
    // A known player may have no agent at the moment; 0 or an agent that doesn't validate leaves
    // the target unchanged.
    const uint32_t agent = CharCliGetPlayerAgent(player);
    if (agent && AvValidate(agent)) {
      FrameSetFocus(0);
      AvSelectTarget(agent);
    }
    return;
  }
  // Ids are unique within a line, so at most one link matches; an id without an entry does
  // nothing.
  for (const GmChatLink& l : line->links) {
    if (l.id != link)
      continue;
    ASSERTMSG(l.templateType < TEMPLATE_TYPES, "ptr->templateType < ACCOUNT_TEMPLATE_TYPES");
    TemplateLinkOpen open = {0, l.templateType, l.code, l.name};
    FrameBroadcastMessage(UI_MSG_TEMPLATE_LINK_OPEN, &open, nullptr);
  }
}

uint32_t LineInset() {
  switch (TextGetLanguage()) {
    case 1:
    case 6:
    case 7:
    case 8:
      return 6;
    default:
      return 2;
  }
}

}  // namespace

// The frame's parameter slot holds the LogObj. Creation and destruction are handled first, because
// the object doesn't exist before the one or after the other; the second switch can rely on it.
int GmChatLogProc(const FrameMsgHdr* hdr, void* data, void* result) {
  LogObj*       l = hdr->param ? reinterpret_cast<LogObj*>(*hdr->param) : nullptr;
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!l, "!obj");
      l = new LogObj;
      l->frame = frame;
      *hdr->param = reinterpret_cast<uintptr_t>(l);
      FrameSetMouseFlags(frame, 0, ~0u);
      CtlViewChildParam param = {0, CtlFrameListProc, 0};
      FrameId view = FrameCreate(frame, 0x92080, CHILD_VIEW, UiCtlViewProc, reinterpret_cast<uintptr_t>(&param),
                                 nullptr);
      // Creating a child can end with this frame destroyed, and the destroy message deletes l. The
      // same test follows each history line below.
      if (!FrameIsValid(frame))
        return 0;
      if (FrameId page = view ? Page(l) : 0)
        FrameSubclass(page, GmChatLogPageProc, 0);
      uint32_t position = 0, commType = 0;
      uint64_t time = 0;
      // position is the cursor that ChatLogGetLine moves from call to call until it returns null.
      // These lines start expired and transparent, so old chat doesn't appear over a compact log.
      while (const wchar_t* text = ChatLogGetLine(&position, &commType, &time)) {
        if (GmChatLogTakesCommType(commType))
          AddLine(l, commType, text, time, true);
        if (!FrameIsValid(frame))
          return 0;
      }
      DecodeDisclaimers(l);
      FrameRegisterMessage(frame, FRAME_MSG_SCALE_CHANGED);
      // Registered after the history has been replayed, so the log takes live messages behind the
      // saved ones.
      for (uint32_t msg : {(uint32_t)UI_MSG_CHAT_LINE, (uint32_t)UI_MSG_CHAT_MESSAGE, (uint32_t)UI_MSG_CHAT_TAGGED,
                           (uint32_t)UI_MSG_CHAT_PLAYER, (uint32_t)UI_MSG_CHAT_FILTER_LEVEL,
                           (uint32_t)UI_MSG_PREF_FLAG_CHANGED})
        FrameRegisterMessage(frame, msg);
      return 0;
    }
    // The disclaimers and the stored lines are members and go with the object.
    case FRAME_MSG_DESTROY:
      delete l;
      *hdr->param = 0;
      return 0;
    default:
      break;
  }
  if (!l)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      if (note->childCode == CHILD_VIEW && note->notifyId == CTL_VIEW_NOTIFY_RESIZE && note->data) {
        // A log that showed its newest line keeps showing it.
        const CtlViewResize* r = static_cast<const CtlViewResize*>(note->data);
        // A list with nothing to scroll counts as standing at its end: growing from a range of 0
        // to 40, it moves to 40. One left at 50 of 100 stays there.
        if (r->oldV.max <= r->oldV.min || r->oldV.position >= r->oldV.max)
          CtlSendValue(note->childId, CTL_VIEW_MSG_SET_VSCROLL_POS, (uint32_t)r->v.max);
      }
      return 1;
    }
    case FRAME_MSG_DECODED_TEXT: {
      const FrameDecodedText* d = static_cast<const FrameDecodedText*>(data);
      ASSERTMSG(d->slot < TEMPLATE_TYPES, "templateType < arrsize(m_decodedTemplateDisclaimers)");
      CArray<wchar_t>& out = l->disclaimers[d->slot];
      out.Clear();
      // The terminator is copied along, since Disclaimer returns this array as a string.
      out.Add(StrLen(d->text) + 1, d->text);
      // The lines edited so far contain the former disclaimer or none.
      SendAll(l, GM_CHAT_LINE_MSG_REDECODE);
      return 1;
    }
    case FRAME_MSG_TIMER: {
      const uint32_t code = static_cast<const FrameTimerMsg*>(data)->timerId;
      FrameId        item = Item(l, code);
      if (!item)
        return 1;
      // Marked in the full state as well, without a fade, so that SetFull hides the line on the
      // return to compact.
      CtlSendValue(item, GM_CHAT_LINE_MSG_SET_EXPIRED, 1);
      if (!l->full)
        FrameFadeOpacity(item, 1.0f, 0.0f, kGmChatLineFadeSeconds, 0);
      return 1;
    }
    case FRAME_MSG_SCALE_CHANGED:
      // The answers come back as decoded texts, and each of them makes the lines decode again.
      DecodeDisclaimers(l);
      return FrameCallNextProc(hdr, data, result);
    case GM_CHAT_LOG_MSG_SET_FULL:
      SetFull(l, data != nullptr);
      return 1;
    case UI_MSG_CHAT_LINE:
    case UI_MSG_CHAT_MESSAGE:
    case UI_MSG_CHAT_TAGGED:
    case UI_MSG_CHAT_PLAYER:
      OnChatMessage(l, hdr->msgId, data);
      return 1;
    case UI_MSG_CHAT_FILTER_LEVEL:
      // The level is read while a line's decoded text is edited, so decoding again from the coded
      // text applies the new one to words already shown.
      SendAll(l, GM_CHAT_LINE_MSG_REDECODE);
      return 1;
    case UI_MSG_PREF_FLAG_CHANGED: {
      // Missing data reads as flag 0, which matches neither branch. For the time stamps decoding
      // again wouldn't do: the stamp is part of the coded text the control holds, so the lines are
      // built anew from the store.
      const uint32_t flag = data ? *static_cast<const uint32_t*>(data) : 0;
      if (flag >= 4 && flag <= 10) {
        for (uint32_t i = 0; i < l->lines.Count(); ++i) {
          const uint32_t code = l->lines.CodeAt(i);
          FrameId        item = Item(l, code);
          if (!item)
            continue;
          FrameSetOpacity(item, 1.0f);
          FrameShow(item, SendGet(item, GM_CHAT_LINE_MSG_HAS_CONTENT) && !Filtered(l->lines.Line(code)->commType));
        }
      } else if (flag == PREF_FLAG_TIME_STAMPS) {
        // Every line is rebuilt from its own data.
        for (uint32_t i = 0; i < l->lines.Count(); ++i)
          SendData(l, l->lines.CodeAt(i));
      }
      return 1;
    }
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

// Subclasses the list's page to answer its insets alone; other messages go on to the list's own
// procedure.
int GmChatLogPageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_GET_INSETS) {
    if (result)
      *static_cast<MathRect*>(result) = MathRect{12, 0, 0, 0};
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

// One line of the log, as a frame around a single text control. It keeps the flags the log asks
// for, edits the decoded text when the control offers it, and takes its size from the control.
int GmChatLineProc(const FrameMsgHdr* hdr, void* data, void* result) {
  LineObj*      line = hdr->param ? reinterpret_cast<LineObj*>(*hdr->param) : nullptr;
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      line = new LineObj;
      line->frame = frame;
      line->log = reinterpret_cast<LogObj*>(static_cast<const FrameCreateRecord*>(data)->createParam);
      *hdr->param = reinterpret_cast<uintptr_t>(line);
      FrameId text = FrameCreate(frame, 0x8200, CHILD_TEXT, CtlTextMlProc, 0, nullptr);
      // If the frame is already gone, its destroy message has deleted the line object, so nothing
      // more may be touched.
      if (!FrameIsValid(frame) || !text)
        return 0;
      FrameSetMouseFlags(text, 0, ~0u);
      CtlSendValue(text, CTL_TEXTML_MSG_SET_FILTER, 1);
      CtlSendValue(text, CTL_TEXTML_MSG_SET_EFFECTS, 24);
      CtlSendValue(text, CTL_TEXTML_MSG_SET_TEXT_FORMAT, 24);
      uint32_t hover = 0xFFFF0000;
      FrameSendMessage(text, CTL_TEXTML_MSG_SET_LINK_HOVER_COLOR, &hover, nullptr);
      FrameRegisterMessage(frame, FRAME_MSG_SCALE_CHANGED);
      return 0;
    }
    case FRAME_MSG_DESTROY:
      delete line;
      *hdr->param = 0;
      return 0;
    default:
      break;
  }
  if (!line)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case FRAME_MSG_GET_INSETS:
      if (result)
        *static_cast<MathRect*>(result) = MathRect{0, 0, 0, (float)LineInset()};
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      if (note->childCode != CHILD_TEXT)
        return 1;
      // The control hands over its decoded text, which is edited in place. For a click, value is
      // the link's id, and the presence of data becomes the flag that chooses between whisper and
      // target.
      if (note->notifyId == CTL_TEXTML_NOTIFY_FILTER && note->data)
        EditDecoded(line, static_cast<CArray<wchar_t>*>(note->data));
      else if (note->notifyId == CTL_TEXTML_NOTIFY_LINK_CLICK)
        LinkClick(line, note->value, note->data != nullptr);
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      if (FrameId text = FrameGetChild(frame, CHILD_TEXT))
        FrameSetRectOrigin(text, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      const FrameMeasureRecord* m = static_cast<const FrameMeasureRecord*>(data);
      if (FrameId text = FrameGetChild(frame, CHILD_TEXT)) {
        FramePoint size;
        // Measured within the space on offer, so a wrapped text makes its line taller.
        FrameMeasure(&size, text, FramePoint{m->availWidth, m->availHeight});
        m->size[0] = size.x;
        m->size[1] = size.y;
      }
      return 1;
    }
    case FRAME_MSG_SCALE_CHANGED:
      // A new scale changes the text's height, so the old size and layout can't be kept.
      FrameInvalidateSize(frame);
      FrameInvalidateLayout(frame);
      return FrameCallNextProc(hdr, data, result);
    // Reads the coded text back into a copy and sets it again, so that it passes through
    // EditDecoded once more with the present filter level and disclaimers. Stamp and colours stay
    // as SetLineData left them.
    case GM_CHAT_LINE_MSG_REDECODE:
      if (FrameId text = FrameGetChild(frame, CHILD_TEXT)) {
        CArray<wchar_t> coded;
        FrameSendMessage(text, CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &coded);
        if (coded.Count() && coded[0]) {
          if (coded[coded.Count() - 1])
            coded.Add(0);
          FrameSendMessage(text, CTL_TEXTML_MSG_SET_CODED, coded.Ptr(), nullptr);
        }
      }
      return 1;
    case GM_CHAT_LINE_MSG_GET_EXPIRED:
      if (result)
        *static_cast<uint32_t*>(result) = line->expired;
      return 1;
    case GM_CHAT_LINE_MSG_SET_EXPIRED:
      // The value travels in the data pointer itself: null clears the mark, anything else sets it.
      line->expired = data != nullptr;
      return 1;
    case GM_CHAT_LINE_MSG_SET_DATA:
      SetLineData(line, static_cast<const GmChatLineData*>(data));
      return 1;
    case GM_CHAT_LINE_MSG_HAS_CONTENT:
      if (result)
        *static_cast<uint32_t*>(result) = !line->hidden;
      return 1;
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}
