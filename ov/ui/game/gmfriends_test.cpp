// The friends list window's rules on doubles of the friend list, worked out
// by hand from the rules: groups by category and status, the offline move,
// the add boxes' limits of 100 and 20, hidden empty groups, the own status
// list, entry texts with names and maps (an unknown map id shows none), and
// the actions on entries whose records have gone.
#include <map>
#include <string>
#include <vector>

#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/friend/friendcli.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/gmfriends.h"

namespace {
std::map<uint32_t, FriendEntry> g_friends;
std::vector<std::string>        g_calls;
}  // namespace

const FriendEntry* FriendGet(uint32_t friendId) { return g_friends.count(friendId) ? &g_friends[friendId] : nullptr; }
void FriendMove(uint32_t friendId, uint32_t category) {
  g_calls.push_back("Move " + std::to_string(friendId) + " " + std::to_string(category));
}
void FriendRemove(uint32_t friendId) { g_calls.push_back("Remove " + std::to_string(friendId)); }

namespace {

std::vector<std::wstring> g_whispers;
int ReceiverProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == UI_MSG_FRIENDS_WHISPER && data) {
    g_whispers.push_back(static_cast<const wchar_t*>(data));
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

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
  for (const auto& g : groups)
    EXPECT_EQ(GmFriendsGroupOf(g.category, g.status), g.group) << g.category << " " << g.status;
  // Going offline moves a friend from group 0 to group 1.
  EXPECT_EQ(GmFriendsGroupOf(1, 1), 0u);
  EXPECT_EQ(GmFriendsGroupOf(1, 0), 1u);

  const uint32_t categories[] = {1, 1, 2, 3, 4, 0}, flags[] = {0x6D, 0x2C, 0xB2, 0x0B, 0x0B, 0};
  for (uint32_t g = 0; g <= FRIENDS_GROUPS; ++g) {
    EXPECT_EQ(GmFriendsGroupCategory(g), categories[g]) << g;
    EXPECT_EQ(GmFriendsGroupFlags(g), flags[g]) << g;
  }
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
  ASSERT_TRUE(mission);
  const std::wstring names  = TextEncodeF(489, 7, L"Pal", 8, L"Hero Pal", 0);
  const std::wstring plain  = TextEncodeF(8, 7, L"Pal", 0);
  const std::wstring onMap  = TextConcatF(names.c_str(), 2067, 7, L"", 11, TextEncode(mission->name), 0);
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
  FrameRegisterMessage(receiver, UI_MSG_FRIENDS_WHISPER);
  FriendEntry pal = {};
  pal.category    = 1;
  pal.friendId    = 5;
  wcscpy(pal.friendName, L"Pal");
  wcscpy(pal.characterName, L"Hero Pal");
  g_friends[5] = pal;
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
  EXPECT_EQ(g_whispers, (std::vector<std::wstring>{L"Hero Pal"}));
  // The record went (removed, or replaced under another id): nothing.
  g_friends.clear();
  g_calls.clear();
  for (uint32_t action = 0; action <= 5; ++action)
    EXPECT_EQ(GmFriendsDoAction(5, action), FRIENDS_ACTION_NONE);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(g_whispers.size(), 1u);
}

}  // namespace
