// The realm's chest world (realmchest.h).
#include "net/realm/realmchest.h"

#include <chrono>
#include <map>
#include <mutex>
#include <vector>

#include "base/rtl/log.h"
#include "gadgetitem.inc"
#include "net/realm/realmagent.h"
#include "net/realm/realmgamemsg.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Timeline {
  Clock::time_point openAt, pickUpAt;
  bool              opened = false;
  float             x = 0, y = 0;  // the chest's place
};
std::mutex                     s_mutex;
std::map<RealmConn*, Timeline> s_timelines;
uint32_t                       s_openMs = REALM_CHEST_OPEN_MS, s_pickUpMs = REALM_CHEST_PICKUP_MS;

constexpr uint32_t kPlayerAgent = 100, kNpcAgent = 101;
constexpr uint32_t kItemTypes[2] = {20, 0};
constexpr uint32_t kItemNames[2] = {37285, 37294};  // texts with wording: "Sword", "Shield"

}  // namespace

void RealmChestRunWorld(RealmConn* conn, float startX, float startY) {
  const bool  agents = RealmAgentEnabled();
  const float x = startX + 260.0f, y = startY - 110.0f;  // beside the player, in the first view
  // The chest's type: its model, selectable (flag 0x2), at its own scale.
  GameMsg(262).U(REALM_CHEST_TYPE).U(kGadgetChest).U(0x2).U(100).Text("Chest").Send(conn);
  if (agents)
    RealmAgentCreate(conn, REALM_CHEST_AGENT, REALM_CHEST_TYPE, 2, x, y, 0, 0);
  // The two items (the generated item model; names of item types), the
  // second reserved for the NPC.
  for (uint32_t i = 0; i < 2; ++i) {
    GameMsg m(352);
    m.U(REALM_CHEST_ITEMS[i]).U(kGadgetItem).U(kItemTypes[i]).U(0).U(0).U(0).U(0).U(0).U(10).U(0).U(1);
    m.Units(RealmCodedTextId(kItemNames[i])).StructWords(0, {}).Send(conn);
  }
  GameMsg(308).U(REALM_CHEST_ITEMS[1]).U(kNpcAgent).F(120.0f).Send(conn);
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    Timeline& t = s_timelines[conn];
    t          = Timeline{};
    t.x        = x;
    t.y        = y;
    t.openAt   = Clock::now() + std::chrono::milliseconds(s_openMs);
    t.pickUpAt = Clock::now() + std::chrono::milliseconds(s_pickUpMs);
  }
  LogMsg(1, "Realm: a chest with items %u and %u", REALM_CHEST_ITEMS[0], REALM_CHEST_ITEMS[1]);
}

void RealmChestSetDelays(uint32_t openMs, uint32_t pickUpMs) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_openMs   = openMs || pickUpMs ? openMs : REALM_CHEST_OPEN_MS;
  s_pickUpMs = openMs || pickUpMs ? pickUpMs : REALM_CHEST_PICKUP_MS;
}

void RealmChestPoll(RealmConn* conn) {
  bool  open = false, pickUp = false;
  float x = 0, y = 0;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    auto                        it = s_timelines.find(conn);
    if (it == s_timelines.end())
      return;
    const Clock::time_point now = Clock::now();
    open                        = !it->second.opened && now >= it->second.openAt;
    it->second.opened |= open;
    pickUp = now >= it->second.pickUpAt;
    x      = it->second.x;
    y      = it->second.y;
    if (pickUp)
      s_timelines.erase(it);
  }
  if (open && RealmAgentEnabled()) {
    // The items' agents come paired with the chest (they wait for it to
    // open), then it opens.
    for (uint32_t i = 0; i < 2; ++i)
      GameMsg(359).U(REALM_CHEST_ITEM_AGENTS[i]).U(REALM_CHEST_AGENT).Send(conn);
    for (uint32_t i = 0; i < 2; ++i)
      RealmAgentCreate(conn, REALM_CHEST_ITEM_AGENTS[i], REALM_CHEST_ITEMS[i], 4, x, y + (i ? 40.0f : -40.0f), 0,
                       0);
    GameMsg(276).U(REALM_CHEST_AGENT).U(1).Send(conn);
    LogMsg(1, "Realm: the chest opens");
  }
  if (!pickUp)
    return;
  // The player's agent picks up the first item, the NPC the second; their
  // agents go.
  const uint32_t pickers[2] = {kPlayerAgent, kNpcAgent};
  for (uint32_t i = 0; i < 2; ++i) {
    GameMsg(344).U(REALM_CHEST_ITEMS[i]).U(pickers[i]).Send(conn);
    if (RealmAgentEnabled())
      RealmAgentRemove(conn, REALM_CHEST_ITEM_AGENTS[i]);
  }
  LogMsg(1, "Realm: the chest's items picked up");
}

void RealmChestConnGone(RealmConn* conn) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_timelines.erase(conn);
}
