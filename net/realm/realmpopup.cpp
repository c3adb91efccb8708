// The realm's pop-up announcements (see realmpopup.h).
#include "net/realm/realmpopup.h"

#include <vector>

#include "base/rtl/log.h"
#include "net/realm/realmchat.h"
#include "net/realm/realmgamemsg.h"

namespace {
// kHintSlot counts from 0 and indexes the eight-entry skill list unchecked, so it must stay below
// 8.
constexpr uint32_t kAgent = 100, kSkill = 8, kHint = 77, kHintText = 1160, kHintSlot = 3, kPromotion = 1;
}  // namespace

// The line must match a word exactly, case included; otherwise nothing is sent or logged and the
// result is false.
bool RealmPopupRun(RealmConn* conn, const std::string& line) {
  if (line == "notices") {
    GameMsg(184).Units(RealmChatCoded("News of the realm")).U(1).Send(conn);
    GameMsg(184).Units(RealmChatCoded("The gates open at dusk.")).U(0).Send(conn);
    GameMsg(184).Units(RealmChatCoded("Bring a friend for double rewards.")).U(0).Send(conn);
  } else if (line == "clearnotices") {
    GameMsg(185).Send(conn);
  } else if (line == "notify") {
    // The text's units in two parts, shown once the second has come.
    const std::vector<uint16_t> units = RealmChatCoded("The district will close in five minutes.");
    // Rounds down, so an odd unit goes to the second part: 7 units split into 3 and 4.
    const size_t                half  = units.size() / 2;
    GameMsg(430).Units(std::vector<uint16_t>(units.begin(), units.begin() + (ptrdiff_t)half)).Send(conn);
    GameMsg(430).Units(std::vector<uint16_t>(units.begin() + (ptrdiff_t)half, units.end())).Send(conn);
    GameMsg(378).Send(conn);
  } else if (line == "hint") {
    std::vector<uint32_t> skills(8, 0), copies(8, 0);
    skills[kHintSlot] = kSkill;
    // The bar goes out before the hint, so that the slot already holds the skill when the hint
    // points at it.
    GameMsg(217).U(kAgent).Words(skills).Words(copies).U(0).Send(conn);
    // The last value is derived from the slot: 6 + 3 = 9.
    GameMsg(121).U(kHint).Units(RealmCodedTextId(kHintText)).U(20).U(0).U(6 + kHintSlot).Send(conn);
  } else if (line == "unlock") {
    GameMsg(28).U(kSkill).U(0).Send(conn);
  } else if (line == "promotion") {
    GameMsg(20).U(kPromotion).U(7200).U(86400).Send(conn);
  } else if (line == "countdown") {
    // Does not send 20 first; only the shared kPromotion ties this to the promotion started above.
    GameMsg(21).U(kPromotion).U(45).Send(conn);
  } else {
    return false;
  }
  LogMsg(1, "Realm: pop-up \"%s\" sent", line.c_str());
  return true;
}
