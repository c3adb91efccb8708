#pragma once
// The realm's account unlocks (realmunlock.cpp): the chat line "!unlocker"
// raises the player's reward points (stat 11) to 20,000 and makes agent 101
// offer the hero, item and skill unlock pages (194 {14}, {15}, {16}) with a
// hero list of heroes 1 (unlocked), 2 and 3 (119), the components of type
// 0 (214, 132 {15}: of professions 2, any and 3, one of profession 2
// unlocked) and the skill lists of profession 2 (223, 224 {16}: 149
// unlocked; 151, 152 and the elite 253 locked). The client's requests are
// logged and answered:
//   57 0x0E000000 | hero: a locked hero of the list is unlocked, done
//      (203 {14}); others refused (197 {14, 10});
//   57 0x0F000000 | type: the components of the type (type 22: one locked,
//      one unlocked; other types none);
//   57 (0x1000 | profession) << 16: the profession's skill lists (only
//      profession 2 has skills);
//   57 0x10000000 + skill: a locked skill of the lists is unlocked (28
//      {skill, 0}), done (203 {16}); others refused (197 {16, 10});
//   75 of kind 15: the component received is replaced by its unlocked
//      record (352, 205 {old, new}), done (203 {15}); a component already
//      unlocked or unknown refused (197 {15, 10}).

#include <cstdint>
#include <string>

struct RealmConn;

// A chat line's script; false when the text names none.
bool RealmUnlockRun(RealmConn* conn, const std::string& text);
// A message the client sent; true when it was an unlock's.
bool RealmUnlockOnMessage(RealmConn* conn, uint32_t id, const void* msg);
