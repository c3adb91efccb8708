// The realm's account unlocks (see realmunlock.h).
#include "net/realm/realmunlock.h"

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "base/rtl/log.h"
#include "net/realm/realmgamemsg.h"
#include "net/realm/realmprogress.h"

namespace {

// Plays an unlock vendor for one connection: the chat line sends the hero, component and skill
// pages, and the client's messages 57 and 75 then buy from them. RealmUnlockRun empties the
// connection's set in s_unlocked before Run sends the lists, and RealmUnlockOnMessage passes
// requests to OnRequest or OnUnlockItem. Those check the id against the fixed tables, record it
// through Unlock and answer with Done or Refused. Lists sent later read the same set, so they show
// what has been unlocked since. Messages of other kinds are returned as not handled.
enum : uint32_t {
  KIND_HERO = 14, KIND_ITEM = 15, KIND_SKILL = 16, REASON_REFUSED = 10,
  REQUEST_KIND = 0xFF000000, HERO_REQUEST = 0x0E000000, TYPE_REQUEST = 0x0F000000, SKILL_REQUEST = 0x10000000,
  LIST_REQUEST = 0x10000000, REWARD_POINTS = 20000, ITEM_TYPE_COMPONENT = 8, COMPONENT_NAME = 37293,
  // The transaction with quantities (75): the items asked for.
  Q_ASKED = 104,
};

// A cost of 0 marks a component that counts as unlocked from the start: it is listed under its own
// id, and OnUnlockItem refuses to unlock it.
struct Component {
  uint32_t id, kind, profession, cost;
};
// The components by target type (kind 0: by profession; 11 any).
const Component kComponents[] = {
    {701, 0, 2, 1000}, {702, 0, 11, 1000}, {703, 0, 3, 1000}, {704, 0, 2, 0}, {711, 22, 11, 1000}, {712, 22, 11, 0},
};
constexpr uint32_t kReplacedBase = 800;  // the unlocked records' ids: 800 + the component's
const uint32_t     kHeroes[][2] = {{1, 1}, {2, 2}, {3, 3}};  // {hero, profession}; hero 1 unlocked
const uint32_t     kUnlockedSkills[] = {149}, kLockedSkills[] = {151, 152, 253};

std::mutex                                s_mutex;
// One set can hold all three sorts because their key ranges do not meet: hero 2 is 2, skill 151 is
// 0x10097 and component 701 is 0x202BD.
std::map<RealmConn*, std::set<uint32_t>>  s_unlocked;  // per connection: heroes, skills and components unlocked

// The message must reach at least four bytes past the offset, as no length is checked here. The
// copy avoids reading a word through a pointer that may not be aligned.
uint32_t Field(const void* msg, uint32_t offset) {
  uint32_t v;
  memcpy(&v, static_cast<const uint8_t*>(msg) + offset, 4);
  return v;
}
void Done(RealmConn* conn, uint32_t kind) {
  if (conn)
    GameMsg(203).U(kind).Send(conn);
}
void Refused(RealmConn* conn, uint32_t kind) {
  LogMsg(1, "Realm: unlock transaction %u refused", kind);
  if (conn)
    GameMsg(197).U(kind).U(REASON_REFUSED).Send(conn);
}
// Marks a key unlocked; false when it was already.
bool Unlock(RealmConn* conn, uint32_t key) {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_unlocked[conn].insert(key).second;
}
bool Unlocked(RealmConn* conn, uint32_t key) {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_unlocked[conn].count(key) != 0;
}
// Keys of the set: heroes as they are, skills + 0x10000, components + 0x20000.
constexpr uint32_t SKILL_KEY = 0x10000, ITEM_KEY = 0x20000;

// A component's record (352; its unlock cost as modifier 614, its kind as
// 603's argument) and profession (345).
void SendComponent(RealmConn* conn, uint32_t id, const Component& c, uint32_t cost) {
  // Each modifier has its number above bit 20 and its argument below. Component 711 (kind 22, cost
  // 1000) gives 0x25B01600 and 0x266003E8.
  const std::vector<uint32_t> mods = {603u << 20 | c.kind << 8, 614u << 20 | (cost & 0x3FFFF)};
  GameMsg m(352);
  m.U(id).U(0x10000 + 8).U(ITEM_TYPE_COMPONENT).U(0).U(0).U(0).U(0).U(0).U(10);
  m.U(COMPONENT_NAME).U(1).Units(RealmCodedTextId(COMPONENT_NAME)).StructWords((uint32_t)mods.size(), mods).Send(conn);
  GameMsg(345).U(id).U(c.profession).Send(conn);
}

void SendComponents(RealmConn* conn, uint32_t type) {
  std::vector<uint32_t> ids;
  for (const Component& c : kComponents) {
    if (c.kind != type)
      continue;
    const bool     unlocked = Unlocked(conn, ITEM_KEY + c.id);
    // An unlocked component keeps the id OnUnlockItem gave it, so 701 is listed as 1501 at no cost
    // when the page is asked for again.
    const uint32_t id       = unlocked ? kReplacedBase + c.id : c.id;
    SendComponent(conn, id, c, unlocked ? 0 : c.cost);
    ids.push_back(id);
  }
  LogMsg(1, "Realm: unlock components of type %u: %u", type, (uint32_t)ids.size());
  GameMsg(214).Words(ids).Send(conn);
  GameMsg(132).U(KIND_ITEM).Send(conn);
}

void SendSkills(RealmConn* conn, uint32_t profession) {
  std::vector<uint32_t> unlocked, locked;
  if (profession == 2) {
    unlocked.assign(std::begin(kUnlockedSkills), std::end(kUnlockedSkills));
    // Skills unlocked on this connection move to the first list, after 149. Another profession
    // leaves both lists empty, and they are still sent.
    for (uint32_t s : kLockedSkills)
      (Unlocked(conn, SKILL_KEY + s) ? unlocked : locked).push_back(s);
  }
  LogMsg(1, "Realm: unlock skills of profession %u: %u unlocked, %u locked", profession, (uint32_t)unlocked.size(),
         (uint32_t)locked.size());
  GameMsg(223).U(1).Words(unlocked).Send(conn);
  GameMsg(223).U(2).Words(locked).Send(conn);
  GameMsg(224).U(KIND_SKILL).Send(conn);
}

void Run(RealmConn* conn) {
  LogMsg(1, "Realm: unlocker %u offers heroes, items and skills", kRealmMerchant);
  // The standing's statistics with 20,000 reward points (stat 11).
  const uint32_t stats[15] = {1500, 2000, 5000, 1000, 3000, 500, 800, 0, 0, 5, 0, REWARD_POINTS, 9000, 8, 20};
  GameMsg        points(232);
  for (uint32_t v : stats)
    points.U(v);
  points.Send(conn);
  GameMsg(195).U(kRealmMerchant).Send(conn);
  for (uint32_t kind : {KIND_HERO, KIND_ITEM, KIND_SKILL})
    GameMsg(194).U(kind).U(0).Send(conn);
  // The hero list: {hero, profession, two appearance words, unlocked}.
  GameMsg heroes(119);
  heroes.U(0).Struct((uint32_t)(sizeof(kHeroes) / sizeof(kHeroes[0])));
  // Hero 1 is unlocked without an entry in the set; the others depend on it.
  for (const auto& h : kHeroes)
    heroes.Element().U(h[0]).U(h[1]).U(0).U(0).U(h[0] == 1 || Unlocked(conn, h[0]) ? 1 : 0);
  heroes.EndStruct().Send(conn);
  SendComponents(conn, 0);
  SendSkills(conn, 2);
}

void OnRequest(RealmConn* conn, uint32_t packed) {
  if ((packed & REQUEST_KIND) == HERO_REQUEST) {
    const uint32_t hero  = packed & ~REQUEST_KIND;
    bool           known = false;
    // Hero 1 is left out because it has no key in the set: Unlock would accept it as new.
    for (const auto& h : kHeroes)
      known |= h[0] == hero && hero != 1;
    // The table is tested first, so an unknown id never enters the set. Unlock returning false
    // means a repeated request, which is refused too.
    if (!known || !Unlock(conn, hero)) {
      Refused(conn, KIND_HERO);
      return;
    }
    LogMsg(1, "Realm: hero %u unlocked", hero);
    Done(conn, KIND_HERO);
  } else if ((packed & REQUEST_KIND) == TYPE_REQUEST) {
    // For example, 0x0F000016 asks for type 22 and brings 711 and 712; a type with no components
    // gets an empty list.
    SendComponents(conn, packed & 0xFFFFFF);
  } else if ((packed & 0xF0000000) == SKILL_REQUEST && (packed & 0xFFFF0000) != SKILL_REQUEST) {
    // (0x1000 | profession) << 16 asks for a profession's lists.
    SendSkills(conn, (packed >> 16) & 0xFF);
  } else if ((packed & 0xFFFF0000) == SKILL_REQUEST) {
    // Here the upper half is exactly 0x1000, so the low 16 bits are the skill: 0x10000097 is skill
    // 151.
    const uint32_t skill = packed & 0xFFFF;
    bool           locked = false;
    for (uint32_t s : kLockedSkills)
      locked |= s == skill;
    if (!locked || !Unlock(conn, SKILL_KEY + skill)) {
      Refused(conn, KIND_SKILL);
      return;
    }
    LogMsg(1, "Realm: skill %u unlocked", skill);
    if (conn)
      GameMsg(28).U(skill).U(0).Send(conn);
    Done(conn, KIND_SKILL);
  }
}

void OnUnlockItem(RealmConn* conn, const void* msg) {
  const uint32_t count = Field(msg, Q_ASKED), item = count ? Field(msg, Q_ASKED + 4) : 0;
  LogMsg(1, "Realm: unlock item 75 of kind 15: component %u", item);
  const Component* found = nullptr;
  // The cost test leaves out 704 and 712. Replacement ids such as 1501 are not in the table
  // either, so neither can be bought.
  for (const Component& c : kComponents)
    if (c.id == item && c.cost)
      found = &c;
  if (!found || !Unlock(conn, ITEM_KEY + item)) {
    Refused(conn, KIND_ITEM);
    return;
  }
  if (conn) {
    // The new record goes out before 205, which refers to it by its id.
    SendComponent(conn, kReplacedBase + item, *found, 0);
    GameMsg(205).U(item).U(kReplacedBase + item).Send(conn);
  }
  Done(conn, KIND_ITEM);
}

}  // namespace

bool RealmUnlockRun(RealmConn* conn, const std::string& text) {
  if (text != "unlocker")
    return false;
  {
    // The lock must end with this block: Run calls Unlocked, which takes the same mutex, and that
    // mutex cannot be locked twice by one thread.
    std::lock_guard<std::mutex> lock(s_mutex);
    s_unlocked[conn].clear();
  }
  Run(conn);
  return true;
}

bool RealmUnlockOnMessage(RealmConn* conn, uint32_t id, const void* msg) {
  if (id == 57) {
    const uint32_t packed = Field(msg, 4);
    const uint32_t kind   = packed & REQUEST_KIND;
    // A learn request such as 0x0A000008 is left for OnUnlock in the vendors' code, which is tried
    // after this function.
    if (kind != HERO_REQUEST && kind != TYPE_REQUEST && (packed & 0xF0000000) != SKILL_REQUEST)
      return false;  // the trainer's
    LogMsg(1, "Realm: unlock request 57: 0x%08X", packed);
    OnRequest(conn, packed);
    return true;
  }
  if (id == 75 && Field(msg, 4) == KIND_ITEM) {
    OnUnlockItem(conn, msg);
    return true;
  }
  return false;
}
