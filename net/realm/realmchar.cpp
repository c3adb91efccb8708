// The realm's answers to the character client's requests. Each game
// connection keeps the player's agent's attribute bases and points, its
// skill bar and the heroes in the party; the character preference block
// (67) is kept across connections and sent back (180) at the next login.
//   12, 13 (lower, raise)  -> 54 {agent, sequence}, 59 the attribute, 56 the points
//   14 (a template's set)  -> 58 every attribute set
//   90 (hot key)           -> 216; 91, 92, 93 (bar, swaps) -> 217
//   37, 68 (use a skill)   -> 227, 228 (2 s recharge), 225 (released), and
//                             229 when the recharge ends (a skill still
//                             recharging is only released)
// On a game map the bar starts with one skill on hot key 0 (217).
//   94 (creation)          -> 182 the profession asked for
//   49, 55 (talk) on the merchant -> its services (realmprogress.h)
//   19, 20 (AI mode, target) -> 97, 98; 28 (add) -> 114 once, then 113;
//   29 (kick)              -> 116 for the hero (every hero for HEROES)
//   86, 87 (display a title, none) -> 243 {player, the title's tier or 0}
#include "net/realm/realmchar.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "base/rtl/log.h"
#include "gadgetitem.inc"
#include "net/realm/realmchat.h"
#include "net/realm/realmgamemsg.h"
#include "net/realm/realmprogress.h"
#include "ov/char/chardata.h"

namespace {
constexpr uint32_t kAttribs      = 51;
constexpr uint32_t kHotKeys      = 8;
constexpr uint32_t kHeroes       = 38;  // HEROES: a kick of every hero
constexpr uint32_t kHeroAgent    = 200;  // hero h plays agent 200 + h
constexpr uint32_t kRechargeSecs = 2;
// The game map's skill: chapter 0, usable, no adrenaline, no effects.
constexpr uint32_t kGameMapSkill = 8;
// "!skills" puts a second one on hot key 1: chapter 0, no target, no adrenaline.
constexpr uint32_t kSecondSkill = 73;

using Clock = std::chrono::steady_clock;

struct HotKey {
  uint32_t          skill, copy;
  bool              recharging;
  Clock::time_point rechargeEnd;
};
struct CharState {
  uint32_t           agent = 0;
  uint32_t           base[kAttribs] = {};
  int32_t            points = (int32_t)kRealmCharAttribPoints;
  HotKey             bar[kHotKeys] = {};
  std::set<uint32_t> pool;    // heroes told (114)
  std::set<uint32_t> active;  // heroes in the party (113)
  bool               raise = false;  // the fight's agent raised at raiseAt
  Clock::time_point  raiseAt;
  bool               bundle = false;  // "!bundle" held by the player's agent
};

std::mutex                      s_mutex;
std::map<RealmConn*, CharState> s_states;
std::vector<uint8_t>            s_prefs;
bool                            s_hasPrefs;

uint32_t Field(const void* msg, uint32_t offset) {
  uint32_t v;
  memcpy(&v, static_cast<const uint8_t*>(msg) + offset, 4);
  return v;
}

HotKey* FindKey(CharState& s, uint32_t skill, uint32_t copy) {
  for (HotKey& k : s.bar)
    if (k.skill == skill && k.copy == copy)
      return &k;
  return nullptr;
}

void UseSkill(RealmConn* conn, CharState& s, uint32_t skill, uint32_t copy) {
  HotKey* k = FindKey(s, skill, copy);
  if (k && k->recharging) {
    GameMsg(225).U(s.agent).U(skill).U(copy).Send(conn);
    LogMsg(1, "Realm: skill %u (copy %u) still recharging", skill, copy);
    return;
  }
  GameMsg(227).U(s.agent).U(skill).U(copy).Send(conn);
  GameMsg(228).U(s.agent).U(skill).U(copy).U(kRechargeSecs).Send(conn);
  GameMsg(225).U(s.agent).U(skill).U(copy).Send(conn);
  if (k) {
    k->recharging  = true;
    k->rechargeEnd = Clock::now() + std::chrono::seconds(kRechargeSecs);
  }
  LogMsg(1, "Realm: skill %u (copy %u) used", skill, copy);
}

void SendBar(RealmConn* conn, const CharState& s) {
  std::vector<uint32_t> skills, copies;
  for (const HotKey& k : s.bar) {
    skills.push_back(k.skill);
    copies.push_back(k.copy);
  }
  GameMsg(217).U(s.agent).Words(skills).Words(copies).U(0).Send(conn);
}

// Raise (+1) or lower (-1) one attribute by the rules of the points table.
void ChangeAttrib(RealmConn* conn, CharState& s, uint32_t sequence, uint32_t attrib, int delta) {
  GameMsg(54).U(s.agent).U(sequence).Send(conn);
  if (attrib >= kAttribs) {
    LogMsg(1, "Realm: attribute %u out of range", attrib);
    return;
  }
  uint32_t& base = s.base[attrib];
  if (delta > 0 && CharDataGetAttribCost(base) >= 0 && CharDataGetAttribCost(base) <= s.points) {
    s.points -= CharDataGetAttribCost(base);
    ++base;
  } else if (delta < 0 && base > 0) {
    --base;
    s.points += CharDataGetAttribCost(base);
  }
  GameMsg(59).U(s.agent).U(attrib).U(base).U(base).Send(conn);
  GameMsg(56).U(s.agent).U((uint32_t)s.points).Send(conn);
}

void SetAttribs(RealmConn* conn, CharState& s, const void* msg) {
  const uint32_t n1 = std::min(Field(msg, 8), 16u);
  const uint32_t n2 = std::min(Field(msg, 12 + 16 * 4), 16u);
  for (uint32_t i = 0; i < std::min(n1, n2); ++i) {
    const uint32_t attrib = Field(msg, 12 + 4 * i), value = Field(msg, 12 + 16 * 4 + 4 + 4 * i);
    if (attrib < kAttribs)
      s.base[attrib] = std::min(value, 12u);
  }
  std::vector<uint32_t> ids, bases, values;
  for (uint32_t a = 0; a < kAttribs && ids.size() < 16; ++a)
    if (s.base[a]) {
      ids.push_back(a);
      bases.push_back(s.base[a]);
    }
  values = bases;
  std::vector<uint32_t> words = ids;
  words.insert(words.end(), bases.begin(), bases.end());
  words.insert(words.end(), values.begin(), values.end());
  GameMsg(58).U(s.agent).Words(words).Send(conn);
}

void OnBar(RealmConn* conn, CharState& s, uint32_t id, const void* msg) {
  if (Field(msg, 4) != s.agent)
    return;
  switch (id) {
    case 90: {
      const uint32_t key = Field(msg, 8);
      if (key >= kHotKeys)
        return;
      s.bar[key] = {Field(msg, 12), Field(msg, 16), false, {}};
      GameMsg(216).U(s.agent).U(key).U(s.bar[key].skill & 0xFFFF).U(s.bar[key].copy).Send(conn);
      return;
    }
    case 91: {
      const uint32_t count = std::min(Field(msg, 8), kHotKeys);
      for (uint32_t i = 0; i < kHotKeys; ++i) {
        const uint32_t skill = i < count ? Field(msg, 12 + 4 * i) : 0;
        uint32_t       copy  = 0;
        for (uint32_t j = 0; j < i; ++j)
          copy += s.bar[j].skill == skill;
        s.bar[i] = {skill, skill ? copy : 0, false, {}};
      }
      break;
    }
    case 92: {
      HotKey* a = FindKey(s, Field(msg, 8), Field(msg, 12));
      HotKey* b = FindKey(s, Field(msg, 16), Field(msg, 20));
      if (a && b)
        std::swap(*a, *b);
      break;
    }
    case 93: {
      HotKey*        a  = FindKey(s, Field(msg, 8), Field(msg, 12));
      const uint32_t to = Field(msg, 16);
      if (a && to < kHotKeys)
        std::swap(*a, s.bar[to]);
      break;
    }
  }
  SendBar(conn, s);
}

void OnHero(RealmConn* conn, CharState& s, uint32_t id, const void* msg) {
  const uint32_t v = Field(msg, 4);
  switch (id) {
    case 19: GameMsg(97).U(v).U(Field(msg, 8)).Send(conn); return;
    case 20: GameMsg(98).U(v).U(Field(msg, 8)).Send(conn); return;
    case 28:
      LogMsg(1, "Realm: hero %u added", v);
      if (v == 0 || v >= kHeroes || s.active.count(v))
        return;
      if (s.pool.insert(v).second)
        GameMsg(114).U(v).U(1).U(0).U(0).U(0).U(0).U(0).U(0).Send(conn);
      s.active.insert(v);
      GameMsg(113).U(v).U(kHeroAgent + v).U(0).U(0).Send(conn);
      return;
    case 29: {
      LogMsg(1, "Realm: hero %u dismissed%s", v, v == kHeroes ? " (all)" : "");
      std::vector<uint32_t> gone;
      for (uint32_t h : s.active)
        if (v == kHeroes || h == v)
          gone.push_back(h);
      for (uint32_t h : gone) {
        s.active.erase(h);
        GameMsg(116).U(kHeroAgent + h).Send(conn);
      }
      return;
    }
  }
}
}  // namespace

void RealmCharRunWorld(RealmConn* conn, uint32_t agent, bool gameMap) {
  std::vector<uint8_t> prefs;
  bool                 hasPrefs;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    CharState& s = s_states[conn] = CharState{};
    s.agent                       = agent;
    prefs                         = s_prefs;
    hasPrefs                      = s_hasPrefs;
    if (gameMap) {
      s.bar[0].skill = kGameMapSkill;
      SendBar(conn, s);
    }
  }
  if (hasPrefs) {
    GameMsg(180).Bytes(prefs).Send(conn);
    LogMsg(1, "Realm: character preferences of %u bytes sent back", (uint32_t)prefs.size());
  }
}

void RealmCharTakeSecondary(RealmConn* conn, uint32_t primary, uint32_t profession, uint32_t attrib) {
  std::lock_guard<std::mutex> lock(s_mutex);
  auto                        it = s_states.find(conn);
  if (it == s_states.end() || attrib >= kAttribs)
    return;
  CharState& s = it->second;
  GameMsg(182).U(s.agent).U(primary).U(profession).U(1).Send(conn);
  s.base[attrib] = std::max(s.base[attrib], 1u);
  std::vector<uint32_t> ids, bases;
  for (uint32_t a = 0; a < kAttribs && ids.size() < 16; ++a)
    if (s.base[a]) {
      ids.push_back(a);
      bases.push_back(s.base[a]);
    }
  std::vector<uint32_t> words = ids;
  words.insert(words.end(), bases.begin(), bases.end());
  words.insert(words.end(), bases.begin(), bases.end());
  GameMsg(58).U(s.agent).Words(words).Send(conn);
  LogMsg(1, "Realm: agent %u takes secondary profession %u with attribute %u", s.agent, profession, attrib);
}

void RealmCharOnMessage(RealmConn* conn, uint32_t agent, uint32_t id, const void* msg) {
  if (id == 67) {
    const uint32_t count = std::min(Field(msg, 4), 256u);
    std::lock_guard<std::mutex> lock(s_mutex);
    s_prefs.assign(static_cast<const uint8_t*>(msg) + 8, static_cast<const uint8_t*>(msg) + 8 + count);
    s_hasPrefs = true;
    LogMsg(1, "Realm: character preferences of %u bytes kept", count);
    return;
  }
  if (id == 33 || id == 36 || id == 49 || id == 55 || id == 61 || id == 79) {
    // Announcements and world actions on an agent: {agent or kind, ...}.
    LogMsg(1, "Realm: character message %u: %u %u", id, Field(msg, 4), id == 49 ? 0u : Field(msg, 8));
    // Talking to the merchant (world actions 1 and 2) opens its services.
    if (conn && (id == 49 || id == 55) && Field(msg, 4) == kRealmMerchant)
      RealmProgressRunMerchant(conn);
    return;
  }
  if (id == 44) {
    LogMsg(1, "Realm: character message 44: drop the held bundle");
    bool held = false;
    if (conn) {
      std::lock_guard<std::mutex> lock(s_mutex);
      held = std::exchange(s_states[conn].bundle, false);
    }
    if (held)
      GameMsg(110).U(100).U(0).U(0).Send(conn);
    return;
  }
  if (id == 63) {
    // A template's secondary profession {agent, profession}: logged.
    LogMsg(1, "Realm: character message 63: agent %u takes secondary profession %u", Field(msg, 4), Field(msg, 8));
    return;
  }
  if (id == 86 || id == 87) {
    const uint32_t title = id == 86 ? Field(msg, 4) : 0;
    if (id == 86)
      LogMsg(1, "Realm: character message 86: display title %u", title);
    else
      LogMsg(1, "Realm: character message 87: display no title");
    if (conn)
      GameMsg(243).U(kStandingPlayer).U(title == kStandingTitle ? kStandingTier : 0).Send(conn);
    return;
  }
  if (!conn)
    return;
  if (id == 48) {
    // A weapon set switch {set}: sets 0 to 2 become the active set (327
    // {inventory, set}); set 3, which holds nothing, is refused (315 {3, set}).
    const uint32_t set = Field(msg, 4);
    if (set < 3)
      GameMsg(327).U(agent).U(set).Send(conn);
    else
      GameMsg(315).U(3).U(set).Send(conn);
    LogMsg(1, "Realm: weapon set %u %s", set, set < 3 ? "made active" : "refused");
    return;
  }
  if (id == 83) {
    // A new look {appearance word}: the player's agent takes it (153).
    const uint32_t word = Field(msg, 4);
    LogMsg(1, "Realm: character message 83: appearance 0x%x", word);
    GameMsg(153).U(agent).U(word).Send(conn);
    return;
  }
  if (id == 84) {
    // A mercenary's look {hero, chatter + 1, or 0 to clear}.
    LogMsg(1, "Realm: character message 84: hero %u chatter %u", Field(msg, 4), Field(msg, 8));
    return;
  }
  if (id == 94) {
    const uint32_t chapter = Field(msg, 4), profession = Field(msg, 8);
    LogMsg(1, "Realm: profession %u asked in chapter %u", profession, chapter);
    GameMsg(182).U(agent).U(profession).U(0).U(chapter == 0).Send(conn);
    return;
  }
  std::lock_guard<std::mutex> lock(s_mutex);
  auto                        it = s_states.find(conn);
  if (it == s_states.end())
    return;
  CharState& s = it->second;
  switch (id) {
    case 12:
    case 13:
      LogMsg(1, "Realm: attribute %u %s asked for agent %u", Field(msg, 12), id == 13 ? "raise" : "lower",
             Field(msg, 4));
      if (Field(msg, 4) == s.agent)
        ChangeAttrib(conn, s, Field(msg, 8), Field(msg, 12), id == 13 ? 1 : -1);
      return;
    case 14:
      LogMsg(1, "Realm: character message 14: %u attributes for agent %u", Field(msg, 8), Field(msg, 4));
      if (Field(msg, 4) == s.agent)
        SetAttribs(conn, s, msg);
      return;
    case 37:
    case 68: UseSkill(conn, s, Field(msg, 4) & 0xFFFF, Field(msg, 8)); return;
    case 91:
      LogMsg(1, "Realm: character message 91: a skill bar of %u for agent %u", Field(msg, 8), Field(msg, 4));
      OnBar(conn, s, id, msg);
      return;
    case 90:
    case 92:
    case 93: OnBar(conn, s, id, msg); return;
    case 19:
    case 20:
    case 28:
    case 29: OnHero(conn, s, id, msg); return;
  }
}

namespace {
void Raise(RealmConn* conn) {
  GameMsg(239).U(100).U(0).Send(conn);
  GameMsg(161).U(34).U(100).F(1.0f).Send(conn);
  LogMsg(1, "Realm: agent 100 raised");
}
}  // namespace

void RealmCharRaiseFighter(RealmConn* conn) {
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_states[conn].raise = false;
  }
  Raise(conn);
}

void RealmCharPoll(RealmConn* conn) {
  std::lock_guard<std::mutex> lock(s_mutex);
  auto                        it = s_states.find(conn);
  if (it == s_states.end())
    return;
  const Clock::time_point now = Clock::now();
  if (it->second.raise && now >= it->second.raiseAt) {
    it->second.raise = false;
    Raise(conn);
  }
  for (HotKey& k : it->second.bar)
    if (k.recharging && now >= k.rechargeEnd) {
      k.recharging = false;
      GameMsg(229).U(it->second.agent).U(k.skill).U(k.copy).Send(conn);
      LogMsg(1, "Realm: skill %u (copy %u) recharged", k.skill, k.copy);
    }
}

void RealmCharConnGone(RealmConn* conn) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_states.erase(conn);
}

void RealmCharReset() {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_prefs.clear();
  s_hasPrefs = false;
}

void RealmCharRunStanding(RealmConn* conn) {
  // Experience 1,500; faction points available and earned (1 and 2, 3 and
  // 4, 5 and 6, 11 and 12); level 5 (9); 8 of 20 skills (13, 14).
  const uint32_t stats[15] = {1500, 2000, 5000, 1000, 3000, 500, 800, 0, 0, 5, 0, 3000, 9000, 8, 20};
  GameMsg        m(232);
  for (uint32_t v : stats)
    m.U(v);
  m.Send(conn);
  const uint32_t caps[4] = {10000, 10000, 10000, 5000};
  for (uint32_t f = 0; f < 4; ++f)
    GameMsg(233 + f).U(caps[f]).Send(conn);
  // Three numbered tiers, then the title: 150 points of 300, tier 1 from
  // 100, shown from tier 1; and a title at its top tier.
  // The tiers' names are texts of the string files (27534 to 27536).
  for (uint32_t t = 0; t < 3; ++t)
    GameMsg(242).U(kStandingTier + t).U(0).U(t + 1).Units({(uint16_t)(0x100 + 27534 + t)}).Send(conn);
  GameMsg(245)
      .U(kStandingTitle)
      .U(0).U(150).U(kStandingTier).U(100).U(kStandingTier + 1).U(300).U(0).U(kStandingTier)
      .Units({0x100 + 27537})
      .Units({0x100 + 27538})
      .Send(conn);
  GameMsg(245)
      .U(kStandingTitle + 1)
      .U(0).U(5000).U(kStandingTier + 2).U(1000).U(kStandingTier + 2).U(0xFFFFFFFF).U(0).U(kStandingTier)
      .Units({0x100 + 27537})
      .Units({0x100 + 27538})
      .Send(conn);
  LogMsg(1, "Realm: standing sent (statistics, faction caps, titles %u and %u)", kStandingTitle, kStandingTitle + 1);
}

void RealmCharRunFeats(RealmConn* conn) {
  GameMsg(130).U(100).U(2).U(kFeatSet).Send(conn);
  LogMsg(1, "Realm: the feats of set %u shown", kFeatSet);
}

void RealmCharOnFeats(RealmConn* conn, uint32_t board, uint32_t group) {
  LogMsg(1, "Realm: feats of set %u page %u asked", board, group);
  if (!conn || group > 1)
    return;
  // The mission client keeps a page's entries at the place word 3 gives
  // (the level to the board): places 0 to n - 1. Page 0: medals 0 to 2 and
  // the ranks of levels 3 to 5, the first with a detail of three names;
  // page 1: two entries.
  struct Feat {
    uint32_t level, number;
    const char* name;
    uint32_t names;
  };
  static const Feat kPage0[] = {{0, 1, "First", 3}, {1, 12, "Second", 0}, {2, 40, "Third", 0},
                                {3, 52, "Fourth", 0}, {4, 60, "Fifth", 0}, {5, 77, "Sixth", 0}};
  static const Feat kPage1[] = {{0, 2, "Ogres", 0}, {1, 9, "Wolves", 0}};
  static const char* kNames[] = {"Ann", "Bob", "Cy"};
  const Feat* feats = group ? kPage1 : kPage0;
  const uint32_t count = group ? 2 : 6;
  for (uint32_t i = 0; i < count; ++i) {
    GameMsg m(401);
    m.U(board).U(feats[i].names ? 1 : 0).U(group).U(feats[i].level).U(feats[i].number).Units(
        RealmChatCoded(feats[i].name));
    m.Struct(feats[i].names);
    for (uint32_t k = 0; k < feats[i].names; ++k)
      m.Element().Text(kNames[k]);
    m.EndStruct().Send(conn);
  }
  GameMsg(402).U(board).U(group).Send(conn);
}

void RealmCharRunFight(RealmConn* conn, bool raise) {
  const uint32_t player = 100, npc = 101;
  LogMsg(1, "Realm: the NPC %u fights agent %u", npc, player);
  GameMsg(158).U(42).U(player).U(500).Send(conn);
  // The first hit as a health change with its number (kind 55, which shows
  // the damage ghost on the player), the others as damage (16).
  bool first = true;
  for (float amount : {-0.3f, -0.3f, -0.4f}) {
    GameMsg(159).U(4).U(npc).U(player).U(0).Send(conn);
    GameMsg(158).U(10).U(player).U(0).Send(conn);
    GameMsg(162).U(first ? 55 : 16).U(player).U(npc).F(amount).Send(conn);
    first = false;
  }
  GameMsg(239).U(player).U(0x10).Send(conn);
  if (!raise)
    return;
  std::lock_guard<std::mutex> lock(s_mutex);
  CharState&                  s = s_states[conn];
  s.raise                       = true;
  s.raiseAt                     = Clock::now() + std::chrono::milliseconds(kFightRaiseMs);
}

void RealmCharRunNpcPage(RealmConn* conn) {
  // The walking NPC's page (127, 128) and its answers (125 {type, text, id,
  // extra}): two to choose, a closing button.
  const uint32_t npc = 101;
  GameMsg(127).Units(RealmChatCoded("Welcome to the outpost, traveller.")).Send(conn);
  GameMsg(128).U(npc).Send(conn);
  GameMsg(125).U(1).Units(RealmChatCoded("Tell me about this place.")).U(0x101).U(0).Send(conn);
  GameMsg(125).U(4).Units(RealmChatCoded("I seek work.")).U(0x102).U(0).Send(conn);
  GameMsg(125).U(12).Units(RealmChatCoded("Farewell")).U(128).U(0).Send(conn);
  LogMsg(1, "Realm: the page of NPC %u sent", npc);
}

void RealmCharRunSkills(RealmConn* conn) {
  std::lock_guard<std::mutex> lock(s_mutex);
  auto                        it = s_states.find(conn);
  if (it == s_states.end())
    return;
  it->second.bar[1] = {kSecondSkill, 0, false, {}};
  SendBar(conn, it->second);
  LogMsg(1, "Realm: skill %u on hot key 1", kSecondSkill);
}

void RealmCharRunBundle(RealmConn* conn) {
  LogMsg(1, "Realm: agent 100 holds bundle %u", kBundleItem);
  GameMsg m(352);
  m.U(kBundleItem).U(kGadgetItem).U(6).U(0).U(0).U(0).U(0).U(0).U(10).U(0).U(1);
  m.Units(RealmCodedTextId(37285)).StructWords(0, {}).Send(conn);
  GameMsg(110).U(100).U(0).U(kBundleItem).Send(conn);
  std::lock_guard<std::mutex> lock(s_mutex);
  s_states[conn].bundle = true;
}

void RealmCharRunSkirmish(RealmConn* conn) {
  const uint32_t player = 100, npc = 101, playerId = 1;
  LogMsg(1, "Realm: skirmish of agents %u and %u", player, npc);
  // Agent values: the player's pool maxima and health, a value of the NPC,
  // one the player causes on it, the player's pool rates.
  GameMsg(158).U(41).U(player).U(200).Send(conn);
  GameMsg(158).U(42).U(player).U(50).Send(conn);
  GameMsg(161).U(33).U(player).F(0.5f).Send(conn);
  GameMsg(158).U(11).U(npc).U(300).Send(conn);
  GameMsg(159).U(38).U(npc).U(player).U(7).Send(conn);
  GameMsg(156).U(player).F(2.0f).F(1.0f).Send(conn);
  // Effects: a timed one on the NPC, extended; one the player upholds on
  // it; both removed.
  GameMsg(65).U(npc).U(5).U(1).U(11).F(30.0f).Send(conn);
  GameMsg(66).U(npc).U(2).U(11).F(45.0f).Send(conn);
  GameMsg(62).U(npc).U(player).U(6).U(1).U(12).Send(conn);
  GameMsg(64).U(npc).U(player).U(6).U(1).U(12).Send(conn);
  GameMsg(67).U(npc).U(11).Send(conn);
  GameMsg(63).U(player).U(12).Send(conn);
  GameMsg(67).U(npc).U(12).Send(conn);
  // Equipment: one slot of the NPC, the player's hands emptied, the NPC's
  // nine slots with one item.
  GameMsg(110).U(npc).U(2).U(900).Send(conn);
  GameMsg(108).U(player).U(0).U(0).Send(conn);
  GameMsg(109).U(npc).U(0).U(0).U(0).U(0).U(901).U(0).U(0).U(0).U(0).Send(conn);
  // Chat lines from fragments: local, named, a whisper with nothing
  // pending (no line), a player's line.
  GameMsg(92).Units(RealmChatCoded("Hold the gate")).Send(conn);
  GameMsg(93).U(playerId).U(3).Send(conn);
  GameMsg(92).Units(RealmChatCoded("To arms")).Send(conn);
  GameMsg(94).U(npc).U(5).Units(RealmChatCoded("Ox")).Send(conn);  // the name, a coded text
  GameMsg(95).U(14).Text("Bram").Text("").Send(conn);
  GameMsg(92).Units(RealmChatCoded("Well met")).Send(conn);
  GameMsg(96).U(playerId).U(4).Send(conn);
  // Dialogue, hints (the second in the client's own range), a point sound.
  GameMsg(127).Units(RealmChatCoded("Halt, traveller")).Send(conn);
  GameMsg(128).U(npc).Send(conn);
  GameMsg(121).U(7).Units(RealmChatCoded("Hi")).U(5).U(1).U(2).Send(conn);
  GameMsg(121).U(0x10000007).Units(RealmChatCoded("No")).U(5).U(1).U(2).Send(conn);
  GameMsg(122).U(7).Send(conn);
  GameMsg(167).F2(0.0f, 0.0f).U(0).U(0x10001).Send(conn);
  GameMsg(164).U(npc).Units(RealmChatCoded("Done")).Send(conn);
}

void RealmCharRunHeroPool(RealmConn* conn) {
  // {hero, level, primary, secondary, name}; hero 9 has no profession.
  static const struct {
    uint32_t    hero, level, primary, secondary;
    const char* name;
  } kPool[] = {
      {1, 20, 2, 0, "Realm Ranger"}, {3, 15, 1, 5, "Realm Guard"}, {5, 10, 6, 0, "Realm Mage"},
      {7, 20, 4, 2, "Realm Healer"}, {9, 5, 0, 0, "Realm Squire"},
  };
  std::lock_guard<std::mutex> lock(s_mutex);
  CharState&                  s = s_states[conn];
  for (const auto& h : kPool) {
    if (!s.pool.insert(h.hero).second)
      continue;
    GameMsg m(115);
    m.U(h.hero).U(h.level).U(h.primary).U(h.secondary).U(0).U(0).U(0).U(0);
    for (int i = 0; i < 10; ++i)
      m.U(0);
    m.U(1).Text(h.name).Send(conn);
  }
  LogMsg(1, "Realm: hero pool sent");
}
