#pragma once
// The realm's answers to the character client's requests (realmchar.cpp):
// attributes, skill bar edits, skill use, heroes, the character creation's
// profession and the character preference block, which comes back at the
// next login.

#include <cstdint>

struct RealmConn;

// The attribute points the outpost gives the player's agent (56, 57).
constexpr uint32_t kRealmCharAttribPoints = 30;

// After the outpost script: the player's agent's attributes, bar and heroes
// start afresh (on a game map the bar holds a skill); a preference block
// the client sent earlier returns (180).
void RealmCharRunWorld(RealmConn* conn, uint32_t agent, bool gameMap);
// The client's character messages (12 to 94); the rest are ignored.
void RealmCharOnMessage(RealmConn* conn, uint32_t agent, uint32_t id, const void* msg);
// The loops call this now and then: recharges that ended (229).
void RealmCharPoll(RealmConn* conn);
void RealmCharConnGone(RealmConn* conn);
// The scripted skirmish of the player's agent (100) and the outpost's NPC
// (101): agent values (158, 159, 161, 156), effects added, extended and
// removed (65, 66, 62, 64, 67, 63), equipment (110, 108, 109), chat lines
// from fragments (92 with 93, 94, 96; a 95 with nothing pending), dialogue
// (127, 128), hints (121, one of the client's own range, 122), a point sound
// (167) and, last, the NPC's text (164).
void RealmCharRunSkirmish(RealmConn* conn);
// "!npc": the walking NPC's dialogue page (127, 128) with two answers
// (ids 0x101, 0x102) and a closing button (125); an answer chosen comes
// back as the unlock request 57 with its id.
void RealmCharRunNpcPage(RealmConn* conn);
// The fight of the outpost's NPC (101) with the player's agent (100): the
// player's health maximum (158 kind 42), three attacks of the NPC (159 kind
// 4) each with its damage (158 kind 10, then 162: kind 55, a health change
// with its number, for the first, kind 16 for the others), the last one killing:
// the player dead (239 with 0x10), then, kFightRaiseMs later (by the
// loops' poll), raised (239 with 0) to full health (161 kind 34). Without
// raise the player stays dead until RealmCharRaiseFighter.
constexpr uint32_t kFightRaiseMs = 3000;
void RealmCharRunFight(RealmConn* conn, bool raise = true);
// The fight's resurrection now (a pending one is dropped).
void RealmCharRaiseFighter(RealmConn* conn);
// "!bundle": a bundle (item kBundleItem of item type 6, 352) held by the
// player's agent (110 slot 0); its drop (44) empties the slot (110).
constexpr uint32_t kBundleItem = 950;
void RealmCharRunBundle(RealmConn* conn);
// "!skills": skill 73 on hot key 1 of the player's bar (217).
void RealmCharRunSkills(RealmConn* conn);
// The outpost's standing of the player: statistics 0 to 14 (232), the four
// faction caps (233 to 236), three title tiers (242) and two titles (245),
// one between tiers and one at its top tier. Displaying the first title
// (86) or none (87) answers 243 with its tier or 0.
constexpr uint32_t kStandingPlayer = 1, kStandingTitle = 5, kStandingTier = 1, kFeatSet = 1;
void RealmCharRunStanding(RealmConn* conn);
// "!feats": the feats board of set 1 opened on the player's agent (130 with
// kind 2); a request for a page (mission message 139) of it answers pages 0
// and 1 (401 each entry, 402 the page done).
void RealmCharRunFeats(RealmConn* conn);
void RealmCharOnFeats(RealmConn* conn, uint32_t board, uint32_t group);
// Forgets the kept preference block.
void RealmCharReset();
// The player's character takes the profession as its second (182) with one
// rank in the attribute (58, beside its other ranks): a build of it then
// uses the secondary profession.
void RealmCharTakeSecondary(RealmConn* conn, uint32_t primary, uint32_t profession, uint32_t attrib);
// The party search's company ("!partysearch"): the player's hero pool of
// five heroes (115 named, the primary and secondary profession in fields 3
// and 4: professions 2, 1/5, 6, 4/2 and one of profession 0); a later add
// (28) of one of them activates it without a second 114.
void RealmCharRunHeroPool(RealmConn* conn);
