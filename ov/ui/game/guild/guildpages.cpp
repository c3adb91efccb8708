// The guild pages (a guild member's guild window): the title, the travel
// button for the guild hall, the status line and four tabbed pages (roster,
// status, invitations, alliance); and the status page with the editable
// message of the day and the guild history.
#include <cwchar>
#include <initializer_list>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/guild/guildcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/guild/guildwnd.h"
#include "ov/ui/ui.h"

namespace {

// Child codes restart at 0 under each parent, so the values repeat: 0 is the title in the pages
// frame, the message panel in the status page and a title again inside either panel. A code means
// something only together with its parent frame.
enum : int32_t {
  NAV_TITLE = 0, NAV_STATUS = 1, NAV_TRAVEL = 2, NAV_PAGES = 3,
  STATUS_MOTD = 0, STATUS_HISTORY = 1,
  MOTD_TITLE = 0, MOTD_AUTHOR = 1, MOTD_EDIT = 2, MOTD_BTN_EDIT = 3, MOTD_BTN_CANCEL = 4, MOTD_BTN_SUBMIT = 5,
  HISTORY_TITLE = 0, HISTORY_EVENTS = 1,
};
// MOTD_CHARS counts the closing zero too: Submit reads into a buffer of this size and zeroes entry
// 255, so at most 255 characters are sent.
enum : uint32_t {
  UI_MSG_TRAVEL_GUILD_HALL = 0x10000177,  // data: the guild's 16-byte key
  UI_MSG_LEAVE_GUILD_HALL  = 0x10000179,
  MISSION_KIND_GUILD_HALL  = 4,
  TEXT_NONE_VALUE          = 537,
  MOTD_CHARS               = 256,
};

void* Ptr(uintptr_t v) { return reinterpret_cast<void*>(v); }

// Captions and page procedures are parallel tables read with the same index, which is also the
// page code and the value kept in selectedPage. Reordering one needs the same change in the other,
// and it changes which page a remembered index opens.
constexpr uint32_t kCaptions[GUILD_PAGES] = {535, 536, 534, 533};
constexpr FrameProc kPageProcs[GUILD_PAGES] = {GuildRosterProc, GuildStatusPageProc, GuildInvitePageProc,
                                               GuildAlliancePageProc};

bool InOwnHall() {
  return GuildInOwnHall(MissionCliGetMissionKind(), GuildCliOwnGuildHasFlag(GUILD_FLAG_4));
}

// ---- the pages frame

constexpr uint32_t kNavStatusMessages[] = {UI_MSG_GUILD_ALLIANCE_ADDED, UI_MSG_GUILD_ALLIANCE_REMOVED,
                                           UI_MSG_GUILD_RECORD_FULL,    UI_MSG_GUILD_RECORD,
                                           UI_MSG_GUILD_VALUE_C,        UI_MSG_GUILD_FACTION,
                                           UI_MSG_GUILD_VALUE_B,        UI_MSG_GUILD_VALUE_A};

// The Update methods rebuild their texts from the guild client's current records and not from
// message data, so they can be repeated and called in any order. They find their child by code and
// leave a missing one alone.
class CGuildPages : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    FrameCreate(m_frame, 0x84000, NAV_TITLE, CtlTextProc, 0, L"TxtGuild");
    if (FrameId status = FrameCreate(m_frame, 0, NAV_STATUS, CtlTextMlProc, 0, L"TxtStatus"))
      FrameSetMouseFlags(status, 0, ~0u);
    FrameCreate(m_frame, 0x20000, NAV_TRAVEL, UiCtlBtnProc, 0, L"BtnTravel");
    if (FrameId pages = FrameCreate(m_frame, 0, NAV_PAGES, UiCtlPageProc, 0, L"Pages")) {
      for (uint32_t i = 0; i < GUILD_PAGES; ++i)
        CtlPageAddPage(pages, TextEncode(kCaptions[i]), 0, (int32_t)i, kPageProcs[i], 0);
      // OnChildNotify writes the chosen tab into the shared guild context and it is read back
      // here. A stored value past the last page, say 7 with four pages, selects page 0 instead.
      const uint32_t saved = GuildContextGet()->selectedPage;
      FrameSendMessage(pages, CTL_PAGE_MSG_SELECT, Ptr(saved < GUILD_PAGES ? saved : 0), nullptr);
    }
    // A message registered here also needs a case in GuildPagesProc, which routes it to
    // OnUiMessage, and a matching unregister in OnDestroy. Both loops use one array, so they
    // cannot drift apart.
    for (uint32_t msg : kNavStatusMessages)
      FrameRegisterMessage(m_frame, msg);
    FrameRegisterMessage(m_frame, UI_MSG_GUILD_STATUS);
    FrameRegisterMessage(m_frame, UI_MSG_GUILD_UPDATE);
    FrameApplyForm(m_frame, L"GuildNav");
    UpdateTravel();
    UpdateTitle();
    UpdateStatus();
  }
  void OnDestroy() override {
    for (uint32_t msg : kNavStatusMessages)
      FrameUnregisterMessage(m_frame, msg);
    FrameUnregisterMessage(m_frame, UI_MSG_GUILD_STATUS);
    FrameUnregisterMessage(m_frame, UI_MSG_GUILD_UPDATE);
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (!n)
      return;
    if (n->childCode == NAV_TRAVEL && n->notifyId == CTL_BTN_NOTIFY_CLICK) {
      // Copied to a local because a receiver of the broadcast may close this window and destroy
      // the instance; after that m_frame must not be read, while the local handle can still be
      // tested.
      const FrameId self = m_frame;
      // The click means leaving only in a guild hall mission while the own guild lacks
      // GUILD_FLAG_4. In every other case it asks to travel.
      if (MissionCliGetMissionKind() != MISSION_KIND_GUILD_HALL || GuildCliOwnGuildHasFlag(GUILD_FLAG_4)) {
        uint32_t key[4];
        // Four 32-bit words make the 16 bytes the message carries. They live on this stack frame,
        // so a receiver that needs the key after the broadcast has to copy it.
        GuildCliGetOwnKey(key);
        FrameBroadcastMessage(UI_MSG_TRAVEL_GUILD_HALL, key, nullptr);
      } else {
        FrameBroadcastMessage(UI_MSG_LEAVE_GUILD_HALL, nullptr, nullptr);
      }
      // Disabled until the pages are built again.
      if (FrameIsValid(self))
        if (FrameId b = FrameGetChild(self, NAV_TRAVEL))
          FrameEnable(b, false);
    } else if (n->childCode == NAV_PAGES && n->notifyId == CTL_PAGE_NOTIFY_SELECTED) {
      if (n->value < GUILD_PAGES)
        GuildContextGet()->selectedPage = n->value;
    }
  }
  void OnUiMessage(uint32_t msg, const void* data) {
    if (msg == UI_MSG_GUILD_STATUS) {
      // The first word is a guild index. Index 0 or the own guild's index refreshes the travel
      // button; a status change of another guild, or a message without data, is ignored.
      const uint32_t* p = static_cast<const uint32_t*>(data);
      if (p && (p[0] == 0 || p[0] == GuildCliGetOwnGuildIndex()))
        UpdateTravel();
      return;
    }
    if (msg == UI_MSG_GUILD_UPDATE) {
      UpdateTravel();
      UpdateTitle();
    }
    // Reached by every registered message except the guild status one, which returned above. A
    // guild update therefore refreshes the button, the title and the status line.
    UpdateStatus();
  }

 private:
  void UpdateTravel() {
    FrameId b = FrameGetChild(m_frame, NAV_TRAVEL);
    if (!b)
      return;
    // Caption and visibility are decided separately: the caption from whether the player stands in
    // the own hall, the visibility from the player's world and the guild's status.
    CtlBtnSetCodedText(b, TextEncode(InOwnHall() ? 512 : 511));
    FrameShow(b, GuildTravelShown(GuildPlayerWorld(), GuildCliGetGuildStatus(0)));
  }
  void UpdateTitle() {
    const wchar_t* name = GuildCliGetGuildName(0);
    const wchar_t* tag  = GuildCliGetGuildTag(0);
    if (FrameId t = FrameGetChild(m_frame, NAV_TITLE))
      CtlTextSetCodedText(t, TextEncodeF(510, TEXT_PARAM_STR1, name ? name : L"", TEXT_PARAM_STR1 + 1, tag ? tag : L"", 0));
  }
  void UpdateStatus() {
    FrameId t = FrameGetChild(m_frame, NAV_STATUS);
    if (!t)
      return;
    // These start values make the line read as no faction and 0 points if the call below fills
    // nothing in.
    uint32_t faction = GUILD_FACTION_NONE, points = 0;
    GuildCliGetAllianceFaction(&faction, &points);
    const uint32_t value1    = GuildCliGetGuildValueB(0);
    const uint32_t territory = GuildCliGetGuildValueD(0);
    // A value of 0 shows the "none" text 537 and not the number: 0 gives text 537, while 12 gives
    // text 4 with 12 filled in.
    const wchar_t* rank      = value1 ? TextEncodeF(4, TEXT_PARAM_NUM1, value1, 0) : TextEncode(TEXT_NONE_VALUE);
    const wchar_t* factionName =
        faction < GUILD_FACTION_NONE ? TextEncode(ConstCharGetFactionName(faction)) : TextEncode(TEXT_NONE_VALUE);
    // The arguments are pairs of a parameter id and its value, closed by a single 0. Numbers go to
    // NUM slots and texts that are already encoded go to SEG slots, so a new value needs its id in
    // front of it and a place before the 0.
    CtlTextMlSetCodedText(
        t, TextEncodeF(31242, TEXT_PARAM_NUM1, GuildCliGetGuildValueA(0), TEXT_PARAM_NUM1 + 1, points,
                       TEXT_PARAM_NUM1 + 2, GuildCliGetGuildValueC(0), TEXT_PARAM_SEG1,
                       TextEncode(UiGetTerritoryTextId((int32_t)territory)), TEXT_PARAM_SEG1 + 1, rank,
                       TEXT_PARAM_SEG1 + 2, factionName, 0));
  }
};

// ---- the message of the day

class CMotd : public CUiCtlInstance {
 public:
  // Starts in the reading state: Submit and Cancel disabled, the box read-only, Edit enabled for
  // high ranks. Messages are registered last, when all the children they touch exist.
  void OnCreate(FrameCreateRecord*) override {
    if (FrameId t = FrameCreate(m_frame, 0x80000, MOTD_TITLE, CtlTextProc, (uintptr_t)TextEncode(580), L"TxtTitle"))
      FrameSetTextStyle(t, 8);
    FrameCreate(m_frame, 0xC8000, MOTD_AUTHOR, CtlTextProc, 0, L"TxtAuthor");
    if (FrameId edit = FrameCreate(m_frame, 0x2E0000, MOTD_EDIT, UiCtlEditProc, 0, L"EditMessage"))
      FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, Ptr(MOTD_CHARS), nullptr);
    Button(MOTD_BTN_EDIT, 18, L"BtnEdit");
    Button(MOTD_BTN_CANCEL, 24, L"BtnCancel");
    Button(MOTD_BTN_SUBMIT, 23, L"BtnSubmit");
    FrameApplyForm(m_frame, L"GuildMotd");
    const bool high = HighRank();
    Enable(MOTD_BTN_SUBMIT, false);
    Enable(MOTD_BTN_CANCEL, false);
    Enable(MOTD_BTN_EDIT, high);
    ShowButtons(high);
    Reload();
    SetReadOnly(true);
    ShowAuthor(GuildCliGetAnnouncementAuthor());
    FrameRegisterMessage(m_frame, UI_MSG_GUILD_ANNOUNCEMENT);
    FrameRegisterMessage(m_frame, UI_MSG_GUILD_RANK);
  }
  void OnDestroy() override {
    FrameUnregisterMessage(m_frame, UI_MSG_GUILD_ANNOUNCEMENT);
    FrameUnregisterMessage(m_frame, UI_MSG_GUILD_RANK);
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (!n)
      return;
    switch (n->childCode) {
      case MOTD_BTN_EDIT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          BeginEdit();
        return;
      case MOTD_BTN_CANCEL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Cancel();
        return;
      case MOTD_BTN_SUBMIT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Submit();
        return;
      // Enter and Escape in the box act as clicks on Submit and Cancel, and only while those
      // buttons are enabled. Outside editing they therefore do nothing.
      case MOTD_EDIT:
        if (n->notifyId == CTL_EDIT_NOTIFY_ENTER)
          ClickIfEnabled(MOTD_BTN_SUBMIT);
        else if (n->notifyId == CTL_EDIT_NOTIFY_ESCAPE)
          ClickIfEnabled(MOTD_BTN_CANCEL);
        return;
      default:
        return;
    }
  }
  void OnUiMessage(uint32_t msg, const void* data) {
    if (msg == UI_MSG_GUILD_ANNOUNCEMENT) {
      // An arriving message does not overwrite what the player is writing.
      if (Editing())
        return;
      // The data is a pair of pointers, the text and then its author. With no data or a null text,
      // both come from the guild client's stored announcement; an empty text is shown without an
      // author.
      const wchar_t* const* p = static_cast<const wchar_t* const*>(data);
      SetText(p && p[0] ? p[0] : GuildCliGetAnnouncement());
      ShowAuthor(p && p[0] ? (p[0][0] ? p[1] : L"") : GuildCliGetAnnouncementAuthor());
      return;
    }
    if (msg == UI_MSG_GUILD_RANK) {
      // The new rank travels with the message; without data the client's record is asked.
      const uint32_t rank = data ? *static_cast<const uint32_t*>(data) : GuildCliGetOwnRank();
      const bool     high = rank == GUILD_RANK_OFFICER || rank == GUILD_RANK_LEADER;
      // A player demoted while writing loses the draft: Cancel restores the stored message and
      // makes the box read-only before the buttons are hidden.
      if (!high && Editing())
        Cancel();
      if (!FrameIsValid(m_frame))
        return;
      // Read again because Cancel may have ended the editing. For a high rank either Edit is
      // enabled, or Submit and Cancel are, but not both sets; for other ranks all three are
      // disabled and hidden.
      const bool editing = Editing();
      ShowButtons(high);
      Enable(MOTD_BTN_SUBMIT, high && editing);
      Enable(MOTD_BTN_CANCEL, high && editing);
      Enable(MOTD_BTN_EDIT, high && !editing);
    }
  }

 private:
  static bool HighRank() {
    const uint32_t rank = GuildCliGetOwnRank();
    return rank == GUILD_RANK_OFFICER || rank == GUILD_RANK_LEADER;
  }
  void Button(int32_t code, uint32_t caption, const wchar_t* name) {
    if (FrameId b = FrameCreate(m_frame, 0, code, UiCtlBtnProc, 0, name))
      CtlBtnSetCodedText(b, TextEncode(caption));
  }
  void Enable(int32_t code, bool on) {
    if (FrameId b = FrameGetChild(m_frame, code))
      FrameEnable(b, on);
  }
  void ShowButtons(bool shown) {
    for (int32_t code : {MOTD_BTN_EDIT, MOTD_BTN_CANCEL, MOTD_BTN_SUBMIT})
      if (FrameId b = FrameGetChild(m_frame, code))
        FrameShow(b, shown);
  }
  bool Editing() const {
    // There is no separate editing flag: the enabled state of the Cancel button is the state. Code
    // that enables or disables that button for another reason would also switch the editing mode.
    FrameId b = FrameGetChild(m_frame, MOTD_BTN_CANCEL);
    return b && FrameIsEnabled(b);
  }
  void ClickIfEnabled(int32_t code) {
    FrameId b = FrameGetChild(m_frame, code);
    // Sends the click through the button, so the action arrives in OnChildNotify by the same path
    // as a mouse click.
    if (b && FrameIsEnabled(b))
      FrameSendMessage(b, CTL_BTN_MSG_CLICK, nullptr, nullptr);
  }
  void SetText(const wchar_t* text) {
    if (FrameId edit = FrameGetChild(m_frame, MOTD_EDIT))
      FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)(text ? text : L""), nullptr);
  }
  void Reload() { SetText(GuildCliGetAnnouncement()); }
  void SetReadOnly(bool on) {
    if (FrameId edit = FrameGetChild(m_frame, MOTD_EDIT))
      FrameSendMessage(edit, CTL_EDIT_MSG_SET_READONLY, Ptr(on ? 1 : 0), nullptr);
  }
  void ShowAuthor(const wchar_t* author) {
    FrameId t = FrameGetChild(m_frame, MOTD_AUTHOR);
    if (!t)
      return;
    if (author && author[0])
      CtlTextSetCodedText(t, TextEncodeF(579, TEXT_PARAM_STR1, author, 0));
    else
      CtlTextSetText(t, L"");
  }
  // The stored message is loaded again before the box opens for writing, since the player should
  // edit the latest text. The author line shows text 578 until EndEdit's callers replace it.
  void BeginEdit() {
    const bool high = HighRank();
    Enable(MOTD_BTN_SUBMIT, high);
    Enable(MOTD_BTN_CANCEL, high);
    Enable(MOTD_BTN_EDIT, false);
    Reload();
    SetReadOnly(false);
    if (FrameId edit = FrameGetChild(m_frame, MOTD_EDIT))
      FrameSetFocus(edit);
    if (FrameId t = FrameGetChild(m_frame, MOTD_AUTHOR))
      CtlTextSetCodedText(t, TextEncode(578));
  }
  // Shared end of Cancel and Submit. Disabling Cancel is what makes Editing() false, so
  // announcements that arrive afterwards are shown again.
  void EndEdit() {
    Enable(MOTD_BTN_SUBMIT, false);
    Enable(MOTD_BTN_CANCEL, false);
    Enable(MOTD_BTN_EDIT, HighRank());
    SetReadOnly(true);
  }
  void Cancel() {
    EndEdit();
    Reload();
    ShowAuthor(GuildCliGetAnnouncementAuthor());
    FrameSetFocus(0);
  }
  void Submit() {
    // Zero-filled, so the text is a valid empty string even if the edit box is missing.
    wchar_t text[MOTD_CHARS] = {};
    if (FrameId edit = FrameGetChild(m_frame, MOTD_EDIT))
      FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT, Ptr(MOTD_CHARS), text);
    text[MOTD_CHARS - 1] = 0;
    // The request may lead to this window being closed, so the handle is kept in a local and
    // tested before the children are touched.
    const FrameId self   = m_frame;
    // Id 0: the transaction manager takes no part; the result is not shown.
    GuildCliRequest188(0, text);
    if (!FrameIsValid(self))
      return;
    EndEdit();
    // The player's own name is shown at once, without waiting for the announcement to come back.
    // An empty message gets no author.
    const wchar_t* own = GuildCliGetOwnMemberName();
    ShowAuthor(text[0] && own && own[0] ? own : L"");
    FrameSetFocus(0);
  }
};

// ---- the history

int HistoryItemProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlTextProc;
      return 1;
    case FRAME_MSG_GET_INSETS:
      // Adds 4 units above and below the text, which separates neighbouring events by 8. A query
      // without a result pointer goes on to the base procedure.
      if (result) {
        *static_cast<MathRect*>(result) = MathRect{0, 4, 0, 4};
        return 1;
      }
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

class CHistory : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    if (FrameId t = FrameCreate(m_frame, 0, HISTORY_TITLE, CtlTextProc, (uintptr_t)TextEncode(577), L"TxtTitle"))
      FrameSetTextStyle(t, 8);
    // Tells the view which frame to build as its scrolled page. The struct is local and passed by
    // address, so it has to be consumed during FrameCreate.
    const CtlViewChildParam page = {CTL_FRAMELIST_STYLE_FIT_WIDTH, CtlFrameListProc, 0};
    FrameCreate(m_frame, CTL_VIEW_STYLE_SCROLL_ON_RIGHT, HISTORY_EVENTS, UiCtlViewProc, reinterpret_cast<uintptr_t>(&page),
                L"ListEvents");
    FrameApplyForm(m_frame, L"GuildHistory");
    // Add puts each event on top, so after this loop the highest index is first in the list. The
    // first missing record ends the loop.
    for (uint32_t id = 0; id < GUILD_EVENTS_MAX; ++id) {
      const GuildCliEvent* e = GuildCliGetEvent(id);
      if (!e)
        break;
      Add(e);
    }
    FrameRegisterMessage(m_frame, UI_MSG_GUILD_EVENT);
  }
  void OnDestroy() override { FrameUnregisterMessage(m_frame, UI_MSG_GUILD_EVENT); }
  // The newest event at the top.
  void Add(const GuildCliEvent* e) {
    // The items live in the view's inner page and not in the view, so that page is asked for
    // first. Without it, or without an event, nothing is added.
    FrameId list = 0;
    if (FrameId view = FrameGetChild(m_frame, HISTORY_EVENTS))
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    if (!list || !e)
      return;
    // The event's text is server data: a text that is not valid coded text
    // shows as none.
    const wchar_t* text = TextValidateCoded(e->text) ? e->text : TextEncode(100298);
    if (text != e->text)
      LogMsg(2, "Guild: history event %u with a text that is not coded text", e->eventId);
    const wchar_t* coded = TextEncodeF(31279, TEXT_PARAM_SEG1, ConstTimeFormatDateShort(GuildPackedDateToFileTime(e->value), true),
                                       TEXT_PARAM_SEG1 + 1, text, 0);
    // The mask keeps the item code from being negative: event id 0x80000005 becomes code 5. The
    // move below must use the same masked value to find the item.
    const FrameId  item  = CtlFrameListCreateItem(list, 0, (int32_t)(e->eventId & 0x7FFFFFFF), HistoryItemProc, (uintptr_t)coded);
    if (!item)
      return;
    CtlFrameListMove move = {(int32_t)(e->eventId & 0x7FFFFFFF), CTL_FRAMELIST_FIRST, 0};
    FrameSendMessage(list, CTL_FRAMELIST_MSG_MOVE_ITEM, &move, nullptr);
  }
};

}  // namespace

// The registered messages go to the instance only if its slot is filled, so one that comes before
// creation or after destruction is dropped. They count as handled either way and do not reach the
// base procedure.
int GuildPagesProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case UI_MSG_GUILD_ALLIANCE_ADDED:
    case UI_MSG_GUILD_ALLIANCE_REMOVED:
    case UI_MSG_GUILD_RECORD_FULL:
    case UI_MSG_GUILD_RECORD:
    case UI_MSG_GUILD_VALUE_C:
    case UI_MSG_GUILD_FACTION:
    case UI_MSG_GUILD_VALUE_B:
    case UI_MSG_GUILD_VALUE_A:
    case UI_MSG_GUILD_STATUS:
    case UI_MSG_GUILD_UPDATE:
      if (hdr->param && *hdr->param)
        static_cast<CGuildPages*>(UiCtlInstanceGet(hdr))->OnUiMessage(hdr->msgId, data);
      return 1;
    default:
      return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CGuildPages>);
  }
}

int GuildMotdProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if ((hdr->msgId == UI_MSG_GUILD_ANNOUNCEMENT || hdr->msgId == UI_MSG_GUILD_RANK) && hdr->param && *hdr->param) {
    static_cast<CMotd*>(UiCtlInstanceGet(hdr))->OnUiMessage(hdr->msgId, data);
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CMotd>);
}

int GuildHistoryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == UI_MSG_GUILD_EVENT && hdr->param && *hdr->param) {
    static_cast<CHistory*>(UiCtlInstanceGet(hdr))->Add(static_cast<const GuildCliEvent*>(data));
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CHistory>);
}

// The status page: the message of the day over the history, each on the
// panel skin.
int GuildStatusPageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CREATE) {
    // A braced list is evaluated from left to right, so the message panel is created before the
    // history. A panel that failed to be created is skipped.
    for (FrameId panel : {FrameCreate(hdr->frameId, 0, STATUS_MOTD, GuildMotdProc, 0, L"MOTD"),
                          FrameCreate(hdr->frameId, 0, STATUS_HISTORY, GuildHistoryProc, 0, L"History")})
      if (panel)
        FrameSubclass(panel, UiCtlPanelProc, 0);
    FrameApplyForm(hdr->frameId, L"GuildStatus");
  }
  return FrameCallNextProc(hdr, data, result);
}
