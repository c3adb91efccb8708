// The faction pane: a player of a guild whose alliance serves a faction
// gives 5,000 of his points of that faction to the alliance, after typing
// his own name as confirmation.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/math.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charstat.h"
#include "ov/char/cli/chartrade.h"
#include "ov/guild/guildcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vnguild.h"
#include "ov/ui/game/vendor/vnguildwnd.h"
#include "ov/ui/game/vendor/vnwnd.h"
#include "ov/ui/uierror.h"

namespace {

// The CHILD_ and PANEL_ codes both start at 0 without clashing, because the first set names
// children of the pane and the second names children of the confirmation panel inside it. A child
// is created under its code, fetched again with FrameGetChild and recognised by the same code in
// OnChildNotify.
enum : int32_t {
  CHILD_DESC = 0, CHILD_TITLE = 1, CHILD_GIVE = 2, CHILD_LEAVE = 3, CHILD_CONFIRM = 4, CHILD_ERROR = 5,
  PANEL_HEADING = 0, PANEL_TEXT = 1, PANEL_NAME = 2,
};
// The two FLAG_ values are separate bits of m_flags, so 3 means that the typed name matches and a
// request is waiting for its answer. NAME_BUF counts the terminator and sizes the name buffers at
// both ends of VN_FACTION_NOTIFY_GET_NAME, so the pane and the panel must keep sharing it.
enum : uint32_t {
  KIND_ADJUST_FACTION = 6,
  TEXT_GIVE = 1010, TEXT_LEAVE = 967, TEXT_NAME_HINT = 1009,
  FLAG_NAME_CONFIRMED = 1, FLAG_TRANSACTION_ISSUED = 2,
  FACTION_UNSET = 4,
  TITLE_TEXT_STYLE = 3, HEADING_TEXT_STYLE = 8,
  BUTTON_WIDTH = 120, PANE_WIDTH = 272,
  NAME_BUF = VN_NAME_CHARS + 1,
  DECODE_SLOT = 0,
};

// With a MARGINS_CONSUME flag the placed child's space is taken out of the caller's rectangle, so
// the order of calls decides the layout. A missing or hidden child returns early and consumes
// nothing, which lets its neighbours close the gap.
void Place(FrameId parent, int32_t code, uint32_t flags, MathRect* m, float minWidth) {
  FrameId f = FrameGetChild(parent, code);
  if (!f || !MathRectIsValid(*m) || !FrameIsShown(f))
    return;
  FrameMarginsParams p = {FrameMarginsParams::INPUT_MIN_WIDTH, minWidth, 0, 0, 0, 0, 0};
  FrameMarginsPlace(f, flags, m, minWidth > 0 ? &p : nullptr);
}

// The name of the alliance leader's guild, empty when none.
const wchar_t* LeaderGuildName() {
  // No leader, or a leader guild without a name, ends as an empty string, so the text parameters
  // built from this are not null.
  const uint32_t leader = GuildCliGetAllianceLeader();
  const wchar_t* name = leader ? GuildCliGetGuildName(leader) : nullptr;
  return name ? name : L"";
}

// A text of coded text, or without text (null: an empty coded text would stop
// the decoder).
FrameId MlText(FrameId parent, int32_t code, const wchar_t* coded) {
  // The text changes by destroying the frame and creating a new one under the same code. A FrameId
  // kept from an earlier call is then stale, and a style set on the old frame has to be set again
  // on the returned one.
  if (FrameId old = FrameGetChild(parent, code))
    FrameDestroy(old);
  FrameId f = FrameCreate(parent, 0, code, CtlTextMlProc, (uintptr_t)coded, nullptr);
  FrameSetMouseFlags(f, 0, ~0u);
  return f;
}

// The confirmation: the heading, the text naming the player, and the box in
// which he types his name.
class CFactionConfirm : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    // The create parameter carries the faction number itself, not a pointer. If there is no row
    // for it, the heading gets no text and SetName leaves the body text empty.
    m_row = VnFactionRowGet(create ? (uint32_t)create->createParam : FACTION_UNSET);
    FrameId heading = MlText(m_frame, PANEL_HEADING, m_row ? TextEncode(m_row->heading) : nullptr);
    FrameSetTextStyle(heading, HEADING_TEXT_STYLE);
    // This stays empty until SetName knows the player's name and can build the sentence.
    MlText(m_frame, PANEL_TEXT, nullptr);
    FrameId edit = FrameCreate(m_frame, 0x92E300, PANEL_NAME, UiCtlEditProc, 0, L"EditName");
    CtlSendValue(edit, CTL_EDIT_MSG_SET_MAX_CHARS, NAME_BUF);
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_HINT, const_cast<wchar_t*>(TextEncode(TEXT_NAME_HINT)), nullptr);
  }
  // The name box follows the panel's own state, so it is switched off while the pane waits for an
  // answer.
  void OnEnableChanged(uint32_t enabled) override { FrameEnable(FrameGetChild(m_frame, PANEL_NAME), enabled != 0); }
  void OnMeasure(FrameMeasureRecord* m) override {
    float h = 0;
    // A client height of -1 makes Stack measure without placing anything. OnArrange runs the same
    // loop with the real height, which keeps the measured and the placed layout in step.
    Stack(m->availWidth, &h, -1);
    m->size[0] = m->availWidth;
    m->size[1] = h;
  }
  void OnArrange(FrameArrangeRecord* a) override {
    float h = 0;
    Stack(a->clientWidth, &h, a->clientHeight);
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->childCode != PANEL_NAME)
      return;
    if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
      // Ask the pane for the name each time: it may have arrived since.
      wchar_t name[NAME_BUF] = {};
      // The pane's OnChildNotify writes its m_name into this buffer, and the lines below rely on
      // that having happened when the call returns. The buffer starts zeroed, so a name that is
      // still unknown leaves it empty and the stored m_name is kept.
      FrameNotify(m_frame, VN_FACTION_NOTIFY_GET_NAME, 0, name);
      name[NAME_BUF - 1] = 0;
      if (name[0])
        StrCopy(m_name, name, NAME_BUF);
      Check();
    } else if (n->notifyId == CTL_EDIT_NOTIFY_ENTER && m_match) {
      // Enter is passed on only while the typed name matches; the pane turns it into a click
      // message for the give button.
      FrameNotify(m_frame, VN_FACTION_NOTIFY_ENTER, 0, nullptr);
    }
  }
  bool Match() const { return m_match; }
  // Reached through VN_FACTION_MSG_SET_NAME once the pane has the decoded name; null counts as
  // empty. The layout is invalidated because the rebuilt text may need another height, and the
  // closing Check compares what the player has already typed with the new name.
  void SetName(const wchar_t* name) {
    StrCopy(m_name, name ? name : L"", NAME_BUF);
    if (m_row)
      MlText(m_frame, PANEL_TEXT,
             TextEncodeF(m_row->confirm, TEXT_PARAM_STR1, m_name, TEXT_PARAM_STR1 + 1, LeaderGuildName(), 0));
    FrameInvalidateLayout(m_frame);
    Check();
  }

 private:
  void Check() {
    wchar_t typed[NAME_BUF] = {};
    CtlEditGetText(FrameGetChild(m_frame, PANEL_NAME), NAME_BUF, typed);
    const bool match = VnNameMatches(typed, m_name);
    // The pane hears about changes only. Typing from no match to no match sends nothing,
    // completing the name sends 1, and one more character that breaks the match sends 0.
    if (match != m_match) {
      m_match = match;
      FrameNotify(m_frame, VN_FACTION_NOTIFY_MATCH, match ? 1 : 0, nullptr);
    }
  }
  // Heading, a line, text, a line, the name box, half a line; placed from
  // the top (y grows upward) when the client height is given.
  void Stack(float width, float* height, float clientHeight) {
    const float   line = FrameGetFontHeight(m_frame);
    const int32_t order[3] = {PANEL_HEADING, PANEL_TEXT, PANEL_NAME};
    const float   gaps[3] = {line, line, line / 2};
    float         y = 0;
    for (int i = 0; i < 3; ++i) {
      FrameId f = FrameGetChild(m_frame, order[i]);
      if (!f)
        continue;
      // The very tall rectangle lets the child report the height it needs at this width. It is
      // rebuilt on each pass, so y alone carries the position from one child to the next.
      MathRect   r = {0, 0, width, 100000.0f};
      FramePoint used = {0, 0};
      FrameMarginsMeasure(f, TOP | FILL_H | MARGINS_CONSUME_V, &r, &used, nullptr);
      // y counts down from the top while rectangles are set from the bottom. With a client height
      // of 200, a line of 16 and child heights of 20, 40 and 24, the bottoms lie at 180, 124 and
      // 84, and the total height comes to 20+16+40+16+24+8 = 124.
      if (clientHeight >= 0)
        FrameSetRect(f, FramePoint{0, clientHeight - y - used.y}, FramePoint{width, used.y},
                     FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
      y += used.y + gaps[i];
    }
    *height = y;
  }

  const VnFactionRow* m_row = nullptr;
  wchar_t             m_name[NAME_BUF] = {};
  // The state last reported to the pane. It starts false just as FLAG_NAME_CONFIRMED starts clear,
  // so both sides agree before the first notification.
  bool                m_match = false;
};

// Refresh rebuilds the texts from the current guild and stat values and ends in Update, which
// shows and enables the panel and the give button. Changes that touch only a flag call Update
// alone. Neither recreates the panel, so what the player has typed survives a refresh.
class CGuildAdjustFaction : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const VnGuildServiceDesc* desc = create ? (const VnGuildServiceDesc*)create->createParam : nullptr;
    ASSERTMSG(desc && desc->desc.service == KIND_ADJUST_FACTION,
              "service.service == CHAR_TRANSACTION_GUILD_ADJUST_FACTION");
    // The leave button comes before the faction check, so the pane can still be closed when the
    // check below returns early.
    FrameCreate(m_frame, 0x20300, CHILD_LEAVE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_LEAVE), L"BtnLeave");
    // A faction word other than 0 or 1 (logged) leaves nothing to send.
    m_row = VnFactionRowGet(desc->words[0]);
    if (!m_row)
      return;
    m_faction = desc->words[0];
    FrameId title = FrameCreate(m_frame, 0x8300, CHILD_TITLE, CtlTextProc,
                                (uintptr_t)TextEncodeF(m_row->title, TEXT_PARAM_NUM1, VN_FACTION_POINTS,
                                                       TEXT_PARAM_NUM1 + 1, VN_FACTION_POINTS, 0),
                                L"TxtTitle");
    FrameSetTextStyle(title, TITLE_TEXT_STYLE);
    MlText(m_frame, CHILD_DESC, nullptr);
    FrameId panel = FrameCreate(m_frame, 0, CHILD_CONFIRM, VnFactionConfirmProc, m_faction, L"Confirm");
    (void)panel;
    FrameId give = FrameCreate(m_frame, 0x20300, CHILD_GIVE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_GIVE), L"BtnGive");
    FrameEnable(give, false);
    // The panel has to exist by now, because AskName can call OnDecoded directly and that sends
    // the name to the panel. Messages are registered last, when m_row is known to be set;
    // OnUiMessage uses it without a check.
    AskName();
    Refresh();
    for (uint32_t id : kMessages)
      FrameRegisterMessage(m_frame, id);
  }
  void OnDestroy() override {
    // m_row is set exactly when OnCreate got past its early return and registered the messages.
    if (m_row)
      for (uint32_t id : kMessages)
        FrameUnregisterMessage(m_frame, id);
  }
  void OnMeasure(FrameMeasureRecord* m) override {
    m->size[0] = PANE_WIDTH;
    m->size[1] = m->availHeight;
  }
  void OnArrange(FrameArrangeRecord* a) override {
    MathRect    m = {0, 0, a->clientWidth, a->clientHeight};
    const float line = FrameGetFontHeight(m_frame);
    Place(m_frame, CHILD_DESC, TOP | FILL_H | MARGINS_CONSUME_V, &m, 0);
    FrameMarginsInset(line, TOP, &m);
    // Place skips a hidden title by itself; the test here also drops the blank line that would
    // follow it.
    if (FrameId title = FrameGetChild(m_frame, CHILD_TITLE); title && FrameIsShown(title)) {
      Place(m_frame, CHILD_TITLE, TOP | FILL_H | MARGINS_CONSUME_V, &m, 0);
      FrameMarginsInset(line, TOP, &m);
    }
    // The buttons consume width from a copy, so the panel placed last keeps the full width of m.
    // Give takes the right corner and Leave goes to its left; when Give is hidden, Leave moves
    // into the corner.
    MathRect bottom = m;
    Place(m_frame, CHILD_GIVE, BOTTOM | RIGHT | MARGINS_CONSUME_H, &bottom, BUTTON_WIDTH);
    Place(m_frame, CHILD_LEAVE, BOTTOM | RIGHT | MARGINS_CONSUME_H, &bottom, BUTTON_WIDTH);
    Place(m_frame, CHILD_CONFIRM, TOP | FILL_H | MARGINS_CONSUME_V, &m, 0);
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case CHILD_LEAVE:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameNotify(m_frame, VENDOR_NOTIFY_CLOSE, 0, nullptr);
        break;
      case CHILD_GIVE:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Give();
        break;
      case CHILD_CONFIRM:
        if (n->notifyId == VN_FACTION_NOTIFY_MATCH) {
          m_flags = n->value ? (m_flags | FLAG_NAME_CONFIRMED) : (m_flags & ~FLAG_NAME_CONFIRMED);
          Update();
        } else if (n->notifyId == VN_FACTION_NOTIFY_ENTER) {
          FrameSendMessage(FrameGetChild(m_frame, CHILD_GIVE), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        } else if (n->notifyId == VN_FACTION_NOTIFY_GET_NAME && n->data) {
          // This answers the panel's question from OnChildNotify; the receiving buffer must hold
          // NAME_BUF characters.
          StrCopy(static_cast<wchar_t*>(n->data), m_name, NAME_BUF);
        }
        break;
      default: break;
    }
  }

  void OnDecoded(const FrameDecodedText* decoded) {
    if (!decoded || !decoded->text || !m_row)
      return;
    StrCopy(m_name, decoded->text, NAME_BUF - 1);  // at most 19 characters
    Refresh();
    FrameId panel = FrameGetChild(m_frame, CHILD_CONFIRM);
    FrameSendMessage(panel, VN_FACTION_MSG_SET_NAME, m_name, nullptr);
    // SetName notifies only when the match changes, so the state is read back here to bring the
    // flag in line even when no notification came.
    uint32_t match = 0;
    FrameSendMessage(panel, VN_FACTION_MSG_MATCHES, nullptr, &match);
    m_flags = match ? (m_flags | FLAG_NAME_CONFIRMED) : (m_flags & ~FLAG_NAME_CONFIRMED);
    Update();
  }

  void OnUiMessage(uint32_t msgId, const uint32_t* w) {
    switch (msgId) {
      case CHAR_UI_STAT:
        // The payload is the number of the changed stat. Both factions' stats matter because State
        // reads the points of both.
        if (w && (*w == m_row->stat || *w == m_row->otherStat))
          Refresh();
        break;
      case UI_MSG_GUILD_JOINED:
      case UI_MSG_GUILD_RESET:
      case UI_MSG_GUILD_FACTION:
        Refresh();
        break;
      case VENDOR_UI_DONE:
      case VENDOR_UI_REFUSED:
        // A result counts only if it names this service and a request of this pane is out;
        // otherwise the flag must stay as it is.
        if (!w || w[0] != KIND_ADJUST_FACTION || !(m_flags & FLAG_TRANSACTION_ISSUED))
          break;
        m_flags &= ~FLAG_TRANSACTION_ISSUED;
        Update();
        if (msgId == VENDOR_UI_REFUSED) {
          if (FrameId old = FrameGetChild(m_frame, CHILD_ERROR))
            FrameDestroy(old);
          UiErrorCreateText(m_frame, CHILD_ERROR, TextEncode(VendorTransactErrorText(w[0], w[1])), false, false);
        }
        break;
      default: break;
    }
  }

 private:
  static constexpr uint32_t kMessages[6] = {CHAR_UI_STAT,       VENDOR_UI_REFUSED, VENDOR_UI_DONE,
                                            UI_MSG_GUILD_JOINED, UI_MSG_GUILD_RESET, UI_MSG_GUILD_FACTION};

  // The player's name, decoded for this frame once it is known.
  void AskName() {
    if (m_nameAsked)
      return;
    const wchar_t* coded = CharCliGetPlayerName(MissionCliGetPlayerId());
    if (!coded) {
      // m_nameAsked stays false here, so the next Refresh tries again.
      LogMsg(1, "Vendor faction: the player's name is not known yet");
      return;
    }
    if (!TextValidateCoded(coded)) {
      // A server's name that is not coded text would stop the decoder: the
      // plain character name stands in for it.
      const wchar_t* plain = CharCliGetPlayerCharName(MissionCliGetPlayerId());
      LogMsg(2, "Vendor faction: the player's name is not coded text; %s",
             plain && plain[0] ? "the character's name taken" : "no name yet");
      if (!plain || !plain[0])
        return;
      // This must be set before OnDecoded, which calls Refresh, which calls AskName again;
      // otherwise the calls would recurse without end.
      m_nameAsked = true;
      const FrameDecodedText decoded = {DECODE_SLOT, plain};
      OnDecoded(&decoded);
      return;
    }
    m_nameAsked = true;
    // The result comes back as FRAME_MSG_DECODED_TEXT and reaches OnDecoded through the pane's
    // message procedure.
    FrameDecodeText(m_frame, coded, DECODE_SLOT);
  }

  static uint32_t Points(uint32_t stat) {
    // A negative stat becomes 0; a plain cast would turn -1 into 4294967295 points.
    const int32_t v = CharCliGetStat(stat);
    return v > 0 ? (uint32_t)v : 0;
  }

  VnFactionState State() {
    // Nothing is cached: each call reads the guild and the stats afresh, so an Update after a mere
    // flag change also sees current points.
    uint32_t alliance = FACTION_UNSET, points = 0;
    GuildCliGetAllianceFaction(&alliance, &points);
    const VnFactionInput in = {GuildCliGetOwnGuildIndex() != 0, Points(1), Points(3), alliance};
    return VnFactionStateGet(m_faction, in);
  }

  // Title, description, panel and button.
  void Refresh() {
    AskName();
    const VnFactionState s = State();
    uint32_t             alliance = FACTION_UNSET, allyPoints = 0;
    GuildCliGetAllianceFaction(&alliance, &allyPoints);
    // The title follows eligible, while Update ties the panel and the button to able.
    FrameShow(FrameGetChild(m_frame, CHILD_TITLE), s.eligible);
    MlText(m_frame, CHILD_DESC,
           TextEncodeF(s.desc, TEXT_PARAM_NUM1, allyPoints, TEXT_PARAM_NUM1 + 1, Points(m_row->stat),
                       TEXT_PARAM_NUM1 + 2, VN_FACTION_POINTS, TEXT_PARAM_STR1, m_name, TEXT_PARAM_STR1 + 1,
                       LeaderGuildName(), 0));
    FrameInvalidateLayout(m_frame);
    Update();
  }

  void Update() {
    const VnFactionState s = State();
    const bool           issued = (m_flags & FLAG_TRANSACTION_ISSUED) != 0;
    if (FrameId panel = FrameGetChild(m_frame, CHILD_CONFIRM)) {
      // While a request waits, the panel stays visible but disabled; it is hidden only when able
      // is false.
      FrameShow(panel, s.able);
      FrameEnable(panel, s.able && !issued);
    }
    if (FrameId give = FrameGetChild(m_frame, CHILD_GIVE)) {
      FrameShow(give, s.able);
      // A name not known yet confirms nothing.
      FrameEnable(give, s.able && m_name[0] && (m_flags & FLAG_NAME_CONFIRMED) && !issued);
    }
  }

  void Give() {
    FrameId give = FrameGetChild(m_frame, CHILD_GIVE);
    // The button state holds the result of Update's checks, and the flag stops a second request
    // before the first is answered.
    if (!give || !FrameIsEnabled(give) || (m_flags & FLAG_TRANSACTION_ISSUED))
      return;
    // The flag is set and the controls are disabled before the request goes out, so the waiting
    // state already holds when an answer arrives.
    m_flags |= FLAG_TRANSACTION_ISSUED;
    Update();
    CharCliGuildAdjustFaction(0, m_faction, VN_FACTION_POINTS);
  }

  const VnFactionRow* m_row = nullptr;
  uint32_t            m_faction = FACTION_UNSET;
  uint32_t            m_flags = 0;
  bool                m_nameAsked = false;
  wchar_t             m_name[NAME_BUF] = {};
};

}  // namespace

// The two panel messages are answered here even without an instance: the match query then yields 0
// and the name is dropped. Other messages go on to UiCtlInstanceProc, which is given the function
// that creates the object.
int VnFactionConfirmProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case VN_FACTION_MSG_MATCHES:
      if (result)
        *static_cast<uint32_t*>(result) =
            hdr->param && *hdr->param && static_cast<CFactionConfirm*>(UiCtlInstanceGet(hdr))->Match() ? 1 : 0;
      return 1;
    case VN_FACTION_MSG_SET_NAME:
      if (hdr->param && *hdr->param)
        static_cast<CFactionConfirm*>(UiCtlInstanceGet(hdr))->SetName(static_cast<const wchar_t*>(data));
      return 1;
    default: break;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CFactionConfirm>);
}

// Decoded text and the registered UI messages need the object itself, so they are handed over only
// when the instance pointer is set, and are reported as handled either way.
int VendorGuildAdjustFactionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_DECODED_TEXT:
      if (hdr->param && *hdr->param)
        static_cast<CGuildAdjustFaction*>(UiCtlInstanceGet(hdr))->OnDecoded(static_cast<const FrameDecodedText*>(data));
      return 1;
    case CHAR_UI_STAT:
    case VENDOR_UI_REFUSED:
    case VENDOR_UI_DONE:
    case UI_MSG_GUILD_JOINED:
    case UI_MSG_GUILD_RESET:
    case UI_MSG_GUILD_FACTION:
      if (hdr->param && *hdr->param)
        static_cast<CGuildAdjustFaction*>(UiCtlInstanceGet(hdr))
            ->OnUiMessage(hdr->msgId, static_cast<const uint32_t*>(data));
      return 1;
    default: break;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CGuildAdjustFaction>);
}
