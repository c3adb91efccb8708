// The friends list window (gmfriends.h): the window, its panel, the own
// status bar, the five groups and their entries.
#include <initializer_list>

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "net/gamelib/gamelib.h"
#include "ov/char/charcli.h"
#include "ov/friend/friendcli.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcsocial.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmcharaction.h"
#include "ov/ui/game/gmfriends.h"
#include "ov/ui/game/gmwindows.h"

namespace {

enum : uint32_t {
  TEXT_REAUTH       = 484,
  TEXT_REAUTH_BTN   = 485,
  TEXT_STATUS_LABEL = 490,
  TEXT_STATUS_AWAY  = 495,
  TEXT_STATUS_BUSY  = 496,
  AUTH_RECORD_EVENT = 35,
  AUTH_RECORD_CODE  = 43,
  NAME_COLOR_ONLINE  = 0xFFFFEAB8,
  NAME_COLOR_OFFLINE = 0xFFA0A0A0,
  NAME_COLOR_OTHER   = 0xFFF0F0F0,
  NAME_COLOR_HOVER   = 0xFFFFF5DF,
  ADD_BOX_STYLES     = 0x92E000,
  // Five set bits, one per group.
  OPEN_ALL           = 0x1F,
};
constexpr uint32_t kHeaderText[FRIENDS_GROUPS] = {486, 487, 488, 59771, 59772};
// In the order of the drop list's items, so entry i must name the status that
// GmFriendsStatusOfItem(i) returns.
constexpr uint32_t kStatusItemText[FRIENDS_STATUS_ITEMS] = {494, 491, 492, 493};

// A name typed into a group's box, to the panel.
enum : uint32_t { PANEL_MSG_NAME = 0x7100 };
// The name points into a local buffer of GroupOnNotify, so the panel must finish with it before
// its handler returns.
struct PanelName {
  uint32_t       group;
  const wchar_t* name;
};

// Counts the open windows. A second one is logged but still built.
uint32_t s_instances;
// Bit n belongs to group n. The value outlives the window, so a reopened one finds its groups open
// or closed as they were left.
uint32_t s_open = OPEN_ALL;  // the groups' open bits, shared by every window

// ---- entries

struct Entry {
  FrameId  frame;
  uint32_t friendId;
  // Worked out once at creation. When a friend changes, the panel destroys the row and creates a
  // new one, which is what keeps this and the colours current.
  uint32_t group;
};

uint32_t NameColor(uint32_t group) {
  return group == 0 ? NAME_COLOR_ONLINE : group == 1 ? NAME_COLOR_OFFLINE : NAME_COLOR_OTHER;
}

void EntryCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* create) {
  // The entry keeps the friend's id: the friend list frees and replaces
  // records, so it is looked up when needed.
  const uint32_t friendId = create ? (uint32_t)create->createParam : 0;
  const FriendEntry* f    = FriendGet(friendId);
  const uint32_t group    = f ? GmFriendsGroupOf(f->category, f->status) : FRIENDS_GROUP_NONE;
  // Stored before the check for a missing friend, so the row has its state, though no children,
  // even then.
  Entry* e    = new Entry{hdr->frameId, friendId, group};
  *hdr->param = reinterpret_cast<uintptr_t>(e);
  if (!f) {
    LogMsg(1, "Friends: entry for friend %u that is gone", friendId);
    return;
  }
  const uint32_t flags = GmFriendsGroupFlags(group);
  // The mask strips the add box bits: group 0's 0x6D becomes 0x2D. The struct is a local passed by
  // address, so it lasts only until this function returns.
  const GmCharActionCreate actions = {flags & 0x3F, f->characterName};
  if (FrameId action = FrameCreate(hdr->frameId, 0, 0, GmCharActionProc, (uintptr_t)&actions, nullptr))
    FrameSetUserData(action, flags & 0x3F);
  const wchar_t* text = GmFriendsEntryText(group, f->friendName, f->characterName, f->location);
  if (FrameId name = FrameCreate(hdr->frameId, (flags & 1) ? 0xA0000 : 0xA0002, 1, CtlTextProc, (uintptr_t)text, nullptr)) {
    const uint32_t color = NameColor(group);
    CtlTextSetColor(name, &color);
  }
  // Child 2 exists for statuses 2 and 3 alone. Arrange and measure look each child up and skip a
  // missing one.
  if (f->status == 2 || f->status == 3) {
    if (FrameId status = FrameCreate(hdr->frameId, 0xA0000, 2, CtlTextProc,
                                     (uintptr_t)TextEncode(f->status == 2 ? TEXT_STATUS_BUSY : TEXT_STATUS_AWAY), nullptr)) {
      const uint32_t color = NAME_COLOR_OTHER;
      CtlTextSetColor(status, &color);
    }
  }
  // Asks for the two kinds of mouse input that GmFriendEntryProc handles: the left button and
  // hovering.
  FrameSetMouseFlags(hdr->frameId, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
}

// ---- groups

struct Group {
  FrameId  frame;
  uint32_t index;
};

// The ITEM codes are items of the frame list, which is the group's child 0. The rename dialog's
// code is for a direct child of the group frame, beside that list.
enum : int32_t { ITEM_BOX1 = 1, ITEM_BOX2 = 2, ITEM_ENTRIES = 3, ITEM_HEADER = 4, GROUP_CHILD_RENAME = 5 };

FrameId GroupList(FrameId group) { return FrameGetChild(group, 0); }
// Gives 0 when the group has no list; callers test for it.
FrameId GroupItem(FrameId group, int32_t code) {
  FrameId item = 0;
  if (FrameId list = GroupList(group))
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, (void*)(intptr_t)code, &item);
  return item;
}

// Sort function of the entries. A row's child code is its friend id, so the names are looked up at
// each comparison. The result is true when a's name compares greater than b's, ignoring case, and
// false when either friend is gone.
bool EntryNameBefore(FrameId a, FrameId b) {
  const FriendEntry* x = FriendGet((uint32_t)FrameGetChildCode(a));
  const FriendEntry* y = FriendGet((uint32_t)FrameGetChildCode(b));
  return x && y && StrCmpI(x->friendName, y->friendName) > 0;
}

bool BoxEnabled(FrameId group, int32_t code) {
  const FrameId box = GroupItem(group, code);
  return box && FrameIsEnabled(box);
}

// Derives what is visible from the entries, the boxes' enabled state and the open bit. It has to
// run after one of these changes, or the group keeps its old look and size.
void GroupReshow(const Group* g) {
  const FrameId entries = GroupItem(g->frame, ITEM_ENTRIES);
  // Starts as empty, so a group whose entry list was not created counts as having no entries.
  uint32_t      empty   = 1;
  if (entries)
    FrameSendMessage(entries, CTL_FRAMELIST_MSG_IS_EMPTY, nullptr, &empty);
  const bool boxes = BoxEnabled(g->frame, ITEM_BOX1) || BoxEnabled(g->frame, ITEM_BOX2);
  FrameShow(g->frame, GmFriendsGroupShown(empty ? 0 : 1, boxes));
  const bool open = (s_open >> g->index) & 1;
  // A disabled box is hidden even in an open group. The header is not in this list, so a closed
  // group can still be opened again.
  for (int32_t code : {ITEM_BOX1, ITEM_BOX2, ITEM_ENTRIES})
    if (FrameId item = GroupItem(g->frame, code))
      FrameShow(item, open && FrameIsEnabled(item));
  FrameInvalidateSize(g->frame);
}

void GroupCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* create) {
  const uint32_t index = create ? (uint32_t)create->createParam : 0;
  // An index out of range falls back to group 0.
  Group* g    = new Group{hdr->frameId, index < FRIENDS_GROUPS ? index : 0};
  *hdr->param = reinterpret_cast<uintptr_t>(g);
  const FrameId list = FrameCreate(hdr->frameId, 0x300, 0, CtlFrameListProc, 0, nullptr);
  if (!list)
    return;
  const uint32_t flags = GmFriendsGroupFlags(g->index);
  CtlFrameListCreateItem(list, 0, ITEM_HEADER, UiCtlGroupHeaderProc, (uintptr_t)TextEncode(kHeaderText[g->index]));
  if (FrameId header = GroupItem(hdr->frameId, ITEM_HEADER))
    FrameSendMessage(header, UI_GROUP_HEADER_MSG_SET_OPEN, (void*)(uintptr_t)((s_open >> g->index) & 1), nullptr);
  const uint32_t prompts[2] = {497, 498};
  for (int32_t code : {ITEM_BOX1, ITEM_BOX2}) {
    // Of the five flag values, group 0's has 0x40 and group 2's has 0x80, so those two get one box
    // each and the rest none.
    if (!(flags & (code == ITEM_BOX1 ? 0x40u : 0x80u)))
      continue;
    // The game UI edit with the edit box look.
    if (FrameId box = CtlFrameListCreateItem(list, ADD_BOX_STYLES, code, UiCtlEditProc, 0)) {
      // Codes 1 and 2 pick prompts 0 and 1.
      FrameSendMessage(box, CTL_EDIT_MSG_SET_HINT, (void*)TextEncode(prompts[code - 1]), nullptr);
      FrameSendMessage(box, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)(FRIEND_NAME_CHARS + 1), nullptr);
    }
  }
  if (FrameId entries = CtlFrameListCreateItem(list, 0, ITEM_ENTRIES, CtlFrameListProc, 0))
    FrameSendMessage(entries, CTL_FRAMELIST_MSG_SET_SORT_FUNC, reinterpret_cast<void*>(EntryNameBefore), nullptr);
  GroupReshow(g);
}

// The list wraps its items' notifications: the outer record says that an item spoke, and the inner
// one in n->data says which item and what. Other notifications are ignored.
void GroupOnNotify(Group* g, const FrameNotifyRecord* n) {
  if (n->notifyId != CTL_FRAMELIST_NOTIFY_ITEM || !n->data)
    return;
  const CtlFrameListNotify* item = static_cast<const CtlFrameListNotify*>(n->data);
  switch (item->childCode) {
    case ITEM_HEADER:
      if (item->notifyId == UI_GROUP_HEADER_NOTIFY_OPEN) {
        // Closing group 2 with all open turns 0x1F into 0x1F & ~0x04 = 0x1B; opening it sets the
        // bit again.
        s_open = item->value ? s_open | (1u << g->index) : s_open & ~(1u << g->index);
        GroupReshow(g);
      }
      break;
    case ITEM_BOX1:
    case ITEM_BOX2:
      if (item->notifyId == CTL_EDIT_NOTIFY_ENTER) {
        wchar_t text[FRIEND_NAME_CHARS + 1] = {};
        FrameSendMessage(item->item, CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)(FRIEND_NAME_CHARS + 1), text);
        text[FRIEND_NAME_CHARS] = 0;
        if (!text[0])
          break;
        // One space between words, each capitalised; too short a name is
        // refused.
        if (const uint32_t failed = GmNameNormalize(text)) {
          LogMsg(1, "Friends: a typed name refused (%u)", failed);
          break;
        }
        // The box stays disabled while the request is under way. The panel enables it again
        // through message 73 when the friend list reports an addition, removal, change or error.
        FrameEnable(item->item, false);
        FrameInvalidate(item->item);
        // To the panel holding the group (the view between them keeps its
        // page's notifications).
        for (FrameId f = FrameGetParent(g->frame); f; f = FrameGetParent(f))
          if (FrameHasClass(f, GmFriendsPanelProc)) {
            const PanelName name = {g->index, text};
            FrameSendMessage(f, PANEL_MSG_NAME, (void*)&name, nullptr);
            break;
          }
      } else if (item->notifyId == CTL_EDIT_NOTIFY_ESCAPE) {
        // Escape drops the typed text and the focus; Tab gives up the focus and leaves the text.
        FrameSendMessage(item->item, CTL_EDIT_MSG_SET_TEXT, (void*)L"", nullptr);
        FrameSetFocus(0);
      } else if (item->notifyId == CTL_EDIT_NOTIFY_TAB) {
        FrameSetFocus(0);
      }
      break;
    case ITEM_ENTRIES: {
      // An entry's action, from the entry list's own item notification.
      if (item->notifyId != CTL_FRAMELIST_NOTIFY_ITEM || !item->data)
        break;
      // Unwrapped a second time, since the entries sit in a list inside the group's list. Here
      // childCode is the friend id and value the action number.
      const CtlFrameListNotify* entry = static_cast<const CtlFrameListNotify*>(item->data);
      // 6 is the notification GmFriendEntryProc sends for an action. The other actions are
      // complete once GmFriendsDoAction returns; a rename still needs its dialog.
      if (entry->notifyId == 6 && GmFriendsDoAction((uint32_t)entry->childCode, entry->value) == FRIENDS_ACTION_RENAME) {
        // A group holds one rename dialog at a time: an open one is destroyed before its child
        // code is used again.
        if (FrameId open = FrameGetChild(g->frame, GROUP_CHILD_RENAME))
          FrameDestroy(open);
        FrameCreate(g->frame, 0x30, GROUP_CHILD_RENAME, GmFriendRenameProc, (uintptr_t)(uint32_t)entry->childCode, nullptr);
      }
      break;
    }
    default:
      break;
  }
}

// ---- the panel

FrameId PanelList(FrameId panel) {
  // The list is the page inside the view, not a direct child of the panel, so the view is asked
  // for it. The result is 0 if there is no view.
  FrameId page = 0;
  if (FrameId view = FrameGetChild(panel, 0))
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}

FrameId PanelGroup(FrameId panel, uint32_t group) {
  FrameId item = 0;
  // Item code 1 is the status bar, so groups start at 2: group 3 is item 5.
  if (FrameId list = PanelList(panel))
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, (void*)(intptr_t)(2 + group), &item);
  return item;
}

void PanelAdd(FrameId panel, const FriendEntry* f) {
  // The group is worked out from the record as it is now. A result outside the table means the
  // friend gets no row.
  const uint32_t group = GmFriendsGroupOf(f->category, f->status);
  if (group >= FRIENDS_GROUPS)
    return;
  if (FrameId g = PanelGroup(panel, group))
    FrameSendMessage(g, 70, (void*)(uintptr_t)f->friendId, nullptr);
}

// Asks all the groups, because the id alone does not tell which one holds the row, and a changed
// record no longer tells its former group. A group without the row just refreshes itself.
void PanelRemove(FrameId panel, uint32_t friendId) {
  for (uint32_t i = 0; i < FRIENDS_GROUPS; ++i)
    if (FrameId g = PanelGroup(panel, i))
      FrameSendMessage(g, 72, (void*)(uintptr_t)friendId, nullptr);
}

// Enables the add boxes by the categories' counts; `clear` resets them.
void PanelBoxes(FrameId panel, bool reset, bool clear) {
  // Both limits go by category, so the friends count covers groups 0 and 1 together.
  const uint32_t friends = FriendGetCategoryCount(1), ignored = FriendGetCategoryCount(2);
  for (uint32_t i = 0; i < FRIENDS_GROUPS; ++i)
    if (FrameId g = PanelGroup(panel, i)) {
      // The reset comes first because message 73 enables the box unconditionally. Message 71 then
      // sets the final state by the counts and refreshes the group, which 73 does not do.
      if (reset)
        FrameSendMessage(g, 73, (void*)(uintptr_t)(clear ? 1 : 0), nullptr);
      FrameSendMessage(g, 71, (void*)(uintptr_t)(GmFriendsAddBoxEnabled(i, friends, ignored) ? 1 : 0), nullptr);
    }
}

// The order matters: PanelAdd finds its groups through the list, so view, list and groups must
// exist before the friends are added.
void PanelCreate(const FrameMsgHdr* hdr) {
  const CtlViewChildParam page = {0, CtlFrameListProc, 0};
  FrameCreate(hdr->frameId, 0x20080, 0, UiCtlViewProc, (uintptr_t)&page, nullptr);
  if (FrameId list = PanelList(hdr->frameId)) {
    CtlFrameListCreateItem(list, 0, 1, GmFriendsStatusProc, 0);
    for (uint32_t i = 0; i < FRIENDS_GROUPS; ++i)
      CtlFrameListCreateItem(list, 0, (int32_t)(2 + i), GmFriendsGroupProc, i);
  }
  uint32_t index = 0;
  // FriendEnum moves index on by itself and ends the loop with null.
  while (const FriendEntry* f = FriendEnum(&index))
    PanelAdd(hdr->frameId, f);
  // No reset here: the boxes are new, so they have no text to clear and no pending request.
  PanelBoxes(hdr->frameId, false, false);
  for (uint32_t msg : {UI_MSG_FRIEND_ADDED, UI_MSG_FRIEND_ERROR, UI_MSG_FRIEND_REMOVED, UI_MSG_FRIEND_CHANGED})
    FrameRegisterMessage(hdr->frameId, msg);
}

// ---- the window

void CreateContent(FrameId frame) {
  // The panel and the sign-in notice replace each other, so the old content goes first. The panel
  // is child 0 and the notice child 1.
  FrameDestroyChildren(frame);
  if (GcApiIsAuthReady())
    FrameCreate(frame, 0, 0, GmFriendsPanelProc, 0, nullptr);
  else
    FrameCreate(frame, 0, 1, UiReauthProc, 0, nullptr);
}

}  // namespace

int GmFriendsProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      // The counter is tested before it is raised, so the first window sees 0 and logs nothing.
      if (s_instances++)
        LogMsg(1, "Friends: a second window");
      CreateContent(hdr->frameId);
      FrameRegisterMessage(hdr->frameId, FRAME_MSG_APP);
      return 0;
    case FRAME_MSG_DESTROY:
      // The test keeps the unsigned counter from wrapping below zero.
      if (s_instances)
        --s_instances;
      FrameUnregisterMessage(hdr->frameId, FRAME_MSG_APP);
      return 0;
    case FRAME_MSG_APP: {
      // The authentication connection's state (event 35, record 43).
      const FrameAppRecord* r = static_cast<const FrameAppRecord*>(data);
      // The record serves as a signal only; CreateContent asks for the current state itself.
      if (r && r->code == AUTH_RECORD_EVENT && r->key == AUTH_RECORD_CODE)
        CreateContent(hdr->frameId);
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      // CreateContent makes one of the two children, and whichever exists fills the window.
      for (int32_t code : {0, 1})
        if (FrameId c = FrameGetChild(hdr->frameId, code))
          FrameSetRectOrigin(c, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
      return 1;
    }
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

// Turns the friend list's messages into changes of the groups, and names typed in the groups into
// requests to the friend list. Rows are changed by the list's messages, not when a request is
// sent.
int GmFriendsPanelProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      PanelCreate(hdr);
      return 0;
    case FRAME_MSG_DESTROY:
      // The same four messages that PanelCreate registered; the two lists must stay alike.
      for (uint32_t msg : {UI_MSG_FRIEND_ADDED, UI_MSG_FRIEND_ERROR, UI_MSG_FRIEND_REMOVED, UI_MSG_FRIEND_CHANGED})
        FrameUnregisterMessage(frame, msg);
      return 0;
    case UI_MSG_FRIEND_ADDED:
      if (data)
        PanelAdd(frame, static_cast<const FriendEntry*>(data));
      // The boxes are refreshed even without a record. A success clears the typed text.
      PanelBoxes(frame, true, true);
      return 1;
    case UI_MSG_FRIEND_ERROR:
      // After an error the boxes are usable again but keep their text, so the name can be
      // corrected.
      PanelBoxes(frame, true, false);
      return 1;
    case UI_MSG_FRIEND_REMOVED:
      // The data points to the friend's id, not to a record.
      if (data)
        PanelRemove(frame, *static_cast<const uint32_t*>(data));
      PanelBoxes(frame, true, true);
      return 1;
    case UI_MSG_FRIEND_CHANGED:
      if (const FriendChangedMsg* m = static_cast<const FriendChangedMsg*>(data); m && m->entry) {
        // Removal has to come first. A group ignores an id it already holds, so a friend staying
        // in the same group would otherwise keep the row with the old name and colour.
        PanelRemove(frame, m->entry->friendId);
        PanelAdd(frame, m->entry);
      }
      PanelBoxes(frame, true, true);
      return 1;
    case PANEL_MSG_NAME:
      // A name typed into a group's box: a known one moves, a new one is
      // asked for.
      if (const PanelName* typed = static_cast<const PanelName*>(data); typed && typed->name && typed->name[0]) {
        // A friend is moved or added by category, so the group's index is translated first: group
        // 0 gives category 1, group 2 gives category 2.
        const uint32_t category = GmFriendsGroupCategory(typed->group);
        if (const FriendEntry* f = FriendFindByName(typed->name))
          FriendMove(f->friendId, category);
        else
          FriendAdd(typed->name, typed->name, category);
      }
      return 1;
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      if (FrameId view = FrameGetChild(frame, 0))
        FrameSetRectOrigin(view, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
      return 1;
    }
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

int GmFriendsStatusProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const FrameId  frame = hdr->frameId;
      const wchar_t* name  = CharCliGetPlayerName(MissionCliGetPlayerId());
      // Without a player name, text 1 is shown instead.
      if (FrameId text = FrameCreate(frame, 0xA0000, 0, CtlTextProc, (uintptr_t)(name ? name : TextEncode(1)), L"CharName")) {
        const uint32_t color = NAME_COLOR_ONLINE;
        CtlTextSetColor(text, &color);
        FrameSetTextStyle(text, 8);
      }
      FrameCreate(frame, 0, 1, CtlTextProc, (uintptr_t)TextEncode(TEXT_STATUS_LABEL), L"StatusLabel");
      if (FrameId list = FrameCreate(frame, 0, 2, UiCtlDropListProc, 0, L"StatusList")) {
        for (uint32_t i = 0; i < FRIENDS_STATUS_ITEMS; ++i) {
          // The item's index is its value, which is what the notification handler below receives
          // as n->value.
          const CtlDropListItemParam item = {TextEncode(kStatusItemText[i]), i};
          FrameSendMessage(list, CTL_DROPLIST_MSG_ADD_ITEM, (void*)&item, nullptr);
        }
        const uint32_t shown = GmFriendsItemOfStatus(FriendGetStatus());
        // A status that no item stands for leaves the selection unset.
        if (shown < FRIENDS_STATUS_ITEMS)
          FrameSendMessage(list, CTL_DROPLIST_MSG_SET_SELECTION, (void*)(uintptr_t)shown, nullptr);
      }
      // This proc has no arrange or measure case of its own; the form is applied once the named
      // children exist.
      FrameApplyForm(frame, L"FriendsListStatus");
      return 0;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      // The range test matters because GmFriendsStatusOfItem answers 0 for an unknown item, and 0
      // is also the status of a real item, the last one.
      if (n->childCode == 2 && n->notifyId == 6 && n->value < FRIENDS_STATUS_ITEMS)
        FriendSetStatus(GmFriendsStatusOfItem(n->value));
      return 1;
    }
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

// Serves the panel's messages 70 to 73, which add a row, enable the boxes, remove a row and reset
// the boxes. Their data is the value itself cast to a pointer, so it must not be dereferenced.
int GmFriendsGroupProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      GroupCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      return 0;
    case FRAME_MSG_DESTROY:
      delete reinterpret_cast<Group*>(*hdr->param);
      *hdr->param = 0;
      return 0;
    default:
      break;
  }
  Group* g = hdr->param ? reinterpret_cast<Group*>(*hdr->param) : nullptr;
  if (!g)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case 70: {
      const uint32_t friendId = (uint32_t)(uintptr_t)data;
      if (FrameId entries = GroupItem(g->frame, ITEM_ENTRIES))
        if (!FrameGetChild(entries, (int32_t)friendId))
          CtlFrameListCreateItem(entries, 0, (int32_t)friendId, GmFriendEntryProc, friendId);
      GroupReshow(g);
      return 1;
    }
    // Non-null data enables the boxes, null disables them. A disabled box also disappears, through
    // GroupReshow.
    case 71:
      for (int32_t code : {ITEM_BOX1, ITEM_BOX2})
        if (FrameId box = GroupItem(g->frame, code))
          FrameEnable(box, data != nullptr);
      GroupReshow(g);
      return 1;
    case 72:
      // Looked up first, since the panel sends this to groups that do not hold the friend.
      if (FrameId entries = GroupItem(g->frame, ITEM_ENTRIES))
        if (FrameGetChild(entries, (int32_t)(uintptr_t)data))
          FrameSendMessage(entries, CTL_FRAMELIST_MSG_DESTROY_ITEM, data, nullptr);
      GroupReshow(g);
      return 1;
    // Ends a pending request: the boxes are enabled, and with non-null data also emptied.
    // PanelBoxes sends 71 right after, which refreshes the group.
    case 73:
      for (int32_t code : {ITEM_BOX1, ITEM_BOX2})
        if (FrameId box = GroupItem(g->frame, code)) {
          FrameEnable(box, true);
          if (data) {
            FrameSendMessage(box, CTL_EDIT_MSG_SET_TEXT, (void*)L"", nullptr);
            // The focus is dropped only if this box has it, so input elsewhere is not disturbed.
            if (FrameGetFocus() == box)
              FrameSetFocus(0);
          }
        }
      return 1;
    case FRAME_MSG_CHILD_NOTIFY:
      GroupOnNotify(g, static_cast<const FrameNotifyRecord*>(data));
      return 1;
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      if (FrameId list = GroupList(g->frame))
        FrameSetRectOrigin(list, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
      return 1;
    }
    case FRAME_MSG_MEASURE:
      if (FrameId list = GroupList(g->frame)) {
        FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
        FramePoint          s = {};
        FrameMeasure(&s, list, FramePoint{m->availWidth, m->availHeight});
        // The group takes the full width offered; its height is that of its list.
        m->size[0] = m->availWidth;
        m->size[1] = s.y;
      }
      return 1;
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

// A row does not act on a friend itself. It reports notification 6 with an action number as the
// value, and the group passes that to GmFriendsDoAction with the row's friend id.
int GmFriendEntryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      EntryCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      return 0;
    case FRAME_MSG_DESTROY:
      delete reinterpret_cast<Entry*>(*hdr->param);
      *hdr->param = 0;
      return 0;
    default:
      break;
  }
  Entry* e = hdr->param ? reinterpret_cast<Entry*>(*hdr->param) : nullptr;
  if (!e)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    // The value 0 sent here is the whisper action.
    case FRAME_MSG_MOUSE_DOWN: {
      const FrameMouseMsg* m = static_cast<const FrameMouseMsg*>(data);
      // A double click whispers in the groups that allow it.
      if (m && m->button == 0 && (m->doubleClick & 1) && (GmFriendsGroupFlags(e->group) & 1))
        FrameNotify(e->frame, 6, 0, nullptr);
      return 1;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      // Child 0 is the action control; its value is passed on unchanged as the action number.
      if (n->childCode == 0 && n->notifyId == 9)
        FrameNotify(e->frame, 6, n->value, nullptr);
      return 1;
    }
    case FRAME_MSG_MOUSE_HOVER:
      if (FrameId name = FrameGetChild(e->frame, 1)) {
        // Non-null data means the mouse is over the row; null brings back the group's own colour.
        const uint32_t color = data ? (uint32_t)NAME_COLOR_HOVER : NameColor(e->group);
        CtlTextSetColor(name, &color);
      }
      return 1;
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      float                     x = 0;
      // Children run from left to right with 4 between them: widths of 16 and 80 put them at x 0
      // and 20, and the status at 104. Each gets the row's height less 2 and starts at y 1,
      // leaving a margin of 1 above and below.
      for (int32_t code : {0, 1, 2})
        if (FrameId c = FrameGetChild(e->frame, code)) {
          FramePoint s = {};
          FrameMeasure(&s, c, FramePoint{a->clientWidth - x, a->clientHeight - 2});
          FrameSetRectOrigin(c, FramePoint{x, 1}, FramePoint{s.x, a->clientHeight - 2});
          x += s.x + 4;
        }
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      float               h = 0;
      for (int32_t code : {0, 1, 2})
        if (FrameId c = FrameGetChild(e->frame, code)) {
          FramePoint s = {};
          FrameMeasure(&s, c, FramePoint{m->availWidth, m->availHeight});
          // The tallest child sets the height, and the 2 added below is the margin that arrange
          // takes off again: children 14 and 18 high make a row of 20.
          h = s.y > h ? s.y : h;
        }
      m->size[0] = m->availWidth;
      m->size[1] = h + 2;
      return 1;
    }
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}
