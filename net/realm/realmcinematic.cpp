// The realm's scene and gadget (realmcinematic.h).
#include "net/realm/realmcinematic.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "base/rtl/log.h"
#include "cinescripts.inc"
#include "net/realm/realmagent.h"
#include "net/realm/realmgamemsg.h"

namespace {

// Sends a gadget and then a cinematic scene as one fixed run of game messages, and later answers
// the client's request to skip the scene. Nothing is kept per connection, so each run sends the
// same messages apart from the player's agent. The one shared state is the atomic switch, which
// the caller tests before running the world, as the run itself does not look at it.
std::atomic<bool> s_enabled;

constexpr uint32_t kGadgetType = 7;
constexpr uint32_t kPiece      = 64;  // bytes of script per 259

}  // namespace

void RealmCinematicEnable(bool on) { s_enabled = on; }
bool RealmCinematicEnabled() { return s_enabled; }

void RealmCinematicRunWorld(RealmConn* conn, uint32_t playerAgent) {
  // The gadget: its type, the agent (when the world has its agents), its
  // own name, two pages and the props of the map.
  GameMsg(262).U(kGadgetType).U(1).U(0).U(2).Text("Realm Chest").Send(conn);
  // 274 and 276 refer to the agent made just before them, so they stay under the same test.
  if (RealmAgentEnabled()) {
    RealmAgentCreate(conn, REALM_GADGET_AGENT, kGadgetType, 2, 0, 0, 0, 0);
    GameMsg(274).U(REALM_GADGET_AGENT).Text("Old Chest").Send(conn);
    GameMsg(276).U(REALM_GADGET_AGENT).U(1).Send(conn);
  }
  GameMsg(266).Text("The chest is old. ").Send(conn);
  GameMsg(266).Text("It is locked.").Send(conn);
  GameMsg(267).U(REALM_GADGET_AGENT).Send(conn);
  GameMsg(269).U(1).U(3).U(1).Send(conn);
  GameMsg(270).U(1).U(0).Send(conn);
  GameMsg(272).U(1).U(0b100).U(0b101).Send(conn);

  // The scene.
  const uint8_t* data  = cinegen::kRealm;
  const uint32_t bytes = cinegen::kRealm_size;
  // std::min clips the last piece: 150 bytes would go as 64, 64 and 22.
  for (uint32_t at = 0; at < bytes; at += kPiece)
    GameMsg(259).Bytes(std::vector<uint8_t>(data + at, data + std::min(bytes, at + kPiece))).Send(conn);
  GameMsg(259).Bytes({}).Send(conn);
  GameMsg(257).U(1).U(playerAgent).Text("Aria").Send(conn);
  GameMsg(258).Send(conn);
  GameMsg(255).U(0).Send(conn);
  GameMsg(254).U(0).U(1).Send(conn);
  GameMsg(260).Send(conn);
  LogMsg(1, "Realm: scene of %u bytes and gadget sent", bytes);
}

void RealmCinematicOnMessage(RealmConn* conn, uint32_t id, const void*) {
  if (id != 97)
    return;
  LogMsg(1, "Realm: cinematic message 97: skip asked");
  // Without a connection the request is logged only.
  if (!conn)
    return;
  GameMsg(254).U(1).U(1).Send(conn);
  GameMsg(253).Send(conn);
}
