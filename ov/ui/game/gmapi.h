#pragma once
// The game UI context and the game UI's small services, which the UI shell,
// the option dialogs and the game windows call. Game thread only.

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/gr.h"
#include "ov/ui/uipref.h"

// The game-UI context: made with the UI context, reset when the player
// leaves a map or the character changes, destroyed with the UI context.
enum : uint32_t {
  GM_CONTEXT_COMMANDER_SLOTS = 7,
  GM_CONTEXT_PARTY_SEARCH_TABS = 3,
  GM_CONTEXT_BATTLE_KIND_DEFAULT = 11,
};
// One hero that has a commander window (the windows own the contents).
struct GmHeroCommander {
  uint32_t hero;
  uint32_t rosterIndex;  // among the player's heroes in the party; GM_ROSTER_INDEX_NONE until known
  uint32_t slotIndex;
};
enum : uint32_t { GM_ROSTER_INDEX_NONE = 0xFFFFFFFF };
struct GmContext {
  uint32_t                  firstWord;
  uint32_t                  reserved[7];
  CArray<GmHeroCommander>   heroCommanders;
  uint32_t                  heroCommanderSlot[GM_CONTEXT_COMMANDER_SLOTS];  // hero id; 0 = free
  float                     worldMapZoom;
  uint32_t                  partyBattleKind;
  CArray<uint16_t>          battleListA;
  CArray<uint16_t>          battleListB;
  uint32_t                  partySearchTab;  // < GM_CONTEXT_PARTY_SEARCH_TABS
};
void       GmContextCreate();
// Safe without a context (the windows' contexts are still told).
void       GmContextDestroy();
void       GmContextReset();
void       GmContextClear(GmContext* context);
GmContext* GmContextGet();

// The text naming an item type (100298, the no-text value, when none).
uint32_t GmItemTypeTextId(uint32_t itemType, uint32_t itemFlags);
// The kind under which a mission is labelled; an unknown mission (from the
// server) has kind 0, logged.
uint32_t GmMissionGetLabelKind(uint32_t missionId);
// How long a text stays shown: 1 s plus 0.075 s per character.
float    GmTextDisplaySeconds(const wchar_t* text);
// Whether the player may select a player or an agent (0: never).
bool     GmCanSelectPlayer(uint32_t playerId);
bool     GmCanSelectAgent(uint32_t agentId);
// The game UI's {from, to} index tables: codes 0, 16, 17 and 18; none (null,
// 0) for any other code.
void     GmSmallTableLookup(uint32_t code, const UiPrefMappingPair** table, uint32_t* count);

// Forwards to the game camera.
void GmApiSetCameraFov(float degrees);
void GmApiSetCameraSensitivity(float value);
void GmApiGetCameraForPoint(const GrPoint2& point, float yaw, GrPoint3* eye, GrPoint3* target);
