// The realm's guild and account vendors (realmvendor.h).
#include "net/realm/realmvendor.h"

#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "net/realm/realmchat.h"
#include "net/realm/realmgamemsg.h"
#include "net/realm/realmguild.h"
#include "net/realm/realmitem.h"
#include "net/realm/realmprogress.h"
#include "net/realm/realmunlock.h"

namespace {

// Plays a set of vendors for the client: a chat line opens one by sending its records, and the
// client's later messages are checked, paid and answered. RealmVendorRun picks the script by its
// exact text, and RealmVendorOnMessage routes by message id and, for shared ids, by the kind at
// offset 4. Both try the account unlocks first. The handlers decode requests with Field, Text and
// Items, leave gold and goods to the RealmItem functions, and close a transaction with Done or
// Refused. The traders share s_stock, which RunTraders must fill before a purchase can be priced.
// Several handlers also accept a null connection, and then only decide and log.
enum : uint32_t {
  KIND_ACCOUNT = 0, KIND_GUILD_SERVICE = 5, KIND_FACTION = 6, KIND_REGISTER = 8, KIND_TABARD = 9,
  OFFERED = 0x7FFE, OWNED = 0x6,
  REASON_GOLD = 3, REASON_NAME_TAKEN = 14,
  // The texts' room in the client's requests (UTF-16 units).
  NAME_UNITS = 32, TAG_UNITS = 6, NAMED_UNITS = 122,
};
constexpr char kTakenGuild[] = "Realm Guild";

uint32_t Field(const void* msg, uint32_t offset) {
  uint32_t v;
  memcpy(&v, static_cast<const uint8_t*>(msg) + offset, 4);
  return v;
}
// A text of UTF-16 units up to its terminator, '?' for units beyond ASCII.
std::string Text(const void* msg, uint32_t offset, uint32_t units) {
  // Stops at the limit even when no terminator is found, so a text that fills its field is read
  // whole and no further.
  const uint8_t* p = static_cast<const uint8_t*>(msg) + offset;
  std::string    s;
  for (uint32_t i = 0; i < units; ++i) {
    // Units are put together low byte first: the bytes 41 00 give 'A'. A character stored as two
    // surrogate units becomes two question marks.
    const uint32_t u = p[2 * i] | (uint32_t)p[2 * i + 1] << 8;
    if (!u)
      break;
    s += u < 0x80 ? (char)u : '?';
  }
  return s;
}

void Done(RealmConn* conn, uint32_t kind) {
  if (conn)
    GameMsg(203).U(kind).Send(conn);
}
void Refused(RealmConn* conn, uint32_t kind, uint32_t reason) {
  LogMsg(1, "Realm: vendor transaction %u refused, reason %u", kind, reason);
  if (conn)
    GameMsg(197).U(kind).U(reason).Send(conn);
}
// The gold of a request, paid; false (refused, reason 3) when the player
// has too little.
bool Paid(RealmConn* conn, uint32_t kind, uint32_t gold) {
  // Without a connection nothing is charged and the request counts as paid. With one, the payment
  // is made here, so callers must finish their other checks first.
  if (!conn || RealmItemPay(conn, gold))
    return true;
  Refused(conn, kind, REASON_GOLD);
  return false;
}

void RunGuildVendor(RealmConn* conn) {
  LogMsg(1, "Realm: guild vendor %u offers services 0x%X (owned 0x%X), registration at %u, tabard at %u and the "
            "account name", kRealmMerchant, OFFERED, OWNED, kRealmRegisterPrice, kRealmTabardPrice);
  // The gold is added each time the chat line is used, not just the first time.
  RealmItemAddGold(conn, kRealmVendorGold);
  GameMsg(195).U(kRealmMerchant).Send(conn);
  GameMsg(199).U(KIND_GUILD_SERVICE).U(OFFERED).U(OWNED).Send(conn);
  GameMsg(194).U(KIND_REGISTER).U(kRealmRegisterPrice).Send(conn);
  GameMsg(194).U(KIND_TABARD).U(kRealmTabardPrice).Send(conn);
  GameMsg(194).U(KIND_ACCOUNT).U(0).Send(conn);
}

void OnGuildService(RealmConn* conn, const void* msg) {
  const uint32_t gold = Field(msg, 4), service = Field(msg, 8);
  LogMsg(1, "Realm: guild service 50: service %u for %u gold", service, gold);
  if (Paid(conn, KIND_GUILD_SERVICE, gold))
    Done(conn, KIND_GUILD_SERVICE);
}

void OnRegister(RealmConn* conn, const void* msg) {
  const uint32_t    price = Field(msg, 4);
  // The name fills 64 bytes from offset 8, so the tag starts at 72 and ends before 84.
  const std::string name = Text(msg, 8, NAME_UNITS), tag = Text(msg, 8 + 2 * NAME_UNITS, TAG_UNITS);
  LogMsg(1, "Realm: guild register 52: \"%s\" [%s] for %u gold", name.c_str(), tag.c_str(), price);
  // Tested before payment, so a taken name costs nothing. The comparison is exact, including upper
  // and lower case.
  if (name == kTakenGuild) {
    Refused(conn, KIND_REGISTER, REASON_NAME_TAKEN);
    return;
  }
  if (!Paid(conn, KIND_REGISTER, price))
    return;
  // The client is told the registration is done before the guild's own messages arrive.
  Done(conn, KIND_REGISTER);
  if (conn)
    RealmGuildRunWorld(conn);
}

void OnTabard(RealmConn* conn, const void* msg) {
  const uint32_t price = Field(msg, 4);
  uint32_t       w[7];
  // The seven words lie at offsets 8 to 32, right after the price.
  for (uint32_t i = 0; i < 7; ++i)
    w[i] = Field(msg, 8 + 4 * i);
  LogMsg(1, "Realm: guild tabard 54 for %u gold: %u %u %u %u %u %u %u", price, w[0], w[1], w[2], w[3], w[4], w[5],
         w[6]);
  if (Paid(conn, KIND_TABARD, price))
    Done(conn, KIND_TABARD);
}

void OnNamed(RealmConn* conn, const void* msg) {
  const uint32_t    kind = Field(msg, 4);
  const std::string name = Text(msg, 8, NAMED_UNITS);
  LogMsg(1, "Realm: named transaction 76 of kind %u: \"%s\"", kind, name.c_str());
  // Another kind gets no answer, yet the message still counts as handled.
  if (kind != KIND_ACCOUNT)
    return;
  Done(conn, KIND_ACCOUNT);
  // The name sent back is the decoded one, so units beyond ASCII arrive as question marks.
  if (conn)
    GameMsg(49).Text(name).Send(conn);
}

// ---- the traders ----

enum : uint32_t {
  KIND_TRADE_BUY = 12, KIND_TRADE_SELL = 13, TRADER_DYES = 10, TRADER_COMPONENTS = 257, TRADE_UNITS = 1,
  // Offsets of the quote (74) and transaction (72) requests: the items given
  // and their count, the items asked for and theirs.
  QUOTE_FLAG = 8, QUOTE_GIVEN = 16, QUOTE_ASKED = 88, DEAL_GOLD_GIVEN = 8, DEAL_GIVEN = 12, DEAL_GOLD_ASKED = 80,
  DEAL_ASKED = 84,
  REASON_NO_QUOTE = 10,
};

// A counted array of words at the offset (its count first), at most 16.
std::vector<uint32_t> Items(const void* msg, uint32_t offset) {
  // Sixteen is also the room in the message. In a deal the given items start at 16 and end at 80,
  // where the gold asked begins, so a larger count would read other fields as items.
  const uint32_t        count = Field(msg, offset) < 16 ? Field(msg, offset) : 16;
  std::vector<uint32_t> items;
  for (uint32_t i = 0; i < count; ++i)
    items.push_back(Field(msg, offset + 4 + 4 * i));
  return items;
}

// The traders' prices: the goods by their place in the stock, the player's
// dye (item 6) and anything else it offers.
uint32_t BuyPrice(uint32_t index) { return 100 + 10 * index; }
// This gives a price for any number, even 0, so a caller has to find out for itself whether an
// item was named.
uint32_t SellPrice(uint32_t item) { return item == 6 ? 35 : 20; }

std::mutex            s_mutex;
// Replaced whole by each RunTraders and not kept per connection. Quotes and deals find a price by
// the item's place here, so the order must stay the one that was sent.
std::vector<uint32_t> s_stock;  // the goods the buy pane lists

// The trader's pages (type 10: buy and sell; type 257: the components
// trader's buy page with its profession buttons) and the buy price list.
void RunTraders(RealmConn* conn, uint32_t type) {
  // The goods are gathered in a local list first, so the mutex is held only for the copy and not
  // while messages are sent.
  std::vector<uint32_t> stock;
  RealmItemSendGoods(conn, &stock);
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_stock = stock;
  }
  LogMsg(1, "Realm: trader %u of type %u, %u goods", kRealmMerchant, type, (uint32_t)stock.size());
  GameMsg(195).U(kRealmMerchant).Send(conn);
  GameMsg(199).U(KIND_TRADE_BUY).U(type).U(TRADE_UNITS).Send(conn);
  if (type == TRADER_DYES)
    GameMsg(199).U(KIND_TRADE_SELL).U(type).U(TRADE_UNITS).Send(conn);
  // The buy pane's price list: the goods, then their prices.
  std::vector<uint32_t> prices;
  // The two lists are matched by position: three goods go out with 100, 110 and 120. BuyPrice
  // serves here and in StockPrice, which keeps the listed price equal to the one a deal must name.
  for (uint32_t i = 0; i < stock.size(); ++i)
    prices.push_back(BuyPrice(i));
  GameMsg(214).Words(stock).Send(conn);
  GameMsg(248).Words(prices).Send(conn);
  GameMsg(133).U(KIND_TRADE_BUY).Send(conn);
}

// The buy price of a good of the stock, 0 for another item.
uint32_t StockPrice(uint32_t item) {
  std::lock_guard<std::mutex> lock(s_mutex);
  // The first match decides if an item is listed twice. Goods start at 100, so 0 cannot be
  // mistaken for a real price.
  for (uint32_t i = 0; i < s_stock.size(); ++i)
    if (s_stock[i] == item)
      return BuyPrice(i);
  return 0;
}

void OnTradeQuote(RealmConn* conn, uint32_t kind, const void* msg) {
  const uint32_t              flag = Field(msg, QUOTE_FLAG);
  const std::vector<uint32_t> given = Items(msg, QUOTE_GIVEN), asked = Items(msg, QUOTE_ASKED);
  // The flag matters for sales alone; a purchase quote with flag 1 is handled as an ordinary quote
  // below.
  if (kind == KIND_TRADE_SELL && flag == 1) {
    // Price checks: the price of every item given, as a price list.
    std::vector<uint32_t> prices;
    // Prices keep the order of the items: items 6 and 9 give 35 and 20.
    for (uint32_t item : given)
      prices.push_back(SellPrice(item));
    LogMsg(1, "Realm: trader price check of %u items", (uint32_t)given.size());
    if (!conn)
      return;
    GameMsg(214).Words(given).Send(conn);
    GameMsg(248).Words(prices).Send(conn);
    GameMsg(133).U(KIND_TRADE_SELL).Send(conn);
    return;
  }
  // Only the first item is quoted: the one asked for in a purchase, the one given in a sale. An
  // empty list becomes item 0.
  const uint32_t item = kind == KIND_TRADE_BUY ? (asked.empty() ? 0 : asked[0]) : (given.empty() ? 0 : given[0]);
  const uint32_t price = kind == KIND_TRADE_BUY ? StockPrice(item) : SellPrice(item);
  LogMsg(1, "Realm: trader quote %u: item %u at %u gold", kind, item, price);
  // Both tests are needed. An empty sale would still be priced at 20, and a purchase of something
  // outside the stock has an item but no price.
  if (!item || !price) {
    Refused(conn, kind, REASON_NO_QUOTE);
    return;
  }
  if (conn)
    GameMsg(246).U(item).U(price).Send(conn);
}

// Quotes are not stored, so the price is worked out again here and the client's gold must match it
// exactly. A wrong amount is refused before any item function is called.
void OnTradeDeal(RealmConn* conn, uint32_t kind, const void* msg) {
  const std::vector<uint32_t> given = Items(msg, DEAL_GIVEN), asked = Items(msg, DEAL_ASKED);
  bool                        done = false;
  if (kind == KIND_TRADE_BUY) {
    const uint32_t gold = Field(msg, DEAL_GOLD_GIVEN), item = asked.empty() ? 0 : asked[0];
    LogMsg(1, "Realm: trader purchase: item %u for %u gold", item, gold);
    // For the third good of the stock the gold must be 120. The item function then has the last
    // word, and its failure is refused like a wrong price.
    done = gold == StockPrice(item) && (!conn || RealmItemBuy(conn, item, TRADE_UNITS, gold));
  } else {
    const uint32_t gold = Field(msg, DEAL_GOLD_ASKED), item = given.empty() ? 0 : given[0];
    LogMsg(1, "Realm: trader sale: item %u for %u gold", item, gold);
    // Item 6 must be sold for exactly 35 and any other for 20, one unit at a time.
    done = gold == SellPrice(item) && (!conn || RealmItemSell(conn, item, TRADE_UNITS, gold));
  }
  if (done)
    Done(conn, kind);
  else
    Refused(conn, kind, REASON_NO_QUOTE);
}

// ---- the collector ----

enum : uint32_t { KIND_COLLECT = 2 };

// The collector's record: list 0 holds the trophy, then the rewards; the
// text is its words (coded).
void RunCollector(RealmConn* conn) {
  uint32_t              trophy = 0;
  std::vector<uint32_t> values;
  RealmItemSendCollector(conn, &trophy, &values);
  // The trophy is known only after the call above has filled it in, and it must come first because
  // the client's list has no other mark for it. It also keeps the list from being empty, so the
  // count logged below cannot wrap.
  values.insert(values.begin(), trophy);
  LogMsg(1, "Realm: collector %u wants trophy %u for %u rewards", kRealmMerchant, trophy,
         (uint32_t)values.size() - 1);
  GameMsg(195).U(kRealmMerchant).Send(conn);
  GameMsg(214).Words(values).Send(conn);
  GameMsg(196).U(KIND_COLLECT).Units(RealmChatCoded("Bring me five of these.")).Send(conn);
}

// A collector's trade: 72 when every stack goes whole, else 75 with the
// shares (the received items at 84 or 104).
void OnCollect(RealmConn* conn, uint32_t id, const void* msg) {
  // The two messages share the place of the given items but not of the received ones: 75 has the
  // shares in between, which moves them from 84 to 104.
  const std::vector<uint32_t> given = Items(msg, 12), asked = Items(msg, id == 75 ? 104 : 84);
  std::vector<uint32_t>       shares;
  std::string                 stacks;
  for (size_t i = 0; i < given.size(); ++i) {
    uint32_t share = 0;
    // The word at 80 counts the shares, which follow as single bytes from 84. A stack without a
    // share of its own, and every stack of a 72, counts with its full quantity.
    if (id == 75 && i < Field(msg, 80))
      share = static_cast<const uint8_t*>(msg)[84 + i];
    else
      share = RealmItemQuantity(conn, given[i]);
    // Kept in step with the given items, since RealmItemCollect receives the two lists side by
    // side. Stacks with shares 3 and 2 offer five together.
    shares.push_back(share);
    stacks += (stacks.empty() ? "" : " ") + std::to_string(given[i]) + "x" + std::to_string(share);
  }
  // Exactly one reward may be chosen; none or several become 0, which is refused before any stack
  // is touched.
  const uint32_t reward = asked.size() == 1 ? asked[0] : 0;
  LogMsg(1, "Realm: collector trade: reward %u for %s", reward, stacks.empty() ? "nothing" : stacks.c_str());
  if (reward && (!conn || RealmItemCollect(conn, reward, given, shares)))
    Done(conn, KIND_COLLECT);
  else
    Refused(conn, KIND_COLLECT, REASON_NO_QUOTE);
}

// ---- the customizer and the skill trainer ----

enum : uint32_t {
  KIND_CUSTOMIZE = 4, KIND_LEARN = 10, CUSTOMIZE_FEE = 100, LEARN_REQUEST = 0x0A000000, UNLOCK_KIND = 0xFF000000,
};
// The trainer's stock: skills 8 to 11, none learned.
constexpr uint32_t kStock[] = {8, 9, 10, 11};

void RunCustomizer(RealmConn* conn) {
  LogMsg(1, "Realm: customizer %u for %u gold", kRealmMerchant, CUSTOMIZE_FEE);
  GameMsg(195).U(kRealmMerchant).Send(conn);
  GameMsg(194).U(KIND_CUSTOMIZE).U(CUSTOMIZE_FEE).Send(conn);
}

void RunTrainer(RealmConn* conn) {
  LogMsg(1, "Realm: trainer %u teaches %u skills", kRealmMerchant, (uint32_t)(sizeof(kStock) / sizeof(kStock[0])));
  GameMsg(195).U(kRealmMerchant).Send(conn);
  GameMsg(214).Words(std::vector<uint32_t>(std::begin(kStock), std::end(kStock))).Send(conn);
  GameMsg(202).U(KIND_LEARN).Send(conn);
}

void OnCustomize(RealmConn* conn, const void* msg) {
  const uint32_t              gold = Field(msg, DEAL_GOLD_GIVEN);
  const std::vector<uint32_t> given = Items(msg, DEAL_GIVEN);
  LogMsg(1, "Realm: customize: item %u for %u gold", given.empty() ? 0 : given[0], gold);
  // Checked ahead of Paid so that a wrong request takes no gold. A wrong number of items is
  // answered with the same reason as a wrong fee.
  if (given.size() != 1 || gold != CUSTOMIZE_FEE) {
    Refused(conn, KIND_CUSTOMIZE, REASON_GOLD);
    return;
  }
  if (Paid(conn, KIND_CUSTOMIZE, gold))
    Done(conn, KIND_CUSTOMIZE);
}

// An unlock request (57): a skill to learn (0x0A000000 with the skill) is
// added to the character's skills (219 {skill, 1}); others only logged.
void OnUnlock(RealmConn* conn, const void* msg) {
  const uint32_t packed = Field(msg, 4);
  LogMsg(1, "Realm: unlock request 57: 0x%08X", packed);
  // Hero, component and skill unlocks were already taken by RealmUnlockOnMessage, so what stops
  // here has no handler and gets no answer.
  if ((packed & UNLOCK_KIND) != LEARN_REQUEST)
    return;
  // Clearing the top byte leaves the skill: 0x0A000008 is skill 8, which is in stock.
  const uint32_t skill = packed & ~UNLOCK_KIND;
  bool           stocked = false;
  for (uint32_t s : kStock)
    stocked |= s == skill;
  if (!stocked) {
    Refused(conn, KIND_LEARN, REASON_NO_QUOTE);
    return;
  }
  LogMsg(1, "Realm: skill %u learned", skill);
  // The added skill is itself the answer, with no 203 after it. Nothing is remembered, so asking
  // again sends it again.
  if (conn)
    GameMsg(219).U(skill).U(1).Send(conn);
}

// ---- the crafter ----

enum : uint32_t {
  KIND_CRAFT = 3, kCrafterGold = 10000,
  // Offsets of the transaction with quantities (75): the gold given, the
  // items given, their quantities, the gold asked, the items asked, theirs.
  Q_GOLD_GIVEN = 8, Q_GIVEN = 12, Q_ASKED = 104, Q_ASKED_QUANTITIES = 172,
};

void RunCrafter(RealmConn* conn) {
  std::vector<uint32_t> craftable;
  RealmItemAddGold(conn, kCrafterGold);
  RealmItemSendCrafter(conn, &craftable);
  LogMsg(1, "Realm: crafter %u makes %u items", kRealmMerchant, (uint32_t)craftable.size());
  // The record is built from whole words, so the rate travels as its bit pattern: 1.0 is
  // 0x3F800000.
  float    rate = 1.0f;
  uint32_t bits;
  memcpy(&bits, &rate, 4);
  GameMsg(195).U(kRealmMerchant).Send(conn);
  GameMsg(214).Words(craftable).Send(conn);
  GameMsg(201).U(KIND_CRAFT).U(bits).Send(conn);
}

// A craft (75 of kind 3): the stacks given, the item and how many.
void OnCraft(RealmConn* conn, const void* msg) {
  const std::vector<uint32_t> given = Items(msg, Q_GIVEN), asked = Items(msg, Q_ASKED);
  const uint32_t              gold = Field(msg, Q_GOLD_GIVEN);
  // The word at 172 counts the quantities and the first one is the byte at 176, so at most 255 can
  // be asked for. With no quantities the craft goes on with 0.
  const uint32_t quantity = Field(msg, Q_ASKED_QUANTITIES) ? static_cast<const uint8_t*>(msg)[Q_ASKED_QUANTITIES + 4] : 0;
  std::string stacks;
  for (uint32_t s : given)
    stacks += (stacks.empty() ? "" : " ") + std::to_string(s);
  LogMsg(1, "Realm: craft: item %u, quantity %u, for %u gold, stacks %s", asked.empty() ? 0 : asked[0], quantity,
         gold, stacks.c_str());
  // The quantity and gold are not judged here but handed to RealmItemCraft, and any failure there
  // is refused with the gold reason.
  if (asked.size() == 1 && (!conn || RealmItemCraft(conn, asked[0], quantity, given, gold)))
    Done(conn, KIND_CRAFT);
  else
    Refused(conn, KIND_CRAFT, REASON_GOLD);
}

}  // namespace

bool RealmVendorRun(RealmConn* conn, const std::string& text) {
  if (RealmUnlockRun(conn, text))
    return true;
  if (text == "guildvendor") {
    RunGuildVendor(conn);
    return true;
  }
  if (text == "factionvendor") {
    // The game view opens faction records in a window of their own.
    LogMsg(1, "Realm: faction vendor %u takes faction 0", kRealmMerchant);
    GameMsg(195).U(kRealmMerchant).Send(conn);
    GameMsg(200).U(KIND_FACTION).U(0).Send(conn);
    return true;
  }
  if (text == "traders") {
    RunTraders(conn, TRADER_DYES);
    return true;
  }
  if (text == "componenttrader") {
    RunTraders(conn, TRADER_COMPONENTS);
    return true;
  }
  if (text == "crafter") {
    RunCrafter(conn);
    return true;
  }
  if (text == "collector") {
    RunCollector(conn);
    return true;
  }
  if (text == "customizer") {
    RunCustomizer(conn);
    return true;
  }
  if (text == "trainer") {
    RunTrainer(conn);
    return true;
  }
  return false;
}

bool RealmVendorOnMessage(RealmConn* conn, uint32_t id, const void* msg) {
  // This has to come before the switch: case 57 below claims every such message, so an unlock
  // request would otherwise be logged and never answered.
  if (RealmUnlockOnMessage(conn, id, msg))
    return true;
  switch (id) {
    case 50: OnGuildService(conn, msg); return true;
    case 51:
      LogMsg(1, "Realm: guild faction 51: %u, faction %u, %u points", Field(msg, 4), Field(msg, 8), Field(msg, 12));
      Done(conn, KIND_FACTION);
      return true;
    case 52: OnRegister(conn, msg); return true;
    case 53: LogMsg(1, "Realm: guild request 53: %u", Field(msg, 4)); return true;
    case 54: OnTabard(conn, msg); return true;
    case 76: OnNamed(conn, msg); return true;
    case 57: OnUnlock(conn, msg); return true;
    case 75:
      // Message 75 is shared by several vendors, so the kind decides. Returning false lets the
      // merchant's handlers have it.
      if (Field(msg, 4) == KIND_COLLECT) {
        OnCollect(conn, id, msg);
        return true;
      }
      if (Field(msg, 4) != KIND_CRAFT)
        return false;  // the merchant's
      OnCraft(conn, msg);
      return true;
    case 72:
    case 74: {
      const uint32_t kind = Field(msg, 4);
      // Customizing and collecting exist only as deals. A quote (74) of either kind falls through
      // to the test below and is left to the merchant.
      if (id == 72 && kind == KIND_CUSTOMIZE) {
        OnCustomize(conn, msg);
        return true;
      }
      if (id == 72 && kind == KIND_COLLECT) {
        OnCollect(conn, id, msg);
        return true;
      }
      if (kind != KIND_TRADE_BUY && kind != KIND_TRADE_SELL)
        return false;  // the merchant's
      if (id == 74)
        OnTradeQuote(conn, kind, msg);
      else
        OnTradeDeal(conn, kind, msg);
      return true;
    }
    // Nothing is reserved between a quote and its deal, so a cancel has nothing to undo.
    case 73: LogMsg(1, "Realm: transaction %u cancelled (73)", Field(msg, 4)); return true;
    default: return false;
  }
}
