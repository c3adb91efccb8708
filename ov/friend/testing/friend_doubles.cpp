// The friend list's neighbours as doubles (unit tests and the fuzz target).
#include "ov/friend/testing/friend_doubles.h"

#include <cstring>
#include <cwchar>

#include "engine/event/event.h"
#include "engine/text/text.h"
#include "ov/comm/commcli.h"
#include "ov/friend/friendcli.h"

namespace friend_doubles {
// Stands in for the functions the friend list calls: the doubles write what they are given into
// one shared State, which the tests read back through S(). Requests are only noted down and never
// answered, so a test feeds the server's answers in itself through FriendOnRecord. Reset must run
// before FriendCliStart, because it also zeroes the handler count.
State& S() {
  static State s_state;
  return s_state;
}
void Reset() { S() = State(); }
}  // namespace friend_doubles

using namespace friend_doubles;

namespace {
std::wstring Key(const uint8_t key[16]) {
  std::wstring out;
  for (int i = 0; i < 16; ++i)
    out += std::to_wstring(key[i]) + (i < 15 ? L"." : L"");
  return out;
}
}  // namespace

// Copies plain values out during the call, so a broadcast stays readable after its entry is
// changed or removed; fields a message does not use stay 0.
void FrameBroadcastMessage(uint32_t msg, void* data, void*) {
  Broadcast b = {msg, 0, {0, 0}};
  switch (msg) {
    case UI_MSG_FRIEND_ADDED: b.id = static_cast<const FriendEntry*>(data)->friendId; break;
    case UI_MSG_FRIEND_REMOVED: memcpy(&b.id, data, 4); break;
    case UI_MSG_FRIEND_RENAMED: b.words[0] = static_cast<const FriendRenameMsg*>(data)->result; break;
    case UI_MSG_FRIEND_CHANGED: {
      const FriendChangedMsg* m = static_cast<const FriendChangedMsg*>(data);
      b.id                      = m->entry->friendId;
      b.words[0]                = m->oldCategory;
      b.words[1]                = m->oldStatus;
      break;
    }
    default: break;
  }
  S().broadcasts.push_back(b);
}

void EventSetHandler(uint32_t id, EventHandler, int32_t) {
  if (id == EVENT_APP)
    ++S().handlers;
}
// The count is unsigned, so a Reset between start and stop would make this wrap below 0.
void EventRemoveHandler(uint32_t id, EventHandler) {
  if (id == EVENT_APP)
    --S().handlers;
}

void GcApiFriendAdd(const wchar_t* characterName, const wchar_t* friendName, uint32_t category) {
  S().calls.push_back(L"add " + std::wstring(characterName) + L" " + friendName + L" " + std::to_wstring(category));
}
void GcApiFriendAddByGuid(const uint8_t identity[16], const wchar_t* friendName, uint32_t category) {
  S().calls.push_back(L"update " + Key(identity) + L" " + friendName + L" " + std::to_wstring(category));
}
void GcApiFriendSetName(const uint8_t identity[16], const wchar_t* name) {
  S().calls.push_back(L"rename " + Key(identity) + L" " + name);
}
void GcApiSetOnlineStatus(uint32_t status) { S().calls.push_back(L"status " + std::to_wstring(status)); }

void CommCliPostCoded(uint32_t channel, const wchar_t* codedText) {
  // The explicit length keeps the closing 0 inside the string, where the tests expect it as the
  // last unit.
  S().posts.emplace_back(channel, std::wstring(codedText, TextCodedLength(codedText)));
}
