// Guild invitations: the invitations page (a player without a guild; the
// guest invitations of a guild member), the invitation list of one kind with
// its accept and decline buttons and entries, and the editor with which
// officers and leaders invite by name, paying gold.
#include <cstring>
#include <initializer_list>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/controls/controls.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/guild/guildcli.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/guild/guildwnd.h"
#include "ov/ui/uierror.h"

namespace {

enum : uint32_t {
  COLOR_SELECTED = 0xFFFFEAB8,
  COLOR_NORMAL   = 0xFFF0F0F0,
  TEXT_EFFECTS   = 16,
  // Entry messages from its list.
  ENTRY_MSG_DESELECT = 70,
  ENTRY_MSG_SELECT   = 71,
  ENTRY_NOTIFY_CLICK  = 7,
  ENTRY_NOTIFY_DOUBLE = 8,
  ENTRY_TIMER         = 0,
  // The editor's confirmation: the dialog's answers.
  CONFIRM_STYLE = 0x254030,
};
enum : int32_t {
  PAGE_CREATE_TITLE = 0, PAGE_CREATE_TEXT = 1, PAGE_MEMBER = 2, PAGE_GUEST = 3,
  LIST_HEADER = 0, LIST_VIEW = 1, LIST_ACCEPT = 2, LIST_DECLINE = 3,
  ENTRY_GUILD = 0, ENTRY_INVITER = 1, ENTRY_TIME = 2, ENTRY_SELECT = 3,
  EDIT_BUTTON = 0, EDIT_BOX = 1, EDIT_GOLD = 2, EDIT_LACK = 3, EDIT_CONFIRM = 4,
};

void* Ptr(uintptr_t v) { return reinterpret_cast<void*>(v); }

FrameId Text(FrameId parent, uint32_t style, int32_t code, const wchar_t* coded, const wchar_t* name) {
  return FrameCreate(parent, style, code, CtlTextProc, (uintptr_t)coded, name);
}

FrameId Button(FrameId parent, uint32_t style, int32_t code, uint32_t caption, const wchar_t* name) {
  FrameId b = FrameCreate(parent, style, code, UiCtlBtnProc, 0, name);
  if (b)
    CtlBtnSetCodedText(b, TextEncode(caption));
  return b;
}

const wchar_t* DateText(uint32_t packed) { return ConstTimeFormatDateShort(GuildPackedDateToFileTime(packed), true); }

// ---- an invitation entry

class CInviteEntry : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    m_invite                  = create ? (uint32_t)create->createParam : 0;
    const GuildCliInvite* inv = GuildCliGetInvite(m_invite);
    if (!inv) {
      LogMsg(2, "Guild: an entry for invitation %u that is gone", m_invite);
      return;
    }
    if (FrameId t = Text(m_frame, 0, ENTRY_GUILD,
                         TextEncodeF(510, TEXT_PARAM_STR1, inv->guildName, TEXT_PARAM_STR1 + 1, inv->guildTag, 0),
                         L"TxtGuild"))
      FrameSendMessage(t, CTLTEXT_MSG_SET_EFFECTS, Ptr(TEXT_EFFECTS), nullptr);
    if (FrameId t = Text(m_frame, 0, ENTRY_INVITER,
                         TextEncodeF(522, TEXT_PARAM_STR1, inv->sender, TEXT_PARAM_SEG1 + 1, DateText(inv->value), 0),
                         L"TxtInviter"))
      FrameSetTextStyle(t, 2);
    m_guest = inv->kind == GUILD_INVITE_GUEST;
    if (m_guest) {
      if (FrameId t = Text(m_frame, 0x88000, ENTRY_TIME, TextEncode(100298), L"TxtTime"))
        FrameSetTextStyle(t, 2);
      ShowTimeLeft(true);
      FrameSetTimer(m_frame, ENTRY_TIMER, 30.0f);
    }
    if (FrameId s = FrameCreate(m_frame, 0, ENTRY_SELECT, GmCtlSelectionProc, 0, L"Select"))
      FrameSetLayer(s, -1);
    FrameApplyForm(m_frame, L"GuildInvitation");
    FrameSetMouseFlags(m_frame, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
  }
  void OnTimer(FrameTimerMsg* t) override {
    if (!t || t->timerId != ENTRY_TIMER)
      return;
    ShowTimeLeft(false);
    FrameKillTimer(m_frame, ENTRY_TIMER);
    FrameSetTimer(m_frame, ENTRY_TIMER, 30.0f);
  }
  void OnMouseDown(FrameMouseMsg* mouse) override {
    if (mouse && mouse->button == 0)
      FrameNotify(m_frame, mouse->doubleClick ? ENTRY_NOTIFY_DOUBLE : ENTRY_NOTIFY_CLICK, 0, nullptr);
  }
  void OnMouseHover(uint32_t entered) override {
    if (FrameId s = FrameGetChild(m_frame, ENTRY_SELECT))
      FrameSendMessage(s, GM_SELECTION_MSG_HOVER, Ptr(entered ? 1 : 0), nullptr);
  }
  void Select(bool on) {
    const uint32_t color = on ? COLOR_SELECTED : COLOR_NORMAL;
    if (FrameId t = FrameGetChild(m_frame, ENTRY_GUILD))
      CtlTextSetColor(t, &color);
    if (FrameId s = FrameGetChild(m_frame, ENTRY_SELECT))
      FrameSendMessage(s, GM_SELECTION_MSG_SET, Ptr(on ? 1 : 0), nullptr);
  }

 private:
  void ShowTimeLeft(bool force) {
    const GuildCliInvite* inv = GuildCliGetInvite(m_invite);
    if (!inv)
      return;
    const GuildInviteLeft left = GuildInviteTimeLeft(inv->value2, inv->receivedMs, TimeGetMs());
    if (!force && left.hours == m_hours && left.minutes == m_minutes)
      return;
    m_hours   = left.hours;
    m_minutes = left.minutes;
    if (FrameId t = FrameGetChild(m_frame, ENTRY_TIME))
      CtlTextSetCodedText(t, TextEncodeF(left.textId, TEXT_PARAM_NUM1, left.hours ? left.hours : left.minutes, 0));
  }

  uint32_t m_invite = 0, m_hours = 0, m_minutes = 0;
  bool     m_guest  = false;
};

// ---- an invitation list

constexpr uint32_t kListMessages[] = {UI_MSG_GUILD_RANK, UI_MSG_GUILD_INVITE_ADDED, UI_MSG_GUILD_INVITE_REMOVED,
                                      UI_MSG_GUILD_RESULT};

class CInviteList : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    m_kind = create ? (uint32_t)create->createParam : 0;
    Text(m_frame, 0xA0000, LIST_HEADER, TextEncode(GuildInviteListHeader(m_kind)), L"TxtHeader");
    const CtlViewChildParam page = {0x18000, CtlFrameListSelProc, 0};
    FrameCreate(m_frame, 0x20000, LIST_VIEW, UiCtlViewProc, reinterpret_cast<uintptr_t>(&page), L"ListInvites");
    Button(m_frame, 0x20000, LIST_ACCEPT, GuildInviteAcceptCaption(m_kind), L"BtnAccept");
    Button(m_frame, 0x20000, LIST_DECLINE, 529, L"BtnDecline");
    for (uint32_t msg : kListMessages)
      FrameRegisterMessage(m_frame, msg);
    // Invitation ids are reused and never pass the client's cap.
    for (uint32_t id = 1; id <= GUILD_INVITES_MAX; ++id)
      if (const GuildCliInvite* inv = GuildCliGetInvite(id))
        if (inv->kind == m_kind)
          AddEntry(id);
    UpdateButtons();
  }
  void OnDestroy() override {
    for (uint32_t msg : kListMessages)
      FrameUnregisterMessage(m_frame, msg);
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (!n)
      return;
    if (n->childCode == LIST_ACCEPT && n->notifyId == CTL_BTN_NOTIFY_CLICK) {
      Accept();
    } else if (n->childCode == LIST_DECLINE && n->notifyId == CTL_BTN_NOTIFY_CLICK) {
      Decline();
    } else if (n->childCode == LIST_VIEW) {
      if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED || n->notifyId == CTL_FRAMELIST_NOTIFY_CLEARED) {
        Reselect();
      } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->data) {
        const CtlFrameListNotify* item = static_cast<const CtlFrameListNotify*>(n->data);
        if (item->notifyId == ENTRY_NOTIFY_CLICK) {
          CtlFrameListSelectItem(Entries(), item->childCode);
        } else if (item->notifyId == ENTRY_NOTIFY_DOUBLE) {
          CtlFrameListSelectItem(Entries(), item->childCode);
          if (FrameId b = FrameGetChild(m_frame, LIST_ACCEPT))
            if (FrameIsShown(b) && FrameIsEnabled(b))
              FrameSendMessage(b, CTL_BTN_MSG_CLICK, nullptr, nullptr);
        }
      }
    }
  }
  bool OnUiMessage(uint32_t msg, const void* data) {
    switch (msg) {
      case UI_MSG_GUILD_INVITE_ADDED: {
        const GuildCliInvite* inv = static_cast<const GuildCliInvite*>(data);
        if (inv && inv->kind == m_kind) {
          AddEntry(inv->inviteId);
          UpdateButtons();
        }
        return true;
      }
      case UI_MSG_GUILD_INVITE_REMOVED: {
        const uint32_t* id = static_cast<const uint32_t*>(data);
        if (id && Entry((int32_t)*id)) {
          FrameSendMessage(Entries(), CTL_FRAMELIST_MSG_DESTROY_ITEM, Ptr(*id), nullptr);
          UpdateButtons();
        }
        return true;
      }
      case UI_MSG_GUILD_RESULT: {
        const uint32_t* r = static_cast<const uint32_t*>(data);
        if (!r || r[0] == 0 || r[1] == GUILD_RESULT_OK)
          return true;  // a success leaves the invitation to the guild client
        if (r[0] == m_acceptTransactionId)
          m_acceptTransactionId = 0;
        for (int32_t code : Codes())
          if (FrameId e = Entry(code))
            if (FrameGetUserData(e) == r[0])
              FrameSetUserData(e, 0);
        UpdateButtons();
        return true;
      }
      case UI_MSG_GUILD_RANK:
        UpdateButtons();
        return true;
      default:
        return false;
    }
  }

 private:
  FrameId Entries() const {
    FrameId list = 0;
    if (FrameId view = FrameGetChild(m_frame, LIST_VIEW))
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    return list;
  }
  FrameId Entry(int32_t code) const {
    FrameId e = 0;
    if (FrameId list = Entries())
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, Ptr((uint32_t)code), &e);
    return e;
  }
  std::vector<int32_t> Codes() const {
    std::vector<int32_t> out;
    FrameId list = Entries();
    if (!list)
      return out;
    FrameId              item = 0;
    int32_t              code = 0;
    CtlFrameListRelative r    = {CTL_FRAMELIST_FIRST, 0, &item, &code};
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &r, nullptr);
    while (item) {
      out.push_back(code);
      item                       = 0;
      CtlFrameListRelative after = {CTL_FRAMELIST_AFTER, code, &item, &code};
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &after, nullptr);
    }
    return out;
  }
  void AddEntry(uint32_t id) {
    if (FrameId list = Entries())
      if (!Entry((int32_t)id))
        CtlFrameListCreateItem(list, 0, (int32_t)id, GuildInviteEntryProc, id);
  }
  // The selected entry, 0 for none.
  FrameId Selected(int32_t* code) const {
    int32_t c = 0;
    if (!CtlFrameListGetSelection(Entries(), &c))
      return 0;
    if (code)
      *code = c;
    return Entry(c);
  }
  void Reselect() {
    int32_t selected = -1;
    Selected(&selected);
    for (int32_t code : Codes())
      if (FrameId e = Entry(code))
        FrameSendMessage(e, code == selected ? ENTRY_MSG_SELECT : ENTRY_MSG_DESELECT, nullptr, nullptr);
    UpdateButtons();
  }
  void UpdateButtons() {
    const FrameId selected = Selected(nullptr);
    GuildInviteListState s = {m_kind, GuildCliGetOwnRank(), GuildPlayerWorld(), selected != 0,
                              selected && FrameGetUserData(selected) != 0, m_acceptTransactionId != 0};
    const GuildInviteListButtons b = GuildInviteListButtonsFor(s);
    if (FrameId accept = FrameGetChild(m_frame, LIST_ACCEPT)) {
      FrameShow(accept, b.accept.shown);
      FrameEnable(accept, b.accept.enabled);
    }
    if (FrameId decline = FrameGetChild(m_frame, LIST_DECLINE)) {
      FrameShow(decline, b.decline.shown);
      FrameEnable(decline, b.decline.enabled);
    }
    wchar_t form[40] = {};
    for (uint32_t i = 0; b.form[i] && i + 1 < 40; ++i)
      form[i] = (wchar_t)b.form[i];
    FrameApplyForm(m_frame, form);
  }
  void Accept() {
    int32_t       code  = 0;
    const FrameId entry = Selected(&code);
    if (m_acceptTransactionId || !entry)
      return;  // the button is disabled for both
    const GuildCliInvite* inv = GuildCliGetInvite((uint32_t)code);
    if (!inv) {
      LogMsg(2, "Guild: accepting invitation %d that is gone", code);
      return;
    }
    if (inv->kind == GUILD_INVITE_GUEST) {
      // A guest goes to the inviting guild's hall; nothing is asked of the server.
      uint8_t key[16];
      memcpy(key, inv->key, 16);
      FrameBroadcastMessage(0x10000177, key, nullptr);
      if (FrameIsValid(m_frame))
        UpdateButtons();
      return;
    }
    wchar_t name[GUILD_NAME_CHARS];
    memcpy(name, inv->guildName, sizeof(name));
    const uint32_t id = GuildTransactionBegin(GuildInviteAcceptTransaction(inv->kind), nullptr, (uint32_t)code, name);
    if (!FrameIsValid(m_frame))
      return;
    m_acceptTransactionId = id;
    if (FrameId e = Entry(code))
      FrameSetUserData(e, id);
    UpdateButtons();
  }
  void Decline() {
    int32_t code = 0;
    if (!Selected(&code))
      return;
    const GuildCliInvite* inv = GuildCliGetInvite((uint32_t)code);
    if (!inv) {
      LogMsg(2, "Guild: declining invitation %d that is gone", code);
      return;
    }
    wchar_t name[GUILD_NAME_CHARS];
    memcpy(name, inv->guildName, sizeof(name));
    const uint32_t id = GuildTransactionBegin(GuildInviteDeclineTransaction(inv->kind), nullptr, (uint32_t)code, name);
    if (!FrameIsValid(m_frame))
      return;
    if (FrameId e = Entry(code))
      FrameSetUserData(e, id);
    UpdateButtons();
  }

  uint32_t m_acceptTransactionId = 0;
  uint32_t m_kind                = 0;
};

// ---- an invitation editor

class CInviteEdit : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    m_kind                  = create ? (uint32_t)create->createParam : 0;
    const GuildInviteDef& d = GuildInviteGetDef(m_kind);
    if (FrameId b = FrameCreate(m_frame, 0, EDIT_BUTTON, UiCtlPlusBtnProc, 0, L"BtnInvite")) {
      CtlBtnSetCodedText(b, TextEncodeF(8, TEXT_PARAM_STR1, L"+", 0));
      FrameEnable(b, false);
    }
    if (FrameId box = FrameCreate(m_frame, 0x92E000, EDIT_BOX, UiCtlEditProc, 0, L"EditInvite")) {
      FrameSendMessage(box, CTL_EDIT_MSG_SET_MAX_CHARS, Ptr(d.nameChars), nullptr);
      if (d.hintText)
        FrameSendMessage(box, CTL_EDIT_MSG_SET_HINT, (void*)TextEncode(d.hintText), nullptr);
    }
    if (d.cost) {
      if (FrameId gold = FrameCreate(m_frame, 0x21000, EDIT_GOLD, GmGoldProc, 0, L"Gold"))
        FrameSendMessage(gold, GOLD_MSG_SET_AMOUNT, Ptr(d.cost), nullptr);
    }
    FrameApplyForm(m_frame, d.cost ? L"GuildInviteEdit" : L"GuildInviteEdit-NoGold");
    FrameSetMouseFlags(m_frame, 0, ~0u);
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (!n)
      return;
    switch (n->childCode) {
      case EDIT_BOX:
        if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
          uint32_t length = 0;
          FrameSendMessage(FrameGetChild(m_frame, EDIT_BOX), CTL_EDIT_MSG_GET_TEXT_LENGTH, nullptr, &length);
          if (FrameId b = FrameGetChild(m_frame, EDIT_BUTTON))
            FrameEnable(b, length != 0);
        } else if (n->notifyId == CTL_EDIT_NOTIFY_ENTER) {
          if (FrameId b = FrameGetChild(m_frame, EDIT_BUTTON))
            if (FrameIsEnabled(b))
              FrameSendMessage(b, CTL_BTN_MSG_CLICK, nullptr, nullptr);
        }
        return;
      case EDIT_BUTTON:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Invite();
        return;
      case EDIT_CONFIRM:
        if (n->notifyId == DLG_MSG_NOTIFY_YES)
          SendInvite();
        return;
      default:
        return;
    }
  }

 private:
  // The typed name, at most the row's characters.
  void TypedName(wchar_t* name, uint32_t chars) const {
    name[0] = 0;
    if (FrameId box = FrameGetChild(m_frame, EDIT_BOX))
      FrameSendMessage(box, CTL_EDIT_MSG_GET_TEXT, Ptr(chars), name);
    name[chars - 1] = 0;
  }
  void Invite() {
    for (int32_t code : {EDIT_LACK, EDIT_CONFIRM})
      if (FrameId old = FrameGetChild(m_frame, code))
        FrameDestroy(old);
    const GuildInviteDef& d = GuildInviteGetDef(m_kind);
    wchar_t name[GUILD_NAME_CHARS];
    TypedName(name, d.nameChars);
    const uint32_t gold = ItemCliGetGold();
    switch (GuildInviteStepFor(m_kind, gold)) {
      case GUILD_INVITE_LACKS_GOLD:
        UiErrorCreateText(m_frame, EDIT_LACK,
                          TextEncodeF(d.lackText, TEXT_PARAM_SEG1, ItemCliGetGoldText(d.cost - gold, 0),
                                      TEXT_PARAM_STR1 + 1, name, 0),
                          false, false);
        return;
      case GUILD_INVITE_SEND:
        SendInvite();
        return;
      case GUILD_INVITE_CONFIRM: {
        FrameId box = FrameCreate(m_frame, CONFIRM_STYLE, EDIT_CONFIRM, UiCtlMsgDlgProc, 0, nullptr);
        if (!box)
          return;
        FrameSubclass(box, UiCtlDlgProc, 0);
        FrameSendMessage(box, DLG_MSG_MSG_SET_TEXT,
                         (void*)TextEncodeF(d.confirmText, TEXT_PARAM_SEG1, ItemCliGetGoldText(d.cost, 0),
                                            TEXT_PARAM_STR1 + 1, name, 0),
                         nullptr);
        FrameSendMessage(box, DLG_MSG_MSG_SET_YES_TEXT, (void*)TextEncode(25), nullptr);
        FrameSendMessage(box, DLG_MSG_MSG_SET_NO_TEXT, (void*)TextEncode(26), nullptr);
        return;
      }
    }
  }
  void SendInvite() {
    const GuildInviteDef& d = GuildInviteGetDef(m_kind);
    wchar_t name[GUILD_NAME_CHARS];
    TypedName(name, d.nameChars);
    const FrameId self = m_frame;
    GuildTransactionBegin(d.transaction, name, 0, name);
    if (!FrameIsValid(self))
      return;
    if (FrameId box = FrameGetChild(self, EDIT_BOX))
      FrameSendMessage(box, CTL_EDIT_MSG_SET_TEXT, (void*)L"", nullptr);
    if (FrameId b = FrameGetChild(self, EDIT_BUTTON))
      FrameEnable(b, false);
  }

  uint32_t m_kind = 0;
};

}  // namespace

int GuildInvitePageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CREATE) {
    const FrameId page = hdr->frameId;
    FrameCreate(page, 0, PAGE_GUEST, GuildInviteListProc, GUILD_INVITE_GUEST, L"InviteGuest");
    if (GuildCliGetOwnGuildIndex()) {
      FrameApplyForm(page, L"GuildInviteIncoming-Guilded");
    } else {
      if (FrameId t = Text(page, 0x80000, PAGE_CREATE_TITLE, TextEncode(526), L"TxtCreateTitle")) {
        FrameSetTextStyle(t, 8);
        const uint32_t color = COLOR_SELECTED;
        CtlTextSetColor(t, &color);
      }
      Text(page, 0, PAGE_CREATE_TEXT, TextEncode(527), L"TxtCreate");
      FrameCreate(page, 0, PAGE_MEMBER, GuildInviteListProc, GUILD_INVITE_MEMBERSHIP, L"InviteMember");
      FrameApplyForm(page, L"GuildInviteIncoming-Unguilded");
    }
  }
  return FrameCallNextProc(hdr, data, result);
}

int GuildInviteListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case UI_MSG_GUILD_RANK:
    case UI_MSG_GUILD_INVITE_ADDED:
    case UI_MSG_GUILD_INVITE_REMOVED:
    case UI_MSG_GUILD_RESULT:
      if (hdr->param && *hdr->param)
        static_cast<CInviteList*>(UiCtlInstanceGet(hdr))->OnUiMessage(hdr->msgId, data);
      return 1;
    default:
      return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CInviteList>);
  }
}

int GuildInviteEntryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if ((hdr->msgId == ENTRY_MSG_SELECT || hdr->msgId == ENTRY_MSG_DESELECT) && hdr->param && *hdr->param) {
    static_cast<CInviteEntry*>(UiCtlInstanceGet(hdr))->Select(hdr->msgId == ENTRY_MSG_SELECT);
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CInviteEntry>);
}

int GuildInviteEditProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CInviteEdit>);
}
