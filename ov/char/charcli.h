#pragma once
// The character client's services used by the preferences.

#include <cstdint>

struct PathPoint;

// Sends the character's preference block (at most 256 bytes, asserted)
// when a character is controlled; does nothing otherwise.
void CharCliSendCharPrefs(uint32_t bytes, const void* data);
// Leaving the game server (the mission client's end-of-connection cleanup):
// the records of the connection go, the character list stays.
void CharCliReset();

// The chapter of the controlled agent's primary profession; 0 without a
// controlled agent or profession.
uint32_t       CharCliGetChapter();
// The controlled agent's secondary profession and shown level; both 0
// without one.
void           CharCliGetSecondaryAndLevel(uint32_t* secondaryProfession, uint32_t* level);
// Bit vis (below 8) of the display flags.
bool           CharCliTestStatVisible(uint32_t vis);
// Character creation's request (game message 94 {a, b}: the chapter and the
// profession); the answer comes as the agent's professions.
void           CharCliCreateRequest94(uint32_t a, uint32_t b);

// The packed appearance word: 8 properties (< 8) of {shift, width} bits:
// face {15, 5}, hair colour {10, 5}, hair style {24, 6}, profession {20, 4},
// race {30, 2}, body scale {1, 4} (two's complement), sex {0, 1}, skin
// colour {5, 5}.
// A slot of a packed appearance word; slot 3 is the primary profession.
uint32_t       CharCliAppearanceUnpack(uint32_t slot, uint32_t appearance);
// The appearance word with one property replaced by the value (cut to the
// property's width).
uint32_t       CharCliAppearancePack(uint32_t property, uint32_t value, uint32_t appearance);

// The character client's model of players, monster classes and per-agent
// display records (filled by the server's character messages). Player ids
// and agents are bounded at 65,536: larger ones from the server are logged
// and dropped, and read as unknown. Without a context (no game context
// yet) the readers answer as for an unknown id.
struct CharCliAccountName;
// The controlled agent: the agent of the mission client's local player; 0
// without one.
uint32_t        CharCliAgentGetControlled();
uint32_t        CharCliGetPlayerAgent(uint32_t playerId);
// The player's eight class data words (zeros for an unknown player).
const uint32_t* CharCliGetPlayerData(uint32_t playerId);
// The controlled name for the local player when set, else the player's
// coded name; null for an unknown player.
const wchar_t*  CharCliGetPlayerName(uint32_t playerId);
// The plain character name; null for an unknown player.
const wchar_t*  CharCliGetPlayerCharName(uint32_t playerId);
const wchar_t*  CharCliGetPlayerWhisperName(uint32_t playerId);
// The lowest player id (from 1) of that character name; 0 when none.
uint32_t        CharCliFindPlayerByName(const wchar_t* name);
uint32_t        CharCliGetPlayerValue(uint32_t playerId);
// Non-zero when the controlled character is a PvP character.
uint32_t        CharCliIsPvpCharacter();
uint32_t        CharCliGetAgentPackedAppearance(uint32_t agent);
const CharCliAccountName* CharCliGetAccountNameData();
uint32_t        CharCliGetClientFlags();
uint32_t        CharCliGetOwnPlayerId();
// The display flags of message 238 (0x10: costume bodies shown, 0x40:
// costume hats shown); 0 without a context.
uint32_t        CharCliGetDisplayFlags();

// A character class record (monster or player class): what the composite
// models read of it. flags bit 4: the class has composite geometry; 0x8000:
// fidgets into combat idles.
struct CharCliClassRecord {
  uint32_t flags;
  uint32_t defaultProfession;
  uint32_t defaultLevel;
  uint32_t modelFileId;
  uint32_t skinFileId;
  uint32_t appearance;
  uint32_t professionValue;
};
const CharCliClassRecord* CharCliGetClassRecordById(uint32_t classId);
// A word of a character agent's record: kinds 0 and 1 the items in the two
// weapon hands; 0 for other kinds or agents that are no character.
uint32_t CharCliGetAgentValue(uint32_t agent, uint32_t kind);
// The class record of a character agent.
const CharCliClassRecord* CharCliGetClassRecord(uint32_t agent);
// The agent's class value: bytes 0-2 signed hue, saturation and lightness
// shifts, byte 3 the scale in percent.
uint32_t CharCliGetAgentClassValue(uint32_t agent);
// The next composite geometry file id of a monster character from *index on
// (ids hidden by the character's mask are passed over); false at the end of
// the list or for an agent without a monster display class.
bool     CharCliCharacterEnumCompositeData(uint32_t agent, uint32_t* index, uint32_t* fileId);

// Message bodies.
void CharCliOnAccountName(const wchar_t* name, const uint32_t values[6]);
void CharCliOnAccountNameChange(const wchar_t* name);
void CharCliOnAccountValues(const uint32_t values[6]);
void CharCliOnAccountNotice(const wchar_t* text);
void CharCliOnMonsterClass(uint32_t index, const uint32_t words[8], const wchar_t* name);
void CharCliOnMonsterClassComposites(uint32_t index, uint32_t count, const uint32_t* ids);
void CharCliOnPlayerInfo(uint32_t playerId, const wchar_t* name);
void CharCliOnPlayer(uint32_t playerId, uint32_t agent, const uint32_t words[8], const wchar_t* name);
void CharCliOnPlayerRemove(uint32_t playerId);
void CharCliOnClientFlags(uint32_t flags);
void CharCliOnAgentPackedAppearance(uint32_t agent, uint32_t word);
void CharCliOnAgentName(uint32_t agent, const wchar_t* name);
void CharCliOnControlledName(const wchar_t* name);
void CharCliOnPlayerValue(uint32_t playerId, uint32_t value);
// Message 180: the character's preference block, handed unchanged to the
// preferences (PrefLoadCharacter).
void CharCliOnAccountPrefs(uint32_t bytes, const uint8_t* data);
// Message 102: where the server has the controlled character; +infinity
// coordinates until it says.
void CharCliOnServerPosition(const PathPoint& position);
void CharCliGetServerPosition(PathPoint* out);
// Message 238: flags = (flags & ~mask) | bits.
void CharCliOnDisplayFlags(uint32_t bits, uint32_t mask);
// Message 173: the agent is shown as monster class index (0: its own class).
void CharCliOnAgentDisplayClass(uint32_t agent, uint32_t index);
// Message 175: the player's observer value; each observer is told.
void CharCliOnPlayerAux(uint32_t playerId, uint32_t value);
// Message 176: the player observes another (0: none); it moves between the
// two players' observer lists.
void CharCliOnPlayerObserve(uint32_t playerId, uint32_t observed);
// Observer lists: the players observing a player (in list order), the
// value of message 175, the player that a player observes.
uint32_t        CharCliGetPlayerObserverCount(uint32_t playerId);
const uint32_t* CharCliGetPlayerObservers(uint32_t playerId);
uint32_t        CharCliGetPlayerObserverValue(uint32_t playerId);
uint32_t        CharCliGetPlayerObservedId(uint32_t playerId);

// UI messages of the model.
enum : uint32_t {
  CHAR_UI_NPC_NAME          = 0x1000001E,  // {agent, name}
  CHAR_UI_ACCOUNT_NAME      = 0x1000002A,  // the account name record
  CHAR_UI_ACCOUNT_RENAMED   = 0x1000002B,
  CHAR_UI_ACCOUNT_VALUES    = 0x1000002C,
  CHAR_UI_ACCOUNT_NOTICE    = 0x10000028,  // data: the text
  CHAR_UI_PLAYER_VALUE      = 0x10000064,  // {player id, value}
  CHAR_UI_OBSERVERS         = 0x10000048,  // data word: the player id
  CHAR_UI_DISPLAY_FLAGS     = 0x1000006B,  // {mask, new flags}
  CHAR_UI_SERVER_POSITION   = 0x1000009F,  // no payload
};
struct CharCliNpcNameMsg {
  uint32_t       agent;
  const wchar_t* name;
};
struct CharCliPlayerValueMsg {
  uint32_t playerId, value;
};
