/*
 * Answers the chat module's calls into its neighbours from one shared State that a test fills in,
 * and records calls with effects, such as sounds, logins and handlers, in that same State. Lookups
 * read the State at each call, so a change shows in the next answer. Names and friend entries
 * returned as pointers live in bounded queues outside it, so Reset leaves those pointers valid.
 * Only party 0 has players, and a player's id is its position plus one.
 */
#include "ov/chat/testing/chat_doubles.h"

#include <cwchar>
#include <deque>

#include "base/os/install.h"
#include "base/rtl/str.h"
#include "engine/event/event.h"
#include "engine/sound/snd.h"
#include "net/gamelib/gamelib.h"
#include "ov/char/charcli.h"
#include "ov/friend/friendcli.h"
#include "ov/guild/guildcli.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcsession.h"
#include "ov/net/cli/gcsocial.h"
#include "ov/party/partycli.h"
#include "ov/pref/pref.h"
#include "ov/trade/tradecli.h"

namespace chat_doubles {
State& S() {
  static State s;
  return s;
}
void Reset() { S() = State(); }
}  // namespace chat_doubles

using namespace chat_doubles;

namespace {
// Deques, because adding at the back and dropping at the front leave pointers to the other
// elements valid; a vector would move them.
std::deque<FriendEntry> s_friendEntries;
std::deque<std::wstring> s_kept;
// The returned text outlives the next 63 calls; the 64th drops it. Whisper names, the own member
// name and guild members share this budget.
const wchar_t* Keep(const std::wstring& t) {
  s_kept.push_back(t);
  if (s_kept.size() > 64)
    s_kept.pop_front();
  return s_kept.back().c_str();
}
const FriendEntry* MakeFriend(const Friend& f) {
  s_friendEntries.emplace_back();
  FriendEntry& e = s_friendEntries.back();
  e.category     = f.category;
  e.status       = f.status;
  StrCopy(e.characterName, f.name.c_str(), FRIEND_NAME_CHARS);
  StrCopy(e.friendName, f.name.c_str(), FRIEND_NAME_CHARS);
  if (s_friendEntries.size() > 64)
    s_friendEntries.pop_front();
  return &e;
}
// One entry serves every call, so the next lookup overwrites what an earlier pointer shows.
PartyPlayer s_player;
}  // namespace

// Tests with count first, since indexing alone would insert an unset flag into the map.
uint32_t PrefGetFlag(uint32_t pref) { return S().flags.count(pref) ? S().flags[pref] : 0; }
uint32_t PrefGetChatFilterLevel() { return S().filterLevel; }

uint32_t PartyCliGetPlayerCount(uint32_t party) { return party ? 0 : (uint32_t)S().party.size(); }
const PartyPlayer* PartyCliGetPlayerEntry(uint32_t party, uint32_t index) {
  if (party || index >= S().party.size())
    return nullptr;
  s_player = PartyPlayer{index + 1, 0, 1};
  return &s_player;
}
// With three players, id 3 gives index 2; ids 0 and 4 fail and leave the index untouched.
bool PartyCliFindPlayer(uint32_t party, uint32_t playerId, uint32_t* index) {
  if (party || !playerId || playerId > S().party.size())
    return false;
  *index = playerId - 1;
  return true;
}
uint32_t CharCliFindPlayerByName(const wchar_t* name) {
  for (size_t i = 0; i < S().party.size(); ++i)
    if (S().party[i] == name)
      return (uint32_t)i + 1;
  return 0;
}
const wchar_t* CharCliGetPlayerWhisperName(uint32_t playerId) {
  return playerId && playerId <= S().party.size() ? Keep(S().party[playerId - 1] + L" [Tag]") : nullptr;
}
uint32_t MissionCliGetPlayerId() { return S().selfId; }

const FriendEntry* FriendFindByCharacter(const wchar_t* name) {
  for (const Friend& f : S().friends)
    if (f.name == name)
      return MakeFriend(f);
  return nullptr;
}
const FriendEntry* FriendEnum(uint32_t* index) {
  // Steps the caller's index only when an entry is returned, so calls past the end keep giving
  // null.
  return *index < S().friends.size() ? MakeFriend(S().friends[(*index)++]) : nullptr;
}
bool TradeCliIsPartner(const wchar_t* name) { return !S().tradePartner.empty() && S().tradePartner == name; }

const wchar_t* GuildCliGetOwnMemberName() {
  return S().ownMemberName.empty() ? nullptr : Keep(S().ownMemberName);
}
const wchar_t* GuildCliEnumMembers(uint32_t* index) {
  return *index < S().guildMembers.size() ? Keep(S().guildMembers[(*index)++]) : nullptr;
}

HSound SndPlay(const wchar_t* fileName, uint32_t flags) {
  S().sounds.push_back(std::wstring(fileName) + L"/" + std::to_wstring(flags));
  return HSound();
}

void GcApiLogin(const wchar_t*, const wchar_t*, const wchar_t*) { ++S().logins; }
bool GcApiFindChatRecord(const uint8_t*, uint32_t bytes, GcChatRecord* out) {
  if (bytes < 16 || S().noteName.empty())
    return false;
  StrCopy(out->name, S().noteName.c_str(), 20);
  return true;
}
int32_t GcChatFilterGetReady() { return S().filterReady; }
// The built-in word rules: level 3 turns "rule" into "####".
void ChatFilterWords(wchar_t* text, uint32_t level) {
  if (level != 3)
    return;
  // Skips the four characters just replaced; the length stays the same, so "rules" becomes
  // "####s".
  for (wchar_t* p = text; (p = wcsstr(p, L"rule")); p += 4)
    p[0] = p[1] = p[2] = p[3] = L'#';
}

void InGetUserDataPath(wchar_t* path, unsigned chars) { StrCopy(path, S().userData.c_str(), chars); }

void EventSetHandler(uint32_t id, EventHandler h, int32_t) {
  // Handlers form a set: registering one twice still takes a single removal.
  if (id == EVENT_APP)
    S().handlers.insert(reinterpret_cast<const void*>(h));
}
void EventRemoveHandler(uint32_t id, EventHandler h) {
  if (id == EVENT_APP)
    S().handlers.erase(reinterpret_cast<const void*>(h));
}
