// The realm's quest, exploration and score scripts and its merchant.
#include "net/realm/realmprogress.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "base/rtl/log.h"
#include "net/realm/realmchat.h"
#include "net/realm/realmgamemsg.h"
#include "net/realm/realmitem.h"
#include "explore_world.inc"

namespace {
constexpr uint32_t kQuest = 5, kMarker = 7, kMission = 3, kMap = 2;

uint32_t Field(const void* msg, uint32_t offset) {
  uint32_t v;
  memcpy(&v, static_cast<const uint8_t*>(msg) + offset, 4);
  return v;
}
// A counted array of words at the offset (its count first), at most 16.
std::vector<uint32_t> Items(const void* msg, uint32_t offset) {
  const uint32_t        count = std::min(Field(msg, offset), 16u);
  std::vector<uint32_t> items;
  for (uint32_t i = 0; i < count; ++i)
    items.push_back(Field(msg, offset + 4 + 4 * i));
  return items;
}
// The quest log's script: quests of the mission group (0x10), group 1
// (0x20), group 2 (0x40) and categories, a guide quest (0x04) and one that
// cannot be abandoned (0x08). Names, categories and the location are coded
// texts of at most eight units (four characters as literals).
struct LogQuest {
  uint32_t    id, flags;
  const char *name, *category;
};
constexpr uint32_t kLogCaravan = 42;
constexpr LogQuest kLogQuests[] = {
    {41, 0x04, "Drum", "Camp"}, {kLogCaravan, 0x00, "Cart", "Road"}, {43, 0x20, "Arms", "Road"},
    {44, 0x40, "Wolf", "Hunt"}, {45, 0x08, "Keep", "Road"},          {46, 0x10, "Gate", "Road"},
};
// A quest's long texts (75): its description and objectives.
void QuestTexts(RealmConn* conn, uint32_t quest) {
  GameMsg(75).U(quest).Units(RealmChatCoded("A caravan bound for the outpost never arrived."))
      .Units(RealmChatCoded("{sc}Speak to the quartermaster.{s}Find the caravan.{s}Bring back its ledger."))
      .Send(conn);
}
constexpr uint32_t kBuy = 1, kSell = 11, kRefusedBuy = 3, kReasonRefused = 8;
// Offsets of the quantity form (75): given items at 12, their quantities at
// 80; the gold asked at 100, the items asked at 104, their quantities at 172.
constexpr uint32_t kGivenQuantities = 80, kGoldAsked = 100, kAsked = 104, kAskedQuantities = 172;
// The form without quantities (72), every item given whole: the gold asked at 80.
constexpr uint32_t kWholeGoldAsked = 80;

std::mutex                    s_mutex;
std::map<RealmConn*, uint32_t> s_buys;

// The i-th byte of a counted byte array at the offset.
uint32_t QuantityAt(const void* msg, uint32_t offset, uint32_t i) {
  return Field(msg, offset) > i ? static_cast<const uint8_t*>(msg)[offset + 4 + i] : 0;
}

// A purchase or sale of the merchant: done (203), or the third purchase
// refused with reason 8 (197); every one logged. A sale of whole stacks
// comes without quantities (72, `whole`).
void OnMerchantDeal(RealmConn* conn, uint32_t kind, const void* msg, bool whole = false) {
  bool done = true;
  if (kind == kBuy) {
    const std::vector<uint32_t> asked = Items(msg, kAsked);
    const uint32_t              gold  = Field(msg, 8);
    uint32_t                    nth   = 0;
    {
      std::lock_guard<std::mutex> lock(s_mutex);
      nth = ++s_buys[conn];
    }
    const uint32_t quantity = asked.empty() ? 0 : QuantityAt(msg, kAskedQuantities, 0);
    LogMsg(1, "Realm: merchant purchase %u: item %u, quantity %u, for %u gold", nth, asked.empty() ? 0 : asked[0],
           quantity, gold);
    if (nth == kRefusedBuy) {
      done = false;
    } else if (conn) {
      done = asked.size() == 1 && RealmItemBuy(conn, asked[0], quantity, gold);
    }
  } else {
    const std::vector<uint32_t> given = Items(msg, 12);
    const uint32_t              gold  = Field(msg, whole ? kWholeGoldAsked : kGoldAsked);
    const uint32_t              quantity = given.empty() ? 0
                                           : whole       ? RealmItemHeld(conn, given[0])
                                                         : QuantityAt(msg, kGivenQuantities, 0);
    LogMsg(1, "Realm: merchant sale: item %u, quantity %u, for %u gold", given.empty() ? 0 : given[0], quantity, gold);
    if (conn)
      done = given.size() == 1 && RealmItemSell(conn, given[0], quantity, gold);
  }
  if (!done)
    LogMsg(1, "Realm: merchant transaction %u refused, reason %u", kind, kReasonRefused);
  if (!conn)
    return;
  if (done)
    GameMsg(203).U(kind).Send(conn);
  else
    GameMsg(197).U(kind).U(kReasonRefused).Send(conn);
}
}  // namespace

void RealmProgressRunMerchant(RealmConn* conn) {
  std::vector<uint32_t> goods;
  RealmItemSendGoods(conn, &goods);
  float    factor = 1.5f;
  uint32_t bits;
  memcpy(&bits, &factor, 4);
  LogMsg(1, "Realm: merchant %u offers buy (factor 1.5, %u items) and sell", kRealmMerchant, (uint32_t)goods.size());
  GameMsg(195).U(kRealmMerchant).Send(conn);
  GameMsg(214).Words(goods).Send(conn);
  GameMsg(201).U(kBuy).U(bits).Send(conn);
  GameMsg(194).U(kSell).U(0).Send(conn);
}

void RealmProgressRunQuest(RealmConn* conn) {
  LogMsg(1, "Realm: quest %u offered, activated, moved and finished", kQuest);
  // The quest's name, description and location are coded texts.
  GameMsg(79).U(kQuest).U(0).Units(RealmChatCoded("Seek")).Units(RealmChatCoded("the")).Units(RealmChatCoded("gate"))
      .U(2).Send(conn);
  GameMsg(82).U(kQuest).F2(10.0f, 20.0f).U(0).U(kMap).Send(conn);
  GameMsg(140).U(kMarker).F2(5.0f, 6.0f).U(0).U(1).U(2).U(3).Text("Gate").Send(conn);
  GameMsg(76).U(kQuest).F2(30.0f, 40.0f).U(0).U(kMap).Send(conn);
  GameMsg(142).U(kMarker).U(4).Send(conn);
  GameMsg(147).Words({0x8}).Words({}).Words({}).Words({}).Words({0x8}).Send(conn);
  GameMsg(148).U(kMission).U(3).Send(conn);
  GameMsg(152).U(kMission + 1).U(1).Send(conn);
  GameMsg(73).U(kQuest).Send(conn);
  GameMsg(141).U(kMarker).Send(conn);
}

void RealmProgressRunQuestLog(RealmConn* conn) {
  LogMsg(1, "Realm: quest log of %u quests and two objectives", (uint32_t)(sizeof(kLogQuests) / sizeof(kLogQuests[0])));
  for (const LogQuest& q : kLogQuests)
    GameMsg(79).U(q.id).U(q.flags).Units(RealmChatCoded(q.name)).Units(RealmChatCoded(q.category))
        .Units(RealmChatCoded("Pass")).U(877).Send(conn);
  QuestTexts(conn, kLogCaravan);
  GameMsg(186).U(1).U(1).Units(RealmChatCoded("Hold the gate until the bell.")).Send(conn);
  GameMsg(186).U(2).U(1).Units(RealmChatCoded("Keep the gatekeeper alive.")).Send(conn);
  GameMsg(187).U(2).Send(conn);
  // The caravan quest active, its marker known.
  GameMsg(82).U(kLogCaravan).F2(10.0f, 20.0f).U(0).U(kMap).Send(conn);
}

namespace {
// A growing score series: the slices sent and when the next is due.
struct Growth {
  uint32_t                              slices;
  std::chrono::steady_clock::time_point next;
};
std::map<RealmConn*, Growth> s_growth;

// The six words of a slice: team 1 climbing, team 2 swinging, three score
// types each.
void SliceWords(uint32_t slice, uint32_t out[6]) {
  const uint32_t a = 20 + slice * 200 / (kRealmScoreSlices + 100) % 220;
  const uint32_t b = (uint32_t)(120 + 60 * std::sin(slice / 24.0));
  const uint32_t t[2] = {a, b};
  for (uint32_t k = 0; k < 2; ++k) {
    out[3 * k]     = t[k];
    out[3 * k + 1] = t[k] / 2;
    out[3 * k + 2] = 255 - t[k];
  }
}
}  // namespace

void RealmProgressRunScoreGrowth(RealmConn* conn) {
  LogMsg(1, "Realm: score series of teams 1 and 2, %u slices, growing each second", kRealmScoreSlices);
  // Team 1's slices, then team 2's, at most 64 words a message.
  std::vector<uint32_t> words;
  for (uint32_t team = 0; team < 2; ++team)
    for (uint32_t i = 0; i < kRealmScoreSlices; ++i) {
      uint32_t w[6];
      SliceWords(i, w);
      words.insert(words.end(), w + 3 * team, w + 3 * team + 3);
    }
  for (size_t at = 0; at < words.size(); at += 63)
    GameMsg(190).Words(std::vector<uint32_t>(words.begin() + (ptrdiff_t)at,
                                             words.begin() + (ptrdiff_t)std::min(words.size(), at + 63)))
        .Send(conn);
  GameMsg(192).U(kRealmScoreSlices).U(0x6).Send(conn);
  std::lock_guard<std::mutex> lock(s_mutex);
  s_growth[conn] = Growth{kRealmScoreSlices, std::chrono::steady_clock::now() + std::chrono::seconds(1)};
}

void RealmProgressPoll(RealmConn* conn) {
  std::lock_guard<std::mutex> lock(s_mutex);
  auto                        it = s_growth.find(conn);
  if (it == s_growth.end() || std::chrono::steady_clock::now() < it->second.next)
    return;
  uint32_t w[6];
  SliceWords(it->second.slices, w);
  GameMsg(190).Words(std::vector<uint32_t>(w, w + 6)).Send(conn);
  GameMsg(193).U(it->second.slices).U(0x6).Send(conn);
  ++it->second.slices;
  it->second.next += std::chrono::seconds(1);
}

void RealmProgressConnGone(RealmConn* conn) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_growth.erase(conn);
}

void RealmProgressRunObjectives(RealmConn* conn) {
  LogMsg(1, "Realm: mission objective 1 changed and completed, objective 3 added");
  GameMsg(188).U(1).Units(RealmChatCoded("Hold the gate: the bell rang.")).Send(conn);
  GameMsg(187).U(1).Send(conn);
  GameMsg(186).U(3).U(1).Units(RealmChatCoded("Report to the captain.")).Send(conn);
}

void RealmProgressRunExplore(RealmConn* conn) {
  LogMsg(1, "Realm: explored map of %u x %u cells in %u bytes", kExploreWidth, kExploreHeight,
         (uint32_t)sizeof(kExploreBytes));
  GameMsg(138).U(kExploreWidth).U(kExploreHeight).U((uint32_t)sizeof(kExploreBytes)).Send(conn);
  for (uint32_t at = 0; at < sizeof(kExploreBytes); at += 64 * 4) {
    const uint32_t        n = std::min<uint32_t>(sizeof(kExploreBytes) - at, 64 * 4);
    std::vector<uint32_t> words((n + 3) / 4);
    memcpy(words.data(), kExploreBytes + at, n);
    GameMsg(137).Words(words).Send(conn);
  }
  GameMsg(139).U(kExploreWidth - 1).U(0).Send(conn);
}

void RealmProgressRunScores(RealmConn* conn) {
  LogMsg(1, "Realm: score series of teams 1 and 2");
  GameMsg(190).Words({10, 11, 12, 20, 21, 22}).Send(conn);
  GameMsg(192).U(1).U(0x6).Send(conn);
  GameMsg(190).Words({13, 14, 15}).Send(conn);
  GameMsg(193).U(1).U(0x2).Send(conn);
}

void RealmProgressOnMessage(RealmConn* conn, uint32_t id, const void* msg) {
  const uint32_t kind = Field(msg, 4);
  switch (id) {
    case 15:
      // A quest's command: the quest is abandoned and goes from the log.
      LogMsg(1, "Realm: quest command 15 for quest %u", kind);
      if (conn)
        GameMsg(81).U(kind).Send(conn);
      return;
    case 16:
      LogMsg(1, "Realm: quest texts asked (16) for quest %u", kind);
      if (conn)
        QuestTexts(conn, kind);
      return;
    case 17: LogMsg(1, "Realm: active quest cleared (17)"); return;
    case 18: LogMsg(1, "Realm: active quest %u chosen (18, marker asked %u)", kind, Field(msg, 8)); return;
    case 74: {
      // {kind, flag, gold given, items given, gold asked, items asked}
      const std::vector<uint32_t> asked = Items(msg, 16 + 4 + 16 * 4 + 4);
      LogMsg(1, "Realm: quote %u for %u items", kind, (uint32_t)asked.size());
      if (!conn)
        return;
      GameMsg(195).U(kRealmMerchant).Send(conn);
      GameMsg(198).U(kind).U(kRealmMerchantGold * (uint32_t)asked.size()).Words(asked).Send(conn);
      return;
    }
    case 72: {
      // {kind, gold given, items given, gold asked, items asked}
      if (kind == kSell) {
        OnMerchantDeal(conn, kind, msg, true);
        return;
      }
      const std::vector<uint32_t> received = Items(msg, 12 + 4 + 16 * 4 + 4);
      LogMsg(1, "Realm: transaction %u for %u gold, %u items", kind, Field(msg, 8), (uint32_t)received.size());
      if (!conn)
        return;
      GameMsg(131).Words(received).Send(conn);
      GameMsg(132).U(kind).Send(conn);
      GameMsg(203).U(kind).Send(conn);
      return;
    }
    case 75: {
      // {kind, gold given, items given, their quantities, gold asked, items
      // asked, their quantities}
      const std::vector<uint32_t> given = Items(msg, 12);
      if (kind == kBuy || kind == kSell) {
        OnMerchantDeal(conn, kind, msg);
        return;
      }
      LogMsg(1, "Realm: transaction %u with quantities, %u items given", kind, (uint32_t)given.size());
      if (!conn)
        return;
      GameMsg(131).Words(given).Send(conn);
      GameMsg(223).U(2).Words(std::vector<uint32_t>(given.size(), 1)).Send(conn);
      GameMsg(133).U(kind).Send(conn);
      GameMsg(203).U(kind).Send(conn);
      return;
    }
  }
}
