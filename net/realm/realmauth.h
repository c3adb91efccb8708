#pragma once
// The realm's authentication and game servers: the server side of the
// authentication channel (test account, characters, friends, notes,
// server-held data, catalog, card checkout) and of the game login.

#include <cstdint>
#include <string>
#include <vector>

struct RealmConn;

// Registers (and removes) the authentication channel's server side.
void RealmAuthRegister();
void RealmAuthUnregister();

// The body the server sends as its cached file (message 23 pieces of at
// most 4,096 bytes, then an empty piece) when the client's CRC differs from
// crc; none (empty) sends nothing.
void RealmAuthSetCachedFile(const void* body, uint32_t bytes, uint32_t crc);

// A cached file's body: {expanded size, the CRC given, stored content}.
std::vector<uint8_t> RealmAuthCachedFileBody(const void* content, uint32_t bytes, uint32_t crc);
// The cached file's content, sent as its body with its own CRC.
void RealmAuthSetCachedContent(const void* content, uint32_t bytes);
// The value of the hello (message 1's second word: the server's territory
// for the message of the day); 0 unless set.
void RealmAuthSetHelloValue(uint32_t value);

// Requests wait for no reply while held.
void RealmAuthHoldReplies(bool hold);

// What the server received, in order: id and the first two 32-bit fields.
struct RealmAuthSeen {
  uint32_t id, a, b;
};
std::vector<RealmAuthSeen> RealmAuthSeenList();
void RealmAuthReset();

// The game server: takes the 64-byte login record and the key exchange,
// answers with message 10 {0, result} (0 for a record of this build,
// else 3), and records what the client sends (messages 8 and 9).
void RealmGameRegister();
void RealmGameUnregister();
std::vector<RealmAuthSeen> RealmGameSeenList();

// The game world (realmgame.cpp): the game channel's tables of the game
// modules, mirrored, and one world script that the game server runs after
// a character's game login. RealmGameRegister registers the tables.
void RealmWorldRegister();
// Selects the world script by name ("outpost"; "redirect": the outpost
// whose first game login is then sent on by message 420 to the same game
// server; "mission": the first game login sent on by 420 to game mission 6,
// then the outpost, mission 6 and the outpost's map entered once more by
// 404; "explorable": the outpost's place as a game map; empty: none);
// false for a name the realm does not know.
bool RealmWorldSelect(const char* name);
// Runs the selected script on a game connection whose login was accepted;
// the "mission" script's redirect goes before the login's answer.
void RealmWorldBeforeLoginAnswer(RealmConn* conn);
void RealmWorldOnLogin(RealmConn* conn);
// The party's entry into its mission: the map changes to game mission 6
// (408) on the outpost's map (404), as the "mission" world's second login.
void RealmWorldEnterMission(RealmConn* conn);
// A travel to the mission was answered by its redirect: the next login of
// the "travel" world enters the second outpost's map there.
void RealmWorldTravelled(uint32_t mission);
// The ids of the game modules' messages the client sent, in order.
std::vector<uint32_t> RealmWorldSeenList();
// The movement requests the world answered, in order (since the last reset):
// the message, the position it carries and the point the agent walks to, and
// the movement code of 59.
struct RealmMoveRequest {
  uint32_t id;
  float    x, y, toX, toY;
  uint32_t code;
};
std::vector<RealmMoveRequest> RealmWorldMoveRequests();
void RealmWorldReset();
// "!mapwnd": two map markers beside the first start (140, both shown on
// unexplored ground too: a gate of 32 x 32 and a tinted tower of 64 x 64,
// larger than a marker cell; worldmap.pak) and the server position (102,
// the party flag) near them.
void RealmWorldRunMapMarkers(RealmConn* conn);
// The game server's address record (24 bytes: 127.0.0.1 at the game port).
void RealmAcctGameAddress(uint8_t out[24]);
// With a world, the test account's characters play (status 0).
void RealmAcctUseWorld(bool on);
// The character of the last play: its name and summary; false before one.
bool RealmAcctPlayedCharacter(std::string* name, uint32_t* summaryBytes, uint8_t summary[64]);

// Decrypts a 256-byte card block made with the card-field key (RSA-OAEP,
// SHA-1). Returns the message bytes, -1 when the block does not decode.
int32_t RealmCardDecrypt(const uint8_t block[256], uint8_t* out, uint32_t capacity);

// The test account (realmacct.cpp): requests other than the connection's
// own; false for ids it does not serve.
bool RealmAcctOnMessage(RealmConn* conn, uint32_t id, const void* msg);
// A log-in token for message 56 (each is taken once), for the test account
// "tester" or for the portal account named.
void RealmAcctIssueToken(uint8_t token[16]);
void RealmAcctIssueTokenFor(const char* account, uint8_t token[16]);
// The login screen's scripted portal accounts (each logs in with what its
// name says; any other name logs in as "tester"):
//   tester                   matrix card challenge on cells 4, 40 and 80
//   player@realm.example     no card, nothing to do after the login (the
//                            account tools/run logs in with)
//   card@realm.example       cells 4, 40 and 80, any answer accepted
//   refused@realm.example    cells 4, 40 and 80, the answer refused (61)
//   badcells@realm.example   cells 3, 81 and 0xFFFFFFFF (off the card)
//   eula@realm.example       home territory 0, agreement version 0 accepted
//   validate@realm.example   e-mail status 3, then the agreement, then the card
//   returned@realm.example   e-mail status 2, no card
//   elsewhere@realm.example  result 8 (logged in elsewhere)
//   r3039@realm.example      result 3039
//   r248@realm.example       result 248
//   twins@realm.example      two game accounts, alpha@ and beta@realm.example
//   second@realm.example     the portal asks twice for a secondary code
//                            (realmportal.cpp), then no card
//   keys@realm.example       its preference block binds F9 to the screenshot
//   store@realm.example      the store opens (0) with a linked payment
//                            account: the store's catalog
//   unlinked@realm.example   the store opens with 176 (no payment account):
//                            the same catalog, unlinked
//   storeerr@realm.example   the first store open after the log-in answers
//                            11, later ones 0; its catalog fails (result
//                            REALM_STORE_CATALOG_RESULT) or, on demand, is
//                            in currency 5 or has 100 items
bool RealmAcctIsScripted(const char* account);
// The accounts account creation (message 3) made, kept until the reset: such
// an account logs in with the password it was created with, as
// player@realm.example does.
bool RealmAcctIsCreated(const char* account);
bool RealmAcctCreatedPassword(const char* account, const char* password);
// The portal account of the last log-in, and the matrix card answers received
// (message 50's text), in order.
std::string RealmAcctLastLogin();
std::vector<std::string> RealmAcctMatrixAnswers();
// Catalog items sent for the test account's catalog request (128 unless set).
void RealmAcctSetCatalogItems(uint32_t items);
// The store's catalog (the store's accounts): the server ids 1 to 77 in
// order, each with twelve prices (blocks A, B and C, currencies 0 to 3 in
// each), in currency 1 with discount kind 0. Purchases of these accounts
// answer order numbers from REALM_STORE_FIRST_ORDER up, in currency 1, with
// the amounts kRealmStoreAmounts (the third as the server sends it: the
// client turns its sign).
enum : uint32_t {
  REALM_STORE_SERVER_IDS     = 77,
  REALM_STORE_CURRENCY       = 1,
  REALM_STORE_CATALOG_RESULT = 9,
  REALM_STORE_FIRST_ORDER    = 5001,
};
inline constexpr float kRealmStoreAmounts[5] = {9.99f, 0.8f, -1.0f, 0.0f, 9.79f};
// A price of the catalog: server id, block 0..2 (A, B, C), currency 0..3.
float RealmStorePrice(uint32_t serverId, uint32_t block, uint32_t currency);
// What storeerr@realm.example's catalog does (until the reset: it fails).
enum RealmStoreCatalogFault : uint32_t {
  REALM_STORE_CATALOG_FAILS,
  REALM_STORE_CATALOG_CURRENCY5,
  REALM_STORE_CATALOG_100_ITEMS,
};
void RealmAcctSetStoreCatalogFault(RealmStoreCatalogFault fault);
// The store accounts' phone price (message 52) answers in currency 1 from
// "GB" the first time and "DE" after; the next one fails (result
// REALM_STORE_PHONE_PRICE_RESULT) when asked. A phone purchase (51) answers
// like a card purchase, with an order number. Both are logged.
enum : uint32_t { REALM_STORE_PHONE_PRICE_RESULT = 12 };
void RealmAcctFailNextPhonePrice();
// Store-open requests get no answer while held (until the reset).
void RealmAcctHoldStoreOpen(bool hold);
// The port of the game-server address the log-in hands out.
void RealmAcctSetGamePort(uint16_t port);
// The decrypted card text of the last checkout ("number:code"), and the
// checkout message as received.
std::string RealmAcctLastCard();
std::vector<uint8_t> RealmAcctLastCheckout();
// The server-held preference block (sent in message 22, replaced by 33/32).
std::vector<uint8_t> RealmAcctPrefs();
void RealmAcctReset();
// The character select account in place of the test account's two
// characters (until the next reset): four characters in five slots, one
// that must be renamed (status 107), one with a short summary, two paid
// renames of which one is used. Deletions and renames (messages 7, 42, 55)
// change the listed characters until the realm is reset.
void RealmAcctUseCharSelectAccount(bool on);
// A character the game server creates on the account while the client is
// logged in: not in the log-in's list, but it plays like the listed ones
// (a play of an unknown name fails with 20) until the realm is reset.
void RealmAcctAddCharacter(const char* name);

// A listed character's look as its summary carries it to the pre-game
// screens: the appearance word's properties, level and chapter.
struct RealmCharacterLook {
  uint32_t profession, race, sex, face, hairStyle, hairColor, skinColor, bodyScale, level, chapter;
};
enum : uint32_t { REALM_SUMMARY_MAX = 64 };
// The packed appearance word of a look (each property cut to its width).
uint32_t RealmAppearanceWord(const RealmCharacterLook& look);
// The character summary of a look in the client's current layout (version
// 6, little-endian, written field by field; no items: 37 bytes).
std::vector<uint8_t> RealmSummaryFor(const RealmCharacterLook& look);
// The appearance word a stored summary carries (0 for one too short or of
// another version).
uint32_t RealmSummaryAppearance(uint32_t bytes, const uint8_t* summary);
// The characters the account's list now carries (message 7): names and summaries.
struct RealmListedCharacter {
  std::string          name;
  std::vector<uint8_t> summary;
};
std::vector<RealmListedCharacter> RealmAcctListedCharacters();
void RealmAcctOnCharacterChange(uint32_t id, const void* msg);

// The data followed by its signature trailer (net/services/signverify.h).
std::vector<uint8_t> RealmSign(const void* data, uint32_t bytes);

// The portal endpoint of the stand-in login library (realmportal.cpp).
void RealmPortalRegister();
void RealmPortalUnregister();
// The secondary codes the portal received, "<code> <remember>" in order;
// cleared by RealmAuthReset.
std::vector<std::string> RealmPortalSecondaryCodes();
void RealmPortalReset();
