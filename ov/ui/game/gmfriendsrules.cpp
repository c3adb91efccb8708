// The friends list window's rules (gmfriends.h).
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/friend/friendcli.h"
#include "ov/ui/game/gmfriends.h"

namespace {

// The low six flag bits go to an entry's action control, and bit 0 also allows the double click.
// 0x40 and 0x80 give the group its first or second add box.
struct GroupRow {
  uint32_t category, flags;
};
// Indexed by group. Row 0's 0x6D is 0x40 + 0x2D, the first add box and action bits 0x2D; row 2's
// 0xB2 is 0x80 + 0x32, the second box and bits 0x32.
constexpr GroupRow kGroups[FRIENDS_GROUPS] = {{1, 0x6D}, {1, 0x2C}, {2, 0xB2}, {3, 0x0B}, {4, 0x0B}};
// Items of the own status list and the statuses they stand for.
constexpr uint32_t kStatusOfItem[FRIENDS_STATUS_ITEMS] = {1, 3, 2, 0};

}  // namespace

// Category 1 is split by status: 0 or unset gives group 1, other statuses group 0. Categories 2 to
// 4 are their own group numbers.
uint32_t GmFriendsGroupOf(uint32_t category, uint32_t status) {
  switch (category) {
    case 1: return status == 0 || status == FRIEND_STATUS_UNSET ? 1u : 0u;
    case 2:
    case 3:
    case 4: return category;
    default: return FRIENDS_GROUP_NONE;
  }
}

uint32_t GmFriendsGroupCategory(uint32_t group) { return group < FRIENDS_GROUPS ? kGroups[group].category : 0; }

uint32_t GmFriendsGroupFlags(uint32_t group) { return group < FRIENDS_GROUPS ? kGroups[group].flags : 0; }

// Groups 0 and 2 are the ones whose flags create an add box, and each is held to its own
// category's limit.
bool GmFriendsAddBoxEnabled(uint32_t group, uint32_t friends, uint32_t ignored) {
  if (group == 0)
    return friends < FRIENDS_FRIENDS_MAX;
  if (group == 2)
    return ignored < FRIENDS_IGNORED_MAX;
  return false;
}

// An empty group stays visible while its box can take a name.
bool GmFriendsGroupShown(uint32_t entries, bool addBoxEnabled) { return entries || addBoxEnabled; }

uint32_t GmFriendsStatusOfItem(uint32_t item) { return item < FRIENDS_STATUS_ITEMS ? kStatusOfItem[item] : 0; }

// The inverse of GmFriendsStatusOfItem: status 3 gives item 1. An unlisted status gives
// FRIENDS_STATUS_ITEMS, one past the last item, which callers must test for.
uint32_t GmFriendsItemOfStatus(uint32_t status) {
  for (uint32_t i = 0; i < FRIENDS_STATUS_ITEMS; ++i)
    if (kStatusOfItem[i] == status)
      return i;
  return FRIENDS_STATUS_ITEMS;
}

// Groups 1 and 2 show the friend's name alone. The others add the character's name when it
// differs, and the map when there is a location.
const wchar_t* GmFriendsEntryText(uint32_t group, const wchar_t* friendName, const wchar_t* characterName,
                                  uint32_t location) {
  const wchar_t* name      = TextCleanLiteral(friendName ? friendName : L"");
  const bool     withNames = group != 1 && group != 2;
  const wchar_t* text      = nullptr;
  if (withNames && characterName && *characterName && friendName && StrCmp(friendName, characterName))
    text = TextEncodeF(FRIENDS_TEXT_NAMES, TEXT_PARAM_STR1, name, TEXT_PARAM_STR1 + 1,
                       TextCleanLiteral(characterName), 0);
  else
    text = TextEncodeF(FRIENDS_TEXT_NAME, TEXT_PARAM_STR1, name, 0);
  if (!location || !withNames)
    return text;
  const ConstMission* mission = ConstMissionFind(location);
  if (!mission) {
    LogMsg(1, "Friends: location %u is no map; none shown", location);
    return text;
  }
  return TextConcatF(text, FRIENDS_TEXT_LOCATION, TEXT_PARAM_STR1, L"", TEXT_PARAM_SEG1 + 1,
                     TextEncode(mission->name), 0);
}

// Performs the action itself, except for rename, where the result tells the caller to open the
// dialog.
GmFriendsActionResult GmFriendsDoAction(uint32_t friendId, uint32_t action) {
  // The entry keeps the id: the record may have gone (removed, replaced).
  const FriendEntry* entry = FriendGet(friendId);
  if (!entry) {
    LogMsg(1, "Friends: action %u for friend %u that is gone", action, friendId);
    return FRIENDS_ACTION_NONE;
  }
  switch (action) {
    case 0: {
      // Zeroed and one slot longer than the loop can fill, so the name is terminated even when
      // characterName uses its full length.
      wchar_t name[FRIEND_NAME_CHARS + 1] = {};
      for (uint32_t i = 0; i < FRIEND_NAME_CHARS && entry->characterName[i]; ++i)
        name[i] = entry->characterName[i];
      FrameBroadcastMessage(UI_MSG_FRIENDS_WHISPER, name, nullptr);
      return FRIENDS_ACTION_WHISPER;
    }
    case 1: FriendMove(friendId, 1); return FRIENDS_ACTION_MOVED;
    case 2:
    case 4: FriendRemove(friendId); return FRIENDS_ACTION_REMOVED;
    case 3: FriendMove(friendId, 2); return FRIENDS_ACTION_MOVED;
    case 5: return FRIENDS_ACTION_RENAME;
    default:
      LogMsg(1, "Friends: action %u unknown", action);
      return FRIENDS_ACTION_NONE;
  }
}
