#pragma once
// Doubles of the game controls' neighbours: the skill table, the mission,
// character, item and account clients, the agent view's target queries,
// composite geometry ids, the icon caches (textures of the icons' files
// through the graphics double), the archive's file presence, the game
// windows' clock and helpers, the game progress bar, the tooltip, the
// highlight art and the credits module. Calls worth watching are recorded as
// text lines.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "ov/const/const.h"

namespace GmCtlDoubles {

// Items the item client knows.
struct Item {
  uint32_t modelFileId = 0;
  uint32_t flags       = 0;
  uint32_t quantity    = 1;
};

struct State {
  std::vector<std::string>        calls;
  std::map<uint32_t, ConstSkill>  skills;
  std::set<uint32_t>              presentFiles;
  std::map<uint32_t, Item>        items;
  std::map<uint32_t, uint32_t>    geometry;  // composite id -> geometry file
  bool                            altTerritory = false;
  bool                            observer     = false;
  uint32_t                        controlled   = 0;
  uint32_t                        target       = 0;
  std::map<uint32_t, uint32_t>    allegiance, comboState, charFlags;
  std::map<uint32_t, uint32_t>    weaponItem;  // inventory -> item in equip slot 0
  std::map<uint32_t, uint32_t>    itemType;    // item -> type
  std::map<uint32_t, uint32_t>    bagOf;       // agent -> inventory
  // The progress bar double's value and range.
  uint32_t                        barValue = 0, barRange = 0;
  // The clock double: what it was last set to.
  float                           clockElapsed = -1, clockTotal = -1;
  // Skills the current mission does not allow.
  std::set<uint32_t>              disallowed;
  // Active heroes (agent -> hero index, in order), attribute points
  // ((agent << 8) | attribute -> base value) and the mission's player.
  std::map<uint32_t, uint32_t>    activeHeroes;
  std::map<uint32_t, int32_t>     attribPoints;
  uint32_t                        playerId = 0;
  std::map<uint32_t, uint32_t>    skillLevel;  // agent -> level of every skill
};

State& S();
void   Reset();
void   Call(const char* format, ...);
size_t Count(const std::string& prefix);
int    Find(const std::string& prefix);
// The archive file id a two-character file name stands for (the inverse of
// FileIdToName: id - 1 in base 0xFF00, digits from 0x100).
uint32_t FileIdOf(const wchar_t* name);

// Shorthands for the state above.
inline std::map<uint32_t, Item>&     Items() { return S().items; }
inline std::set<uint32_t>&           Files() { return S().presentFiles; }
inline std::map<uint32_t, uint32_t>& Geometry() { return S().geometry; }
// The recorded calls ("CreditsShowChapter <chapter>", ...).
inline std::vector<std::string>&     Calls() { return S().calls; }

}  // namespace GmCtlDoubles
