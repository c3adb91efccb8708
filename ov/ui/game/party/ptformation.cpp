// The party formation panel (PtFormationProc) of the party window in an
// outpost, and the invite panel inside it (PtInviteProc): entering the
// mission, the mission mode, invitations by name or by the current target,
// the party buttons, the join panel and the dialogs of entering. The panel
// keeps no party state: it reads the party and mission clients and sends
// requests through the party client.
#include <initializer_list>

#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/controls/controls.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charstat.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/party/ptformint.h"
#include "ov/ui/game/party/ptformrules.h"
#include "ov/ui/game/party/ptformwnd.h"
#include "ov/ui/game/party/ptrules.h"
#include "ov/ui/game/party/ptwnd.h"
#include "ov/ui/game/skilldlg/skilldlgwnd.h"

namespace {

constexpr float kButtonRowWidth = 120, kInviteGap = 2;
enum : uint32_t {
  kMsgModeFlag     = 0x10000035,
  kMsgEnterListed  = 0x100001A2,  // {key}
  kMsgBattleGuide  = 0x100001A3,  // data word: 1 for the leader
  kTextNoName      = 704,
  kTextConfirm     = 1223,  // {10: mission name, 1: limit, 2: size}
  kTextYes         = 25,
  kTextNo          = 26,
  kDialogStyles    = 0x94000,
  kEditStyles      = 0x92E100,
};

const wchar_t* Text(uint32_t id) { return TextEncode(id); }

// ---- the invite panel ----
const uint32_t kInvitePartyMsgs[] = {UI_MSG_PARTY_HENCHMAN_ADD, UI_MSG_PARTY_HENCHMAN_REMOVE, UI_MSG_PARTY_HERO_ADD,
                                     UI_MSG_PARTY_HERO_REMOVE,  UI_MSG_PARTY_PLAYER_ADD,      UI_MSG_PARTY_PLAYER_REMOVE};

// Without a table row for the current mission both size limits go in as 0.
bool InviteAllowed() {
  const ConstMission* row = ConstMissionFind(MissionCliGetMissionId());
  return PtInviteAllowedOf(PartyCliIsLeader(), PartyCliIsEnterLocked(), MissionCliGetMissionKind(), PtGetPartySize(0),
                           PartyCliGetPlayerCount(0), row ? row->maxPartySize : 0, row ? row->maxPartySizeAlt : 0);
}

// Keeps the current invite target as m_kind and m_id. Evaluate derives the pair from an agent,
// Refresh shows it in the button and the hint, and Send uses it when the rules choose the target
// over a typed name.
class CInvite : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    const CtlViewChildParam page = {0x300, PtRosterProc, 0};
    FrameCreate(m_frame, 0x20300, PT_INVITE_CHILD_VIEW, UiCtlViewProc, reinterpret_cast<uintptr_t>(&page), nullptr);
    FrameCreate(m_frame, 0x20100, PT_INVITE_CHILD_BUTTON, PtInviteButtonProc, 2, nullptr);
    if (FrameId edit = FrameCreate(m_frame, kEditStyles, PT_INVITE_CHILD_EDIT, GmCtlEditProc, 0, L"EditInvite")) {
      // The same size as the buffer that Send reads the name into; change the two together.
      uint32_t chars = PT_INVITE_NAME_CHARS + 1;
      FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, ptform::Word(chars), nullptr);
    }
    // The messages registered here are the ones PtInviteProc dispatches, so a new one needs an
    // entry in both places.
    FrameRegisterMessage(m_frame, AV_MSG_TARGET);
    FrameRegisterMessage(m_frame, UI_MSG_PARTY_LEADER);
    FrameRegisterMessage(m_frame, UI_MSG_PARTY_LOCK);
    for (uint32_t m : kInvitePartyMsgs)
      FrameRegisterMessage(m_frame, m);
    // A target may have been chosen before the panel existed, so it is read once here; this also
    // makes the first Refresh.
    Evaluate(AvGetTarget());
  }

  // The invite target from an agent: a player, a recruitable agent, or none.
  void Evaluate(uint32_t agent) {
    // PtAgentCanInvite fills in the player id for an agent that is a player. If it stays 0, the
    // agent itself is the target, so m_id holds a player id or an agent id depending on m_kind.
    uint32_t player = 0;
    m_kind          = PT_INVITE_TARGET_NONE;
    m_id            = 0;
    if (agent && PtAgentCanInvite(agent, &player)) {
      m_kind = player ? PT_INVITE_TARGET_PLAYER : PT_INVITE_TARGET_AGENT;
      m_id   = player ? player : agent;
    }
    // Back to the value for no invitation yet, so the time of an earlier invitation does not hold
    // back the next one.
    m_lastMs = 0;
    Refresh();
  }

  // Each of these payloads starts with the party id, where 0 is the own party. The rest differs by
  // message, so msgId has to select the right type before the agent is read.
  void OnPartyMsg(uint32_t msgId, const void* data) {
    if (!data || *static_cast<const uint32_t*>(data) != 0)
      return;  // another party's
    uint32_t agent = 0;
    switch (msgId) {
      case UI_MSG_PARTY_HENCHMAN_ADD: {
        const auto* m = static_cast<const PartyMsgHenchman*>(data);
        agent         = m->henchman ? m->henchman->agentId : 0;
        break;
      }
      case UI_MSG_PARTY_HERO_ADD: {
        const auto* m = static_cast<const PartyMsgHero*>(data);
        agent         = m->hero ? m->hero->agentId : 0;
        break;
      }
      case UI_MSG_PARTY_PLAYER_ADD: {
        const auto* m = static_cast<const PartyMsgPlayer*>(data);
        agent         = m->player ? CharCliGetPlayerAgent(m->player->playerId) : 0;
        break;
      }
      case UI_MSG_PARTY_PLAYER_REMOVE:
        // This message names a player id, which has to be turned into an agent before it can be
        // compared with the target.
        agent = CharCliGetPlayerAgent(static_cast<const PartyMsgIds*>(data)->b);
        break;
      case UI_MSG_PARTY_HERO_REMOVE:
        agent = static_cast<const PartyMsgHeroRemoved*>(data)->agentId;
        break;
      default:
        // What is left of kInvitePartyMsgs is the henchman's removal, whose second id is already
        // an agent. A message added to that list without its own case would be read this way too.
        agent = static_cast<const PartyMsgIds*>(data)->b;
        break;
    }
    // Joining or leaving can change whether the targeted agent may be invited, so the target is
    // worked out again. For other agents a Refresh is enough, as the party's size still affects
    // InviteAllowed.
    const uint32_t target = AvGetTarget();
    if (agent && agent == target)
      Evaluate(target);
    else
      Refresh();
  }

  void Refresh() {
    const FrameId button  = FrameGetChild(m_frame, PT_INVITE_CHILD_BUTTON);
    const FrameId edit    = FrameGetChild(m_frame, PT_INVITE_CHILD_EDIT);
    const bool    allowed = InviteAllowed();
    if (button) {
      FrameShow(button, allowed);
      // Either a typed name or a usable target is enough to enable the button.
      FrameEnable(button, (edit && CtlEditGetTextLength(edit) > 0) || m_kind != PT_INVITE_TARGET_NONE);
    }
    if (edit) {
      FrameShow(edit, allowed);
      // The hint names whoever would be invited by target, looked up by agent or by player to suit
      // m_kind. A missing or empty name is replaced by kTextNoName.
      const wchar_t* hint = nullptr;
      if (m_kind != PT_INVITE_TARGET_NONE) {
        hint = m_kind == PT_INVITE_TARGET_AGENT ? CharCliGetCharacterName(m_id) : CharCliGetPlayerName(m_id);
        if (!hint || !hint[0])
          hint = Text(kTextNoName);
      }
      FrameSendMessage(edit, CTL_EDIT_MSG_SET_HINT, const_cast<wchar_t*>(hint), nullptr);
    }
    FrameInvalidateLayout(m_frame);
  }

  void Send() {
    const uint32_t now = TimeGetMs();
    if (!PtInviteMayGoOf(m_lastMs, now))
      return;
    // The time is taken before it is known whether there is anything to send, so an attempt with
    // neither name nor target also starts the interval.
    m_lastMs = now ? now : 1;  // 0 stands for no invitation yet
    // Zeroed, so that a missing edit box reads as no name typed.
    wchar_t       name[PT_INVITE_NAME_CHARS + 1] = {};
    const FrameId edit = FrameGetChild(m_frame, PT_INVITE_CHILD_EDIT);
    if (edit)
      CtlEditGetText(edit, PT_INVITE_NAME_CHARS + 1, name);
    // The case has to agree with m_kind, because m_id goes out as an agent id in one call and as a
    // player id in the other.
    switch (PtInviteSendOf(name[0] != 0, m_kind)) {
      case PT_INVITE_SEND_NAME:
        PartyCliInviteByName(name);
        break;
      case PT_INVITE_SEND_AGENT:
        PartyCliAddHenchman(m_id);
        break;
      case PT_INVITE_SEND_PLAYER:
        PartyCliInvitePlayer(m_id);
        break;
      default:
        break;
    }
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    // A copy of the handle, so that its validity can be asked after a call that may have closed
    // the panel.
    const FrameId frame = m_frame;
    switch (n->childCode) {
      case PT_INVITE_CHILD_VIEW:
        if (n->notifyId == PT_NOTIFY_SELECT && n->data) {
          // The parent is given a pointer to the panel's own copy, not the pointer that came from
          // the roster.
          m_sel = *static_cast<const PartySelection*>(n->data);
          FrameNotify(frame, PT_INVITE_NOTIFY_SELECTION, 0, &m_sel);
        } else if (n->notifyId == CTL_VIEW_NOTIFY_RESIZE) {
          FrameNotify(frame, PT_INVITE_NOTIFY_CONTENT, 0, nullptr);
        }
        break;
      case PT_INVITE_CHILD_BUTTON:
        if (n->notifyId == PT_BUTTON_NOTIFY_ACTIVATE)
          Send();
        break;
      case PT_INVITE_CHILD_EDIT:
        switch (n->notifyId) {
          case CTL_EDIT_NOTIFY_CHANGED:
            Refresh();
            break;
          case CTL_EDIT_NOTIFY_ENTER:
            // Enter is passed to the button, whose activate notification is what runs Send, so key
            // and mouse share one path. Focus is dropped afterwards only if the panel is still
            // there.
            if (FrameId button = FrameGetChild(frame, PT_INVITE_CHILD_BUTTON))
              FrameSendMessage(button, PT_BUTTON_MSG_ACTIVATE, nullptr, nullptr);
            if (FrameIsValid(frame))
              FrameSetFocus(0);
            break;
          case CTL_EDIT_NOTIFY_BLUR:
            // Losing the focus discards the typed name, so the Refresh after it enables the button
            // by the target alone.
            CtlEditSetTextEx(n->childId, L"");
            FrameSetUserData(n->childId, 0);
            Refresh();
            break;
          case CTL_EDIT_NOTIFY_ESCAPE:
          case CTL_EDIT_NOTIFY_TAB:
            // Escape and Tab only give up the focus; the text is cleared in the blur case.
            FrameSetFocus(0);
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
  }

  // The button and the edit box share one row at the bottom; the roster
  // fills the rest, 2 above them.
  void OnArrange(FrameArrangeRecord* a) override {
    const FrameId button = FrameGetChild(m_frame, PT_INVITE_CHILD_BUTTON);
    const FrameId edit   = FrameGetChild(m_frame, PT_INVITE_CHILD_EDIT);
    float         row    = 0;
    if (ptform::Shown(button) && ptform::Shown(edit)) {
      // y grows upward from the bottom edge. At width 200, a 60 by 20 button and an edit box 24
      // high make a row of 24: the button goes to (0, 2), the edit box to (60, 0) with width 140,
      // and the roster starts at 26.
      const FramePoint b = ptform::MeasureOf(button, a->clientWidth, 0);
      const float      w = a->clientWidth > b.x ? a->clientWidth - b.x : 0;
      const FramePoint e = ptform::MeasureOf(edit, w, 0);
      row                = b.y > e.y ? b.y : e.y;
      FrameSetRectOrigin(button, FramePoint{0, (row - b.y) / 2}, b);
      FrameSetRectOrigin(edit, FramePoint{b.x, (row - e.y) / 2}, FramePoint{w, e.y});
      row += kInviteGap;
    }
    if (FrameId view = FrameGetChild(m_frame, PT_INVITE_CHILD_VIEW))
      FrameSetRectOrigin(view, FramePoint{0, row},
                         FramePoint{a->clientWidth, a->clientHeight > row ? a->clientHeight - row : 0});
  }

  // Repeats the row calculation of OnArrange, gap included; if the two differed, the roster would
  // get a height other than the one it asked for. With either control hidden, the row counts as 0
  // in both.
  void OnMeasure(FrameMeasureRecord* m) override {
    if (!m->size)
      return;
    const FrameId button = FrameGetChild(m_frame, PT_INVITE_CHILD_BUTTON);
    const FrameId edit   = FrameGetChild(m_frame, PT_INVITE_CHILD_EDIT);
    float         row    = 0;
    if (ptform::Shown(button) && ptform::Shown(edit)) {
      const FramePoint b = ptform::MeasureOf(button, m->availWidth, 0);
      const FramePoint e = ptform::MeasureOf(edit, m->availWidth > b.x ? m->availWidth - b.x : 0, 0);
      row                = (b.y > e.y ? b.y : e.y) + kInviteGap;
    }
    const FramePoint v = ptform::MeasureOf(FrameGetChild(m_frame, PT_INVITE_CHILD_VIEW), m->availWidth, 0);
    m->size[0]         = m->availWidth > v.x ? m->availWidth : v.x;
    m->size[1]         = v.y + row;
  }

  uint32_t       m_lastMs = 0;
  PartySelection m_sel    = {0, 0, 0};
  uint32_t       m_kind   = PT_INVITE_TARGET_NONE;
  // A player id or an agent id, as m_kind says, and 0 without a target.
  uint32_t       m_id     = 0;
};

// ---- the formation panel ----
const uint32_t kEnterMsgs[] = {UI_MSG_PARTY_ENTERING, UI_MSG_PARTY_NOTICE, UI_MSG_PARTY_LOCK, UI_MSG_PARTY_JOIN_NOTICE,
                               UI_MSG_PARTY_FORMATION, kMsgEnterListed};
const uint32_t kFormMsgs[]  = {kMsgModeFlag, UI_MSG_PARTY_MISSION_MODE, UI_MSG_PARTY_LEADER};

// Turns clicks, dialog answers and party messages into party client requests. The PT_FORM_REQUEST
// and PT_FORM_WAITING bits of m_state decide whether the enter button is enabled, and RefreshEnter
// has to follow each change of them. Children are optional and looked up by code on each use, so
// handlers must cope with a missing one.
class CFormation : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    const FrameId  frame = m_frame;
    // One bit for each child code. The set is fixed here for the life of the panel, except for the
    // mode selector, which UpdateMode makes and destroys as needed.
    const uint32_t mask  = PtFormationChildrenOf(PtIsFormationMission(), PtCanFormParty(),
                                                 StartMenuItemIsAvailable(PT_START_MENU_SEARCH),
                                                 CharCliGetValue111() != 0);
    if (mask & (1u << PT_FORM_CHILD_ENTER))
      if (FrameId enter = FrameCreate(frame, 0x20300, PT_FORM_CHILD_ENTER, UiCtlBtnProc, 0, L"BtnEnter"))
        FrameSetClassFlags(enter, UiCtlBtnProc, UI_BTN_COMPACT | UI_BTN_MIN_WIDTH_100, 0);
    if (mask & (1u << PT_FORM_CHILD_REMOVE))
      FrameCreate(frame, 0x300, PT_FORM_CHILD_REMOVE, PtButtonProc, PARTY_BUTTON_REMOVE, L"BtnRemove");
    if (mask & (1u << PT_FORM_CHILD_LEAVE))
      FrameCreate(frame, 0x300, PT_FORM_CHILD_LEAVE, PtButtonProc, PARTY_BUTTON_LEAVE, L"BtnLeave");
    if (mask & (1u << PT_FORM_CHILD_SEARCH))
      FrameCreate(frame, 0x300, PT_FORM_CHILD_SEARCH, PtButtonProc, PARTY_BUTTON_SEARCH, L"BtnSearch");
    // Made hidden, and before the join panel, so that a ShowJoin during that panel's creation
    // already finds it.
    if (mask & (1u << PT_FORM_CHILD_HINT))
      if (FrameId hint = FrameCreate(frame, 0x2300, PT_FORM_CHILD_HINT, UiCtlHintProc, 0, nullptr))
        FrameShow(hint, false);
    if (mask & (1u << PT_FORM_CHILD_INVITE))
      if (FrameId invite = FrameCreate(frame, 0x300, PT_FORM_CHILD_INVITE, PtInviteProc, 0, nullptr))
        FrameSubclass(invite, UiCtlPanelProc, 0);
    if (mask & (1u << PT_FORM_CHILD_JOIN))
      if (FrameId join = FrameCreate(frame, 0x300, PT_FORM_CHILD_JOIN, PtJoinProc, 0, nullptr)) {
        FrameSubclass(join, UiCtlPanelProc, 0);
        // Shown when its roster already told of an invitation while made.
        FrameShow(join, m_joinShown);
      }
    // Nothing below may run if the panel's frame did not outlive the making of its children.
    if (!FrameIsValid(frame))
      return;
    // These messages matter only with an enter button, while those in kFormMsgs are registered in
    // any case because the mode selector depends on them.
    if (mask & (1u << PT_FORM_CHILD_ENTER))
      for (uint32_t m : kEnterMsgs)
        FrameRegisterMessage(frame, m);
    for (uint32_t m : kFormMsgs)
      FrameRegisterMessage(frame, m);
    UpdateMode();
    RefreshEnter();
  }

  FrameId Child(uint32_t code) const { return FrameGetChild(m_frame, (int32_t)code); }

  // Brings visibility, enabling and caption in line with the party client and m_state. The layout
  // is invalidated only when visibility changes, since the buttons below and above the gap then
  // move.
  void RefreshEnter() {
    const FrameId enter = Child(PT_FORM_CHILD_ENTER);
    if (!enter)
      return;
    const bool shown = PtEnterShownOf(PartyCliIsLeader(), PartyCliIsEnterLocked());
    if (FrameIsShown(enter) != shown) {
      FrameShow(enter, shown);
      FrameInvalidateLayout(m_frame);
    }
    FrameEnable(enter, PtEnterEnabledOf(m_state));
    CtlBtnSetCodedText(enter, Text(PtEnterCaptionOf(MissionCliGetMissionKind(), MissionCliGetMissionFlags(),
                                                    PtInGuildHallOutpost())));
  }

  // The selector exists only while CharCliGetValue111 is nonzero, so this either destroys it,
  // makes it or refreshes it. It can be used only by the leader, and not while entering is locked.
  void UpdateMode() {
    FrameId mode = Child(PT_FORM_CHILD_MODE);
    if (CharCliGetValue111() == 0) {
      if (mode) {
        FrameDestroy(mode);
        FrameInvalidateLayout(m_frame);
      }
      return;
    }
    if (!mode) {
      mode = FrameCreate(m_frame, 0x300, PT_FORM_CHILD_MODE, PtModeSelectorProc, 0, nullptr);
      FrameInvalidateLayout(m_frame);
      if (!mode)
        return;
    }
    FrameEnable(mode, PartyCliIsLeader() && !PartyCliIsEnterLocked());
    FrameSendMessage(mode, PT_MODE_MSG_REFRESH, nullptr, nullptr);
  }

  // PtEnterActionOf picks the request, so the same click can enter, cancel or ask for the mission
  // list. The flag reaches PartyCliStartMission only for the current mission: 1 from a click or
  // the confirm dialog, 0 after Yes in the error dialog.
  void Start(uint32_t flag) {
    uint32_t       bit    = 0;
    const uint32_t action = PtEnterActionOf(PtInGuildHallOutpost(), MissionCliGetMissionFlags(),
                                            PartyCliIsEnteringMission(), PartyCliIsWaiting(), &bit);
    // Set before the request goes out, so that an answer handled during the call can still clear
    // it.
    m_state |= bit;
    switch (action) {
      case PT_ENTER_GUILD_HALL:
        PartyCliEnterMission();
        break;
      case PT_ENTER_GUILD_CANCEL:
        PartyCliCancelEnterMission();
        break;
      case PT_ENTER_CURRENT:
        PartyCliStartMission(MISSION_NONE, 0, flag);
        break;
      case PT_ENTER_CANCEL_WAITING:
        PartyCliStatusPaneRequest();
        break;
      default:
        PartyCliRequestFormation();
        break;
    }
    if (FrameIsValid(m_frame))
      RefreshEnter();
  }

  // Allows one dialog per child code: an older one is destroyed first, as its code is about to be
  // used again. The answer comes back to OnChildNotify under that code.
  FrameId Dialog(uint32_t code, const wchar_t* coded) {
    if (FrameId old = Child(code))
      FrameDestroy(old);
    FrameId dialog = FrameCreate(m_frame, kDialogStyles, (int32_t)code, UiCtlMsgDlgProc,
                                 reinterpret_cast<uintptr_t>(coded), nullptr);
    if (!dialog)
      return 0;
    FrameSubclass(dialog, UiCtlDlgProc, 0);
    FrameSendMessage(dialog, DLG_MSG_MSG_SET_YES_TEXT, const_cast<wchar_t*>(Text(kTextYes)), nullptr);
    FrameSendMessage(dialog, DLG_MSG_MSG_SET_NO_TEXT, const_cast<wchar_t*>(Text(kTextNo)), nullptr);
    return dialog;
  }

  void EnterClicked() {
    const uint32_t      mission = MissionCliGetMissionId();
    const ConstMission* row     = ConstMissionFind(mission);
    const uint32_t      size    = PtGetPartySize(0);
    // A party that needs confirming gets the dialog, and Start waits for its Yes. A mission
    // without a table row skips the question.
    if (row && PtEnterNeedsConfirmOf(row->flags, size, row->minPartySize)) {
      Dialog(PT_FORM_CHILD_CONFIRM, TextEncodeF(kTextConfirm, TEXT_PARAM_SEG1, Text(row->name), TEXT_PARAM_NUM1,
                                                row->maxPartySize, TEXT_PARAM_NUM1 + 1, size, 0));
      return;
    }
    Start(1);
  }

  void ShowJoin(bool shown) {
    // Stored first because the join panel can report its count while it is still being created;
    // OnCreate then applies the stored value.
    m_joinShown        = shown;
    const FrameId join = Child(PT_FORM_CHILD_JOIN), hint = Child(PT_FORM_CHILD_HINT);
    if (join)
      FrameShow(join, shown);
    if (hint)
      FrameShow(hint, shown);
    FrameInvalidateLayout(m_frame);
    // The parent receives the height the join part needs, the join panel and hint together: 60 and
    // 20 give 80. Hiding reports 0.
    float h = 0;
    if (shown) {
      MathRect r = {};
      FrameGetClientRect(&r, m_frame);
      h = ptform::MeasureOf(join, r.x1 - r.x0, 0).y + ptform::MeasureOf(hint, r.x1 - r.x0, 0).y;
    }
    FrameNotify(m_frame, PT_FORM_NOTIFY_JOIN, 0, &h);
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    const FrameId frame = m_frame;
    switch (n->childCode) {
      case PT_FORM_CHILD_ENTER:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          EnterClicked();
        break;
      case PT_FORM_CHILD_CONFIRM:
        if (n->notifyId == DLG_MSG_NOTIFY_YES)
          Start(1);
        break;
      case PT_FORM_CHILD_ERROR:
        // Yes here tries again with flag 0, unlike the confirm dialog, which starts with 1.
        if (n->notifyId == DLG_MSG_NOTIFY_YES)
          Start(0);
        break;
      case PT_FORM_CHILD_INVITE:
        // The roster sits inside the invite panel and the remove button beside it, so the
        // selection is handed across here.
        if (n->notifyId == PT_INVITE_NOTIFY_SELECTION && n->data) {
          if (FrameId remove = Child(PT_FORM_CHILD_REMOVE))
            FrameSendMessage(remove, PT_BUTTON_MSG_SELECTION, n->data, nullptr);
        } else if (n->notifyId == PT_INVITE_NOTIFY_CONTENT) {
          FrameNotify(frame, PT_FORM_NOTIFY_RESIZE, 0, nullptr);
        }
        break;
      case PT_FORM_CHILD_JOIN:
        if (n->notifyId == PT_JOIN_NOTIFY_COUNT)
          ShowJoin(n->value != 0);
        break;
      case PT_FORM_CHILD_REMOVE:
      case PT_FORM_CHILD_LEAVE:
      case PT_FORM_CHILD_SEARCH:
        // A button that shows or hides itself changes the height of the stack, so the parent has
        // to hear of it as well as the own layout.
        if (n->notifyId == PT_BUTTON_NOTIFY_VISIBILITY) {
          FrameInvalidateLayout(frame);
          FrameNotify(frame, PT_FORM_NOTIFY_RESIZE, 0, nullptr);
        }
        break;
      default:
        break;
    }
  }

  // Each call places one child from the edges inward; `place` gets the
  // child, its size and where it goes.
  template <typename F>
  void Stack(float w, float h, float half, F place) {
    // top falls and bottom rises, with y counted from the bottom edge. At 200 by 300 with half 6,
    // a mode selector 20 high goes to y 274, a lone button 24 high to y 0, and the invite panel
    // gets the 250 between them.
    float top = h, bottom = 0;
    if (FrameId mode = Child(PT_FORM_CHILD_MODE); ptform::Shown(mode)) {
      top -= half;
      const FramePoint s = ptform::MeasureOf(mode, w, 0);
      place(mode, FramePoint{0, top - s.y}, s);
      top -= s.y;
    }
    const FrameId join = Child(PT_FORM_CHILD_JOIN);
    if (ptform::Shown(join)) {
      // The join panel has a gap of half below and above it. The hint sits on top of the upper gap
      // and is placed only along with the join panel.
      bottom += half;
      const FramePoint s = ptform::MeasureOf(join, w, 0);
      place(join, FramePoint{0, bottom}, FramePoint{w, s.y});
      bottom += s.y + half;
      if (FrameId hint = Child(PT_FORM_CHILD_HINT); ptform::Shown(hint)) {
        const FramePoint t = ptform::MeasureOf(hint, w, 0);
        place(hint, FramePoint{0, bottom}, FramePoint{w, t.y});
        bottom += t.y;
      }
    }
    // The list runs from the bottom upward, so the search button is lowest and the remove button
    // is next to the invite panel.
    for (uint32_t code : {(uint32_t)PT_FORM_CHILD_SEARCH, (uint32_t)PT_FORM_CHILD_ENTER,
                          (uint32_t)PT_FORM_CHILD_LEAVE, (uint32_t)PT_FORM_CHILD_REMOVE}) {
      const FrameId b = Child(code);
      if (!ptform::Shown(b))
        continue;
      FramePoint s = ptform::MeasureOf(b, w, 0);
      // The width is a minimum: an 80 wide button becomes 120 and starts at x 40 in a panel 200
      // wide, while a wider one keeps its own size.
      s.x          = s.x < kButtonRowWidth ? kButtonRowWidth : s.x;
      place(b, FramePoint{(w - s.x) / 2, bottom}, s);
      bottom += s.y;
    }
    // Placed last because it takes what the others left, with a height of 0 when they leave
    // nothing.
    if (FrameId invite = Child(PT_FORM_CHILD_INVITE))
      place(invite, FramePoint{0, bottom}, FramePoint{w, top > bottom ? top - bottom : 0});
  }

  float Half() const { return 6; }

  void OnArrange(FrameArrangeRecord* a) override {
    Stack(a->clientWidth, a->clientHeight, Half(),
          [](FrameId f, FramePoint at, FramePoint size) { FrameSetRectOrigin(f, at, size); });
  }

  void OnMeasure(FrameMeasureRecord* m) override {
    if (!m->size)
      return;
    float w = m->availWidth, h = 0;
    // Runs the same stacking with height 0 and uses only the sizes, so that measuring and
    // arranging visit the same children. The invite panel's share would come out as 0 here, so its
    // own measured height is used instead.
    Stack(m->availWidth, 0, Half(), [&](FrameId f, FramePoint, FramePoint size) {
      if (f == Child(PT_FORM_CHILD_INVITE))
        size = ptform::MeasureOf(f, m->availWidth, 0);
      h += size.y;
      w = size.x > w ? size.x : w;
    });
    // The gaps are not passed to the callback and are added here: 6 for the mode selector, 12 for
    // the join panel. A selector of 20, a button of 24 and an invite panel of 150 give 200.
    if (ptform::Shown(Child(PT_FORM_CHILD_MODE)))
      h += Half();
    if (ptform::Shown(Child(PT_FORM_CHILD_JOIN)))
      h += 2 * Half();
    m->size[0] = w;
    m->size[1] = h;
  }

  void OnUiMsg(uint32_t msgId, void* data) {
    const FrameId frame = m_frame;
    switch (msgId) {
      case UI_MSG_PARTY_ENTERING: {
        // Cleared before use, so that one stored key joins at most once.
        const uint32_t key = m_pendingKey;
        m_pendingKey       = 0;
        if (key) {
          PartyCliJoinBattleByTournament(key);
        } else if (data && *static_cast<const uint32_t*>(data)) {
          uint32_t leader = 1;
          FrameBroadcastMessage(kMsgBattleGuide, &leader, nullptr);
        }
        break;
      }
      case UI_MSG_PARTY_NOTICE:
        m_state &= ~(uint32_t)PT_FORM_REQUEST;
        // The notice ends the attempt to enter; a key left behind would be used by the next,
        // unrelated one.
        m_pendingKey = 0;
        RefreshEnter();
        break;
      case UI_MSG_PARTY_LOCK:
        m_state &= ~(uint32_t)PT_FORM_REQUEST;
        RefreshEnter();
        // RefreshEnter covers only the enter button, so the search button's visibility is set
        // here.
        if (FrameId search = Child(PT_FORM_CHILD_SEARCH); search && FrameIsValid(frame)) {
          FrameShow(search, !PartyCliIsEnterLocked());
          FrameInvalidateLayout(frame);
        }
        break;
      case UI_MSG_PARTY_JOIN_NOTICE: {
        m_state &= ~(uint32_t)PT_FORM_REQUEST;
        RefreshEnter();
        const auto* n = static_cast<const PartyMsgJoinNotice*>(data);
        // Only the leader gets the dialog, and not for PARTY_JOIN_NOTICE. Its Yes leads to
        // Start(0).
        if (n && PartyCliIsLeader() && n->second != PARTY_JOIN_NOTICE) {
          if (n->text && n->text[0])
            Dialog(PT_FORM_CHILD_ERROR, n->text);
          else
            LogMsg(1, "Party: an enter notice %u without its text", n->code);
        }
        break;
      }
      case UI_MSG_PARTY_FORMATION: {
        // The list answers the request, so the request bit gives way to the waiting bit while a
        // mission is chosen; EnterMission swaps them back.
        m_state = (m_state | PT_FORM_WAITING) & ~(uint32_t)PT_FORM_REQUEST;
        RefreshEnter();
        // The mission selection takes the missions as a list and its count;
        // the party client offers no foe options.
        const auto*             ids   = static_cast<const CArray<uint32_t>*>(data);
        // A message without data gives an empty list. The record lives on the stack, so the
        // receiver must copy what it needs after the notification.
        SkdlgMissionParam       param = {ids ? ids->Ptr() : nullptr, ids ? ids->Count() : 0, nullptr, 0};
        if (FrameIsValid(frame))
          FrameNotify(frame, PT_FORM_NOTIFY_LIST, 0, &param);
        break;
      }
      case kMsgEnterListed: {
        const uint32_t key = data ? *static_cast<const uint32_t*>(data) : 0;
        if (PartyCliIsEnteringMission()) {
          PartyCliJoinBattleByTournament(key);
          uint32_t none = 0;
          FrameBroadcastMessage(kMsgBattleGuide, &none, nullptr);
        } else {
          // The key is stored before the click, so that an entering message arriving during it
          // finds the key. The click takes the normal path, including the confirm dialog.
          m_pendingKey = key;
          if (FrameId enter = Child(PT_FORM_CHILD_ENTER))
            FrameSendMessage(enter, CTL_BTN_MSG_CLICK, nullptr, nullptr);
        }
        break;
      }
      case kMsgModeFlag:
      case UI_MSG_PARTY_MISSION_MODE:
        UpdateMode();
        break;
      case UI_MSG_PARTY_LEADER:
        RefreshEnter();
        if (FrameIsValid(frame))
          UpdateMode();
        break;
      default:
        break;
    }
  }

  // A mission from the server's list: checked, not asserted.
  void EnterMission(uint32_t mission, uint32_t parameter) {
    // A refused mission leaves m_state as it was, so the panel goes on waiting for a choice.
    if (!PtEnterMissionAccepted(mission))
      return;
    m_state = (m_state | PT_FORM_REQUEST) & ~(uint32_t)PT_FORM_WAITING;
    PartyCliStartMission(mission, parameter, 0);
    if (FrameIsValid(m_frame))
      RefreshEnter();
  }

  // Key of a listed battle asked for before the party was entering; 0 means none. The entering
  // message uses it up, and a party notice drops it.
  uint32_t m_pendingKey = 0;
  uint32_t m_state      = 0;
  // Last visibility ShowJoin was given, kept for the time when the join panel is not yet available
  // as a child.
  bool     m_joinShown  = false;
};

// Null while the frame has no instance stored, so that messages at that stage go straight to
// UiCtlInstanceProc.
CFormation* FormationOf(const FrameMsgHdr* hdr) {
  return hdr->param && *hdr->param ? static_cast<CFormation*>(UiCtlInstanceGet(hdr)) : nullptr;
}
CInvite* InviteOf(const FrameMsgHdr* hdr) {
  return hdr->param && *hdr->param ? static_cast<CInvite*>(UiCtlInstanceGet(hdr)) : nullptr;
}

}  // namespace

int PtInviteProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (CInvite* inv = InviteOf(hdr)) {
    switch (hdr->msgId) {
      case AV_MSG_TARGET:
        // A target message without data falls back to the current target.
        inv->Evaluate(data ? *static_cast<const uint32_t*>(data) : AvGetTarget());
        return 1;
      case UI_MSG_PARTY_LEADER:
      case UI_MSG_PARTY_LOCK:
        inv->Refresh();
        return 1;
      default:
        // Other high messages are compared with the registered list, and those not in it go on to
        // UiCtlInstanceProc.
        if (hdr->msgId >= 0x10000000) {
          for (uint32_t m : kInvitePartyMsgs)
            if (m == hdr->msgId) {
              inv->OnPartyMsg(hdr->msgId, data);
              return 1;
            }
        }
        break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CInvite>);
}

int PtFormationProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (CFormation* f = FormationOf(hdr)) {
    switch (hdr->msgId) {
      case PT_FORM_MSG_PLACEMENT:
        if (result)
          *static_cast<uint32_t*>(result) =
              PtFormationPlacementOf(PtCanFormParty(), ptform::Shown(f->Child(PT_FORM_CHILD_JOIN)));
        return 1;
      case PT_FORM_MSG_ROSTER_PART:
        // Reports the invite panel's height measured at width 0, which includes the button row
        // when that is shown.
        if (result)
          *static_cast<float*>(result) = ptform::MeasureOf(f->Child(PT_FORM_CHILD_INVITE), 0, 0).y;
        return 1;
      case PT_FORM_MSG_ENTER: {
        const auto* v = static_cast<const uint32_t*>(data);
        if (v)
          f->EnterMission(v[0], v[1]);
        return 1;
      }
      case PT_FORM_MSG_WAITING: {
        const auto* v = static_cast<const uint32_t*>(data);
        // No data counts as 0 and clears the waiting bit.
        if (v && *v)
          f->m_state |= PT_FORM_WAITING;
        else
          f->m_state &= ~(uint32_t)PT_FORM_WAITING;
        f->RefreshEnter();
        return 1;
      }
      default:
        // Messages from this value up end here with 1, even those OnUiMsg ignores, so
        // UiCtlInstanceProc does not see them once the instance exists.
        if (hdr->msgId >= 0x10000000) {
          f->OnUiMsg(hdr->msgId, data);
          return 1;
        }
        break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CFormation>);
}
