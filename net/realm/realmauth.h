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

// Decrypts a 256-byte card block made with the card-field key (RSA-OAEP,
// SHA-1). Returns the message bytes, -1 when the block does not decode.
int32_t RealmCardDecrypt(const uint8_t block[256], uint8_t* out, uint32_t capacity);

// The test account (realmacct.cpp): requests other than the connection's
// own; false for ids it does not serve.
bool RealmAcctOnMessage(RealmConn* conn, uint32_t id, const void* msg);
// A log-in token for message 56 (each is taken once).
void RealmAcctIssueToken(uint8_t token[16]);
// Catalog items sent for a catalog request (128 unless set).
void RealmAcctSetCatalogItems(uint32_t items);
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
void RealmAcctOnCharacterChange(uint32_t id, const void* msg);

// The data followed by its signature trailer (net/services/signverify.h).
std::vector<uint8_t> RealmSign(const void* data, uint32_t bytes);

// The portal endpoint of the stand-in login library (realmportal.cpp).
void RealmPortalRegister();
void RealmPortalUnregister();
