#pragma once
// Doubles of the trade panes' neighbours beyond those of vn_doubles.h: the
// character client's quotes, cancels and professions, the item client's
// professions, dyes and component kinds, the stack tooltip and text tips,
// the account features and the character's stats.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace VnTradeDoubles {

struct QuoteRequest {
  uint32_t              kind, flag;
  std::vector<uint32_t> given, received;
};

extern std::vector<QuoteRequest>    g_quotes;
extern std::vector<uint32_t>        g_cancels;
extern uint32_t                     g_primary;     // the controlled agent's primary profession
extern std::map<uint32_t, uint32_t> g_profession;  // item -> profession
extern std::map<uint32_t, uint32_t> g_dye;         // item -> dye colour (14 none)
extern std::map<uint32_t, uint32_t> g_component;   // item -> component kind
extern uint32_t                     g_featureState[5], g_featureText[5];
extern std::map<uint32_t, int32_t>  g_stats;       // character stat -> value

// The crafter's: formulas by id, items' formulas and scales, elements.
struct Formula {
  uint32_t                          gold, skillPoints;
  std::vector<std::pair<uint32_t, uint32_t>> costs;  // {element, amount}
};
extern std::map<uint32_t, Formula>                             g_formulas;
extern std::map<uint32_t, std::pair<uint32_t, uint32_t>>       g_itemFormula;  // item -> {formula, scale}
extern std::map<uint32_t, uint32_t>                            g_element;      // item -> element

// The trainer's: the skill list (entries, selection, caption, settings),
// skill rows, learned skills, the mission, unlock requests, professions.
struct SkillRow {
  uint32_t variant, flags;
};
extern std::map<uint32_t, std::vector<std::pair<uint32_t, uint32_t>>> g_skillLists;  // list -> {skill, flags}
extern std::map<uint32_t, std::pair<uint32_t, uint32_t>>              g_skillSelection;  // list -> {skill, flags}
extern std::map<uint32_t, std::wstring>                               g_skillCaption;
extern std::map<uint32_t, std::vector<int64_t>>                       g_skillSettings;  // list -> 78, 77, 79 values
extern std::map<uint32_t, SkillRow>                                   g_skillRows;
extern std::map<uint32_t, uint32_t>                                   g_learned;
extern uint32_t                                                       g_missionFlags, g_missionKind, g_secondary;
extern std::vector<uint32_t>                                          g_unlocks;

// The collector's: items' and loot items' definitions.
extern std::map<uint32_t, uint32_t> g_itemDef, g_lootDef;

void Reset();

}  // namespace VnTradeDoubles
