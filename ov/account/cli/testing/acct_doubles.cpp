/*
 * Replaces the frame broadcast, the item client's unlock name lookup and the user data path with
 * versions that work on one shared State. A test calls Reset, sets userData if paths matter, runs
 * the account code and then reads back the recorded broadcasts and name requests. The state lasts
 * for the whole process, so whatever one test records stays until the next Reset.
 */
#include "ov/account/cli/testing/acct_doubles.h"

#include <cstring>
#include <cwchar>

#include "base/rtl/err.h"
#include "ov/account/acctcli.h"
#include "ov/const/const.h"

namespace acct_doubles {
State& S() {
  static State s;
  return s;
}
void Reset() { S() = State(); }
}  // namespace acct_doubles

using namespace acct_doubles;

namespace {
// Gives how many 32-bit words of a message's payload are copied. A count must not exceed the real
// payload, because the broadcast double reads count * 4 bytes from it; 0 leaves the payload
// uncopied.
uint32_t Words(uint32_t id) {
  switch (id) {
    case UI_MSG_ACCOUNT_FEATURE: return 3;
    case UI_MSG_ACCOUNT_FLAG_CLEARED:
    case UI_MSG_ACCOUNT_UNLOCK_DELETED:
    case UI_MSG_ACCOUNT_SKILL_LOCKED:
    case UI_MSG_ACCOUNT_PROMOTION_ENDED: return 1;
    case UI_MSG_ACCOUNT_FLAG_SET:
    case UI_MSG_ACCOUNT_PROMOTION_STARTED: return 4;
    case UI_MSG_ACCOUNT_SKILL_UNLOCKED: return 2;
    case UI_MSG_ACCOUNT_PROMOTION_WARNING: return 3;
    default: return 0;
  }
}
const wchar_t kName[] = L"unlock name";
}  // namespace

void FrameBroadcastMessage(uint32_t msgId, void* data, void*) {
  Broadcast b{msgId, {}, {}};
  if (msgId == UI_MSG_ACCOUNT_TEXT && data)
    b.text = static_cast<const wchar_t*>(data);
  // This payload holds pointers, so comparison results are stored in their place. The second word
  // is 1 only when the notice carries the very pointer the name lookup below hands out, not merely
  // equal text. Words gives 0 for this message, so the general copy does not overwrite these four.
  if (msgId == UI_MSG_ACCOUNT_UNLOCK_SET && data) {
    const AccountCliUnlockNotice* n = static_cast<const AccountCliUnlockNotice*>(data);
    b.words = {n->unlock, n->name == kName, n->description == nullptr, n->rowWord};
  }
  if (data && Words(msgId)) {
    b.words.resize(Words(msgId));
    memcpy(b.words.data(), data, b.words.size() * 4);
  }
  S().broadcasts.push_back(b);
}

void ItemCliGetPvpUnlockName(uint32_t unlock, uint32_t, uint32_t count, const uint32_t* code, const wchar_t** outName,
                             const wchar_t** outDescription) {
  // As the item client: the unlock table has ITEM_PVP_UNLOCK_COUNT rows.
  ASSERTMSG(unlock < ITEM_PVP_UNLOCK_COUNT, "unlockIndex < ITEM_PVP_UNLOCK_COUNT");
  S().unlockNames.push_back(UnlockName{unlock, std::vector<uint32_t>(code, code + count)});
  if (outName)
    *outName = kName;
  if (outDescription)
    *outDescription = nullptr;
}

void InGetUserDataPath(wchar_t* path, unsigned chars) {
  // The size counts the terminator and must be at least 1: with chars 4, a path of six characters
  // is cut to three and path[3] gets the zero.
  size_t n = S().userData.size() < chars - 1 ? S().userData.size() : chars - 1;
  wmemcpy(path, S().userData.c_str(), n);
  path[n] = 0;
}
