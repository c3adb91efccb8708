// The friends list window's rules on doubles of the friend list, worked out
// by hand from the rules: groups by category and status, the offline move,
// the add boxes' limits of 100 and 20, hidden empty groups, the own status
// list, entry texts with names and maps (an unknown map id shows none), and
// the actions on entries whose records have gone.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/frame/frameint.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/friend/friendcli.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/gmcharaction.h"
#include "ov/ui/game/gmfriends.h"
#include "ov/ui/game/gmwindows.h"
#include "engine/controls/controls.h"

namespace {
// The friend list of the doubles, keyed by friend id. A std::map keeps its records in place when
// others are added or erased, so the pointers handed out stay good until their own record goes.
std::map<uint32_t, FriendEntry> g_friends;
// What the code under test asked of the friend list, one line of text a call and in order. The
// tests compare these lines word for word.
std::vector<std::string>        g_calls;
}  // namespace

// Looks before it indexes, since operator[] would create the missing record and a friend that has
// gone would come back.
const FriendEntry* FriendGet(uint32_t friendId) { return g_friends.count(friendId) ? &g_friends[friendId] : nullptr; }
// Only logs the request. The record keeps its category, so a test that wants the effect changes
// g_friends itself and broadcasts the message.
void FriendMove(uint32_t friendId, uint32_t category) {
  g_calls.push_back("Move " + std::to_string(friendId) + " " + std::to_string(category));
}
void FriendRemove(uint32_t friendId) { g_calls.push_back("Remove " + std::to_string(friendId)); }
namespace {
bool     g_authReady = true;
uint32_t g_ownStatus = 1;
}  // namespace
// The index is the lowest id still to be visited. Each call returns the first record at or above
// it and moves it one past that id, so gaps between ids do no harm and a walk starts at 0.
const FriendEntry* FriendEnum(uint32_t* index) {
  auto it = g_friends.lower_bound(*index);
  if (it == g_friends.end())
    return nullptr;
  *index = it->first + 1;
  return &it->second;
}
// Counts online and offline friends alike, so both fill the limit of 100 for category 1.
uint32_t FriendGetCategoryCount(uint32_t category) {
  uint32_t n = 0;
  for (const auto& f : g_friends)
    n += f.second.category == category ? 1 : 0;
  return n;
}
// An exact match, capitals included. A typed name has to be normalised before it can be found
// here.
const FriendEntry* FriendFindByName(const wchar_t* name) {
  for (auto& f : g_friends)
    if (!wcscmp(f.second.friendName, name))
      return &f.second;
  return nullptr;
}
// Logs " other" when the two names differ, so the tests also see that a typed name is passed as
// both. Nothing is stored, and the caller gets null.
const FriendEntry* FriendAdd(const wchar_t* character, const wchar_t* name, uint32_t category) {
  g_calls.push_back("Add " + std::string(name, name + wcslen(name)) + " " + std::to_string(category) +
                    (wcscmp(character, name) ? " other" : ""));
  return nullptr;
}
void     FriendSetStatus(uint32_t status) { g_calls.push_back("Status " + std::to_string(status)); }
uint32_t FriendGetStatus() { return g_ownStatus; }
bool     GcApiIsAuthReady() { return g_authReady; }
uint32_t MissionCliGetPlayerId() { return 1; }
const wchar_t* CharCliGetPlayerName(uint32_t) { return nullptr; }
// The action buttons' creation records: {actions, name} as made.
std::vector<std::pair<uint32_t, std::wstring>> g_actionButtons;
// Notes what each action button was created with, then passes the message on so that the frame
// still works. 0xFFFFFFFF stands for a creation without a record. The name is copied, as the
// creation data need not outlive the call.
int GmCharActionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CREATE && data) {
    const auto* create = reinterpret_cast<const GmCharActionCreate*>(static_cast<const FrameCreateRecord*>(data)->createParam);
    g_actionButtons.emplace_back(create ? create->actions : 0xFFFFFFFF, create && create->name ? create->name : L"");
  }
  return FrameCallNextProc(hdr, data, result);
}
// A bare frame is enough here: the tests only ask whether the panel exists.
int UiReauthProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
// The name rules and the chat filter: '_' breaks the rules (and becomes a
// space), "bad" is filtered to "***".
uint32_t GmChatTextValidate(wchar_t* out, const wchar_t* source, uint32_t capacity, uint32_t, bool, uint32_t* failures) {
  *failures  = 0;
  uint32_t i = 0;
  // Stops one short of the capacity to leave room for the end mark. Characters map one to one, so
  // a changed one keeps its place: "Bad_Pal" becomes "Bad Pal" and differs at index 3.
  for (; source[i] && i + 1 < capacity; ++i) {
    out[i] = source[i] == L'_' ? L' ' : source[i];
    *failures |= source[i] == L'_' ? 1u : 0u;
  }
  out[i] = 0;
  return *failures;
}
uint32_t ChatFilterApply(wchar_t* text, uint32_t) {
  // The stars are as long as the word, so the positions still match the typed text. They also end
  // the match, so searching on from p cannot loop for ever.
  for (wchar_t* p = wcsstr(text, L"bad"); p; p = wcsstr(p, L"bad"))
    p[0] = p[1] = p[2] = L'*';
  return 0;
}
uint32_t GcApiGetTerritory() { return 0; }
uint32_t PrefGetChatFilterLevel() { return 1; }
uint32_t CommCliGetErrorText(uint32_t code) { return 900 + code; }
// All 16 bytes must agree, and among equal keys the lowest id wins. A test that needs one certain
// friend has to give it a key of its own.
const FriendEntry* FriendFindByKey(const uint8_t key[16]) {
  for (auto& f : g_friends)
    if (!memcmp(f.second.key, key, 16))
      return &f.second;
  return nullptr;
}
// Only logs, and no answer follows by itself. The test plays the server and broadcasts the result.
void FriendRename(uint32_t friendId, const wchar_t* name) {
  g_calls.push_back("Rename " + std::to_string(friendId) + " " + std::string(name, name + wcslen(name)));
}

namespace {

std::vector<std::wstring> g_whispers;
// Stands in for the chat. It copies the name, since the pointer is only sure to hold during the
// call, and answers 1 without passing the message on.
int ReceiverProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == UI_MSG_FRIENDS_WHISPER && data) {
    g_whispers.push_back(static_cast<const wchar_t*>(data));
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The doubles' state is global and outlives a test, so it is cleared before each one.
class GmFriendsTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    g_friends.clear();
    g_calls.clear();
    g_whispers.clear();
  }
};

TEST_F(GmFriendsTest, GroupsAddBoxesAndStatuses) {
  const struct {
    uint32_t category, status, group;
  } groups[] = {{1, 1, 0}, {1, 2, 0}, {1, 3, 0}, {1, 0, 1}, {1, 4, 1}, {2, 0, 2},
                {2, 3, 2}, {3, 1, 3}, {4, 0, 4}, {0, 1, 5}, {5, 1, 5}, {99, 0, 5}};
  // Status matters in category 1 alone, where 0 and 4 mean offline. Categories 2 to 4 give the
  // same group whatever the status, and 0, 5 and 99 give FRIENDS_GROUP_NONE.
  for (const auto& g : groups)
    EXPECT_EQ(GmFriendsGroupOf(g.category, g.status), g.group) << g.category << " " << g.status;
  // Going offline moves a friend from group 0 to group 1.
  EXPECT_EQ(GmFriendsGroupOf(1, 1), 0u);
  EXPECT_EQ(GmFriendsGroupOf(1, 0), 1u);

  // The last column is the index past the five groups, which must give category 0 and no flags.
  // 0x6D is the first add box (0x40) with actions 0x2D, and 0xB2 is the second (0x80) with 0x32,
  // which lacks the whisper bit.
  const uint32_t categories[] = {1, 1, 2, 3, 4, 0}, flags[] = {0x6D, 0x2C, 0xB2, 0x0B, 0x0B, 0};
  for (uint32_t g = 0; g <= FRIENDS_GROUPS; ++g) {
    EXPECT_EQ(GmFriendsGroupCategory(g), categories[g]) << g;
    EXPECT_EQ(GmFriendsGroupFlags(g), flags[g]) << g;
  }
  // Group 0 looks only at the friends and group 2 only at the ignored. 99 and 19 still leave room
  // for one more, and a count already past the limit stays closed.
  const struct {
    uint32_t group, friends, ignored;
    bool     enabled;
  } boxes[] = {{0, 99, 0, true}, {0, 100, 0, false}, {0, 101, 0, false}, {2, 0, 19, true}, {2, 0, 20, false},
               {1, 0, 0, false}, {3, 0, 0, false},   {4, 0, 0, false}};
  for (const auto& b : boxes)
    EXPECT_EQ(GmFriendsAddBoxEnabled(b.group, b.friends, b.ignored), b.enabled) << b.group << " " << b.friends;
  // A group whose entries all went and that takes no names hides.
  EXPECT_FALSE(GmFriendsGroupShown(0, false));
  EXPECT_TRUE(GmFriendsGroupShown(0, true));
  EXPECT_TRUE(GmFriendsGroupShown(1, false));

  // The items do not follow the order of the status numbers, so both directions are checked: item
  // 1 is status 3, and status 3 leads back to item 1.
  const uint32_t statusOfItem[] = {1, 3, 2, 0};
  for (uint32_t item = 0; item < 4; ++item) {
    EXPECT_EQ(GmFriendsStatusOfItem(item), statusOfItem[item]);
    EXPECT_EQ(GmFriendsItemOfStatus(statusOfItem[item]), item);
  }
  EXPECT_EQ(GmFriendsItemOfStatus(4), 4u);  // not set: no item
}

TEST_F(GmFriendsTest, EntryTexts) {
  const uint32_t      map     = 10;
  const ConstMission* mission = ConstMissionFind(map);
  // Stops the test here if the map is unknown, as its name is read below.
  ASSERT_TRUE(mission);
  const std::wstring names  = TextEncodeF(489, 7, L"Pal", 8, L"Hero Pal", 0);
  const std::wstring plain  = TextEncodeF(8, 7, L"Pal", 0);
  const std::wstring onMap  = TextConcatF(names.c_str(), 2067, 7, L"", 11, TextEncode(mission->name), 0);
  // The character's name is left out when it equals the friend's or is empty. Groups 1 and 2 leave
  // out both it and the map. 877 is the first id past the tables, so it must read like location 0.
  const struct {
    uint32_t       group;
    const wchar_t* character;
    uint32_t       location;
    std::wstring   expected;
  } cases[] = {
      {0, L"Hero Pal", 0, names},    {0, L"Pal", 0, plain},   {0, L"", 0, plain},
      {1, L"Hero Pal", map, plain},  {2, L"Hero Pal", map, plain},
      {0, L"Hero Pal", map, onMap},  {3, L"Hero Pal", map, onMap},
      {0, L"Hero Pal", 877, names},  {0, L"Hero Pal", 5000, names},  // no such map: none shown
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::wstring(GmFriendsEntryText(c.group, L"Pal", c.character, c.location)), c.expected)
        << c.group << " " << c.location;
}

TEST_F(GmFriendsTest, ActionsOnEntriesThatMayHaveGone) {
  FrameId receiver = FrameCreate(0, 0, 0, ReceiverProc, 0, nullptr);
  // The whisper reaches only frames registered for it, so without this line g_whispers would stay
  // empty.
  FrameRegisterMessage(receiver, UI_MSG_FRIENDS_WHISPER);
  FriendEntry pal = {};
  pal.category    = 1;
  pal.friendId    = 5;
  wcscpy(pal.friendName, L"Pal");
  wcscpy(pal.characterName, L"Hero Pal");
  g_friends[5] = pal;
  // Actions 1 and 3 both move, to categories 1 and 2, and 2 and 4 both remove. 5 only reports that
  // a rename is wanted, and 6 is past the last action. The doubles change no record, so each case
  // starts from the same friend.
  const struct {
    uint32_t              action;
    GmFriendsActionResult result;
    const char*           call;
  } cases[] = {{0, FRIENDS_ACTION_WHISPER, nullptr}, {1, FRIENDS_ACTION_MOVED, "Move 5 1"},
               {2, FRIENDS_ACTION_REMOVED, "Remove 5"}, {3, FRIENDS_ACTION_MOVED, "Move 5 2"},
               {4, FRIENDS_ACTION_REMOVED, "Remove 5"}, {5, FRIENDS_ACTION_RENAME, nullptr},
               {6, FRIENDS_ACTION_NONE, nullptr}};
  for (const auto& c : cases) {
    g_calls.clear();
    EXPECT_EQ(GmFriendsDoAction(5, c.action), c.result) << c.action;
    EXPECT_EQ(g_calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}) << c.action;
  }
  // One whisper from the whole table, addressed to the character and not to the friend's name.
  EXPECT_EQ(g_whispers, (std::vector<std::wstring>{L"Hero Pal"}));
  // The record went (removed, or replaced under another id): nothing.
  g_friends.clear();
  g_calls.clear();
  for (uint32_t action = 0; action <= 5; ++action)
    EXPECT_EQ(GmFriendsDoAction(5, action), FRIENDS_ACTION_NONE);
  EXPECT_TRUE(g_calls.empty());
  // Still the one whisper from before: action 0 sent none for the missing friend.
  EXPECT_EQ(g_whispers.size(), 1u);
}

// ---- the window ----

FriendEntry Friend(uint32_t id, uint32_t category, uint32_t status, const wchar_t* name) {
  // Zeroed first, so that the fields not set below have a known value.
  FriendEntry f = {};
  f.friendId    = id;
  f.category    = category;
  f.status      = status;
  wcscpy(f.friendName, name);
  // Both names are the same, so an entry shows the plain text. wcscpy does not check the room, so
  // names in the tests must stay short.
  wcscpy(f.characterName, name);
  return f;
}

// Builds the whole window over four friends, one each for groups 0, 1 and 2 and one of category 0
// that no group shows.
class GmFriendsWndTest : public GmFriendsTest {
 protected:
  void SetUp() override {
    GmFriendsTest::SetUp();
    // Must come before the window is created, as the buttons are noted while it is built.
    g_actionButtons.clear();
    g_authReady = true;
    // The records have to stand before FrameCreate: the window fills its groups from them, and the
    // tests expect the entries without any message.
    g_friends   = {{1, Friend(1, 1, 1, L"Online")}, {2, Friend(2, 1, 0, L"Offline")}, {3, Friend(3, 2, 0, L"Pest")},
                   {4, Friend(4, 0, 0, L"Nobody")}};
    window = FrameCreate(0, 0x20, 1, GmFriendsProc, 0, nullptr);
    FrameSetRectOrigin(window, FramePoint{0, 0}, FramePoint{300, 500});
  }
  void TearDown() override {
    // The window goes first, while the base fixture is still up.
    FrameDestroy(window);
    GmFriendsTest::TearDown();
  }
  // Child 0 is the friends panel. Child 1 takes its place while the authentication connection is
  // not ready.
  FrameId Panel() const { return FrameGetChild(window, 0); }
  // The way down is the panel's view, the view's page, then the page's list, where group g has
  // code 2 + g. Code 1 is the status bar. The ids start at 0, so a group that is not found comes
  // back as 0.
  FrameId Group(uint32_t g) const {
    FrameId page = 0, item = 0;
    FrameSendMessage(FrameGetChild(Panel(), 0), CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    FrameSendMessage(page, CTL_FRAMELIST_MSG_GET_ITEM, (void*)(intptr_t)(2 + g), &item);
    return item;
  }
  // Within a group's list, codes 1 and 2 are the add boxes and 3 holds the entries, each a child
  // whose code is its friend id.
  FrameId GroupItem(uint32_t g, int32_t code) const {
    FrameId item = 0;
    FrameSendMessage(FrameGetChild(Group(g), 0), CTL_FRAMELIST_MSG_GET_ITEM, (void*)(intptr_t)code, &item);
    return item;
  }
  bool Has(uint32_t g, uint32_t friendId) const { return FrameGetChild(GroupItem(g, 3), (int32_t)friendId) != 0; }
  FrameId window = 0;
};

TEST_F(GmFriendsWndTest, GroupsFollowTheFriendList) {
  ASSERT_TRUE(Panel());
  EXPECT_TRUE(Has(0, 1));
  EXPECT_TRUE(Has(1, 2));
  EXPECT_TRUE(Has(2, 3));
  for (uint32_t g = 0; g < 5; ++g)
    EXPECT_FALSE(Has(g, 4)) << g;  // category 0 is not shown
  // Empty groups without an add box hide.
  EXPECT_TRUE(FrameIsVisible(Group(0)));
  EXPECT_FALSE(FrameIsVisible(Group(3)));
  EXPECT_FALSE(FrameIsVisible(Group(4)));

  // Going offline: removed and added again in the offline group.
  g_friends[1].status = 0;
  FriendChangedMsg changed = {&g_friends[1], 1, 1};
  FrameBroadcastMessage(UI_MSG_FRIEND_CHANGED, &changed, nullptr);
  EXPECT_FALSE(Has(0, 1));
  EXPECT_TRUE(Has(1, 1));
  // A local category-3 friend added: its group shows.
  g_friends[5] = Friend(5, 3, 0, L"Local");
  FrameBroadcastMessage(UI_MSG_FRIEND_ADDED, &g_friends[5], nullptr);
  EXPECT_TRUE(Has(3, 5));
  EXPECT_TRUE(FrameIsVisible(Group(3)));
  // Removed: its group hides again.
  g_friends.erase(5);
  uint32_t gone = 5;
  FrameBroadcastMessage(UI_MSG_FRIEND_REMOVED, &gone, nullptr);
  EXPECT_FALSE(Has(3, 5));
  EXPECT_FALSE(FrameIsVisible(Group(3)));
}

TEST_F(GmFriendsWndTest, AddBoxesCapsAndTypedNames) {
  const FrameId box = GroupItem(0, 1);
  ASSERT_TRUE(box);
  EXPECT_TRUE(FrameIsEnabled(box));
  // 100 friends: the box closes; one fewer opens it again.
  for (uint32_t i = 10; i < 108; ++i)
    g_friends[i] = Friend(i, 1, 0, (L"F" + std::to_wstring(i)).c_str());
  // Ids 10 to 107 are 98 friends, which with Online and Offline makes 100. One message is enough,
  // because the box goes by the count in the list and not by the number of messages.
  FrameBroadcastMessage(UI_MSG_FRIEND_ADDED, &g_friends[107], nullptr);
  EXPECT_FALSE(FrameIsEnabled(GroupItem(0, 1)));
  g_friends.erase(107);
  uint32_t gone = 107;
  FrameBroadcastMessage(UI_MSG_FRIEND_REMOVED, &gone, nullptr);
  EXPECT_TRUE(FrameIsEnabled(GroupItem(0, 1)));
  // The ignore group's box closes at 20.
  for (uint32_t i = 200; i < 219; ++i)
    g_friends[i] = Friend(i, 2, 0, (L"I" + std::to_wstring(i)).c_str());
  // Ids 200 to 218 are 19, and Pest makes 20.
  FrameBroadcastMessage(UI_MSG_FRIEND_ADDED, &g_friends[218], nullptr);
  EXPECT_FALSE(FrameIsEnabled(GroupItem(2, 2)));

  // A name typed with Enter: a new one is added, a known one moved.
  g_calls.clear();
  // Setting the text does not submit it; the Enter notification does. "Newbie" is unknown and is
  // added. "Pest" is friend 3 on the ignore list, so it is moved to category 1 instead of being
  // added twice.
  FrameSendMessage(box, CTL_EDIT_MSG_SET_TEXT, (void*)L"Newbie", nullptr);
  FrameNotify(box, CTL_EDIT_NOTIFY_ENTER, 0, nullptr);
  FrameSendMessage(GroupItem(0, 1), CTL_EDIT_MSG_SET_TEXT, (void*)L"Pest", nullptr);
  FrameNotify(GroupItem(0, 1), CTL_EDIT_NOTIFY_ENTER, 0, nullptr);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Add Newbie 1", "Move 3 1"}));
  // Normalised first: spaces and capitals; a single letter is refused.
  g_calls.clear();
  FrameSendMessage(GroupItem(0, 1), CTL_EDIT_MSG_SET_TEXT, (void*)L"new  friend", nullptr);
  FrameNotify(GroupItem(0, 1), CTL_EDIT_NOTIFY_ENTER, 0, nullptr);
  FrameSendMessage(GroupItem(0, 1), CTL_EDIT_MSG_SET_TEXT, (void*)L"x", nullptr);
  FrameNotify(GroupItem(0, 1), CTL_EDIT_NOTIFY_ENTER, 0, nullptr);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Add New Friend 1"}));
}

// Each entry's action button is made with its group's actions and the
// friend's character name.
TEST_F(GmFriendsWndTest, ActionButtonsGetActionsAndName) {
  std::map<std::wstring, uint32_t> made;
  for (const auto& [actions, name] : g_actionButtons)
    made[name] = actions;
  // Checked before the lookups below, since operator[] would add a missing name and raise the
  // size.
  EXPECT_EQ(made.size(), 3u);  // category 0 shows no entry
  // The mask takes off the add box bits, which are no actions of an entry: 0x6D leaves 0x2D, and
  // 0xB2 leaves 0x32.
  EXPECT_EQ(made[L"Online"], GmFriendsGroupFlags(0) & 0x3F);
  EXPECT_EQ(made[L"Offline"], GmFriendsGroupFlags(1) & 0x3F);
  EXPECT_EQ(made[L"Pest"], GmFriendsGroupFlags(2) & 0x3F);
}

TEST_F(GmFriendsWndTest, EntriesWhisperAndAct) {
  FrameId receiver = FrameCreate(0, 0, 0, ReceiverProc, 0, nullptr);
  FrameRegisterMessage(receiver, UI_MSG_FRIENDS_WHISPER);
  // A double click on an online friend whispers; on an ignored one not.
  FrameMouseMsg m = {0, 1, 2, 2, 1, 1, 0};
  // Sent straight to the entry's frame, so the layout and the mouse position play no part. Group 0
  // has the whisper flag 0x01 and group 2 has not.
  IFrame::Send(IFrame::Get(FrameGetChild(GroupItem(0, 3), 1)), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
  IFrame::Send(IFrame::Get(FrameGetChild(GroupItem(2, 3), 3)), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
  EXPECT_EQ(g_whispers, (std::vector<std::wstring>{L"Online"}));
  // The action button's choice: the friend moved to the ignore list; for a
  // friend gone meanwhile nothing is asked.
  g_calls.clear();
  // The button is child 0 of the entry, and the notification's value is the action, here 3, a move
  // to category 2. The double leaves the record alone, so the entry is still in group 1 for the
  // next step.
  FrameNotify(FrameGetChild(FrameGetChild(GroupItem(1, 3), 2), 0), 9, 3, nullptr);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Move 2 2"}));
  // No message is broadcast, so the entry's frame outlives its record. The action must then find
  // no friend and do nothing, and the call count stays at 1.
  g_friends.erase(2);
  FrameNotify(FrameGetChild(FrameGetChild(GroupItem(1, 3), 2), 0), 9, 2, nullptr);
  EXPECT_EQ(g_calls.size(), 1u);
  FrameDestroy(receiver);
}

TEST_F(GmFriendsTest, RenameChecks) {
  const struct {
    const wchar_t*        typed;
    uint32_t              reason;
    std::vector<uint32_t> marks;
  } cases[] = {
      {L"Pal", FRIENDS_RENAME_OK, {0, 0, 0}},
      {L"Bad_Pal", FRIENDS_RENAME_INVALID, {0, 0, 0, 1, 0, 0, 0}},
      {L"Mybad", FRIENDS_RENAME_FILTERED, {0, 0, 1, 1, 1}},
      {L"", FRIENDS_RENAME_OK, {}},
  };
  // Each typed character has one mark. "Mybad" becomes "My***" and is marked from index 2 on. The
  // filter here minds capitals, so in "Bad_Pal" only the underscore is marked. An empty text gives
  // no marks.
  for (const auto& c : cases) {
    CArray<uint32_t> marks;
    EXPECT_EQ(GmFriendsRenameCheck(c.typed, 0, 1, &marks), c.reason);
    EXPECT_EQ(std::vector<uint32_t>(marks.begin(), marks.end()), c.marks);
  }
}

TEST_F(GmFriendsWndTest, TheRenameDialog) {
  g_friends[2].key[0] = 9;  // a server entry
  // The action button's rename opens the dialog in the entry's group.
  FrameNotify(FrameGetChild(FrameGetChild(GroupItem(1, 3), 2), 0), 9, 5, nullptr);
  // The dialog is child 5 of the group and not of the entry.
  const FrameId dlg = FrameGetChild(Group(1), 5);
  ASSERT_TRUE(dlg);
  // Child 5 is the edit box, 0 the OK button and 6 the warning. OK starts disabled, as nothing has
  // been typed yet.
  const FrameId edit = FrameGetChild(dlg, 5), ok = FrameGetChild(dlg, 0);
  EXPECT_FALSE(FrameIsEnabled(ok));
  // Sets the text, then sends the change notification by hand, on which the dialog checks the name
  // again.
  auto type = [&](const wchar_t* text) {
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)text, nullptr);
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
  };
  type(L"Mybad");
  EXPECT_FALSE(FrameIsEnabled(ok));
  EXPECT_TRUE(FrameIsVisible(FrameGetChild(dlg, 6)));
  type(L"Newname");
  EXPECT_TRUE(FrameIsEnabled(ok));
  EXPECT_FALSE(FrameIsVisible(FrameGetChild(dlg, 6)));
  g_calls.clear();
  FrameNotify(ok, CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Rename 2 Newname"}));
  // The box stays closed until the answer comes, so the name cannot change while the request is
  // under way.
  EXPECT_FALSE(FrameIsEnabled(edit));
  // Refused by the server: the reason shows, the box opens again.
  FriendRenameMsg refused = {L"Newname", 7};
  FrameBroadcastMessage(UI_MSG_FRIEND_RENAMED, &refused, nullptr);
  EXPECT_TRUE(FrameIsValid(dlg));
  EXPECT_TRUE(FrameIsEnabled(edit));
  EXPECT_TRUE(FrameIsVisible(FrameGetChild(dlg, 6)));
  // Done: the dialog closes.
  FriendRenameMsg done = {L"Newname", 0};
  FrameBroadcastMessage(UI_MSG_FRIEND_RENAMED, &done, nullptr);
  EXPECT_FALSE(FrameIsValid(dlg));
}

TEST_F(GmFriendsWndTest, StatusAndReauthentication) {
  g_calls.clear();
  FrameId bar = 0, page = 0;
  FrameSendMessage(FrameGetChild(Panel(), 0), CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  FrameSendMessage(page, CTL_FRAMELIST_MSG_GET_ITEM, (void*)(intptr_t)1, &bar);
  ASSERT_TRUE(bar);
  // The drop list is child 2 of the bar. It reports the item, not the status, and item 1 stands
  // for status 3.
  FrameNotify(FrameGetChild(bar, 2), CTL_DROPLIST_NOTIFY_SELECTED, 1, nullptr);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Status 3"}));
  // The authentication connection goes: the re-authentication panel
  // replaces the friends panel; the window stays.
  g_authReady = false;
  FrameAppRecord record = {35, 43, 0, nullptr};
  IFrame::Send(IFrame::Get(window), FRAME_MSG_APP, &record, nullptr);
  EXPECT_FALSE(FrameGetChild(window, 0));
  EXPECT_TRUE(FrameGetChild(window, 1));
  EXPECT_TRUE(FrameIsValid(window));
  g_authReady = true;
  IFrame::Send(IFrame::Get(window), FRAME_MSG_APP, &record, nullptr);
  EXPECT_TRUE(FrameGetChild(window, 0));
}

}  // namespace
