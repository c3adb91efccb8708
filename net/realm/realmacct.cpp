// The realm authentication server's test account: log-in by portal token,
// characters, friends, notes, the server-held preference block, map entry,
// districts, account requests and the store with its card checkout.
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "net/msg/entropy.h"
#include "net/realm/realm.h"
#include "net/realm/realmacctreq.h"
#include "net/realm/realmauth.h"
#include "net/realm/realmbuy.h"
#include "net/realm/realmguild.h"
#include "ov/net/cli/gcauthdesc.h"

namespace {

// What a log-in of a game account does.
struct Script {
  const char* name;
  uint32_t    card;        // CARD_*
  uint32_t    answer;      // the matrix answer's result
  uint32_t    mailStatus;  // message 20
  uint32_t    home;        // message 8's value: the home territory
  uint32_t    accepted;    // message 17's further value: the agreement accepted
  uint32_t    result;      // message 27's result
  bool        keyMap = false;  // message 22 binds F9 to the screenshot
  uint32_t    store  = 0;      // STORE_*: what the store's requests answer
};
// The store of an account: the test account's plain answers (a catalog of
// 128 numbered items), or the store's own catalog with a linked or an
// unlinked payment account, or a store whose first open answers 11 and
// whose catalog then fails.
enum : uint32_t { STORE_PLAIN, STORE_LINKED, STORE_UNLINKED, STORE_FAILING };
enum : uint32_t { CARD_NONE, CARD_VALID, CARD_OFF };
const Script kScripts[] = {
    {"tester", CARD_VALID, 0, 1, 4, 0xF00D, 0},
    {"player@realm.example", CARD_NONE, 0, 1, 4, 0, 0},
    {"card@realm.example", CARD_VALID, 0, 1, 4, 0, 0},
    {"refused@realm.example", CARD_VALID, 61, 1, 4, 0, 0},
    {"badcells@realm.example", CARD_OFF, 0, 1, 4, 0, 0},
    {"eula@realm.example", CARD_NONE, 0, 1, 0, 0, 0},
    {"validate@realm.example", CARD_VALID, 0, 3, 0, 0, 0},
    {"returned@realm.example", CARD_NONE, 0, 2, 4, 0, 0},
    {"elsewhere@realm.example", CARD_NONE, 0, 1, 4, 0, 8},
    {"r3039@realm.example", CARD_NONE, 0, 1, 4, 0, 3039},
    {"r248@realm.example", CARD_NONE, 0, 1, 4, 0, 248},
    {"twins@realm.example", CARD_NONE, 0, 1, 4, 0, 0},
    {"second@realm.example", CARD_NONE, 0, 1, 4, 0, 0},
    {"keys@realm.example", CARD_NONE, 0, 1, 4, 0, 0, true},
    {"outpost@realm.example", CARD_NONE, 0, 1, 4, 0, 0},
    {"store@realm.example", CARD_NONE, 0, 1, 4, 0, 0, false, STORE_LINKED},
    {"unlinked@realm.example", CARD_NONE, 0, 1, 4, 0, 0, false, STORE_UNLINKED},
    {"storeerr@realm.example", CARD_NONE, 0, 1, 4, 0, 0, false, STORE_FAILING},
};

// The account preference block of "keys@realm.example": version 8, one key
// record ('K', 6 bytes) of one binding: F9 (key 40) to the screenshot (174).
const uint8_t kKeyMapPrefs[] = {8, 0, 'K', 6, 0, 1, 0, 40, 0, 174, 0};

// An account made by account creation: no card, nothing after the login.
const Script kCreated = {"created", CARD_NONE, 0, 1, 4, 0, 0};

const Script* FindScript(const char* name) {
  for (const Script& s : kScripts)
    if (name && !strcmp(s.name, name))
      return &s;
  return nullptr;
}

struct Issued {
  std::vector<uint8_t> token;
  const Script*        script;
  std::string          account;
};

// The accounts account creation made: the address and the credential hash
// it sent, kept until the realm is reset.
struct Created {
  std::string email;
  uint8_t     hash[20];
};
std::vector<Created> s_created;

const Created* FindCreated(const std::string& email) {
  for (const Created& c : s_created)
    if (c.email == email)
      return &c;
  return nullptr;
}

std::mutex               s_mutex;
std::vector<Issued>      s_tokens;  // issued, not used yet
const Script*            s_current = &kScripts[0];
std::vector<std::string> s_answers;
std::vector<uint8_t>     s_prefs;
uint32_t                 s_prefsExpected;
uint32_t                 s_catalogItems = 128;
std::string              s_lastCard;
std::vector<uint8_t>     s_lastCheckout;
uint16_t                 s_gamePort = 0;
uint32_t                 s_storeOpens;  // store-open requests since the log-in
bool                     s_storeOpenHeld;
uint32_t                 s_phonePrices;     // phone price answers so far
bool                     s_phonePriceFails; // the next phone price fails
RealmStoreCatalogFault   s_catalogFault;

const uint8_t kAccountId[16] = {0xA0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// A character of the account: its identity, status value, name and summary.
struct Character {
  uint8_t     id[16];
  uint32_t    value;
  std::string name;
  uint32_t    summaryBytes;
  uint8_t     summary[64];
};
bool s_charSelect;  // the character select account
bool s_playable;    // a world runs: the test account's characters play

// The looks of the listed characters, by their place in the list: each
// profession of the generated catalogue's first three, both sexes, all
// three races.
const RealmCharacterLook kLooks[] = {
    {1, 0, 1, 2, 3, 1, 2, 0, 20, 1},  // Aria
    {2, 1, 0, 1, 5, 4, 3, 2, 12, 2},  // Bram
    {6, 2, 0, 4, 2, 2, 1, 0xE, 5, 3},  // Cato (body scale -2)
    {3, 0, 1, 3, 1, 3, 4, 1, 9, 1},   // Dara
    {4, 1, 1, 0, 4, 0, 0, 0, 1, 1},   // created in the game
};

Character MakeCharacter(uint8_t index, uint32_t value, const char* name, uint32_t summaryBytes,
                        const RealmCharacterLook& look) {
  Character c = {{(uint8_t)(0xC1 + index), (uint8_t)(index + 1)}, value, name, 0, {}};
  const std::vector<uint8_t> summary = RealmSummaryFor(look);
  c.summaryBytes = summaryBytes < summary.size() ? summaryBytes : (uint32_t)summary.size();
  memcpy(c.summary, summary.data(), c.summaryBytes);
  return c;
}

// The test account: two characters whose status values (100, 101) keep
// them from playing (Play shows the error box of the code). The character
// select account: four in five slots, one of them to be renamed before it
// plays (status 107) and one whose summary is cut short (5 bytes), with one
// of two paid renames used; deletions and renames stay until the realm is
// reset. Every other summary is whole.
std::vector<Character> AccountCharacters(bool charSelect) {
  const uint32_t whole = REALM_SUMMARY_MAX;
  if (!charSelect)
    return {MakeCharacter(0, s_playable ? 0 : 100, "Aria", whole, kLooks[0]),
            MakeCharacter(1, s_playable ? 0 : 101, "Bram", whole, kLooks[1])};
  return {MakeCharacter(0, 0, "Aria", whole, kLooks[0]), MakeCharacter(1, 0, "Bram", whole, kLooks[1]),
          MakeCharacter(2, 107, "Cato", whole, kLooks[2]), MakeCharacter(3, 0, "Dara", 5, kLooks[3])};
}
std::vector<Character> s_characters = AccountCharacters(false);

std::vector<Character> s_createdCharacters;  // created in the game after the log-in
Character              s_played;             // the character of the last play

void ResetCharacters() {
  s_characters = AccountCharacters(s_charSelect);
  s_createdCharacters.clear();
}

Character* FindCharacter(const std::string& name) {
  for (std::vector<Character>* list : {&s_characters, &s_createdCharacters})
    for (Character& c : *list)
      if (c.name == name)
        return &c;
  return nullptr;
}

uint32_t Field32(const void* msg, uint32_t offset) {
  uint32_t v;
  memcpy(&v, static_cast<const uint8_t*>(msg) + offset, 4);
  return v;
}

std::string Text(const void* msg, uint32_t offset, uint32_t units) {
  const uint8_t* p = static_cast<const uint8_t*>(msg) + offset;
  std::string out;
  for (uint32_t i = 0; i < units; ++i) {
    uint32_t u = p[2 * i] | p[2 * i + 1] << 8;
    if (!u)
      break;
    out += u < 0x80 ? (char)u : '?';
  }
  return out;
}

// A message of the client's incoming table at its full unpacked size.
struct Msg {
  uint8_t  b[8192] = {};
  uint32_t n = 0;
  uint32_t size = 0;
  explicit Msg(uint32_t id) {
    for (const MsgSendRow& row : gcauthdesc::kInRows)
      if (row.desc[0] == id)
        size = MsgDescSize(row.desc, row.count, MSG_FIELD_LIMIT_LARGE);
    U32(id);
  }
  Msg& U32(uint32_t v) {
    memcpy(b + n, &v, 4);
    n += 4;
    return *this;
  }
  Msg& Raw(const void* p, uint32_t bytes) {
    if (bytes)  // an empty block may have no storage
      memcpy(b + n, p, bytes);
    n += bytes;
    return *this;
  }
  Msg& Text(const char* text, uint32_t units) {
    for (uint32_t i = 0; i < units; ++i) {
      uint8_t c = text && i + 1 < units && strlen(text) > i ? (uint8_t)text[i] : 0;
      b[n++] = c;
      b[n++] = 0;
    }
    return *this;
  }
  void Send(RealmConn* conn) { RealmSend(conn, size, b); }
};

void Done(RealmConn* conn, uint32_t trans, uint32_t result) { Msg(3).U32(trans).U32(result).Send(conn); }

// The game server's address record: 127.0.0.1 at the realm's game port.
void Address(Msg& m) {
  uint8_t a[24] = {2, 0};
  a[2] = (uint8_t)(s_gamePort >> 8);
  a[3] = (uint8_t)s_gamePort;
  a[4] = 127;
  a[7] = 1;
  m.Raw(a, 24);
}

void CharacterEntry(RealmConn* conn, uint32_t trans, const Character& c) {
  Msg(7).U32(trans).Raw(c.id, 16).U32(c.value).Text(c.name.c_str(), 20).U32(c.summaryBytes).Raw(c.summary, 64).Send(
      conn);
}

// Log-in data: {trans, territory, login value, masks, account identity,
// character identity, account type, features, renames used, further value}.
void LoginData(RealmConn* conn, uint32_t trans, const uint8_t* characterId, uint32_t further) {
  uint64_t mask1 = 0x0000000100000003ull, mask2 = 0x8000000000000010ull;
  // Features out of order: the client sorts them. The character select
  // account has three extra slots and two paid renames.
  const uint16_t features[4][2] = {{9, 1}, {2, 5}, {7, 3}, {4, 2}};
  const uint16_t charSelectFeatures[2][2] = {{89, 2}, {1, 3}};
  bool           charSelect;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    charSelect = s_charSelect;
  }
  Msg m(17);
  m.U32(trans).U32(2).U32(0x1234).Raw(&mask1, 8).Raw(&mask2, 8).Raw(kAccountId, 16).Raw(characterId, 16).U32(1);
  if (charSelect) {
    m.U32(sizeof(charSelectFeatures)).Raw(charSelectFeatures, sizeof(charSelectFeatures));
    m.n += 200 - sizeof(charSelectFeatures);
  } else {
    m.U32(sizeof(features)).Raw(features, sizeof(features));
    m.n += 200 - sizeof(features);
  }
  m.U32(charSelect ? 1 : 3).U32(further);
  m.Send(conn);
}

const Script* TakeToken(const uint8_t* token, std::string* account) {
  std::lock_guard<std::mutex> lock(s_mutex);
  for (size_t i = 0; i < s_tokens.size(); ++i)
    if (!memcmp(s_tokens[i].token.data(), token, 16)) {
      const Script* script = s_tokens[i].script;
      *account = script == &kCreated ? s_tokens[i].account : script->name;
      s_tokens.erase(s_tokens.begin() + i);
      s_current = script;
      s_storeOpens = 0;
      return script;
    }
  return nullptr;
}

// The matrix card challenge (message 34): three cell indices.
void Challenge(RealmConn* conn, uint32_t trans, uint32_t card) {
  static const uint32_t kValid[3] = {4, 40, 80}, kOff[3] = {3, 81, 0xFFFFFFFF};
  if (card != CARD_NONE)
    Msg(34).U32(trans).Raw(card == CARD_VALID ? kValid : kOff, 12).Send(conn);
}

void Login(RealmConn* conn, uint32_t trans, const void* msg) {
  std::string account;
  const Script* script = TakeToken(static_cast<const uint8_t*>(msg) + 24, &account);
  if (!script) {
    LogMsg(1, "Realm: log-in with an unknown token");
    Done(conn, trans, 5);
    return;
  }
  LogMsg(1, "Realm: log-in of %s, transaction %u", account.c_str(), trans);
  if (script->result) {
    Msg(27).U32(trans).U32(0x27A).U32(0x27B).U32(script->result).Send(conn);
    LogMsg(1, "Realm: log-in answered 27 (result %u)", script->result);
    return;
  }
  Msg(20).U32(trans).U32(script->mailStatus).Send(conn);
  bool playable;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    playable = s_playable;
  }
  if (playable && RealmGuildEnabled())
    RealmGuildOnLogin(conn, trans);
  if (script->keyMap) {
    Msg(22).U32(trans).U32(sizeof(kKeyMapPrefs)).Raw(kKeyMapPrefs, sizeof(kKeyMapPrefs)).Send(conn);
  } else {
    std::lock_guard<std::mutex> lock(s_mutex);
    Msg(22).U32(trans).U32((uint32_t)s_prefs.size()).Raw(s_prefs.data(), (uint32_t)s_prefs.size()).Send(conn);
  }
  {
    std::vector<Character> characters;
    {
      std::lock_guard<std::mutex> lock(s_mutex);
      characters = s_characters;
    }
    for (const Character& c : characters)
      CharacterEntry(conn, trans, c);
  }
  static const uint8_t kNone[16] = {};
  LoginData(conn, trans, kNone, script->accepted);
  Challenge(conn, trans, script->card);
  Msg(27).U32(trans).U32(0x27A).U32(0x27B).U32(0).Send(conn);
  Msg m8(8);
  m8.U32(trans).U32(script->home);
  Address(m8);
  m8.U32(0).Send(conn);
  // Two account notes, then their count.
  for (uint32_t i = 0; i < 2; ++i) {
    uint8_t id[16] = {0xE0, (uint8_t)i};
    Msg(16).U32(i).U32(45000u | 600u << 16).Raw(id, 16).Text("Realm", 20).Text("Aria", 20).Text("note", 256).Send(
        conn);
  }
  Msg(19).U32(0).Send(conn);
  LogMsg(1, "Realm: log-in answered 20 22 7 7 17%s 27 8 16 16 19", script->card != CARD_NONE ? " 34" : "");
}

void Select(RealmConn* conn, uint32_t trans, const void* msg) {
  std::string name = Text(msg, 8, 20);
  Character   found;
  bool        known = false;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (const Character* c = FindCharacter(name)) {
      found = *c;
      known = true;
    }
  }
  LogMsg(1, "Realm: play %s", name.c_str());
  if (known) {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_played = found;
  }
  if (!known) {
    Done(conn, trans, 20);
    return;
  }
  CharacterEntry(conn, trans, found);
  LoginData(conn, trans, found.id, 0xF00D);
  Msg m8(8);
  m8.U32(trans).U32(7);
  Address(m8);
  m8.U32(0).Send(conn);
}

void Catalog(RealmConn* conn, uint32_t trans) {
  uint32_t items;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    items = s_catalogItems;
  }
  for (uint32_t i = 0; i < items; ++i) {
    Msg m(35);
    m.U32(trans).U32(1000 + i);
    for (uint32_t k = 0; k < 12; ++k) {
      float f = (float)i + (float)k / 16;
      m.Raw(&f, 4);
    }
    char text[16];
    snprintf(text, sizeof(text), "item %u", i);
    m.Text(text, 16).Send(conn);
  }
  Msg(29).U32(trans).U32(0x29A).U32(0x29B).Send(conn);
}

// The store's catalog: items `count` of the server ids 1 to 77 in order
// (past 77 they start again), each with its prices, then the currency and
// discount kind.
void StoreCatalog(RealmConn* conn, uint32_t trans, uint32_t count, uint32_t currency) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t id = i % REALM_STORE_SERVER_IDS + 1;
    Msg m(35);
    m.U32(trans).U32(id);
    for (uint32_t block = 0; block < 3; ++block)
      for (uint32_t c = 0; c < 4; ++c) {
        const float f = RealmStorePrice(id, block, c);
        m.Raw(&f, 4);
      }
    char text[16];
    snprintf(text, sizeof(text), "product %u", id);
    m.Text(text, 16).Send(conn);
  }
  Msg(29).U32(trans).U32(currency).U32(0).Send(conn);
}

uint32_t StoreKind() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_current->store;
}

// The store-open request: 0 with a linked payment account, 176 without one;
// the failing store answers its first open after the log-in with 11.
void StoreOpen(RealmConn* conn, uint32_t trans) {
  uint32_t result = 0;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_storeOpenHeld) {
      LogMsg(1, "Realm: store open held");
      return;
    }
    const uint32_t opens = s_storeOpens++;
    if (s_current->store == STORE_UNLINKED && !RealmBuyIsLinked())
      result = 176;
    else if (s_current->store == STORE_FAILING && opens == 0)
      result = 11;
  }
  LogMsg(1, "Realm: store open answered %u", result);
  RealmBuyOnStoreOpen();
  Done(conn, trans, result);
}

void CatalogFor(RealmConn* conn, uint32_t trans) {
  const uint32_t kind = StoreKind();
  if (kind == STORE_PLAIN) {
    Catalog(conn, trans);
    return;
  }
  if (kind != STORE_FAILING) {
    StoreCatalog(conn, trans, REALM_STORE_SERVER_IDS, REALM_STORE_CURRENCY);
    return;
  }
  RealmStoreCatalogFault fault;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    fault = s_catalogFault;
  }
  switch (fault) {
    case REALM_STORE_CATALOG_CURRENCY5: StoreCatalog(conn, trans, REALM_STORE_SERVER_IDS, 5); break;
    case REALM_STORE_CATALOG_100_ITEMS: StoreCatalog(conn, trans, 100, REALM_STORE_CURRENCY); break;
    case REALM_STORE_CATALOG_FAILS: Done(conn, trans, REALM_STORE_CATALOG_RESULT); break;
  }
}

// The amounts of an order: {word, order number, currency, five amounts};
// the store's accounts get a new order number each time and the currency
// of their catalog.
void Totals(RealmConn* conn, uint32_t trans, bool purchase = true) {
  if (StoreKind() != STORE_PLAIN) {
    const uint32_t order = purchase ? RealmBuyNextOrder() : 0;
    Msg m(30);
    m.U32(trans).U32(0).U32(order).U32(REALM_STORE_CURRENCY).Raw(kRealmStoreAmounts, 20).Send(conn);
    return;
  }
  const float f[5] = {1.0f, 2.0f, 5.0f, 4.0f, 8.0f};
  Msg m(30);
  m.U32(trans).U32(0x30A).U32(0x30B).U32(0x30C).Raw(f, 20).Send(conn);
}

// The store accounts' phone price: in the catalog's currency, from
// "GB" the first time and "DE" after, with the instructions of both
// methods; on demand a failure (result REALM_STORE_PHONE_PRICE_RESULT).
void StorePhonePrice(RealmConn* conn, uint32_t trans) {
  bool     fails = false;
  uint32_t n     = 0;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    fails              = s_phonePriceFails;
    s_phonePriceFails  = false;
    n                  = s_phonePrices++;
  }
  if (fails) {
    Done(conn, trans, REALM_STORE_PHONE_PRICE_RESULT);
    return;
  }
  const float price = 4.99f;
  uint32_t    bits  = 0;
  memcpy(&bits, &price, 4);
  Msg(36).U32(trans).U32(REALM_STORE_CURRENCY).U32(bits).Text(n == 0 ? "GB" : "DE", 4).Text("Text PAY to 80000", 20)
      .Text("Call 0900 123", 16).Send(conn);
  Done(conn, trans, 0);
}

// The store accounts' subtotal: "not ready" once after the store opened,
// then the amounts and the payment options (no order number).
void StoreSubtotal(RealmConn* conn, uint32_t trans) {
  const RealmBuySubtotal s = RealmBuyNextSubtotal();
  if (s.result == 0) {
    Totals(conn, trans, false);
    // The client's record takes the message's second list first: the values
    // travel first, the types second.
    Msg(31).U32(trans).U32(s.count).Raw(s.values, 64).U32(s.count).Raw(s.types, 64).Send(conn);
  }
  Done(conn, trans, s.result);
}

// Link (36: name and password) or create (31: the account name after five
// values) of a payment account: 0 for the scripted names, 12 otherwise.
void StoreAccount(RealmConn* conn, uint32_t trans, uint32_t id, const void* msg) {
  const std::string name   = Text(msg, id == 36 ? 8 : 28, 64);
  const uint32_t    result = id == 36 ? RealmBuyLink(name, Text(msg, 136, 16)) : RealmBuyCreate(name);
  LogMsg(1, "Realm: payment account %s %s answered %u", id == 36 ? "link" : "create", name.c_str(), result);
  Done(conn, trans, result);
}

void Checkout(RealmConn* conn, uint32_t trans, const void* msg) {
  uint8_t plain[256];
  int32_t bytes = RealmCardDecrypt(static_cast<const uint8_t*>(msg) + 28, plain, sizeof(plain));
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_lastCard = bytes < 0 ? std::string() : std::string((const char*)plain, (size_t)bytes);
    const uint8_t* p = static_cast<const uint8_t*>(msg);
    s_lastCheckout.assign(p, p + 2048);
  }
  if (bytes < 0) {
    Done(conn, trans, 40);
    return;
  }
  Totals(conn, trans);
  Msg(28).U32(trans).U32(StoreKind() == STORE_PLAIN ? 0x28A : 0).Send(conn);
  Done(conn, trans, 0);
}

}  // namespace

void RealmAcctAddCharacter(const char* name) {
  std::lock_guard<std::mutex> lock(s_mutex);
  const size_t index = s_characters.size() + s_createdCharacters.size();
  if (!FindCharacter(name))
    s_createdCharacters.push_back(MakeCharacter((uint8_t)index, 0, name, REALM_SUMMARY_MAX, kLooks[4]));
}

void RealmAcctUseWorld(bool on) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_playable = on;
  ResetCharacters();
}

void RealmAcctUseCharSelectAccount(bool on) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_charSelect = on;
  ResetCharacters();
}

void RealmAcctOnCharacterChange(uint32_t id, const void* msg) {
  std::lock_guard<std::mutex> lock(s_mutex);
  const std::string name = Text(msg, 8, 20);
  if (id == 7) {
    LogMsg(1, "Realm: delete %s", name.c_str());
    for (size_t i = 0; i < s_characters.size(); ++i)
      if (s_characters[i].name == name) {
        s_characters.erase(s_characters.begin() + (long)i);
        break;
      }
  } else if (id == 42 || id == 55) {
    const std::string newName = Text(msg, 48, 20);
    LogMsg(1, "Realm: rename %s to %s", name.c_str(), newName.c_str());
    if (Character* c = FindCharacter(name)) {
      c->name  = newName;
      c->value = 0;
    }
  }
}

void RealmAcctIssueToken(uint8_t token[16]) { RealmAcctIssueTokenFor("tester", token); }

void RealmAcctIssueTokenFor(const char* gameAccount, uint8_t token[16]) {
  EntropyGet(16, token);
  const Script* script = FindScript(gameAccount);
  std::lock_guard<std::mutex> lock(s_mutex);
  if (!script && gameAccount && FindCreated(gameAccount))
    script = &kCreated;
  s_tokens.push_back({std::vector<uint8_t>(token, token + 16), script ? script : &kScripts[0],
                      gameAccount ? gameAccount : ""});
}

bool RealmAcctIsScripted(const char* gameAccount) { return FindScript(gameAccount) != nullptr; }

bool RealmAcctIsCreated(const char* account) {
  std::lock_guard<std::mutex> lock(s_mutex);
  return account && FindCreated(account);
}

bool RealmAcctCreatedPassword(const char* account, const char* password) {
  std::wstring name, secret;
  for (const char* c = account; c && *c; ++c)
    name += (wchar_t)(uint8_t)*c;
  for (const char* c = password; c && *c; ++c)
    secret += (wchar_t)(uint8_t)*c;
  uint8_t hash[20];
  CredentialHash(name.c_str(), secret.c_str(), hash);
  std::lock_guard<std::mutex> lock(s_mutex);
  const Created* created = account ? FindCreated(account) : nullptr;
  return created && !memcmp(created->hash, hash, 20);
}

bool RealmAcctPlayedCharacter(std::string* name, uint32_t* summaryBytes, uint8_t summary[64]) {
  std::lock_guard<std::mutex> lock(s_mutex);
  if (s_played.name.empty())
    return false;
  *name = s_played.name;
  *summaryBytes = s_played.summaryBytes;
  memcpy(summary, s_played.summary, 64);
  return true;
}

std::vector<RealmListedCharacter> RealmAcctListedCharacters() {
  std::lock_guard<std::mutex> lock(s_mutex);
  std::vector<RealmListedCharacter> out;
  for (const std::vector<Character>* list : {&s_characters, &s_createdCharacters})
    for (const Character& c : *list)
      out.push_back({c.name, std::vector<uint8_t>(c.summary, c.summary + c.summaryBytes)});
  return out;
}

std::string RealmAcctLastLogin() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_current->name;
}

std::vector<std::string> RealmAcctMatrixAnswers() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_answers;
}

void RealmAcctSetCatalogItems(uint32_t items) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_catalogItems = items;
}

void RealmAcctFailNextPhonePrice() {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_phonePriceFails = true;
}

void RealmAcctHoldStoreOpen(bool hold) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_storeOpenHeld = hold;
}

void RealmAcctSetStoreCatalogFault(RealmStoreCatalogFault fault) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_catalogFault = fault;
}

float RealmStorePrice(uint32_t serverId, uint32_t block, uint32_t currency) {
  static const float kPrices[4][4] = {
      {4.99f, 9.99f, 14.99f, 24.99f},  // currencies 0 and 1
      {4.99f, 9.99f, 14.99f, 24.99f},
      {4.49f, 8.99f, 12.99f, 19.99f},  // currency 2
      {2.99f, 5.99f, 9.99f, 14.99f},   // currency 3
  };
  if (currency >= 4 || block >= 3)
    return 0;
  return kPrices[currency][serverId % 4] + (float)block;
}

void RealmAcctGameAddress(uint8_t out[24]) {
  uint16_t port;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    port = s_gamePort;
  }
  memset(out, 0, 24);
  out[0] = 2;
  out[2] = (uint8_t)(port >> 8);
  out[3] = (uint8_t)port;
  out[4] = 127;
  out[7] = 1;
}

void RealmAcctSetGamePort(uint16_t port) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_gamePort = port;
}

std::string RealmAcctLastCard() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_lastCard;
}

std::vector<uint8_t> RealmAcctLastCheckout() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_lastCheckout;
}

std::vector<uint8_t> RealmAcctPrefs() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_prefs;
}

void RealmAcctReset() {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_tokens.clear();
  s_charSelect = false;
  s_playable   = false;
  s_played     = Character{};
  ResetCharacters();
  s_prefs.assign({'p', 'r', 'e', 'f', 's'});
  s_catalogItems = 128;
  s_lastCard.clear();
  s_lastCheckout.clear();
  s_current = &kScripts[0];
  s_answers.clear();
  s_created.clear();
  s_storeOpens   = 0;
  s_storeOpenHeld = false;
  s_phonePrices      = 0;
  s_phonePriceFails  = false;
  s_catalogFault = REALM_STORE_CATALOG_FAILS;
  RealmBuyReset();
}

bool RealmAcctOnMessage(RealmConn* conn, uint32_t id, const void* msg) {
  uint32_t trans = Field32(msg, 4);
  switch (id) {
    case 56:
      Login(conn, trans, msg);
      return true;
    case 10:
      Select(conn, trans, msg);
      return true;
    case 3: {  // account creation: the account can log in until the realm is reset
      Created created = {Text(msg, 8, 64), {}};
      memcpy(created.hash, static_cast<const uint8_t*>(msg) + 136, 20);
      // A scripted account keeps its script; an empty address is no account.
      if (!created.email.empty() && !FindScript(created.email.c_str())) {
        std::lock_guard<std::mutex> lock(s_mutex);
        if (!FindCreated(created.email))
          s_created.push_back(created);
      }
      LogMsg(1, "Realm: account %s created, transaction %u", created.email.c_str(), trans);
      Msg m17(17);
      m17.U32(trans).U32(1).U32(2);
      m17.n += 16 + 32;
      m17.U32(3);
      m17.n += 4 + 200;
      m17.U32(0).U32(4);
      m17.Send(conn);
      Msg(4).U32(trans).Text("created@realm.example", 2048).Send(conn);
      Msg m8(8);
      m8.U32(trans).U32(5);
      Address(m8);
      m8.U32(0).Send(conn);
      return true;
    }
    case 5: case 24: case 25:  // e-mail change, password reset, password change
      Done(conn, trans, RealmAcctAccountRequest(id, id == 24 ? Text(msg, 8, 64) : id == 5 ? Text(msg, 52, 64) : ""));
      return true;
    case 50: {  // the matrix card answer
      uint32_t result;
      {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_answers.push_back(Text(msg, 8, 10));
        result = s_current->answer;
      }
      Done(conn, trans, result);
      return true;
    }
    case 29:
      StoreOpen(conn, trans);
      return true;
    case 23: case 45:
      Done(conn, trans, 0);
      return true;
    case 21: {
      const uint16_t entries[3][2] = {{1, 10}, {2, 20}, {3, 30}};
      Msg(14).U32(trans).U32(0x21).U32(sizeof(entries)).Raw(entries, sizeof(entries)).Send(conn);
      return true;
    }
    case 33: {
      std::lock_guard<std::mutex> lock(s_mutex);
      s_prefs.clear();
      s_prefsExpected = Field32(msg, 8);
      return true;
    }
    case 32: {
      uint32_t bytes = Field32(msg, 8);
      const uint8_t* p = static_cast<const uint8_t*>(msg) + 12;
      bool complete;
      {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_prefs.insert(s_prefs.end(), p, p + bytes);
        complete = s_prefs.size() >= s_prefsExpected;
      }
      if (complete)
        Done(conn, trans, s_prefs.size() == s_prefsExpected ? 0 : 12);
      return true;
    }
    case 26:  // friend by names: the server's spelling comes back
      Msg(4).U32(trans).Text(("Friend " + Text(msg, 52, 20)).substr(0, 19).c_str(), 2048).Send(conn);
      Done(conn, trans, 0);
      return true;
    case 12:
      Msg(4).U32(trans).Text("Found", 2048).Send(conn);
      Done(conn, trans, 0);
      return true;
    case 27:
      Msg(4).U32(trans).Text("", 2048).Send(conn);
      Done(conn, trans, 0);
      return true;
    case 41:
    case 37: {
      // Without a game world a transfer leads nowhere (its game login would
      // be refused): it waits unanswered until the client cancels it.
      bool held;
      {
        std::lock_guard<std::mutex> lock(s_mutex);
        held = !s_playable;
      }
      if (held) {
        LogMsg(1, "Realm: transfer held (no world)");
        return true;
      }
      LogMsg(1, "Realm: transfer answered: game type %u, mission %u", Field32(msg, 8), Field32(msg, 12));
      Msg m(9);
      m.U32(trans).U32(Field32(msg, 8) + 100).U32(Field32(msg, 12) + 100);
      Address(m);
      m.U32(id).Send(conn);
      return true;
    }
    case 11: {
      // Slots 0, 3 and 10, and an entry of index 11 that only counts.
      Msg m(26);
      m.U32(trans).U32(4).U32(0).U32(5).U32(3).U32(7).U32(10).U32(9).U32(11).U32(100);
      // The sender reads the count and eleven elements.
      RealmSend(conn, 12 + 11 * 8, m.b);
      return true;
    }
    case 53:
      Msg(38).U32(trans).U32(0x38).Send(conn);
      Done(conn, trans, 0);
      return true;
    case 39:
    case 48:
      CatalogFor(conn, trans);
      return true;
    case 36:
    case 31:
      if (StoreKind() != STORE_PLAIN) {
        StoreAccount(conn, trans, id, msg);
        return true;
      }
      Msg(28).U32(trans).U32(id).Send(conn);
      Done(conn, trans, 0);
      return true;
    case 43: {
      if (StoreKind() != STORE_PLAIN) {
        StoreSubtotal(conn, trans);
        return true;
      }
      Totals(conn, trans);
      uint32_t n = Field32(msg, 8) < 16 ? Field32(msg, 8) : 16;
      Msg m(31);
      m.U32(trans).U32(n).Raw(static_cast<const uint8_t*>(msg) + 12, 64).U32(n);
      m.Raw(static_cast<const uint8_t*>(msg) + 528, 64).Send(conn);
      Done(conn, trans, 0);
      return true;
    }
    case 54:
      Checkout(conn, trans, msg);
      return true;
    case 51:
      LogMsg(1, "Realm: phone purchase of item %u, method flag %u", Field32(msg, 8), Field32(msg, 12));
      Totals(conn, trans);
      Done(conn, trans, 0);
      return true;
    case 52:
      LogMsg(1, "Realm: phone price of item %u, method flag %u", Field32(msg, 8), Field32(msg, 12));
      if (StoreKind() != STORE_PLAIN) {
        StorePhonePrice(conn, trans);
        return true;
      }
      Msg(36).U32(trans).U32(0x52).U32(0x40490FDB).Text("EUR", 4).Text("phone", 20).Text("price", 16).Send(conn);
      Done(conn, trans, 0);
      return true;
    default:
      return false;
  }
}
