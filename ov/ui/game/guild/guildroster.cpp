// The guild roster (page 0 of the guild pages): the members grouped by rank
// in collapsible categories, each line with its online state or the time
// since it was last seen, a tooltip, and a menu of the actions the player's
// rank allows on that member; officers and the leader get the invitation
// editors. Members are the guild client's records, looked up by index each
// time (server data: a vanished one is logged, never trusted).
#include <cwchar>
#include <initializer_list>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/guild/guildcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/guild/guildwnd.h"
#include "ov/ui/uitabard.h"

namespace {

// The numbers are private to the receiving procedure, so they overlap: 70 is LIST_ADD for the list
// and CAT_CLEAR_SELECTION for a category. Sent to the wrong frame, a message is silently taken for
// another one. The notify ids overlap in the same way, and their meaning depends on the sender.
enum : uint32_t {
  // Members list messages.
  LIST_ADD = 70, LIST_ADD_FILL = 71, LIST_END_FILL = 72, LIST_REMOVE = 73, LIST_CHANGED = 74, LIST_CLEAR = 75,
  LIST_MAY_INVITE = 76, LIST_SELECT_FIRST = 77, LIST_TICK = 78,
  LIST_NOTIFY_DOUBLE = 6, LIST_NOTIFY_SELECTED = 7,
  // Category messages.
  CAT_CLEAR_SELECTION = 70, CAT_IS_EMPTY = 72, CAT_ADD = 73, CAT_ADD_QUIET = 74, CAT_HEADER = 75, CAT_REMOVE = 76,
  CAT_CHANGED = 77, CAT_SELECT_FIRST = 78, CAT_TICK = 79,
  CAT_NOTIFY_DOUBLE = 8, CAT_NOTIFY_SELECTION = 9, CAT_NOTIFY_CLEARED = 7,
  // Line messages.
  LINE_GET_STATUS = 72, LINE_CHANGED = 73, LINE_TICK = 74,
  LINE_NOTIFY_SELECT = 7, LINE_NOTIFY_DOUBLE = 8,
  // Timers.
  ROSTER_TIMER = 0, ROSTER_TIMER_SECONDS = 60, TIP_TIMER = 0, TIP_TIMER_SECONDS = 30,
  // Art.
  MENU_ART = 151338,
  CONFIRM_STYLE = 0x294030,
  TEXT_EFFECTS = 16,
  UI_MSG_PRIVATE_CHAT = 0x10000090,
  COLOR_INVITED = 0xFFF0F0F0,
  TEXT_NONE = 100298,
};
// Codes are separate for each parent. The TIP codes are also the order of the tooltip from top to
// bottom, because CMemberTip::Stack walks them from TIP_TITLE to TIP_STATUS.
enum : int32_t {
  PAGE_MEMBERS = 0, PAGE_TABARD = 1,
  CAT_HEADER_CHILD = 0, CAT_EDITOR = 1, CAT_LINES = 2, CAT_NOTE = 3,
  LINE_MENU = 0, LINE_NAME = 1, LINE_STATUS = 2, LINE_CONFIRM = 3,
  TIP_TITLE = 0, TIP_NAME = 1, TIP_DATE = 2, TIP_FURTHER = 3, TIP_TEXT = 4, TIP_STATUS = 5,
};

void* Ptr(uintptr_t v) { return reinterpret_cast<void*>(v); }

// Collects the player's side of the rank rules into one struct, read afresh at each call. The
// faction points are required by the call but not used here.
GuildOwnView OwnView() {
  GuildOwnView own = {};
  own.rank      = GuildCliGetOwnRank();
  own.status    = GuildCliGetGuildStatus(0);
  own.observing = MissionCliIsObserver();
  uint32_t points = 0;
  GuildCliGetGuildFaction(0, &own.faction, &points);
  return own;
}

GuildMemberTimes TimesOf(const GuildCliMember* m) {
  return {m->displayName, m->m3, m->m1, m->updateMs};
}

// The member of a name (the guild client's broadcasts name members).
const GuildCliMember* FindByName(const wchar_t* name) {
  if (!name)
    return nullptr;
  // The enumeration leaves index one past the member it returned, hence index - 1: a hit on record
  // 4 leaves 5. The comparison is exact, including case, and a name without a record gives null.
  uint32_t index = 0;
  while (const wchar_t* n = GuildCliEnumMembers(&index))
    if (!wcscmp(n, name))
      return GuildCliGetMember(index - 1);
  return nullptr;
}

// Compares the display name with the player's own member name; without an own name no line counts
// as the player's.
bool IsOwnLine(const GuildCliMember* m) {
  const wchar_t* own = GuildCliGetOwnMemberName();
  return own && !wcscmp(m->displayName, own);
}

// The frame list of a view's page.
FrameId ViewPage(FrameId view) {
  FrameId page = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}

FrameId Item(FrameId list, int32_t code) {
  FrameId item = 0;
  // Returns 0 for a missing list or item, so callers can chain it with ViewPage without checks.
  // The cast to 32 bits keeps a negative code from being sign-extended in a 64-bit pointer.
  if (list)
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, Ptr((uint32_t)code), &item);
  return item;
}

// Takes a snapshot of the item frames in list order. Callers loop over the copy, so they can
// destroy or reorder items meanwhile without upsetting the walk; a handle taken earlier may be
// dead by the time it is used.
std::vector<FrameId> Items(FrameId list) {
  std::vector<FrameId> out;
  if (!list)
    return out;
  FrameId              item = 0;
  int32_t              code = 0;
  CtlFrameListRelative r    = {CTL_FRAMELIST_FIRST, 0, &item, &code};
  FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &r, nullptr);
  while (item) {
    out.push_back(item);
    // Cleared before the query, so a query that finds no further item leaves 0 and ends the loop.
    // The code of the last item is the starting point for the next one.
    item                       = 0;
    CtlFrameListRelative after = {CTL_FRAMELIST_AFTER, code, &item, &code};
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &after, nullptr);
  }
  return out;
}

// Children stacked from the top: each with a gap above it and an indent.
struct Stacked {
  FrameId f;
  float   gap, indent;
};
// Adds up gaps and measured heights at the given width less the indent. Two children 16 and 40
// high with gaps of 0 and 8 need 64. An indent wider than the frame measures at width 0.
float StackHeight(const std::vector<Stacked>& items, float width) {
  float h = 0;
  for (const Stacked& s : items) {
    FramePoint size = {0, 0};
    FrameMeasure(&size, s.f, FramePoint{width - s.indent > 0 ? width - s.indent : 0, 100000.0f});
    h += s.gap + size.y;
  }
  return h;
}
// Places what StackHeight measured, with the same width rule, so a frame given that height fits
// its children exactly. y grows upwards: y1 is the top edge still free and moves down after each
// child. With height 100, a first child 16 high takes 84 to 100, and a gap of 8 starts the next at
// 76.
void StackPlace(const std::vector<Stacked>& items, float width, float height) {
  MathRect m = {0, 0, width, height};
  for (const Stacked& s : items) {
    FramePoint size = {0, 0};
    FrameMeasure(&size, s.f, FramePoint{width - s.indent > 0 ? width - s.indent : 0, 100000.0f});
    m.y1 -= s.gap;
    // If the frame is too low for its content, the free top edge stops at the bottom, so the
    // remaining children never get a rectangle turned upside down.
    if (m.y1 < m.y0)
      m.y1 = m.y0;
    MathRect r = {s.indent < width ? s.indent : width, m.y0, width, m.y1};
    FrameMarginsParams p = {};
    p.inputMask          = FrameMarginsParams::INPUT_HEIGHT;
    p.height             = size.y;
    FrameMarginsPlace(s.f, TOP | FILL_H, &r, &p);
    m.y1 -= size.y;
    if (m.y1 < m.y0)
      m.y1 = m.y0;
  }
}

// ---- the line's menu button: one image of the class-wide list

HFrameImageList s_backgroundImageList;

// One image list serves the buttons of all lines. It is created when the frame class starts and
// released when the class shuts down, not with single buttons.
int MenuButtonProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlDropMenuButtonProc;
      return 1;
    case FRAME_MSG_CLASS_INIT: {
      ASSERTMSG(!s_backgroundImageList, "!s_backgroundImageList");
      wchar_t name[3];
      FileIdToName(MENU_ART, name);
      s_backgroundImageList = FrameImageListCreateFromArt(19, 7, 18, GrDims{32, 16}, GrDims{64, 32}, name, 4);
      break;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      if (s_backgroundImageList)
        HandleRelease(s_backgroundImageList);
      // Cleared so that a later class start passes the assertion above and builds the list again.
      s_backgroundImageList = nullptr;
      break;
    case FRAME_MSG_ADD_RECT: {
      const FrameAddRectRecord* r = static_cast<const FrameAddRectRecord*>(data);
      // Open and closed menus draw the same art; only the enabled state picks the image, 0 or 2.
      if (r->force == UI_DROPMENU_RECT_OPEN || r->force == UI_DROPMENU_RECT_CLOSED) {
        // The button's enabled state is its menu's (the drop menu's frame).
        const bool enabled = FrameIsEnabledRecursive(hdr->frameId);
        if (s_backgroundImageList)
          FrameAddImageListImage(hdr->frameId, r->rect, s_backgroundImageList, enabled ? 0 : 2, r->layer, r->outModel);
        return 1;
      }
      // Handled without drawing, so the base drop menu button adds no hot or further overlays of
      // its own.
      if (r->force >= UI_DROPMENU_RECT_HOT)
        return 1;
      break;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      // The same 32 by 16 as the image size above and as the space MemberLineProc reserves for the
      // menu; the three have to change together.
      m->size[0]            = 32;
      m->size[1]            = 16;
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- the member tooltip

class CMemberTip : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    // The tip parameter is a pointer to the member index, as set by CMemberLine through
    // FrameSetTip, while a line gets its index directly as the value.
    const uint32_t* p = create ? reinterpret_cast<const uint32_t*>(create->createParam) : nullptr;
    m_member          = p ? *p : 0;
    FrameSetMouseFlags(m_frame, 0, ~0u);
    FrameRegisterMessage(m_frame, UI_MSG_GUILD_MEMBER_CHANGED);
    Refresh();
  }
  void OnDestroy() override { FrameUnregisterMessage(m_frame, UI_MSG_GUILD_MEMBER_CHANGED); }
  void OnTimer(FrameTimerMsg* t) override {
    if (t && t->timerId == TIP_TIMER)
      Refresh();
  }
  void OnChanged(const GuildCliMemberChangedMsg* msg) {
    const GuildCliMember* m = GuildCliGetMember(m_member);
    // The message names a member, so the name is compared with the record this tip shows; changes
    // of other members are ignored.
    if (msg && m && msg->name && !wcscmp(msg->name, m->name))
      Refresh();
  }
  void Arrange(float width, float height) { StackPlace(Stack(), width, height); }
  float Measure(float width) { return StackHeight(Stack(), width); }

 private:
  std::vector<Stacked> Stack() const {
    // One font line of space below the member name (when it shows).
    std::vector<Stacked> out;
    bool                 afterName = false;
    for (int32_t code = TIP_TITLE; code <= TIP_STATUS; ++code)
      if (FrameId c = FrameGetChild(m_frame, code))
        if (FrameIsShown(c)) {
          out.push_back({c, afterName ? FrameGetFontHeight(m_frame) : 0.0f, 0});
          afterName = code == TIP_NAME;
        }
    return out;
  }
  // Creates a text child the first time it has something to show. A null text creates nothing and
  // hides a child left from an earlier refresh, so a text the member has removed disappears.
  void Set(int32_t code, const wchar_t* coded, bool shown) {
    FrameId c = FrameGetChild(m_frame, code);
    if (!c && coded) {
      c = FrameCreate(m_frame, 0, code, CtlTextProc, 0, nullptr);
      if (c && code == TIP_TITLE)
        FrameSetTextStyle(c, 8);
    }
    if (!c)
      return;
    if (coded)
      CtlTextSetCodedText(c, coded);
    FrameShow(c, shown && coded);
  }
  void Refresh() {
    // Restarted at each refresh, so the next one comes 30 seconds after the latest update, whether
    // that came from the timer or from a change message.
    FrameKillTimer(m_frame, TIP_TIMER);
    FrameSetTimer(m_frame, TIP_TIMER, (float)TIP_TIMER_SECONDS);
    const GuildCliMember* m = GuildCliGetMember(m_member);
    if (!m) {
      LogMsg(2, "Guild: a tooltip for member %u that is gone", m_member);
      return;
    }
    const bool invitedOrGuest = m->rank == GUILD_RANK_INVITED || m->rank == GUILD_RANK_GUEST;
    Set(TIP_TITLE, TextEncodeF(8, TEXT_PARAM_STR1, m->displayName, 0), true);
    // The second name line is shown only if the two names differ; for equal names it stays hidden
    // and Stack leaves it out.
    Set(TIP_NAME, TextEncodeF(559, TEXT_PARAM_STR1, m->name, 0), wcscmp(m->displayName, m->name) != 0);
    const wchar_t* date = ConstTimeFormatDateShort(GuildPackedDateToFileTime(m->m2), true);
    Set(TIP_DATE, TextEncodeF(invitedOrGuest ? 553 : 554, TEXT_PARAM_SEG1, date, 0), true);
    Set(TIP_FURTHER, TextEncodeF(555, TEXT_PARAM_STR1, m->thirdName, 0), true);
    // Invited members and guests get no member text and no status line.
    if (invitedOrGuest)
      return;
    // The member's text is server data: shown only when it is a valid coded text.
    const bool text = m->text[0] && TextValidateCoded(m->text);
    Set(TIP_TEXT, text ? m->text : nullptr, text);
    const GuildMemberTimes times  = TimesOf(m);
    // Values above 3 are shown as 1, which keeps the argument within 0 to 3.
    const wchar_t*         status = TextEncode(GuildOnlineStatusText(m->m3 <= 3 ? m->m3 : 1));
    if (m->m1 != 0) {
      // The span is worked out from the current clock at each refresh, which is why the tip needs
      // a timer while it is open.
      const GuildTimeSpan    span = GuildTimeSplit(GuildMemberOfflineSeconds(times, TimeGetMs()));
      const ConstElapsedDesc desc = {span.unit, span.count};
      Set(TIP_STATUS, TextEncodeF(38395, TEXT_PARAM_SEG1, status, TEXT_PARAM_SEG1 + 1, ConstTimeFormatElapsedDesc(desc), 0),
          true);
    } else {
      Set(TIP_STATUS, TextEncodeF(557, TEXT_PARAM_SEG1, status, 0), true);
    }
  }

  uint32_t m_member = 0;
};

int MemberTipProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The cases below use the instance, so they run only while one exists; other messages, creation
  // and destruction among them, go on to UiCtlInstanceProc.
  if (hdr->param && *hdr->param) {
    CMemberTip* tip = static_cast<CMemberTip*>(UiCtlInstanceGet(hdr));
    switch (hdr->msgId) {
      case UI_MSG_GUILD_MEMBER_CHANGED:
        tip->OnChanged(static_cast<const GuildCliMemberChangedMsg*>(data));
        return 1;
      case FRAME_MSG_ARRANGE: {
        const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
        tip->Arrange(a->clientWidth, a->clientHeight);
        return 1;
      }
      case FRAME_MSG_MEASURE: {
        FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
        // At most 300 wide, narrower if less is available. The height is measured at the width
        // just chosen, because the texts wrap.
        m->size[0]            = m->availWidth < 300 ? m->availWidth : 300;
        m->size[1]            = tip->Measure(m->size[0]);
        return 1;
      }
      default:
        break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CMemberTip>);
}

// ---- a member line

class CMemberLine : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    // The line keeps the member's index, not a pointer to the record, and looks the record up
    // again each time it needs it.
    m_member                = create ? (uint32_t)create->createParam : 0;
    const GuildCliMember* m = GuildCliGetMember(m_member);
    const UiDropMenuParam menu = {MenuButtonProc, 0};
    FrameCreate(m_frame, 0, LINE_MENU, UiCtlDropMenuProc, reinterpret_cast<uintptr_t>(&menu), nullptr);
    if (FrameId name = FrameCreate(m_frame, 0, LINE_NAME, CtlTextProc, 0, nullptr))
      FrameSendMessage(name, CTLTEXT_MSG_SET_EFFECTS, Ptr(TEXT_EFFECTS), nullptr);
    m_rank = m ? m->rank : 0;
    // The rank is fixed for the life of the line. A changed rank makes the list remove this line
    // and create another in the new category, so the missing status child of an invited member
    // need not be added later.
    if (m_rank != GUILD_RANK_INVITED)
      if (FrameId status = FrameCreate(m_frame, 0, LINE_STATUS, CtlTextProc, 0, nullptr)) {
        const uint32_t color = GUILD_COLOR_ONLINE;
        CtlTextSetColor(status, &color);
      }
    // Hands over the index by address and size; the tip looks the record up itself when it opens.
    FrameSetTip(m_frame, 0, MemberTipProc, &m_member, sizeof(m_member));
    FrameRegisterMessage(m_frame, UI_MSG_GUILD_RANK);
    FrameSetMouseFlags(m_frame, FRAME_MOUSE_LEFT, 0);
    // Without a record the line stays as an empty row, logged, until the list removes it.
    if (!m) {
      LogMsg(2, "Guild: a roster line for member %u that is gone", m_member);
      return;
    }
    m_status = m->m3;
    ShowName(m);
    UpdateMenuButton();
    // Forced, because the fields holding what was last shown are still at their defaults and could
    // match by chance. The colour of an invited member's name is also set only on a forced call.
    ShowStatus(true, TimeGetMs());
  }
  void OnDestroy() override { FrameUnregisterMessage(m_frame, UI_MSG_GUILD_RANK); }
  void OnGetInsets(MathRect* insets) override {
    if (insets)
      *insets = MathRect{0, 1, 0, 1};
  }
  void OnMouseDown(FrameMouseMsg* mouse) override {
    if (!mouse || mouse->button != 0)
      return;
    // The second press of a double click sends the double notification and no selection; a plain
    // press sends the selection.
    if (mouse->doubleClick) {
      const GuildCliMember* m = GuildCliGetMember(m_member);
      if (m && m->m3 != 0) {
        wchar_t name[GUILD_MEMBER_NAME_CHARS];
        wcsncpy(name, m->displayName, GUILD_MEMBER_NAME_CHARS);
        FrameBroadcastMessage(UI_MSG_PRIVATE_CHAT, name, nullptr);
      }
      if (FrameIsValid(m_frame))
        FrameNotify(m_frame, LINE_NOTIFY_DOUBLE, 0, nullptr);
      return;
    }
    FrameNotify(m_frame, LINE_NOTIFY_SELECT, 0, nullptr);
  }
  // The tip's anchor depends on where the line sits. The line's centre is compared with that of
  // the topmost frame: in a root from 0 to 800, a line from 500 to 700 has its centre at 600,
  // right of 400. Done at each placement, so moving the window updates it.
  void OnPlaced(FrameMovedRecord*) override {
    MathRect r;
    FrameGetRect(&r, m_frame);
    FrameId top = m_frame;
    while (FrameId parent = FrameGetParent(top))
      top = parent;
    MathRect root;
    FrameGetRect(&root, top);
    const bool right = (r.x0 + r.x1) / 2 > (root.x0 + root.x1) / 2;
    FrameSetTipParams(m_frame, right ? 3 : 5, right ? 12 : 10, FramePoint{0, 0});
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (!n)
      return;
    if (n->childCode == LINE_MENU) {
      if (n->notifyId == UI_DROPMENU_NOTIFY_OPENED)
        FillMenu(n->childId);
      else if (n->notifyId == UI_DROPMENU_NOTIFY_CHOSEN)
        Choose(n->value);
    } else if (n->childCode == LINE_CONFIRM) {
      // Yes runs the action remembered by Choose; No forgets it, so a later Yes finds nothing to
      // do.
      if (n->notifyId == DLG_MSG_NOTIFY_YES)
        Accept();
      else if (n->notifyId == DLG_MSG_NOTIFY_NO)
        m_action = 0;
    }
  }
  void OnTimer(FrameTimerMsg*) override {}

  // The status as of the last update of this line, not the record's present one. The category
  // counts its online members by this value, so it must change only together with that count.
  uint32_t Status() const { return m_status; }
  void Changed(uint32_t nowMs) {
    const GuildCliMember* m = GuildCliGetMember(m_member);
    if (!m)
      return;
    m_status = m->m3;
    ShowName(m);
    UpdateMenuButton();
    ShowStatus(false, nowMs);
  }
  void Tick(uint32_t nowMs) { ShowStatus(false, nowMs); }
  void UpdateMenuButton() {
    const GuildCliMember* m = GuildCliGetMember(m_member);
    // A member without a record gets a disabled menu button.
    if (FrameId menu = FrameGetChild(m_frame, LINE_MENU))
      FrameEnable(menu, m && GuildMenuButtonEnabled(MenuInput(m)));
  }

 private:
  GuildMenuInput MenuInput(const GuildCliMember* m) const {
    GuildMenuInput in    = {};
    in.ownLine           = IsOwnLine(m);
    in.ownRank           = GuildCliGetOwnRank();
    in.memberRank        = m->rank;
    in.memberOnline      = m->m3 != 0;
    in.allianceLeader    = GuildCliIsAllianceLeader();
    in.allianceHasOthers = false;
    const GuildCliAllianceEntry* e = GuildCliEnumAlliance(nullptr);
    // Looks for one guild in the alliance that is not the own one. The guard limits the walk to
    // GUILD_ALLIANCE_MAX + 1 entries, so a chain without an end cannot hang the interface.
    for (uint32_t guard = 0; e && guard <= GUILD_ALLIANCE_MAX; ++guard, e = GuildCliEnumAlliance(e))
      if (e->guildIndex != GuildCliGetOwnGuildIndex()) {
        in.allianceHasOthers = true;
        break;
      }
    in.fullMembers = GuildCliCountOfficers();
    return in;
  }
  void ShowName(const GuildCliMember* m) {
    if (FrameId name = FrameGetChild(m_frame, LINE_NAME))
      CtlTextSetText(name, m->displayName);
  }
  void ShowStatus(bool force, uint32_t nowMs) {
    FrameId status = FrameGetChild(m_frame, LINE_STATUS);
    const GuildCliMember* m = GuildCliGetMember(m_member);
    if (!m)
      return;
    FrameId name = FrameGetChild(m_frame, LINE_NAME);
    if (!status) {
      // The invited have no status; their names keep the plain colour.
      if (name && force) {
        const uint32_t color = COLOR_INVITED;
        CtlTextSetColor(name, &color);
      }
      return;
    }
    const GuildMemberStatus s = GuildMemberStatusOf(TimesOf(m), nowMs);
    // A tick reaches every line each minute, but the texts are set only if something visible
    // changed: while "2 hours" stays 2 hours, nothing is touched.
    const bool changed = force || s.textId != m_shownText || s.span.unit != m_unit || s.span.count != m_count ||
                         s.color != m_color;
    if (!changed)
      return;
    m_shownText = s.textId;
    m_unit      = s.span.unit;
    m_count     = s.span.count;
    m_color     = s.color;
    if (s.textId == GUILD_STATUS_TEXT_TIME) {
      const ConstElapsedDesc desc = {s.span.unit, s.span.count};
      CtlTextSetCodedText(status, ConstTimeFormatElapsedDesc(desc));
    } else {
      CtlTextSetCodedText(status, TextEncode(s.textId));
    }
    // The status text and the name share one colour, so the name also tells who is online.
    CtlTextSetColor(status, &s.color);
    if (name)
      CtlTextSetColor(name, &s.color);
  }
  // The list is made afresh each time the menu opens (clearing it would
  // report the opening again).
  void FillMenu(FrameId menu) {
    const GuildCliMember* m = GuildCliGetMember(m_member);
    if (!m)
      return;
    GuildMenuItem  items[GUILD_MENU_ITEMS_MAX];
    // The same input builds the menu and decides whether its button is enabled, so both follow the
    // same rank rules.
    const uint32_t n = GuildMenuBuild(MenuInput(m), items);
    const wchar_t* guildName = GuildCliGetGuildName(0);
    for (uint32_t i = 0; i < n; ++i) {
      // A separator comes where the group changes: groups 0, 0, 1 give a single one, before the
      // third item. The first item has none above it.
      if (i && items[i].group != items[i - 1].group)
        FrameSendMessage(menu, UI_DROPMENU_MSG_ADD_SEPARATOR, nullptr, nullptr);
      // The guild name has priority if an item asks for both. An item that needs no name is
      // encoded without parameters.
      const wchar_t* param = items[i].ownGuildName ? (guildName ? guildName : L"")
                             : items[i].shownName  ? m->displayName
                                                   : nullptr;
      // Owns the encoded text for this turn of the loop. The entry holds only a pointer to it, so
      // the buffer has to live until the message below has returned.
      CArray<wchar_t> text;
      if (param)
        TextEncodeToF(&text, items[i].textId, TEXT_PARAM_STR1, param, 0);
      else
        TextEncodeTo(&text, items[i].textId);
      UiDropMenuEntry entry = {items[i].type, {nullptr, nullptr, 0, text.Ptr()}};
      FrameSendMessage(menu, items[i].enabled ? UI_DROPMENU_MSG_ADD : UI_DROPMENU_MSG_ADD_DISABLED, &entry, nullptr);
    }
  }
  void Choose(uint32_t type) {
    const GuildCliMember* m = GuildCliGetMember(m_member);
    if (!m)
      return;
    if (type == GUILD_MENU_PRIVATE_CHAT) {
      // Checked again at the choice, because the member may have gone offline while the menu was
      // open.
      if (m->m3 != 0) {
        wchar_t name[GUILD_MEMBER_NAME_CHARS];
        wcsncpy(name, m->displayName, GUILD_MEMBER_NAME_CHARS);
        FrameBroadcastMessage(UI_MSG_PRIVATE_CHAT, name, nullptr);
      }
      return;
    }
    const uint32_t question = GuildMenuConfirmText(type);
    // An action without a confirmation question starts at once, but only if the transaction table
    // has a row for it; other types are ignored.
    if (!question) {
      if (GuildTransactionGetRow(type))
        GuildTransactionBegin(type, m->name, 0, m->name);
      return;
    }
    // A second choice replaces the open confirmation.
    if (FrameId old = FrameGetChild(m_frame, LINE_CONFIRM))
      FrameDestroy(old);
    // Set after the old box is destroyed, so that nothing coming from that box can clear the new
    // choice. Accept reads it when the answer arrives.
    m_action    = type;
    FrameId box = FrameCreate(m_frame, CONFIRM_STYLE, LINE_CONFIRM, UiCtlMsgDlgProc, 0, nullptr);
    if (!box)
      return;
    FrameSubclass(box, UiCtlDlgProc, 0);
    FrameSendMessage(box, DLG_MSG_MSG_SET_TEXT,
                     (void*)(GuildMenuConfirmNamesMember(type) ? TextEncodeF(question, TEXT_PARAM_STR1, m->displayName, 0)
                                                               : TextEncode(question)),
                     nullptr);
    FrameSendMessage(box, DLG_MSG_MSG_SET_YES_TEXT, (void*)TextEncode(25), nullptr);
    FrameSendMessage(box, DLG_MSG_MSG_SET_NO_TEXT, (void*)TextEncode(26), nullptr);
  }
  void Accept() {
    // Taken and cleared before anything starts, so one confirmation leads to one transaction at
    // most.
    const uint32_t type = m_action;
    m_action            = 0;
    if (!type)
      return;
    // Leaving concerns the guild and not this line's member, so the guild's name is passed and the
    // member record is not needed. The buffer is zero-filled and one character is kept back, so
    // the name stays terminated.
    if (type == TRANSACTION_LEADER_LEAVE || type == TRANSACTION_LEAVE) {
      wchar_t        guild[GUILD_NAME_CHARS] = {};
      const wchar_t* name                    = GuildCliGetGuildName(0);
      if (name)
        wcsncpy(guild, name, GUILD_NAME_CHARS - 1);
      GuildTransactionBegin(type, nullptr, 0, guild);
      return;
    }
    // The confirmation may have stood open for long, so the member is looked up again; if the
    // record is gone, the action is dropped.
    const GuildCliMember* m = GuildCliGetMember(m_member);
    if (!m) {
      LogMsg(2, "Guild: member %u gone before the confirmation", m_member);
      return;
    }
    wchar_t name[GUILD_MEMBER_NAME_CHARS];
    wcsncpy(name, m->name, GUILD_MEMBER_NAME_CHARS);
    GuildTransactionBegin(type, name, 0, name);
  }

  uint32_t m_member = 0, m_rank = 0, m_status = 0, m_action = 0;
  uint32_t m_shownText = 0, m_unit = GUILD_TIME_MINUTES, m_count = 0, m_color = 0;
};

int MemberLineProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    CMemberLine* line = static_cast<CMemberLine*>(UiCtlInstanceGet(hdr));
    switch (hdr->msgId) {
      case LINE_GET_STATUS:
        if (result)
          *static_cast<uint32_t*>(result) = line->Status();
        return 1;
      case LINE_CHANGED:
        line->Changed(TimeGetMs());
        return 1;
      case LINE_TICK:
        // A tick carries the time, so all lines of one round are worked out for the same moment.
        // Without data the present time is used.
        line->Tick(data ? *static_cast<const uint32_t*>(data) : TimeGetMs());
        return 1;
      case UI_MSG_GUILD_RANK:
        line->UpdateMenuButton();
        return 1;
      case FRAME_MSG_ARRANGE: {
        // The order decides who gets the space: the menu at the left, the status at the right, the
        // name whatever is left. At width 300 with a short status, the menu takes 0 to 32, the
        // status 200 to 300, and the name 34 to 192.
        const FrameArrangeRecord* a    = static_cast<const FrameArrangeRecord*>(data);
        MathRect                  m    = {0, 0, a->clientWidth, a->clientHeight};
        FrameMarginsParams        p    = {};
        if (FrameId menu = FrameGetChild(hdr->frameId, LINE_MENU)) {
          p.inputMask = FrameMarginsParams::INPUT_WIDTH | FrameMarginsParams::INPUT_HEIGHT;
          p.width     = 32;
          p.height    = 16;
          FrameMarginsPlace(menu, LEFT | MARGINS_CENTER | MARGINS_CONSUME_H, &m, &p);
          FrameMarginsInset(2, LEFT, &m);
        }
        if (FrameId status = FrameGetChild(hdr->frameId, LINE_STATUS)) {
          FramePoint size = {0, 0};
          FrameMeasureUnbounded(&size, status);
          p           = {};
          p.inputMask = FrameMarginsParams::INPUT_WIDTH;
          // A minimum width of 100 lines the status texts up in a column; a longer text widens its
          // own line's column.
          p.width     = size.x > 100 ? size.x : 100;
          FrameMarginsPlace(status, RIGHT | MARGINS_CENTER | MARGINS_CONSUME_H, &m, &p);
          FrameMarginsInset(8, RIGHT, &m);
        }
        // A line too narrow for menu and status leaves the name a width of 0 and not a negative
        // one.
        if (m.x1 < m.x0)
          m.x1 = m.x0;
        if (FrameId name = FrameGetChild(hdr->frameId, LINE_NAME))
          FrameMarginsPlace(name, LEFT | MARGINS_CENTER | FILL_H, &m, nullptr);
        return 1;
      }
      case FRAME_MSG_MEASURE: {
        FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
        m->size[0]            = m->availWidth;
        // Starts from the menu button's height, so a small font cannot make the line lower than
        // the button.
        float h               = 16;
        if (FrameId name = FrameGetChild(hdr->frameId, LINE_NAME)) {
          FramePoint size = {0, 0};
          FrameMeasureUnbounded(&size, name);
          h = size.y > h ? size.y : h;
        }
        m->size[1] = h;
        return 1;
      }
      default:
        break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CMemberLine>);
}

// ---- a member category

bool LineAfter(FrameId a, FrameId b) {
  // Sort function of the lines. An item's child code is its member index, so the record is found
  // from the frame alone. If either record is gone, the pair keeps its order.
  const GuildCliMember* x = GuildCliGetMember((uint32_t)FrameGetChildCode(a));
  const GuildCliMember* y = GuildCliGetMember((uint32_t)FrameGetChildCode(b));
  if (!x || !y)
    return false;
  return GuildMemberSortsAfter(TimesOf(x), TimesOf(y), TimeGetMs());
}

// One rank's members. The invariant is that m_total equals the number of lines and m_online the
// number of lines whose remembered status is not 0. Add, Remove and Changed keep it; the header
// text and the removal of empty categories rely on it.
class CMemberCategory : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    m_rank = create ? (uint32_t)create->createParam : 0;
    // A rank without a title (rank 0 from the server) heads its category with no text.
    const uint32_t title = GuildCategoryTitle(m_rank);
    FrameCreate(m_frame, 0, CAT_HEADER_CHILD, UiCtlGroupHeaderProc, (uintptr_t)TextEncode(title ? title : TEXT_NONE),
                nullptr);
    if (FrameId lines = FrameCreate(m_frame, CTL_FRAMELIST_STYLE_FIT_WIDTH, CAT_LINES, CtlFrameListSelProc, 0, nullptr)) {
      // Set before the first line is added, so that lines are sorted from the start.
      FrameSendMessage(lines, CTL_FRAMELIST_MSG_SET_SORT_FUNC, reinterpret_cast<void*>(LineAfter), nullptr);
      FrameSetMouseFlags(lines, 0, ~0u);
    }
    FrameSetMouseFlags(m_frame, 0, ~0u);
    FrameRegisterMessage(m_frame, UI_MSG_GUILD_RANK);
    FrameRegisterMessage(m_frame, UI_MSG_GUILD_STATUS);
    RefreshExtras();
    // A category whose bit is set starts collapsed.
    const bool open = !(GuildContextGet()->collapsedMembers & (1u << (m_rank & 31)));
    if (FrameId header = FrameGetChild(m_frame, CAT_HEADER_CHILD))
      FrameSendMessage(header, UI_GROUP_HEADER_MSG_SET_OPEN, Ptr(open ? 1 : 0), nullptr);
    // RefreshExtras above has created the note and the editor by now, so they are hidden too if
    // the category starts collapsed.
    ShowContent(open);
    UpdateHeader();
  }
  void OnDestroy() override {
    FrameUnregisterMessage(m_frame, UI_MSG_GUILD_RANK);
    FrameUnregisterMessage(m_frame, UI_MSG_GUILD_STATUS);
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (!n)
      return;
    if (n->childCode == CAT_HEADER_CHILD && n->notifyId == UI_GROUP_HEADER_NOTIFY_OPEN) {
      uint32_t& mask = GuildContextGet()->collapsedMembers;
      // Opening clears the rank's bit and closing sets it, so a new category frame of this rank
      // finds the same state again in OnCreate.
      mask           = n->value ? mask & ~(1u << (m_rank & 31)) : mask | (1u << (m_rank & 31));
      ShowContent(n->value != 0);
    } else if (n->childCode == CAT_LINES) {
      if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->data) {
        const CtlFrameListNotify* item = static_cast<const CtlFrameListNotify*>(n->data);
        if (item->notifyId == LINE_NOTIFY_DOUBLE)
          FrameNotify(m_frame, CAT_NOTIFY_DOUBLE, 0, nullptr);
      } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED || n->notifyId == CTL_FRAMELIST_NOTIFY_CLEARED) {
        // Cleared is reported for a new selection as well, followed by the selection itself. The
        // parent may destroy this category while handling the first, hence the test before the
        // second.
        FrameNotify(m_frame, CAT_NOTIFY_CLEARED, 0, nullptr);
        if (FrameIsValid(m_frame) && n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED)
          FrameNotify(m_frame, CAT_NOTIFY_SELECTION, n->value, nullptr);
      }
    }
  }
  bool OnMessage(uint32_t msg, void* data, void* result) {
    switch (msg) {
      case CAT_CLEAR_SELECTION:
        FrameSendMessage(Lines(), CTL_FRAMELIST_MSG_CLEAR_SELECTION, nullptr, nullptr);
        return true;
      case CAT_IS_EMPTY:
        if (result)
          *static_cast<uint32_t*>(result) = m_total == 0;
        return true;
      case CAT_ADD:
      case CAT_ADD_QUIET:
        // Both messages add; the quiet one leaves the header alone. During the first fill this
        // avoids rewriting the header for each member, and one CAT_HEADER at the end brings it up
        // to date.
        Add((uint32_t)(uintptr_t)data);
        if (msg == CAT_ADD)
          UpdateHeader();
        return true;
      case CAT_HEADER:
        UpdateHeader();
        return true;
      case CAT_REMOVE: {
        const bool removed = Remove((uint32_t)(uintptr_t)data);
        if (result)
          *static_cast<uint32_t*>(result) = removed;
        return true;
      }
      case CAT_CHANGED: {
        // The answer 0 means the member is not listed here or no longer has this rank; the list
        // then moves it.
        const bool handled = Changed((uint32_t)(uintptr_t)data);
        if (result)
          *static_cast<uint32_t*>(result) = handled;
        return true;
      }
      case CAT_SELECT_FIRST: {
        const std::vector<FrameId> lines = Items(Lines());
        if (!lines.empty()) {
          // Answers with the member selected. An empty category leaves the result as the caller
          // set it.
          CtlFrameListSelectItem(Lines(), FrameGetChildCode(lines[0]));
          if (result)
            *static_cast<uint32_t*>(result) = (uint32_t)FrameGetChildCode(lines[0]);
        }
        return true;
      }
      case CAT_TICK:
        // The texts are refreshed first, from the time the list passed on; then the order is
        // worked out again.
        for (FrameId line : Items(Lines()))
          FrameSendMessage(line, LINE_TICK, data, nullptr);
        // Times move on: the offline members' order may change.
        FrameSendMessage(Lines(), CTL_FRAMELIST_MSG_RESORT, nullptr, nullptr);
        return true;
      case UI_MSG_GUILD_RANK:
      case UI_MSG_GUILD_STATUS:
        RefreshExtras();
        return true;
      default:
        return false;
    }
  }
  float Measure(float width) { return StackHeight(Stack(), width); }
  void  Arrange(float width, float height) { StackPlace(Stack(), width, height); }
  uint32_t Total() const { return m_total; }
  uint32_t Online() const { return m_online; }

 private:
  FrameId Lines() const { return FrameGetChild(m_frame, CAT_LINES); }
  bool    Open() const {
    // The header owns the open state; without a header the category counts as open.
    uint32_t open = 1;
    if (FrameId header = FrameGetChild(m_frame, CAT_HEADER_CHILD))
      FrameSendMessage(header, UI_GROUP_HEADER_MSG_GET_OPEN, nullptr, &open);
    return open != 0;
  }
  std::vector<Stacked> Stack() const {
    std::vector<Stacked> out;
    const float line = FrameGetFontHeight(m_frame);
    if (FrameId header = FrameGetChild(m_frame, CAT_HEADER_CHILD))
      out.push_back({header, 0, 0});
    if (!Open())
      return out;
    const FrameId note   = FrameGetChild(m_frame, CAT_NOTE);
    const FrameId editor = FrameGetChild(m_frame, CAT_EDITOR);
    float         gap    = line / 2;
    if (note) {
      out.push_back({note, gap, 16});
      gap = editor ? line / 2 : line;
    }
    if (editor) {
      out.push_back({editor, gap, 16});
      gap = line;
    }
    if (FrameId lines = Lines())
      out.push_back({lines, gap, 16});
    return out;
  }
  void ShowContent(bool open) {
    for (int32_t code : {CAT_EDITOR, CAT_LINES, CAT_NOTE})
      if (FrameId c = FrameGetChild(m_frame, code))
        FrameShow(c, open);
    // The height depends on the open state and on the note and editor, so the parents have to
    // measure again.
    FrameInvalidateSize(m_frame);
  }
  void UpdateHeader() {
    // The helper decides how many numbers the text takes, and the matching parameters are filled
    // in: none, one or two. Text id 0 becomes the empty-category text TEXT_NONE, since id 0 is not
    // encoded.
    const GuildHeaderText h = GuildCategoryHeader(m_rank, m_total, m_online);
    const wchar_t* text =
        h.numbers == 0   ? TextEncode(h.textId ? h.textId : TEXT_NONE)
        : h.numbers == 1 ? TextEncodeF(h.textId, TEXT_PARAM_SEG1, TextEncode(h.title), TEXT_PARAM_NUM1, h.first, 0)
                         : TextEncodeF(h.textId, TEXT_PARAM_SEG1, TextEncode(h.title), TEXT_PARAM_NUM1, h.first,
                                       TEXT_PARAM_NUM1 + 1, h.second, 0);
    if (FrameId header = FrameGetChild(m_frame, CAT_HEADER_CHILD))
      FrameSendMessage(header, UI_GROUP_HEADER_MSG_SET_NAME, (void*)text, nullptr);
  }
  // The note and the invitation editor of the invited and guest categories.
  void RefreshExtras() {
    // Creates or removes the extras so that they match the player's present rank, status and
    // faction. It is repeated on rank and status messages, so it has to work from either state.
    const GuildOwnView own  = OwnView();
    const uint32_t     note = GuildRosterNote(m_rank, own);
    FrameId            text = FrameGetChild(m_frame, CAT_NOTE);
    if (note) {
      if (!text) {
        text = FrameCreate(m_frame, 0, CAT_NOTE, CtlTextMlProc, 0, nullptr);
        if (text)
          FrameSendMessage(text, CTL_TEXTML_MSG_SET_EFFECTS, Ptr(TEXT_EFFECTS), nullptr);
      }
      if (text)
        CtlTextMlSetCodedText(text, TextEncode(note));
    } else if (text) {
      FrameDestroy(text);
    }
    const int32_t kind   = GuildRosterEditorKind(m_rank, own);
    FrameId       editor = FrameGetChild(m_frame, CAT_EDITOR);
    // An editor that already exists is left as it is, so a refresh does not throw away what the
    // player has typed.
    if (kind >= 0 && !editor)
      FrameCreate(m_frame, 0, CAT_EDITOR, GuildInviteEditProc, (uintptr_t)kind, nullptr);
    else if (kind < 0 && editor)
      FrameDestroy(editor);
    // A note or editor just created would be visible even in a collapsed category; this applies
    // the open state to it.
    ShowContent(Open());
  }
  void Add(uint32_t member) {
    const GuildCliMember* m = GuildCliGetMember(member);
    // A second line for the same member would count it twice, so a member already here is skipped.
    if (!m || Item(Lines(), (int32_t)member))
      return;
    CtlFrameListCreateItem(Lines(), 0, (int32_t)member, MemberLineProc, member);
    ++m_total;
    // The new line read its status from the same record, so the count and the line's remembered
    // status start out equal.
    if (m->m3 != 0)
      ++m_online;
  }
  bool Remove(uint32_t member) {
    const FrameId line = Item(Lines(), (int32_t)member);
    if (!line)
      return false;
    // The line is asked and not the member record, which may be gone already. It has to happen
    // before the line is destroyed. A member removed while online still has its status there, so
    // m_online goes down as well.
    uint32_t status = 0;
    FrameSendMessage(line, LINE_GET_STATUS, nullptr, &status);
    FrameSendMessage(Lines(), CTL_FRAMELIST_MSG_DESTROY_ITEM, Ptr(member), nullptr);
    if (m_total)
      --m_total;
    if (status && m_online)
      --m_online;
    ASSERTMSG(m_online <= m_total, "m_countOnline <= m_countTotal");
    UpdateHeader();
    return true;
  }
  bool Changed(uint32_t member) {
    const FrameId         line = Item(Lines(), (int32_t)member);
    const GuildCliMember* m    = GuildCliGetMember(member);
    // Refusing a changed rank before the line is updated leaves its old status in place, which
    // Remove then needs to correct this category's online count.
    if (!line || !m || m->rank != m_rank)
      return false;
    uint32_t was = 0;
    // The old status must be read before LINE_CHANGED overwrites it. Only a crossing counts: from
    // 0 to 2 adds one, from 2 to 0 takes one away, and from 1 to 2 changes nothing.
    FrameSendMessage(line, LINE_GET_STATUS, nullptr, &was);
    FrameSendMessage(line, LINE_CHANGED, nullptr, nullptr);
    FrameSendMessage(Lines(), CTL_FRAMELIST_MSG_SORT_ITEM, Ptr(member), nullptr);
    const bool now = m->m3 != 0;
    if (now && !was)
      ++m_online;
    else if (!now && was && m_online)
      --m_online;
    ASSERTMSG(m_online <= m_total, "m_countOnline <= m_countTotal");
    UpdateHeader();
    return true;
  }

  uint32_t m_rank = 0, m_total = 0, m_online = 0;
};

int MemberCategoryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    CMemberCategory* cat = static_cast<CMemberCategory*>(UiCtlInstanceGet(hdr));
    // The category's own messages come first; for those it does not know, OnMessage returns false
    // and layout or the base procedure follows.
    if (cat->OnMessage(hdr->msgId, data, result))
      return 1;
    if (hdr->msgId == FRAME_MSG_ARRANGE) {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      cat->Arrange(a->clientWidth, a->clientHeight);
      return 1;
    }
    if (hdr->msgId == FRAME_MSG_MEASURE) {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      m->size[0]            = m->availWidth;
      m->size[1]            = cat->Measure(m->availWidth);
      return 1;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CMemberCategory>);
}

// ---- the members list

bool CategoryAfter(FrameId a, FrameId b) { return FrameGetUserData(a) > FrameGetUserData(b); }

// Holds a scrolling list of categories whose child code is the rank, and each of those holds the
// lines. Member indices travel through the messages as values in the data pointer. m_selected is
// the member selected in the whole list, 0 for none.
class CMembersList : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    const CtlViewChildParam page = {CTL_FRAMELIST_STYLE_FIT_WIDTH, CtlFrameListProc, 0};
    FrameCreate(m_frame, CTL_VIEW_STYLE_SCROLL_ON_RIGHT, 0, UiCtlViewProc, reinterpret_cast<uintptr_t>(&page), nullptr);
    if (FrameId list = Categories())
      FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_SORT_FUNC, reinterpret_cast<void*>(CategoryAfter), nullptr);
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (!n || n->notifyId != CTL_FRAMELIST_NOTIFY_ITEM || !n->data)
      return;
    const CtlFrameListNotify* item = static_cast<const CtlFrameListNotify*>(n->data);
    if (item->notifyId == CAT_NOTIFY_DOUBLE) {
      FrameNotify(m_frame, LIST_NOTIFY_DOUBLE, 0, nullptr);
    } else if (item->notifyId == CAT_NOTIFY_SELECTION) {
      // One selection in the whole list: the other categories let theirs go.
      for (FrameId c : Items(Categories()))
        if (c != item->item)
          FrameSendMessage(c, CAT_CLEAR_SELECTION, nullptr, nullptr);
      m_selected = item->value;
      FrameNotify(m_frame, LIST_NOTIFY_SELECTED, 1, nullptr);
    }
  }
  bool OnMessage(uint32_t msg, void* data, void* result) {
    switch (msg) {
      case LIST_ADD:
      case LIST_ADD_FILL:
        Add((uint32_t)(uintptr_t)data, msg == LIST_ADD);
        return true;
      case LIST_END_FILL:
        for (FrameId c : Items(Categories()))
          FrameSendMessage(c, CAT_HEADER, nullptr, nullptr);
        return true;
      case LIST_REMOVE:
        Remove((uint32_t)(uintptr_t)data);
        return true;
      case LIST_CHANGED:
        Changed((uint32_t)(uintptr_t)data);
        return true;
      case LIST_CLEAR:
        // Reset without a notification, unlike in Remove; a sender of this message has to know
        // that the selection is gone.
        m_selected = 0;
        FrameSendMessage(Categories(), CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
        return true;
      case LIST_MAY_INVITE:
        // The data pointer is used as a yes or no: 0 takes the permission away, any other value
        // gives it.
        SetMayInvite(data != nullptr);
        return true;
      case LIST_SELECT_FIRST:
        // Tries the shown categories from the top and stops at the first that reports a member;
        // empty ones leave member at 0 and are passed over.
        for (FrameId c : Items(Categories()))
          if (FrameIsShown(c)) {
            uint32_t member = 0;
            FrameSendMessage(c, CAT_SELECT_FIRST, nullptr, &member);
            if (member) {
              if (result)
                *static_cast<uint32_t*>(result) = member;
              break;
            }
          }
        return true;
      case LIST_TICK: {
        // One reading of the clock serves the whole round. It is passed by address, which works
        // because the messages are finished before this block ends.
        const uint32_t now = TimeGetMs();
        for (FrameId c : Items(Categories()))
          FrameSendMessage(c, CAT_TICK, const_cast<uint32_t*>(&now), nullptr);
        return true;
      }
      default:
        return false;
    }
  }

 private:
  FrameId Categories() const { return ViewPage(FrameGetChild(m_frame, 0)); }
  FrameId Category(uint32_t rank, bool create) {
    FrameId c = Item(Categories(), (int32_t)rank);
    if (!c && create) {
      c = CtlFrameListCreateItem(Categories(), 0, (int32_t)rank, MemberCategoryProc, rank);
      if (c) {
        // The sort position can be stored only once the frame exists, so the list could not use it
        // while inserting. The sort message afterwards moves the category to its place.
        FrameSetUserData(c, GuildCategorySortPosition(rank));
        FrameSendMessage(Categories(), CTL_FRAMELIST_MSG_SORT_ITEM, Ptr(rank), nullptr);
      }
    }
    return c;
  }
  bool Listed(uint32_t member) const {
    // Searches all categories and not just that of the present rank, because a member whose rank
    // has just changed is still listed under the old one.
    for (FrameId c : Items(Categories()))
      if (Item(FrameGetChild(c, CAT_LINES), (int32_t)member))
        return true;
    return false;
  }
  void Add(uint32_t member, bool header) {
    const GuildCliMember* m = GuildCliGetMember(member);
    if (!m) {
      LogMsg(2, "Guild: adding member %u that is gone", member);
      return;
    }
    // A member listed already is a change, not a second line.
    if (Listed(member)) {
      Changed(member);
      return;
    }
    if (FrameId c = Category(m->rank, true))
      FrameSendMessage(c, header ? CAT_ADD : CAT_ADD_QUIET, Ptr(member), nullptr);
  }
  void DropIfEmpty(FrameId c) {
    const uint32_t rank = (uint32_t)FrameGetChildCode(c);
    // While the player may invite, these two categories stay even without members, since they
    // carry the invitation editors.
    if ((m_flags & 1) && (rank == GUILD_RANK_INVITED || rank == GUILD_RANK_GUEST))
      return;
    uint32_t empty = 0;
    FrameSendMessage(c, CAT_IS_EMPTY, nullptr, &empty);
    if (empty)
      FrameSendMessage(Categories(), CTL_FRAMELIST_MSG_DESTROY_ITEM, Ptr(rank), nullptr);
  }
  void Remove(uint32_t member) {
    for (FrameId c : Items(Categories())) {
      uint32_t removed = 0;
      FrameSendMessage(c, CAT_REMOVE, Ptr(member), &removed);
      if (!removed)
        continue;
      if (m_selected == member) {
        // Cleared before the notification, so a receiver that comes back to this list finds no
        // selection. The receiver may also destroy the category, hence the test before it is used
        // again.
        m_selected = 0;
        FrameNotify(m_frame, LIST_NOTIFY_SELECTED, 0, nullptr);
        if (!FrameIsValid(c))
          return;
      }
      DropIfEmpty(c);
      return;
    }
  }
  void Changed(uint32_t member) {
    const GuildCliMember* m = GuildCliGetMember(member);
    if (!m)
      return;
    uint32_t handled = 0;
    if (FrameId c = Category(m->rank, false))
      FrameSendMessage(c, CAT_CHANGED, Ptr(member), &handled);
    if (handled)
      return;
    // Its rank changed: out of the old category, into the new one.
    Remove(member);
    Add(member, true);
  }
  void SetMayInvite(bool may) {
    // Bit 0 has to be set or cleared before the loop, because DropIfEmpty reads it. With the bit
    // cleared, a category that still has members stays and goes when its last member is removed.
    m_flags = may ? m_flags | 1 : m_flags & ~1u;
    for (uint32_t rank : {GUILD_RANK_INVITED, GUILD_RANK_GUEST}) {
      if (may)
        Category(rank, true);
      else if (FrameId c = Category(rank, false))
        DropIfEmpty(c);
    }
  }

  uint32_t m_selected = 0, m_flags = 0;
};

int MembersListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    if (static_cast<CMembersList*>(UiCtlInstanceGet(hdr))->OnMessage(hdr->msgId, data, result))
      return 1;
    if (hdr->msgId == FRAME_MSG_ARRANGE) {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      MathRect                  m = {0, 0, a->clientWidth, a->clientHeight};
      if (FrameId view = FrameGetChild(hdr->frameId, 0))
        FrameMarginsPlace(view, FILL_H | FILL_V, &m, nullptr);
      return 1;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CMembersList>);
}

// ---- the roster page

constexpr uint32_t kRosterMessages[] = {UI_MSG_GUILD_MEMBER_ADDED, UI_MSG_GUILD_MEMBER_REMOVED,
                                        UI_MSG_GUILD_MEMBER_CHANGED, UI_MSG_GUILD_RANK, UI_MSG_GUILD_RECORD_FULL};

// Translates the guild client's broadcasts into list messages: the broadcasts name a member or
// carry an index, the list works with indices alone.
class CRosterPage : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    const FrameId list = FrameCreate(m_frame, 0, PAGE_MEMBERS, MembersListProc, 0, L"Members");
    if (FrameId tabard = FrameCreate(m_frame, 0x6000, PAGE_TABARD, UiTabardProc, 0, L"Tabard"))
      FrameSetLayer(tabard, -1);
    FrameApplyForm(m_frame, L"GuildRoster");
    uint32_t index = 0;
    // As in FindByName, the member returned is at index - 1. The guard ends the loop after
    // GUILD_MEMBERS_MAX + 1 records, even if the enumeration goes on.
    for (uint32_t guard = 0; guard <= GUILD_MEMBERS_MAX && GuildCliEnumMembers(&index); ++guard)
      FrameSendMessage(list, LIST_ADD_FILL, Ptr(index - 1), nullptr);
    // The quiet adds above left the header counts behind; this writes each header once.
    FrameSendMessage(list, LIST_END_FILL, nullptr, nullptr);
    // Sent also at creation, as it creates the invited and guest categories that have no members
    // yet.
    SendMayInvite();
    ShowTabard();
    for (uint32_t msg : kRosterMessages)
      FrameRegisterMessage(m_frame, msg);
    FrameSetTimer(m_frame, ROSTER_TIMER, (float)ROSTER_TIMER_SECONDS);
  }
  void OnDestroy() override {
    FrameKillTimer(m_frame, ROSTER_TIMER);
    for (uint32_t msg : kRosterMessages)
      FrameUnregisterMessage(m_frame, msg);
  }
  void OnTimer(FrameTimerMsg* t) override {
    if (!t || t->timerId != ROSTER_TIMER)
      return;
    // Handling the tick may close the page, so the timer is restarted through a local handle and
    // only if the frame still exists.
    const FrameId self = m_frame;
    FrameSendMessage(List(), LIST_TICK, nullptr, nullptr);
    if (!FrameIsValid(self))
      return;
    FrameKillTimer(self, ROSTER_TIMER);
    FrameSetTimer(self, ROSTER_TIMER, (float)ROSTER_TIMER_SECONDS);
  }
  void OnUiMessage(uint32_t msg, const void* data) {
    switch (msg) {
      case UI_MSG_GUILD_MEMBER_ADDED:
        if (const GuildCliMember* m = FindByName(static_cast<const wchar_t*>(data)))
          FrameSendMessage(List(), LIST_ADD, Ptr(m->memberId), nullptr);
        return;
      case UI_MSG_GUILD_MEMBER_REMOVED:
        // A removal carries the index, since the record can no longer be looked up by name.
        // Additions and changes carry a name, and one that is not found is ignored.
        if (data)
          FrameSendMessage(List(), LIST_REMOVE, Ptr(*static_cast<const uint32_t*>(data)), nullptr);
        return;
      case UI_MSG_GUILD_MEMBER_CHANGED: {
        const GuildCliMemberChangedMsg* c = static_cast<const GuildCliMemberChangedMsg*>(data);
        if (const GuildCliMember* m = c ? FindByName(c->name) : nullptr)
          FrameSendMessage(List(), LIST_CHANGED, Ptr(m->memberId), nullptr);
        return;
      }
      case UI_MSG_GUILD_RANK:
        // Only the permission to invite is handled here; the lines and categories register for the
        // rank message themselves and refresh their menus, notes and editors.
        SendMayInvite();
        return;
      case UI_MSG_GUILD_RECORD_FULL: {
        const GuildCliRecordMsg* r = static_cast<const GuildCliRecordMsg*>(data);
        // Index 0 or the own guild's index reloads the tabard; records of other guilds do not
        // concern this page.
        if (r && (r->guildIndex == 0 || r->guildIndex == GuildCliGetOwnGuildIndex()))
          ShowTabard();
        return;
      }
      default:
        return;
    }
  }

 private:
  FrameId List() const { return FrameGetChild(m_frame, PAGE_MEMBERS); }
  void    SendMayInvite() {
    FrameSendMessage(List(), LIST_MAY_INVITE, Ptr(GuildRosterMayInvite(OwnView()) ? 1 : 0), nullptr);
  }
  void ShowTabard() {
    const FrameId tabard = FrameGetChild(m_frame, PAGE_TABARD);
    if (!tabard)
      return;
    const ConstTabard* design = GuildCliGetGuildTabard(0);
    if (design) {
      const UiTabardRequest request = {0, design};
      FrameSendMessage(tabard, UI_TABARD_MSG_SET, const_cast<UiTabardRequest*>(&request), nullptr);
    }
    // Without a design the tabard frame is hidden, so an earlier design does not stay visible.
    FrameShow(tabard, design != nullptr);
  }
};

}  // namespace

int GuildRosterProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case UI_MSG_GUILD_MEMBER_ADDED:
    case UI_MSG_GUILD_MEMBER_REMOVED:
    case UI_MSG_GUILD_MEMBER_CHANGED:
    case UI_MSG_GUILD_RANK:
    case UI_MSG_GUILD_RECORD_FULL:
      // The list of cases has to match kRosterMessages: a message registered there but missing
      // here would not reach the page.
      if (hdr->param && *hdr->param)
        static_cast<CRosterPage*>(UiCtlInstanceGet(hdr))->OnUiMessage(hdr->msgId, data);
      return 1;
    case FRAME_MSG_ARRANGE:
      if (data) {
        const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
        for (int32_t code : {PAGE_TABARD, PAGE_MEMBERS}) {
          // Made anew for each child, so both get the full client area and lie on top of each
          // other.
          MathRect m = {0, 0, a->clientWidth, a->clientHeight};
          if (FrameId c = FrameGetChild(hdr->frameId, code))
            FrameMarginsPlace(c, FILL_H | FILL_V, &m, nullptr);
        }
      }
      // Unlike the lines and categories, the page passes the arrange message on to the base
      // procedure after placing its children.
      break;
    default:
      break;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CRosterPage>);
}
