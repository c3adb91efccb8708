#pragma once
// The character client's services used by the preferences.

#include <cstdint>

// Sends the character's preference block when a character is current;
// does nothing otherwise.
void CharCliSendPrefs(uint32_t bytes, const void* data);

// Declared here for callers; built with the character client.
const wchar_t* CharCliGetPlayerName(uint32_t playerId);  // coded
uint32_t       CharCliIsPvpCharacter();
uint32_t       CharCliGetChapter();
// The controlled agent's secondary profession and level; both 0 without one.
void           CharCliGetSecondaryAndLevel(uint32_t* secondaryProfession, uint32_t* level);
bool           CharCliGetStatsVisible(uint32_t bit);
// Asks the server to give the creation character this profession (game
// message 94); the answer comes as the agent's professions.
void           CharCliSetCreationProfession(uint32_t chapter, uint32_t profession);

// The packed appearance word: 8 properties (< 8) of {shift, width} bits:
// face {15, 5}, hair colour {10, 5}, hair style {24, 6}, profession {20, 4},
// race {30, 2}, body scale {1, 4} (two's complement), sex {0, 1}, skin
// colour {5, 5}.
// A slot of a packed appearance word; slot 3 is the primary profession.
uint32_t       CharCliAppearanceUnpack(uint32_t slot, uint32_t appearance);
// The appearance word with one property replaced by the value (cut to the
// property's width).
uint32_t       CharCliAppearancePack(uint32_t property, uint32_t value, uint32_t appearance);
// The agent id of the player's character; 0 without one.
uint32_t       CharCliGetPlayerAgentId();
