// The alliance page (page 3 of the guild pages): the guilds of the player's
// alliance in three categories (leader, members, invited) with their capes,
// faction points and join dates, the leading guild's cape behind them, the
// incoming alliance invitations, and the alliance actions. Entries and
// guild records are the guild client's (server data): a guild may lack a
// name or a tag, and a record may vanish between a click and its action.
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <vector>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/guild/guildcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/guild/guildwnd.h"
#include "ov/ui/uitabard.h"

namespace {

// Child codes are local to their parent frame, so the same numbers recur between PAGE_, CAT_ and
// ENTRY_. The PAGE_ codes share one space with the GUILD_BTN_ codes, because the page's
// OnChildNotify switches over both, so a new page child needs a number that neither group uses.
enum : int32_t {
  PAGE_LIST = 0, PAGE_TABARD = 1, PAGE_INVITES = 2, PAGE_CONFIRM = 8,
  CAT_HEADER_CHILD = 0, CAT_EDITOR = 1, CAT_ENTRIES = 2, CAT_NOTE = 3,
  ENTRY_SELECTION = 0, ENTRY_TABARD = 1, ENTRY_FACTION = 2, ENTRY_TITLE = 3, ENTRY_JOINED = 4,
};
// The LIST_, CAT_ and ENTRY_ messages all start at 70 and overlap: a number has its meaning only
// together with the procedure of the frame it is sent to. Notifications overlap too (7 is a click,
// a cleared selection or a new selection), so a handler has to look at the level the notification
// came from. CATEGORIES is an exclusive bound: valid categories are 1 to 3.
enum : uint32_t {
  // Alliance list messages.
  LIST_ADD = 70, LIST_REMOVE = 71, LIST_CHANGED = 72, LIST_CLEAR = 73, LIST_CAN_MANAGE = 74, LIST_SELECT_FIRST = 75,
  LIST_NOTIFY_DOUBLE = 6, LIST_NOTIFY_SELECTED = 7,
  // Category messages.
  CAT_CLEAR_SELECTION = 70, CAT_ADD = 72, CAT_IS_EMPTY = 73, CAT_REMOVE = 74, CAT_SELECT_FIRST = 75, CAT_CHANGED = 76,
  CAT_NOTIFY_DOUBLE = 8, CAT_NOTIFY_SELECTION = 9, CAT_NOTIFY_CLEARED = 7,
  // Entry messages.
  ENTRY_DESELECT = 70, ENTRY_SELECT = 71, ENTRY_SET = 72,
  ENTRY_NOTIFY_CLICK = 7, ENTRY_NOTIFY_DOUBLE = 8,
  COLOR_NORMAL = 0xFFF0F0F0, COLOR_SELECTED = 0xFFFFEAB8,
  CONFIRM_STYLE = 0x254030,
  BUTTON_STYLE  = 0x20100,
  TEXT_EFFECTS  = 16,
  UI_MSG_TRAVEL_GUILD_HALL = 0x10000177,
  UI_MSG_LEAVE_GUILD_HALL  = 0x10000179,
  CATEGORIES = 4,
};

constexpr float kEntryHeight = 40, kButtonMinWidth = 150;

void* Ptr(uintptr_t v) { return reinterpret_cast<void*>(v); }

bool Observing() { return MissionCliIsObserver(); }

// The record starts zeroed, so faction stays 0 if the faction query writes nothing. Status and
// faction are asked for with index 0, which these calls take for the player's own guild; the
// points are fetched only because the call returns both.
GuildOwnView OwnView() {
  GuildOwnView own = {};
  own.rank         = GuildCliGetOwnRank();
  own.status       = GuildCliGetGuildStatus(0);
  own.observing    = Observing();
  uint32_t points  = 0;
  GuildCliGetGuildFaction(0, &own.faction, &points);
  return own;
}

uint32_t OwnIndex() { return GuildCliGetOwnGuildIndex(); }

// The item starts at 0, so a null list and a code the list does not hold both come back as 0,
// which callers test as "not there".
FrameId Item(FrameId list, int32_t code) {
  FrameId item = 0;
  if (list)
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, Ptr((uint32_t)code), &item);
  return item;
}

// Takes a snapshot of the item frames in list order. Callers send messages that can destroy items
// while they loop, which would upset a walk over the live list.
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
    // Reset before each request: at the end of the list nothing is written, and the 0 left here
    // ends the loop. The code is copied into the request before the reply overwrites it, so one
    // variable can serve as both start and result.
    item                       = 0;
    CtlFrameListRelative after = {CTL_FRAMELIST_AFTER, code, &item, &code};
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &after, nullptr);
  }
  return out;
}

// The guild's title: "name [tag]" with what the record has.
const wchar_t* GuildTitle(uint32_t guildIndex) {
  const wchar_t* name = GuildCliGetGuildName(guildIndex);
  const wchar_t* tag  = GuildCliGetGuildTag(guildIndex);
  if (name && tag)
    return TextEncodeF(510, TEXT_PARAM_STR1, name, TEXT_PARAM_STR1 + 1, tag, 0);
  // A guild without a tag (or a name) shows what exists.
  if (name || tag)
    return TextEncodeF(8, TEXT_PARAM_STR1, name ? name : tag, 0);
  return TextEncode(100298);
}

// ---- an alliance member entry

class CAllianceEntry : public CUiCtlInstance {
 public:
  // Builds the fixed children of the row first and applies the form to them afterwards. The
  // contents come later, with ENTRY_SET, so a fresh row has neither a guild nor texts.
  void OnCreate(FrameCreateRecord*) override {
    if (FrameId s = FrameCreate(m_frame, 0, ENTRY_SELECTION, GmCtlSelectionProc, 0, L"Selection"))
      FrameSetLayer(s, -1);
    // Hidden until RefreshRecord finds a cape design for the guild.
    if (FrameId t = FrameCreate(m_frame, 0, ENTRY_TABARD, UiTabardProc, 0, L"Tabard"))
      FrameShow(t, false);
    Text(ENTRY_FACTION, 2, L"TxtFaction");
    if (FrameId t = Text(ENTRY_TITLE, 7, L"TxtTitle")) {
      const uint32_t color = COLOR_NORMAL;
      CtlTextSetColor(t, &color);
    }
    Text(ENTRY_JOINED, 2, L"TxtJoinDate");
    FrameApplyForm(m_frame, L"GuildAllianceMember");
    FrameSetMouseFlags(m_frame, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
    // Both record messages reach every entry, whichever guild they are about; OnRecord filters by
    // index. OnDestroy has to withdraw the same two.
    FrameRegisterMessage(m_frame, UI_MSG_GUILD_RECORD_FULL);
    FrameRegisterMessage(m_frame, UI_MSG_GUILD_RECORD);
  }
  void OnDestroy() override {
    FrameUnregisterMessage(m_frame, UI_MSG_GUILD_RECORD_FULL);
    FrameUnregisterMessage(m_frame, UI_MSG_GUILD_RECORD);
  }
  // Only reports the click upwards and changes nothing in the row. The highlight follows when the
  // category answers a selection of its list with ENTRY_SELECT or ENTRY_DESELECT.
  void OnMouseDown(FrameMouseMsg* mouse) override {
    if (mouse && mouse->button == 0)
      FrameNotify(m_frame, mouse->doubleClick ? ENTRY_NOTIFY_DOUBLE : ENTRY_NOTIFY_CLICK, 0, nullptr);
  }
  void OnMouseHover(uint32_t entered) override {
    if (FrameId s = FrameGetChild(m_frame, ENTRY_SELECTION))
      FrameSendMessage(s, GM_SELECTION_MSG_HOVER, Ptr(entered ? 1 : 0), nullptr);
  }
  // Fills the row from an alliance entry, both for a new row and for a changed one. m_guild has to
  // be set first, because RefreshRecord looks up faction points and cape through it. The entry
  // itself is not kept, only its guild index.
  void Set(const GuildCliAllianceEntry* e) {
    m_guild = e->guildIndex;
    RefreshRecord();
    if (FrameId t = FrameGetChild(m_frame, ENTRY_JOINED)) {
      // A zero value means there is no date: the text is then hidden, not emptied. Otherwise the
      // packed date is turned into a short date and put into one of two texts, one for invited
      // guilds and one for guilds that are in the alliance.
      if (e->value) {
        const wchar_t* date = ConstTimeFormatDateShort(GuildPackedDateToFileTime(e->value), true);
        CtlTextSetCodedText(t, TextEncodeF(e->role == GUILD_ALLIANCE_INVITED ? 31678 : 566, TEXT_PARAM_SEG1, date, 0));
      }
      FrameShow(t, e->value != 0);
    }
    if (FrameId t = FrameGetChild(m_frame, ENTRY_TITLE))
      CtlTextSetCodedText(t, GuildTitle(m_guild));
  }
  void Select(bool on) {
    const uint32_t color = on ? COLOR_SELECTED : COLOR_NORMAL;
    if (FrameId t = FrameGetChild(m_frame, ENTRY_TITLE))
      CtlTextSetColor(t, &color);
    if (FrameId s = FrameGetChild(m_frame, ENTRY_SELECTION))
      FrameSendMessage(s, GM_SELECTION_MSG_SET, Ptr(on ? 1 : 0), nullptr);
  }
  void OnRecord(const GuildCliRecordMsg* r) {
    if (r && r->guildIndex == m_guild)
      RefreshRecord();
  }
  // Lays out cape, title, date and points. With a height of 40 the cape is 20 wide, and after the
  // gap of 4 the texts start at x = 24. The cape's space is taken even while it is hidden, so the
  // titles of all rows line up.
  void Arrange(float width, float height) {
    MathRect m = {0, 0, width, height};
    if (FrameId s = FrameGetChild(m_frame, ENTRY_SELECTION)) {
      MathRect all = m;
      FrameMarginsPlace(s, FILL_H | FILL_V, &all, nullptr);
    }
    FrameMarginsParams p = {};
    if (FrameId t = FrameGetChild(m_frame, ENTRY_TABARD)) {
      p.inputMask = FrameMarginsParams::INPUT_WIDTH;
      p.width     = height / 2;
      FrameMarginsPlace(t, LEFT | FILL_V | MARGINS_CONSUME_H, &m, &p);
      FrameMarginsInset(4, LEFT, &m);
    }
    MathRect top = m, bottom = m;
    // The y axis grows upwards: with a height of 40, top covers 20 to 40 and bottom 0 to 20.
    top.y0 = bottom.y1 = (m.y0 + m.y1) / 2;
    if (FrameId t = FrameGetChild(m_frame, ENTRY_TITLE))
      FrameMarginsPlace(t, LEFT | MARGINS_CENTER | FILL_H, &top, nullptr);
    // The date is placed before the points and consumes its width from the right, so the points
    // get what is left of the lower half and the two do not overlap.
    if (FrameId t = FrameGetChild(m_frame, ENTRY_JOINED))
      FrameMarginsPlace(t, RIGHT | MARGINS_CENTER | MARGINS_CONSUME_H, &bottom, nullptr);
    if (FrameId t = FrameGetChild(m_frame, ENTRY_FACTION))
      FrameMarginsPlace(t, LEFT | MARGINS_CENTER | MARGINS_CONSUME_H, &bottom, nullptr);
  }

 private:
  FrameId Text(int32_t code, uint32_t style, const wchar_t* name) {
    FrameId t = FrameCreate(m_frame, 0, code, CtlTextProc, 0, name);
    if (t) {
      FrameSetTextStyle(t, style);
      FrameSendMessage(t, CTLTEXT_MSG_SET_EFFECTS, Ptr(TEXT_EFFECTS), nullptr);
    }
    return t;
  }
  // Reads what can change with a guild record: the faction points and the cape. Both outputs are
  // preset, so a guild without a record shows 0 points, and without a design the cape is hidden.
  void RefreshRecord() {
    uint32_t faction = GUILD_FACTION_NONE, points = 0;
    GuildCliGetGuildFaction(m_guild, &faction, &points);
    if (FrameId t = FrameGetChild(m_frame, ENTRY_FACTION))
      CtlTextSetCodedText(t, TextEncodeF(34456, TEXT_PARAM_NUM1, points, 0));
    if (FrameId t = FrameGetChild(m_frame, ENTRY_TABARD)) {
      const ConstTabard* design = GuildCliGetGuildTabard(m_guild);
      if (design) {
        // The request lives on the stack and is valid only while the message is being handled.
        const UiTabardRequest request = {0, design};
        FrameSendMessage(t, UI_TABARD_MSG_SET, const_cast<UiTabardRequest*>(&request), nullptr);
      }
      FrameShow(t, design != nullptr);
    }
  }

  uint32_t m_guild = 0;
};

// The instance is used only once the slot behind hdr->param is filled. Earlier messages, and those
// not handled here, go to UiCtlInstanceProc, which gets the factory for the instance.
int AllianceEntryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    CAllianceEntry* e = static_cast<CAllianceEntry*>(UiCtlInstanceGet(hdr));
    switch (hdr->msgId) {
      case ENTRY_DESELECT:
      case ENTRY_SELECT:
        e->Select(hdr->msgId == ENTRY_SELECT);
        return 1;
      case ENTRY_SET:
        if (data)
          e->Set(static_cast<const GuildCliAllianceEntry*>(data));
        return 1;
      case UI_MSG_GUILD_RECORD_FULL:
      case UI_MSG_GUILD_RECORD:
        e->OnRecord(static_cast<const GuildCliRecordMsg*>(data));
        return 1;
      case FRAME_MSG_ARRANGE: {
        const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
        e->Arrange(a->clientWidth, a->clientHeight);
        return 1;
      }
      // Takes the offered width and a fixed height, so rows are equally high whatever their texts.
      case FRAME_MSG_MEASURE: {
        FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
        m->size[0]            = m->availWidth;
        m->size[1]            = kEntryHeight;
        return 1;
      }
      default:
        break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CAllianceEntry>);
}

// ---- an alliance category

// By guild name (its first 32 characters, case-sensitive); a guild without
// a name sorts after none and none after it.
bool EntryAfter(FrameId a, FrameId b) {
  // An item's child code is its guild index (CAT_ADD creates it that way), so the names can be
  // looked up without access to the entry. "Bears" against "Ants" gives true and goes below it;
  // being case-sensitive, "ants" goes below "Bears".
  const wchar_t* x = GuildCliGetGuildName((uint32_t)FrameGetChildCode(a));
  const wchar_t* y = GuildCliGetGuildName((uint32_t)FrameGetChildCode(b));
  return x && y && wcsncmp(x, y, GUILD_NAME_CHARS) > 0;
}

// One foldable block of the list: a header, for the invited category also a note and an invitation
// editor, and a sorted selection list of entries. The alliance list drives it with the CAT_
// messages, and it reports selections and double clicks back as CAT_NOTIFY_ notifications.
class CAllianceCategory : public CUiCtlInstance {
 public:
  // The create parameter is the category number given by CAllianceList::Category. It does not
  // change afterwards, which lets OnDestroy repeat the same test to decide what to unregister.
  void OnCreate(FrameCreateRecord* create) override {
    m_category = create ? (uint32_t)create->createParam : 0;
    FrameCreate(m_frame, 0, CAT_HEADER_CHILD, UiCtlGroupHeaderProc,
                (uintptr_t)TextEncode(GuildAllianceCategoryTitle(m_category)), nullptr);
    if (FrameId list = FrameCreate(m_frame, CTL_FRAMELIST_STYLE_FIT_WIDTH, CAT_ENTRIES, CtlFrameListSelProc, 0, nullptr))
      FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_SORT_FUNC, reinterpret_cast<void*>(EntryAfter), nullptr);
    FrameSetMouseFlags(m_frame, 0, ~0u);
    // Only the invited category has a note and an editor, and these depend on rank, faction,
    // status and the alliance's leader. The other categories have nothing to refresh and do not
    // register.
    if (m_category == GUILD_ALLIANCE_INVITED)
      for (uint32_t msg : {UI_MSG_GUILD_RANK, UI_MSG_GUILD_FACTION, UI_MSG_GUILD_STATUS, UI_MSG_GUILD_ALLIANCE_ADDED})
        FrameRegisterMessage(m_frame, msg);
    // Comes before the fold state is applied, so that a note or editor created here is shown or
    // hidden together with the entries below.
    RefreshExtras();
    // A set bit means collapsed. For category 2 the bit is 1 << 2 = 4, so a mask of 4 folds that
    // category and leaves 1 and 3 open. The & 31 keeps the shift defined for any category value.
    const bool open = !(GuildContextGet()->collapsedAlliance & (1u << (m_category & 31)));
    if (FrameId header = FrameGetChild(m_frame, CAT_HEADER_CHILD))
      FrameSendMessage(header, UI_GROUP_HEADER_MSG_SET_OPEN, Ptr(open ? 1 : 0), nullptr);
    ShowContent(open);
    UpdateHeader();
  }
  void OnDestroy() override {
    if (m_category == GUILD_ALLIANCE_INVITED)
      for (uint32_t msg : {UI_MSG_GUILD_RANK, UI_MSG_GUILD_FACTION, UI_MSG_GUILD_STATUS, UI_MSG_GUILD_ALLIANCE_ADDED})
        FrameUnregisterMessage(m_frame, msg);
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (!n)
      return;
    if (n->childCode == CAT_HEADER_CHILD && n->notifyId == UI_GROUP_HEADER_NOTIFY_OPEN) {
      // The mask belongs to the guild context and not to this frame, so a category that is dropped
      // when empty and created again later comes back folded the way it was left.
      uint32_t& mask = GuildContextGet()->collapsedAlliance;
      // Category 1 has bit 2: closing it turns a mask of 4 into 6, opening it turns 6 back into 4,
      // and the bits of the other categories stay as they are.
      mask           = n->value ? mask & ~(1u << (m_category & 31)) : mask | (1u << (m_category & 31));
      ShowContent(n->value != 0);
    } else if (n->childCode == CAT_ENTRIES) {
      // The list wraps a notification of one of its items in its own. The inner id is the entry's,
      // so it is compared with an ENTRY_ value and translated to the category's number before it
      // goes up.
      if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->data) {
        const CtlFrameListNotify* item = static_cast<const CtlFrameListNotify*>(n->data);
        if (item->notifyId == ENTRY_NOTIFY_DOUBLE)
          FrameNotify(m_frame, CAT_NOTIFY_DOUBLE, 0, nullptr);
      } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED || n->notifyId == CTL_FRAMELIST_NOTIFY_CLEARED) {
        // For both notifications the value is the item's code, here the guild index. The entry may
        // already be gone when its selection is cleared; Item then gives 0 and nothing is sent.
        if (n->notifyId == CTL_FRAMELIST_NOTIFY_CLEARED)
          if (FrameId e = Item(Entries(), (int32_t)n->value))
            FrameSendMessage(e, ENTRY_DESELECT, nullptr, nullptr);
        FrameNotify(m_frame, CAT_NOTIFY_CLEARED, 0, nullptr);
        // A receiver of the notification just sent may have destroyed this frame, so its validity
        // is checked before any member is used again. The highlight is set before the selection is
        // reported.
        if (FrameIsValid(m_frame) && n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED) {
          if (FrameId e = Item(Entries(), (int32_t)n->value))
            FrameSendMessage(e, ENTRY_SELECT, nullptr, nullptr);
          FrameNotify(m_frame, CAT_NOTIFY_SELECTION, n->value, nullptr);
        }
      }
    }
  }
  // Returns whether the message was one of the category's own; AllianceCategoryProc passes the
  // others on. Replies go through result, which may be null, so each write is guarded.
  bool OnMessage(uint32_t msg, void* data, void* result) {
    switch (msg) {
      case CAT_CLEAR_SELECTION:
        FrameSendMessage(Entries(), CTL_FRAMELIST_MSG_CLEAR_SELECTION, nullptr, nullptr);
        return true;
      case CAT_ADD: {
        const GuildCliAllianceEntry* e = static_cast<const GuildCliAllianceEntry*>(data);
        // A guild that is already listed is ignored, and the count grows only when an item was
        // really created. That keeps m_count equal to the number of entries, on which the header
        // text and CAT_IS_EMPTY rely.
        if (e && !Item(Entries(), (int32_t)e->guildIndex)) {
          if (FrameId item = CtlFrameListCreateItem(Entries(), 0, (int32_t)e->guildIndex, AllianceEntryProc, 0)) {
            FrameSendMessage(item, ENTRY_SET, data, nullptr);
            FrameSendMessage(Entries(), CTL_FRAMELIST_MSG_SORT_ITEM, Ptr(e->guildIndex), nullptr);
            ++m_count;
          }
          UpdateHeader();
        }
        return true;
      }
      case CAT_IS_EMPTY:
        if (result)
          *static_cast<uint32_t*>(result) = m_count == 0;
        return true;
      // The reply tells the list whether the guild was here, so it can stop searching. Presence is
      // looked up before the item is destroyed, since afterwards there is nothing left to ask.
      case CAT_REMOVE: {
        const uint32_t guild   = (uint32_t)(uintptr_t)data;
        const bool     removed = Item(Entries(), (int32_t)guild) != 0;
        if (removed) {
          FrameSendMessage(Entries(), CTL_FRAMELIST_MSG_DESTROY_ITEM, Ptr(guild), nullptr);
          if (m_count)
            --m_count;
          UpdateHeader();
        }
        if (result)
          *static_cast<uint32_t*>(result) = removed;
        return true;
      }
      // Selects the top entry in sorted order and replies with its guild index. In an empty
      // category result is not written, so the caller has to preset it to 0.
      case CAT_SELECT_FIRST: {
        const std::vector<FrameId> entries = Items(Entries());
        if (!entries.empty()) {
          CtlFrameListSelectItem(Entries(), FrameGetChildCode(entries[0]));
          if (result)
            *static_cast<uint32_t*>(result) = (uint32_t)FrameGetChildCode(entries[0]);
        }
        return true;
      }
      // Updates an entry in place, but only if its role is still this category and it is listed
      // here. Otherwise the reply is 0 and the list moves the guild by removing and adding it. The
      // item is sorted again because its name may be different by now.
      case CAT_CHANGED: {
        const GuildCliAllianceEntry* e = static_cast<const GuildCliAllianceEntry*>(data);
        const FrameId item = e && e->role == m_category ? Item(Entries(), (int32_t)e->guildIndex) : 0;
        if (item) {
          FrameSendMessage(item, ENTRY_SET, data, nullptr);
          FrameSendMessage(Entries(), CTL_FRAMELIST_MSG_SORT_ITEM, Ptr(e->guildIndex), nullptr);
        }
        if (result)
          *static_cast<uint32_t*>(result) = item != 0;
        return true;
      }
      case UI_MSG_GUILD_RANK:
      case UI_MSG_GUILD_FACTION:
      case UI_MSG_GUILD_STATUS:
        RefreshExtras();
        return true;
      case UI_MSG_GUILD_ALLIANCE_ADDED: {
        const GuildCliAllianceEntry* e = static_cast<const GuildCliAllianceEntry*>(data);
        // Of all alliance entries, only the own guild's can change whether the player's guild
        // leads, and with that the note and the editor. Index 0 is accepted as the own guild too.
        if (e && (e->guildIndex == OwnIndex() || e->guildIndex == 0))
          RefreshExtras();
        return true;
      }
      default:
        return false;
    }
  }
  // Sums the heights of the shown children at the given width, with 100000 as a practically
  // unlimited height, plus one gap below the header if anything follows it. A header of 20, a note
  // of 40 and entries of 120 with a font height of 16 give 20 + 40 + 120 + 8 = 188.
  float Measure(float width) {
    float h = 0;
    for (FrameId c : Stack()) {
      FramePoint size = {0, 0};
      FrameMeasure(&size, c, FramePoint{width, 100000.0f});
      h += size.y;
    }
    return h + Gap() * (Stack().size() > 1 ? 1 : 0);
  }
  // Has to stack the same children with the same gap as Measure, or the entries would be cut off
  // or leave a hole. In a height of 188 with a font height of 16, a header of 20 lies at 168 to
  // 188, the gap of 8 ends at 160, a note of 40 reaches down to 120 and entries of 120 fill the
  // rest.
  void Arrange(float width, float height) {
    MathRect m     = {0, 0, width, height};
    bool     first = true;
    for (FrameId c : Stack()) {
      FramePoint size = {0, 0};
      FrameMeasure(&size, c, FramePoint{width, 100000.0f});
      if (!first)
        FrameMarginsInset(0, TOP, &m);
      FrameMarginsParams p = {};
      p.inputMask          = FrameMarginsParams::INPUT_HEIGHT;
      p.height             = size.y;
      FrameMarginsPlace(c, TOP | FILL_H | MARGINS_CONSUME_V, &m, &p);
      if (first)
        FrameMarginsInset(Gap(), TOP, &m);
      first = false;
      // With too little height the remaining rectangle would turn inside out; it is made empty
      // instead, and the children that follow get no negative space.
      if (m.y1 < m.y0)
        m.y1 = m.y0;
    }
  }

 private:
  float   Gap() const { return FrameGetFontHeight(m_frame) / 2; }
  FrameId Entries() const { return FrameGetChild(m_frame, CAT_ENTRIES); }
  // Asks the header, which holds the current fold state. Without a header the category counts as
  // open, because nobody could unfold it.
  bool    Open() const {
    uint32_t open = 1;
    if (FrameId header = FrameGetChild(m_frame, CAT_HEADER_CHILD))
      FrameSendMessage(header, UI_GROUP_HEADER_MSG_GET_OPEN, nullptr, &open);
    return open != 0;
  }
  // The shown children from the top: header, note, editor, entries.
  std::vector<FrameId> Stack() const {
    // Hidden children are left out, so a folded category measures as its header alone, without the
    // gap.
    std::vector<FrameId> out;
    for (int32_t code : {CAT_HEADER_CHILD, CAT_NOTE, CAT_EDITOR, CAT_ENTRIES})
      if (FrameId c = FrameGetChild(m_frame, code))
        if (FrameIsShown(c))
          out.push_back(c);
    return out;
  }
  // The header is not in the list, since it has to stay visible to be opened again. The size is
  // invalidated because Measure counts only shown children.
  void ShowContent(bool open) {
    for (int32_t code : {CAT_EDITOR, CAT_ENTRIES, CAT_NOTE})
      if (FrameId c = FrameGetChild(m_frame, code))
        FrameShow(c, open);
    FrameInvalidateSize(m_frame);
  }
  // The text is made from the count, so this has to run after every change of m_count. Some
  // headers carry a title and a number, others are a plain text.
  void UpdateHeader() {
    const GuildHeaderText h = GuildAllianceHeader(m_category, m_count);
    const wchar_t* text     = h.numbers ? TextEncodeF(h.textId, TEXT_PARAM_SEG1, TextEncode(h.title), TEXT_PARAM_NUM1, h.first, 0)
                                        : TextEncode(h.textId);
    if (FrameId header = FrameGetChild(m_frame, CAT_HEADER_CHILD))
      FrameSendMessage(header, UI_GROUP_HEADER_MSG_SET_NAME, (void*)text, nullptr);
  }
  // Brings note and editor in line with the player's rights. Each is created when first needed and
  // destroyed when no longer wanted, so repeated calls with the same state add nothing.
  void RefreshExtras() {
    if (m_category != GUILD_ALLIANCE_INVITED)
      return;
    const GuildOwnView own  = OwnView();
    const bool         lead = GuildCliIsAllianceLeader();
    const uint32_t     note = GuildAllianceNote(lead, own);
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
    const bool editor = GuildAllianceEditor(lead, own);
    FrameId    edit   = FrameGetChild(m_frame, CAT_EDITOR);
    // An existing editor is left alone, so a rank or faction message does not throw away what is
    // being typed.
    if (editor && !edit)
      FrameCreate(m_frame, 0, CAT_EDITOR, GuildInviteEditProc, GUILD_INVITE_ALLIANCE, nullptr);
    else if (!editor && edit)
      FrameDestroy(edit);
    // Children created above do not know the fold state. Applying it again hides them in a folded
    // category and also triggers the new measurement.
    ShowContent(Open());
  }

  uint32_t m_category = 0, m_count = 0;
};

// The category's own messages are tried first, then layout. What remains goes to
// UiCtlInstanceProc, as do messages that arrive before the instance exists.
int AllianceCategoryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    CAllianceCategory* cat = static_cast<CAllianceCategory*>(UiCtlInstanceGet(hdr));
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
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CAllianceCategory>);
}

// ---- the alliance list

// Categories 3, 2, 1 from the top: the user data is the complement.
bool CategoryAfter(FrameId a, FrameId b) { return FrameGetUserData(a) > FrameGetUserData(b); }

// A scroll view whose page is a frame list of category frames, each with its category number as
// item code. Categories are created when a guild needs them and dropped when empty. Each one has a
// selection of its own; this class makes sure that only one guild is selected across all of them.
class CAllianceList : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    // A local passed by address: it is good only for the length of the FrameCreate call, during
    // which the view has to build its page from it.
    const CtlViewChildParam page = {CTL_FRAMELIST_STYLE_FIT_WIDTH, CtlFrameListProc, 0};
    FrameCreate(m_frame, CTL_VIEW_STYLE_SCROLL_ON_RIGHT, 0, UiCtlViewProc, reinterpret_cast<uintptr_t>(&page), nullptr);
    FrameSendMessage(Categories(), CTL_FRAMELIST_MSG_SET_SORT_FUNC, reinterpret_cast<void*>(CategoryAfter), nullptr);
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (!n || n->notifyId != CTL_FRAMELIST_NOTIFY_ITEM || !n->data)
      return;
    const CtlFrameListNotify* item = static_cast<const CtlFrameListNotify*>(n->data);
    if (item->notifyId == CAT_NOTIFY_DOUBLE) {
      FrameNotify(m_frame, LIST_NOTIFY_DOUBLE, 0, nullptr);
    } else if (item->notifyId == CAT_NOTIFY_SELECTION) {
      // The other categories know nothing of the new selection, so theirs are cleared here. The
      // CAT_NOTIFY_CLEARED this causes is not handled above, so the page sees one change from the
      // old guild to the new one with no empty selection between.
      for (FrameId c : Items(Categories()))
        if (c != item->item)
          FrameSendMessage(c, CAT_CLEAR_SELECTION, nullptr, nullptr);
      m_selected = item->value;
      FrameNotify(m_frame, LIST_NOTIFY_SELECTED, m_selected, nullptr);
    }
  }
  bool OnMessage(uint32_t msg, void* data, void* result) {
    switch (msg) {
      case LIST_ADD:
        Add(static_cast<const GuildCliAllianceEntry*>(data));
        return true;
      case LIST_REMOVE:
        Remove((uint32_t)(uintptr_t)data);
        return true;
      // Serves for new, changed and moved guilds alike. The category named by the role tries an
      // update in place first. If it does not have the guild, Remove takes it out of wherever it
      // was (nothing happens for a new one) and Add lists it under its present role.
      case LIST_CHANGED: {
        const GuildCliAllianceEntry* e = static_cast<const GuildCliAllianceEntry*>(data);
        if (!e)
          return true;
        uint32_t handled = 0;
        if (FrameId c = Item(Categories(), (int32_t)e->role))
          FrameSendMessage(c, CAT_CHANGED, data, &handled);
        if (!handled) {
          Remove(e->guildIndex);
          Add(e);
        }
        return true;
      }
      // Forgets the selection without a notification, so the sender has to reset its own. The
      // invited category is created again at once for a player who can manage, because the
      // invitation editor sits in it.
      case LIST_CLEAR:
        m_selected = 0;
        FrameSendMessage(Categories(), CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
        if (m_flags & 1)
          Category(GUILD_ALLIANCE_INVITED, true);
        return true;
      // The data pointer is used as a plain flag. While it is set, the invited category exists
      // even without entries. The flag has to be cleared before DropIfEmpty runs, as that keeps
      // the category as long as it is set.
      case LIST_CAN_MANAGE:
        m_flags = data ? m_flags | 1 : m_flags & ~1u;
        if (data)
          Category(GUILD_ALLIANCE_INVITED, true);
        else if (FrameId c = Category(GUILD_ALLIANCE_INVITED, false))
          DropIfEmpty(c);
        return true;
      // Goes through the categories from the top and stops at the first one that could select
      // something. If the alliance is empty, result stays as the caller preset it.
      case LIST_SELECT_FIRST:
        for (FrameId c : Items(Categories())) {
          uint32_t guild = 0;
          FrameSendMessage(c, CAT_SELECT_FIRST, nullptr, &guild);
          if (guild) {
            if (result)
              *static_cast<uint32_t*>(result) = guild;
            break;
          }
        }
        return true;
      default:
        return false;
    }
  }

 private:
  // The categories are children of the view's page, not of this frame. Without a view the result
  // is 0, which Item and Items accept.
  FrameId Categories() const {
    FrameId page = 0;
    if (FrameId view = FrameGetChild(m_frame, 0))
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  FrameId Category(uint32_t category, bool create) {
    FrameId c = Item(Categories(), (int32_t)category);
    // Category 0 and numbers from 4 up are refused, so a role from server data outside 1 to 3 gets
    // no category and Add logs it.
    if (!c && create && category && category < CATEGORIES) {
      c = CtlFrameListCreateItem(Categories(), 0, (int32_t)category, AllianceCategoryProc, category);
      if (c) {
        // The sort function puts larger user data further down, so the complement turns the order
        // round: ~3 is 0xFFFFFFFC, smaller than ~1 = 0xFFFFFFFE, and category 3 ends up on top. It
        // has to be set before the sort message.
        FrameSetUserData(c, ~category);
        FrameSendMessage(Categories(), CTL_FRAMELIST_MSG_SORT_ITEM, Ptr(category), nullptr);
      }
    }
    return c;
  }
  void Add(const GuildCliAllianceEntry* e) {
    if (!e)
      return;
    FrameId c = Category(e->role, true);
    if (!c) {
      LogMsg(2, "Guild: alliance entry of guild %u in category %u, not listed", e->guildIndex, e->role);
      return;
    }
    FrameSendMessage(c, CAT_ADD, const_cast<GuildCliAllianceEntry*>(e), nullptr);
  }
  // The invited category is kept while the player can manage, even when empty. The others go as
  // soon as their last entry is gone, and their header with them.
  void DropIfEmpty(FrameId c) {
    const uint32_t category = (uint32_t)FrameGetChildCode(c);
    if (category == GUILD_ALLIANCE_INVITED && (m_flags & 1))
      return;
    uint32_t empty = 0;
    FrameSendMessage(c, CAT_IS_EMPTY, nullptr, &empty);
    if (empty)
      FrameSendMessage(Categories(), CTL_FRAMELIST_MSG_DESTROY_ITEM, Ptr(category), nullptr);
  }
  // LIST_CHANGED removes a guild before adding it under another role, so it is in one category at
  // most and the search ends at the first that had it.
  void Remove(uint32_t guild) {
    for (FrameId c : Items(Categories())) {
      uint32_t removed = 0;
      FrameSendMessage(c, CAT_REMOVE, Ptr(guild), &removed);
      if (!removed)
        continue;
      if (m_selected == guild) {
        // Cleared before the notification, so a receiver that sends messages back finds the new
        // state. The receiver may also destroy the category; the check below ends the method
        // before it is used again.
        m_selected = 0;
        FrameNotify(m_frame, LIST_NOTIFY_SELECTED, 0, nullptr);
        if (!FrameIsValid(c))
          return;
      }
      DropIfEmpty(c);
      return;
    }
  }

  // m_selected is the selected guild's index, 0 for none. Bit 0 of m_flags says that the player
  // can manage the alliance.
  uint32_t m_selected = 0, m_flags = 0;
};

int AllianceListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    if (static_cast<CAllianceList*>(UiCtlInstanceGet(hdr))->OnMessage(hdr->msgId, data, result))
      return 1;
    if (hdr->msgId == FRAME_MSG_ARRANGE) {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      MathRect                  m = {0, 0, a->clientWidth, a->clientHeight};
      if (FrameId view = FrameGetChild(hdr->frameId, 0))
        FrameMarginsPlace(view, FILL_H | FILL_V, &m, nullptr);
      return 1;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CAllianceList>);
}

// ---- the page

constexpr uint32_t kPageMessages[] = {UI_MSG_GUILD_ALLIANCE_ADDED, UI_MSG_GUILD_ALLIANCE_REMOVED,
                                      UI_MSG_GUILD_ALLIANCE_DISSOLVED, UI_MSG_GUILD_RANK,
                                      UI_MSG_GUILD_RECORD_FULL,    UI_MSG_GUILD_RECORD,
                                      UI_MSG_GUILD_INVITE_ADDED,   UI_MSG_GUILD_INVITE_REMOVED,
                                      UI_MSG_GUILD_RESULT};
// Every button UpdateButtons looks after. The two hall buttons are not always created, so users of
// this table have to allow for a missing child.
constexpr int32_t  kButtons[]      = {GUILD_BTN_CANCEL_INVITE, GUILD_BTN_REMOVE, GUILD_BTN_LEAVE_ALLIANCE,
                                      GUILD_BTN_LEAVE_HALL, GUILD_BTN_TRAVEL};

// The page joins the list, the buttons, the invitations and the leader's cape. Its own state is
// the selected guild and the pending transaction; whatever changes one of them, or the player's
// rights, ends in UpdateButtons, which works out all buttons anew. Actions go from a button to
// Confirm, and from the dialog's yes to Accept.
class CAlliancePage : public CUiCtlInstance {
 public:
  // Children are built and filled before the messages are registered, so OnUiMessage does not run
  // on a half-built page.
  void OnCreate(FrameCreateRecord*) override {
    FrameCreate(m_frame, 256, PAGE_LIST, AllianceListProc, 0, nullptr);
    if (FrameId tabard = FrameCreate(m_frame, 0x6100, PAGE_TABARD, UiTabardProc, 0, nullptr))
      FrameSetLayer(tabard, -1);
    Button(GUILD_BTN_CANCEL_INVITE, 509);
    Button(GUILD_BTN_REMOVE, 507);
    Button(GUILD_BTN_LEAVE_ALLIANCE, 565);
    // Whether the two hall buttons exist is settled once, when the page is built. Later updates
    // only show, hide or enable the ones that were created.
    if (GuildInOwnHall(MissionCliGetMissionKind(), GuildCliOwnGuildHasFlag(GUILD_FLAG_4)))
      Button(GUILD_BTN_LEAVE_HALL, 512);
    if (GuildPlayerWorld() != GUILD_WORLD_NO_GUEST)
      Button(GUILD_BTN_TRAVEL, 508);
    const FrameId list = List();
    const GuildCliAllianceEntry* e = GuildCliEnumAlliance(nullptr);
    // Null starts the enumeration and the previous entry continues it. The guard ends it after
    // GUILD_ALLIANCE_MAX + 1 entries, should the chain not end by itself.
    for (uint32_t guard = 0; e && guard <= GUILD_ALLIANCE_MAX; ++guard, e = GuildCliEnumAlliance(e))
      FrameSendMessage(list, LIST_ADD, const_cast<GuildCliAllianceEntry*>(e), nullptr);
    SendCanManage();
    UpdateButtons();
    CheckInvites(true);
    uint32_t first = 0;
    FrameSendMessage(list, LIST_SELECT_FIRST, nullptr, &first);
    // Selecting the first guild can already have reached the page as a notification. The indexes
    // are then equal and the buttons are not worked out a second time.
    if (first && first != m_selectedGuildId) {
      m_selectedGuildId = first;
      UpdateButtons();
    }
    ShowLeaderTabard();
    for (uint32_t msg : kPageMessages)
      FrameRegisterMessage(m_frame, msg);
  }
  void OnDestroy() override {
    for (uint32_t msg : kPageMessages)
      FrameUnregisterMessage(m_frame, msg);
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (!n)
      return;
    switch (n->childCode) {
      case PAGE_LIST:
        if (n->notifyId == LIST_NOTIFY_SELECTED) {
          if (n->value != m_selectedGuildId) {
            m_selectedGuildId = n->value;
            UpdateButtons();
          }
        } else if (n->notifyId == LIST_NOTIFY_DOUBLE) {
          // A double click stands for the first hall button that is shown. If that one is disabled
          // nothing happens; the search does not go on to the other.
          for (int32_t code : {GUILD_BTN_LEAVE_HALL, GUILD_BTN_TRAVEL}) {
            FrameId b = FrameGetChild(m_frame, code);
            if (b && FrameIsShown(b)) {
              if (FrameIsEnabled(b))
                FrameSendMessage(b, CTL_BTN_MSG_CLICK, nullptr, nullptr);
              break;
            }
          }
        }
        return;
      case GUILD_BTN_LEAVE_HALL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameBroadcastMessage(UI_MSG_LEAVE_GUILD_HALL, nullptr, nullptr);
        return;
      case GUILD_BTN_TRAVEL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Travel();
        return;
      case GUILD_BTN_REMOVE:
      case GUILD_BTN_LEAVE_ALLIANCE:
      case GUILD_BTN_CANCEL_INVITE:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Confirm(n->childCode);
        return;
      case PAGE_CONFIRM:
        // The dialog carries the transaction type as its user data, so the answer applies to the
        // action it was opened for, whatever button was used last.
        if (n->notifyId == DLG_MSG_NOTIFY_YES)
          Accept(FrameGetUserData(n->childId));
        return;
      default:
        return;
    }
  }
  void OnUiMessage(uint32_t msg, void* data) {
    const FrameId list = List();
    switch (msg) {
      case UI_MSG_GUILD_ALLIANCE_ADDED: {
        const GuildCliAllianceEntry* e = static_cast<const GuildCliAllianceEntry*>(data);
        if (!e)
          return;
        // Sent as a change even for a new guild, because the message also reports role changes and
        // LIST_CHANGED copes with both.
        FrameSendMessage(list, LIST_CHANGED, data, nullptr);
        // The own guild's role decides whether the player leads the alliance, so both the invited
        // category and the buttons depend on it.
        if (e->guildIndex == OwnIndex()) {
          SendCanManage();
          UpdateButtons();
        }
        if (e->role == GUILD_ALLIANCE_LEADS)
          ShowLeaderTabard();
        return;
      }
      case UI_MSG_GUILD_ALLIANCE_REMOVED:
        if (data)
          FrameSendMessage(list, LIST_REMOVE, Ptr(*static_cast<const uint32_t*>(data)), nullptr);
        return;
      case UI_MSG_GUILD_ALLIANCE_DISSOLVED:
        // LIST_CLEAR sends no selection notification, so the page resets its own copy here. For a
        // single removed guild the list's Remove reports it instead.
        m_selectedGuildId = 0;
        FrameSendMessage(list, LIST_CLEAR, nullptr, nullptr);
        UpdateButtons();
        return;
      case UI_MSG_GUILD_RANK:
        SendCanManage();
        UpdateButtons();
        return;
      case UI_MSG_GUILD_RECORD_FULL:
      case UI_MSG_GUILD_RECORD: {
        const GuildCliRecordMsg* r = static_cast<const GuildCliRecordMsg*>(data);
        if (r && r->guildIndex == GuildCliGetAllianceLeader())
          ShowLeaderTabard();
        return;
      }
      case UI_MSG_GUILD_INVITE_ADDED: {
        const GuildCliInvite* inv = static_cast<const GuildCliInvite*>(data);
        // Only the first invitation has to create the list; with a count of 2 or more it is
        // already there. The removal below mirrors this at a count of 0.
        if (inv && inv->kind == GUILD_INVITE_ALLIANCE && GuildCliGetInviteCount(GUILD_INVITE_ALLIANCE) == 1)
          CheckInvites(false);
        return;
      }
      case UI_MSG_GUILD_INVITE_REMOVED:
        if (GuildCliGetInviteCount(GUILD_INVITE_ALLIANCE) == 0)
          CheckInvites(false);
        return;
      case UI_MSG_GUILD_RESULT: {
        const uint32_t* r = static_cast<const uint32_t*>(data);
        // Results of other transactions arrive here as well, so the id has to match the pending
        // one. Id 0 means "none pending" and is excluded, or it would match an idle page.
        if (r && r[0] && r[0] == m_transactionId) {
          m_transactionId = 0;
          UpdateButtons();
        }
        return;
      }
      default:
        return;
    }
  }
  // Buttons take the bottom row from right to left, invitations the top third of the rest, the
  // list what remains. With a height of 400 and a button row of 30, the rest is 30 to 400; the
  // invitations get 370 / 3, about 123, and the list about 247. The cape lies behind all of it
  // over the full page.
  void Arrange(float width, float height) {
    MathRect all = {0, 0, width, height};
    if (FrameId t = FrameGetChild(m_frame, PAGE_TABARD))
      FrameMarginsPlace(t, FILL_H | FILL_V, &all, nullptr);
    MathRect m   = {0, 0, width, height};
    float    row = 0;
    for (int32_t code : {GUILD_BTN_TRAVEL, GUILD_BTN_LEAVE_HALL, GUILD_BTN_LEAVE_ALLIANCE, GUILD_BTN_REMOVE,
                         GUILD_BTN_CANCEL_INVITE}) {
      // Hidden buttons take no space, so the shown ones close up to the right. That is why
      // UpdateButtons asks for a new layout.
      FrameId b = FrameGetChild(m_frame, code);
      if (!b || !FrameIsShown(b))
        continue;
      FramePoint size = {0, 0};
      FrameMeasureUnbounded(&size, b);
      FrameMarginsParams p = {};
      p.inputMask          = FrameMarginsParams::INPUT_WIDTH;
      // A caption that measures 97 still gets 150, one that measures 180 gets its 180.
      p.width              = size.x > kButtonMinWidth ? size.x : kButtonMinWidth;
      FrameMarginsPlace(b, BOTTOM | RIGHT | MARGINS_CONSUME_H, &m, &p);
      row = p.outHeight > row ? p.outHeight : row;
      if (m.x1 < m.x0)
        m.x1 = m.x0;
    }
    // A button row taller than the page is cut to the page height, leaving an empty rectangle
    // instead of a negative one.
    MathRect rest = {0, row < height ? row : height, width, height};
    if (FrameId invites = FrameGetChild(m_frame, PAGE_INVITES)) {
      FrameMarginsParams p = {};
      p.inputMask          = FrameMarginsParams::INPUT_HEIGHT;
      p.height             = (rest.y1 - rest.y0) / 3;
      FrameMarginsPlace(invites, TOP | FILL_H | MARGINS_CONSUME_V, &rest, &p);
    }
    if (FrameId list = FrameGetChild(m_frame, PAGE_LIST))
      FrameMarginsPlace(list, FILL_H | FILL_V, &rest, nullptr);
  }

 private:
  FrameId List() const { return FrameGetChild(m_frame, PAGE_LIST); }
  void    Button(int32_t code, uint32_t caption) {
    if (FrameId b = FrameCreate(m_frame, BUTTON_STYLE, code, UiCtlBtnProc, 0, nullptr))
      CtlBtnSetCodedText(b, TextEncode(caption));
  }
  // An observer cannot manage, even when the guild client reports that the own guild leads the
  // alliance.
  void SendCanManage() {
    const bool can = !Observing() && GuildCliIsAllianceLeader();
    FrameSendMessage(List(), LIST_CAN_MANAGE, Ptr(can ? 1 : 0), nullptr);
  }
  // Collects the state from scratch each time and leaves the decision for each button to
  // GuildAllianceButton. Role and status are asked for only with a selection; without one they are
  // 0.
  void UpdateButtons() {
    GuildAllianceState s = {};
    s.selected           = m_selectedGuildId != 0;
    s.pending            = m_transactionId != 0;
    s.own                = s.selected && m_selectedGuildId == OwnIndex();
    s.lead               = GuildCliIsAllianceLeader();
    s.ownRank            = GuildCliGetOwnRank();
    s.category           = s.selected ? GuildCliGetAllianceRole(m_selectedGuildId) : 0;
    s.selectedStatus     = s.selected ? GuildCliGetGuildStatus(m_selectedGuildId) : 0;
    s.hallButton         = FrameGetChild(m_frame, GUILD_BTN_LEAVE_HALL) != 0;
    for (int32_t code : kButtons)
      if (FrameId b = FrameGetChild(m_frame, code)) {
        const GuildButtonState st = GuildAllianceButton((uint32_t)code, s);
        FrameShow(b, st.shown);
        FrameEnable(b, st.enabled);
      }
    FrameInvalidateLayout(m_frame);
  }
  // Creates or destroys the invitation list so that it exists exactly while there are invitations,
  // and switches the form along with it. If the list already fits the count, nothing is touched,
  // so extra calls do no harm.
  void CheckInvites(bool building) {
    const bool    holds = GuildCliGetInviteCount(GUILD_INVITE_ALLIANCE) != 0;
    const FrameId list  = FrameGetChild(m_frame, PAGE_INVITES);
    if (holds && !list) {
      FrameCreate(m_frame, 0, PAGE_INVITES, GuildInviteListProc, GUILD_INVITE_ALLIANCE, L"InviteList");
      FrameApplyForm(m_frame, L"GuildAlliance-IncomingInvites");
    } else if (!holds && list) {
      FrameDestroy(list);
      FrameApplyForm(m_frame, L"GuildAlliance");
    }
    (void)building;  // a page built without invitations applies neither form
  }
  // Runs when the page opens, when a leading guild's entry comes in and when the leader's record
  // arrives. The design may come later than the entry; until then the cape is hidden.
  void ShowLeaderTabard() {
    const FrameId tabard = FrameGetChild(m_frame, PAGE_TABARD);
    if (!tabard)
      return;
    const ConstTabard* design = GuildCliGetGuildTabard(GuildCliGetAllianceLeader());
    if (design) {
      const UiTabardRequest request = {0, design};
      FrameSendMessage(tabard, UI_TABARD_MSG_SET, const_cast<UiTabardRequest*>(&request), nullptr);
    }
    FrameShow(tabard, design != nullptr);
  }
  void Travel() {
    const uint8_t* key = m_selectedGuildId ? GuildCliGetAllianceKey(m_selectedGuildId) : nullptr;
    if (!key) {
      // The entry's record went between the click and now: nothing to visit.
      LogMsg(2, "Guild: travel to alliance guild %u without its record, ignored", m_selectedGuildId);
      return;
    }
    // The key is copied out of the guild record, so the receivers of the broadcast do not depend
    // on a record that may vanish while they work.
    uint8_t copy[16];
    memcpy(copy, key, 16);
    FrameBroadcastMessage(UI_MSG_TRAVEL_GUILD_HALL, copy, nullptr);
  }
  // Only asks; nothing is sent before Accept. A missing name still gives a dialog, with the text
  // shown without it or with an empty one.
  void Confirm(int32_t button) {
    uint32_t       type = 0;
    const wchar_t* text = nullptr;
    const wchar_t* name = m_selectedGuildId ? GuildCliGetGuildName(m_selectedGuildId) : nullptr;
    switch (button) {
      case GUILD_BTN_REMOVE:
        type = TRANSACTION_REMOVE_GUILD;
        text = name ? TextEncodeF(612, TEXT_PARAM_STR1, name, 0) : TextEncode(612);
        break;
      case GUILD_BTN_LEAVE_ALLIANCE:
        type = TRANSACTION_LEAVE_ALLIANCE;
        text = TextEncode(597);
        break;
      default:
        type = TRANSACTION_CANCEL_GUILD_INVITE;
        text = TextEncodeF(1850, TEXT_PARAM_STR1, name ? name : L"", 0);
        break;
    }
    // One confirmation at a time: a second action replaces the open one.
    if (FrameId old = FrameGetChild(m_frame, PAGE_CONFIRM))
      FrameDestroy(old);
    FrameId box = FrameCreate(m_frame, CONFIRM_STYLE, PAGE_CONFIRM, UiCtlMsgDlgProc, 0, nullptr);
    if (!box)
      return;
    FrameSubclass(box, UiCtlDlgProc, 0);
    // Links the dialog to its action: OnChildNotify reads the type back from here when yes is
    // pressed.
    FrameSetUserData(box, type);
    FrameSendMessage(box, DLG_MSG_MSG_SET_TEXT, (void*)text, nullptr);
    FrameSendMessage(box, DLG_MSG_MSG_SET_YES_TEXT, (void*)TextEncode(25), nullptr);
    FrameSendMessage(box, DLG_MSG_MSG_SET_NO_TEXT, (void*)TextEncode(26), nullptr);
  }
  // Checks everything again, because selection, records and the pending transaction can change
  // while the dialog is open. Whatever is no longer possible ends without starting a transaction.
  void Accept(uint32_t type) {
    // An acceptance while a transaction is pending starts nothing.
    if (m_transactionId) {
      LogMsg(1, "Guild: alliance action %u accepted while another is pending, ignored", type);
      return;
    }
    // wcsncpy adds no terminator when it fills its limit. The zeroed array and a limit one below
    // its size leave the last character 0, so a name of full length is cut and stays terminated.
    wchar_t        name[GUILD_NAME_CHARS] = {};
    // Kept on the stack because the page may be destroyed during GuildTransactionBegin. Its
    // validity is then tested through this copy before a member is written.
    const FrameId  self                   = m_frame;
    uint32_t       id                     = 0;
    if (type == TRANSACTION_LEAVE_ALLIANCE) {
      if (const wchar_t* leader = GuildCliGetGuildName(GuildCliGetAllianceLeader()))
        wcsncpy(name, leader, GUILD_NAME_CHARS - 1);
      // Leaving needs no selected guild; the name handed over is that of the alliance's leader.
      id = GuildTransactionBegin(type, nullptr, 0, name);
    } else {
      if (!m_selectedGuildId)
        return;  // the selection went while the dialog was open
      if (const wchar_t* selected = GuildCliGetGuildName(m_selectedGuildId))
        wcsncpy(name, selected, GUILD_NAME_CHARS - 1);
      // A removal identifies the guild by its index, a cancelled invitation by its name; the last
      // argument is the name in both cases.
      if (type == TRANSACTION_REMOVE_GUILD)
        id = GuildTransactionBegin(type, nullptr, m_selectedGuildId, name);
      else if (type == TRANSACTION_CANCEL_GUILD_INVITE)
        id = GuildTransactionBegin(type, name, 0, name);
      else
        return;
    }
    if (!FrameIsValid(self))
      return;
    // An id of 0 leaves the page with nothing pending, so the buttons are worked out as idle
    // again.
    m_transactionId = id;
    UpdateButtons();
  }

  // 0 means no selected guild and no pending transaction. m_selectedGuildId follows the list's
  // selection, m_transactionId is held until its UI_MSG_GUILD_RESULT arrives.
  uint32_t m_selectedGuildId = 0, m_transactionId = 0;
};

}  // namespace

int GuildAlliancePageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    CAlliancePage* page = static_cast<CAlliancePage*>(UiCtlInstanceGet(hdr));
    // The same table that registers the messages picks them out here, so a message added to it
    // reaches OnUiMessage without a change to this procedure.
    for (uint32_t msg : kPageMessages)
      if (hdr->msgId == msg) {
        page->OnUiMessage(msg, data);
        return 1;
      }
    if (hdr->msgId == FRAME_MSG_ARRANGE && data) {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      page->Arrange(a->clientWidth, a->clientHeight);
      return 1;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CAlliancePage>);
}
