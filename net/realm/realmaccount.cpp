// The realm's account messages (see realmaccount.h).
#include "net/realm/realmaccount.h"

#include <mutex>

#include "base/rtl/log.h"
#include "net/realm/realmgamemsg.h"

namespace {
// Selecting stores a script name under the mutex; a run copies it and sends that script's messages
// in fixed order. Messages 15 and 29 go out first whatever the script. A batch of 26s is closed by
// one 27, while a 25 stands alone.
std::mutex  s_mutex;
std::string s_script;

// Message 25 or 26: the unlock, (quiet,) and its values.
void Unlock(RealmConn* conn, uint32_t id, uint32_t unlock, const std::vector<uint32_t>& values) {
  GameMsg m(id);
  m.U(unlock);
  // Only 25 carries this extra zero word: unlock 11 starts 11, 0, where a 26 for unlock 7 goes
  // straight on to its values.
  if (id == 25)
    m.U(0);
  m.StructWords((uint32_t)values.size(), values).Send(conn);
}
}  // namespace

bool RealmAccountSelect(const std::string& script) {
  // A rejected name leaves the earlier selection in place.
  if (!script.empty() && script != "unlocks" && script != "looks" && script != "pvp")
    return false;
  std::lock_guard<std::mutex> lock(s_mutex);
  s_script = script;
  return true;
}

void RealmAccountRun(RealmConn* conn) {
  std::string script;
  {
    // Copying lets the sends run without the lock, and a selection made meanwhile affects only
    // later runs.
    std::lock_guard<std::mutex> lock(s_mutex);
    script = s_script;
  }
  GameMsg(15).U(1).U(1).U(0).Send(conn);
  GameMsg(29).Words({0x0000000F}).Send(conn);
  if (script == "looks") {
    // Features {id, count, used}.
    LogMsg(1, "Realm: account script \"looks\"");
    GameMsg(15).U(101).U(3).U(1).Send(conn);
    GameMsg(15).U(102).U(2).U(0).Send(conn);
    GameMsg(15).U(121).U(2).U(0).Send(conn);
    GameMsg(15).U(120).U(1).U(0).Send(conn);
    return;
  }
  if (script == "pvp") {
    // Every PvP unlock of the table in one batch, committed.
    LogMsg(1, "Realm: account script \"pvp\"");
    for (uint32_t unlock = 1; unlock < 390; ++unlock)
      Unlock(conn, 26, unlock, {1});
    GameMsg(27).Send(conn);
    return;
  }
  // The plain script ends here.
  if (script != "unlocks")
    return;
  LogMsg(1, "Realm: account script \"unlocks\"");
  GameMsg(15).U(102).U(2).U(0).Send(conn);
  GameMsg(15).U(101).U(3).U(1).Send(conn);
  GameMsg(20).U(2).U(100).U(3600).Send(conn);
  Unlock(conn, 26, 7, {1, 2});
  Unlock(conn, 26, 3, {5});
  Unlock(conn, 26, 7, {9});
  GameMsg(27).Send(conn);
  Unlock(conn, 25, 11, {4, 4, 4});
  GameMsg(28).U(40).U(0).Send(conn);
}

bool RealmAccountPvpCharacter() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_script == "pvp";
}
