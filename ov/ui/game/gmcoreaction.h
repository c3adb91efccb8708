#pragma once
// The core action menu of an agent's status bar: the world actions that fit
// an agent (attack, go to or talk, the two gadget and item uses, trade) and
// announcing it, the default action of a double click, and running a world
// action. The rules work on the facts gathered from the agent view and the
// clients (GmCoreActionFactsOf), so they are tested without them.

#include <cstdint>

#include "engine/frame/frame.h"
#include "ov/ui/game/gmwindows.h"

enum : uint32_t {
  GM_CORE_ACTIONS           = 31,  // core actions 0..30
  GM_CORE_ACTION_ANNOUNCE   = 3,
  GM_CORE_ACTION_WORLD_FIRST = 24,  // world action w is core action 24 + w
  GM_CORE_ACTION_WORLD_TERM = 30,
  GM_WORLD_ACTIONS          = 6,
  GM_CORE_ACTION_EMPTY      = 31,  // the menu's entry of an empty list
  GM_CORE_ACTION_TEXT_EMPTY = 38889,
  GM_CORE_ACTION_KIND_CHAR  = 219,
  GM_CORE_ACTION_KIND_GADGET = 512,
  GM_CORE_ACTION_KIND_ITEM  = 1024,
  GM_CORE_ACTION_DEAD       = 0x10,  // character flag
  GM_CORE_ACTION_WEAPON_FLAG = 1u << 25,  // item flag of a weapon that attacks
  UI_MSG_TRADE_WITH_AGENT   = 0x100001A0,  // data word: the agent
};

// Messages of GmCoreActionProc.
enum : uint32_t {
  GM_CORE_ACTION_MSG_AGENT = 70,  // data: agent id or 0
  GM_CORE_ACTION_MSG_NAME  = 71,  // data: const wchar_t* or null
  GM_CORE_ACTION_MSG_WORD1 = 72,  // data: a word
  GM_CORE_ACTION_MSG_WORD2 = 73,
  GM_CORE_ACTION_NAME_CHARS = 20,  // with the terminator
};

// What the rules know of a target and of the player.
struct GmCoreActionFacts {
  bool     known;           // the agent view knows the target
  bool     observer;        // the player observes
  bool     isControlled;    // the target is the player's controlled agent
  bool     controlledDead;  // the controlled agent is dead (or there is none)
  uint32_t kind;            // view kind
  uint32_t charFlags;       // 0x10 dead
  uint32_t allegiance;      // 1..6; others unknown
  uint32_t playerId;        // non-zero for players
  bool     outpost;         // the map is an outpost
  bool     recruitable;     // can join the party as henchman
  bool     canAttack;       // GmCoreActionCanAttackOf of the player's weapon
};

// The player's weapon allows an attack: an item in equipment slot 0 with
// item flag bit 25, while no bundle is held.
bool GmCoreActionCanAttackOf(bool hasItem, uint32_t itemFlags, bool holdsBundle);
// The default world action (0..5, GM_CORE_ACTION_NONE 6 for none).
uint32_t GmCoreActionDefaultOf(const GmCoreActionFacts& f);
// The menu's core actions in order; returns their count (at most 31).
uint32_t GmCoreActionBuildList(const GmCoreActionFacts& f, uint32_t out[GM_CORE_ACTIONS]);
// The text of a listed core action (3, 24..29); 0 for any other.
uint32_t GmCoreActionText(uint32_t action, bool livingCharacter);

// The facts of an agent from the agent view and the clients.
GmCoreActionFacts GmCoreActionFactsOf(uint32_t agent);

int GmCoreActionProc(const FrameMsgHdr* hdr, void* data, void* result);
