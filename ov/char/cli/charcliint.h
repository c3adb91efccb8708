#pragma once
// The character client's context and its records of character agents.

#include <cstdint>
#include <initializer_list>

#include "base/rtl/array.h"
#include "engine/agent/agent.h"
#include "engine/sound/snd.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charvalue.h"
#include "ov/item/itemcli.h"

enum : uint32_t {
  CHAR_CLASS_BASE_MASK    = 0xF0000000,
  CHAR_CLASS_MONSTER_BASE = 0x20000000,
  CHAR_CLASS_PLAYER_BASE  = 0x30000000,
  CHAR_CLIENT_FLAG_SYNTH  = 2,
  CHAR_STATUS_DEAD        = 0x10,
  CHAR_WEAPON_TYPE_NONE   = 46,
  CHAR_PATH_ENTRIES       = 8,
  // Players and classes: message fields carry player ids in 16 bits; agents
  // likewise. Larger ids from the server are logged and dropped.
  CHAR_MAX_PLAYERS        = 65536,
  CHAR_MAX_CLASSES        = 65536,
  CHAR_MAX_AGENTS         = 65536,
};

// m_flags bits of a character record.
enum : uint32_t {
  CHAR_FLAG_FROZEN        = 1u << 0,
  CHAR_FLAG_CONTROLLED    = 1u << 1,
  CHAR_FLAG_CAMERA_FACING = 1u << 2,
  CHAR_FLAG_CLASS_10      = 1u << 3,  // monster class flag 0x10
  CHAR_FLAG_CLASS_20      = 1u << 4,  // monster class flag 0x20
  CHAR_FLAG_CLASS_1000    = 1u << 5,  // monster class flag 0x1000
  CHAR_FLAG_NPC_MEMBER    = 1u << 6,
};
// stateFlags bits of a character record.
enum : uint32_t {
  CHAR_STATE_WALK = 1u << 0,
};

// UI messages of the character records.
enum : uint32_t {
  CHAR_UI_CONTROL_RESET = 0x10000013,
  CHAR_UI_CONTROLLED    = 0x10000021,  // data word: the player id
};

struct CharCliChar {
  AgentTimer  timer;
  uint32_t    m_agent;
  uint32_t    classId;
  uint32_t    displayClassId;
  uint32_t    event13Value;
  uint32_t    equipment[ITEM_EQUIP_SLOTS];
  uint32_t    weaponType;
  AgentVec2   facing;
  AgentVec2   heading;
  uint32_t    directionCode;
  uint32_t    walkToPoint;
  uint32_t    m_flags;
  uint32_t    moveSequence;
  float       speedFactor;
  PathPoint   m_path[CHAR_PATH_ENTRIES];
  PathPoint   sourceSnapshot;
  float       turnInput;
  float       sentFacing[2];
  uint32_t    m_status;
  uint32_t    timerBits;
  uint32_t    timerDue[2];
  uint32_t    snapshotTime;
  uint32_t    lastFacingChange;
  float       eventValue;
  uint32_t    hiddenComposites;
  uint32_t    stateFlags;   // bit 0: walking on by itself (auto-run)
  CharCliChar* prev;
  CharCliChar* next;
};

struct CharCliMonsterClass {
  uint32_t  classData[8];
  // The class record read from the class data when asked for.
  CharCliClassRecord record;
  wchar_t*  name;
  uint32_t* compositeIds;
  uint32_t  compositeCount;
};

struct CharCliPlayer {
  uint32_t agentId;
  uint32_t classData[8];
  CharCliClassRecord record;
  wchar_t* displayName;
  wchar_t* charName;
  uint32_t observedPlayer;
  uint32_t playerValue;
  // The players that observe this one, and the value of message 175.
  uint32_t  observerValue;
  uint32_t* observers;
  uint32_t  observerCount;
};

struct CharCliAgentDisplay {
  uint32_t appearance;
  uint32_t slotValueA[5];
  uint32_t slotValueB[5];
  uint32_t shownValue;
  uint32_t packedAppearance;
  wchar_t* name;
};

struct CharCliAccountName {
  const wchar_t* displayName;
  uint32_t       values[6];
  uint32_t       zero;
  wchar_t*       name;
};


struct CharCliNpcMember {
  uint32_t agent, teamId, classId;
};

// A mission entry of message 186 (text owned; null when empty).
struct CharCliMissionEntry {
  uint32_t entryId;
  uint32_t flags;
  wchar_t* text;
};

struct CharCliContext {
  CharCliAccountName*        acctNameData = nullptr;
  CArray<CharCliAgentPools>  agentPools;
  CArray<CharCliNpcMember>   npcMembers;  // sorted by agent
  PathPoint                  serverPosition;
  // The character list, in creation order; the records belong to the agents.
  CharCliChar*               charHead = nullptr;
  CharCliChar*               charTail = nullptr;
  uint32_t                   clientFlags = 0;
  uint32_t                   displayFlags = 0;  // message 238
  CArray<CharCliMissionEntry> missionEntries;
  uint32_t                   ownPlayerId = 0;
  CharCliChar*               playerControlledChar = nullptr;
  wchar_t*                   controlledName = nullptr;
  PathPoint                  lastReportedPosition;
  uint32_t                   playerTeamToken = 0;
  CArray<CharCliAgentDisplay> displays{4};
  CArray<CharCliMonsterClass> monsterClasses{5};
  CArray<CharCliPlayer>       players{3};
  // Skill bars, the adrenaline queue and the skill inventory (charskill.cpp).
  struct CharCliSkillState*   skills = nullptr;
  // Professions and attribute states (charattrib.cpp).
  struct CharCliAttribState*  attribs = nullptr;
  // Heroes and pets (charhero.cpp).
  struct CharCliHeroState*    heroes = nullptr;
  // Effects per agent (charbuff.cpp).
  struct CharCliBuffStates*   buffs = nullptr;
  // Chat and dialogue fragments waiting for their finishing message
  // (charchat.cpp); each empty or one terminated text.
  CArray<wchar_t>             pendingChat{0x80};
  CArray<wchar_t>             pendingDialog{0x80};
  // Agent values (charvalue.cpp): the argument of the next float kinds 16
  // to 18, 55 and 56 (kind 10), the agent of kind 64 and the animation
  // parameters (kinds 23 to 27, used by 22 and 28).
  uint32_t                    pendingFloatArg = 0;
  uint32_t                    valueAgent      = 0;
  uint32_t                    animParams[CHAR_ANIM_PARAMS] = {};
  // Files asked of the download layer (sorted) and the playing point
  // sounds, oldest first (charequip.cpp).
  CArray<uint32_t>            requestedFiles{0x40};
  CArray<HSound>              pointSounds{0x40};
  // Mission sets, the explored-area bitmap and the markers (charmap.cpp).
  struct CharCliMapState*     maps = nullptr;
  // Stats, titles, henchmen, the pair list, the lists and values of the
  // server (charstat.cpp).
  struct CharCliStatState*    stats = nullptr;
  // Morale, the observer and the score series (charscore.cpp).
  struct CharCliScoreState*   scores = nullptr;
  // The quest log (charquest.cpp).
  struct CharCliQuestState*   quests = nullptr;
  // The accumulated value lists of the merchant replies (chartrade.cpp).
  struct CharCliTradeState*   trade = nullptr;
};

// The current context's character client (slot 11).
CharCliContext* CharCliGetContext();
// Slot hooks.
void* CharCliContextCreate();
void  CharCliContextDestroy(void* context);
// Leaving the game server.
void  CharCliReset();
// Frees the mission entries and their texts.
void  CharCliMissionEntriesFree(CharCliContext* context);

// Coded texts from the server are checked where they enter, once: the
// windows hand them to the text layer, which asserts on unsound text. True
// for none, an empty text or a text the parser accepts; otherwise logged
// with the message's id, and the caller refuses the whole message.
bool CharCliServerTextsOk(uint32_t msgId, std::initializer_list<const wchar_t*> texts);

// The record of a character agent; null when the agent is none or no
// character.
CharCliChar* CharCliCharFind(uint32_t agent);
// The NPC member entry of an agent; null when it is not in the set.
const CharCliNpcMember* CharCliNpcMemberFind(uint32_t agent);

// Character records (also the agent module's creation hook and callback).
AgentOwner CharCliCharCreateHook(uint32_t agent, uint32_t classId);
void       CharCliCharNotify(const AgentNotification& notification);
// An agent value for the record's agent (messages 158, 159): 4 and 50 take
// the source agent's position and the time (the last hit), 8 freezes or
// thaws, 13 is kept.
void       CharCliCharAgentEvent(CharCliChar* c, uint32_t type, uint32_t source, uint32_t value);

// Model of players, classes and display records.
const uint32_t* CharCliClassDataFind(uint32_t classId);  // null when unknown
void            CharCliDisplayClear(uint32_t agent);
// The agent's display record, grown to hold it; null (logged) beyond the
// agent bound.
CharCliAgentDisplay* CharCliDisplayGrow(uint32_t agent, const char* what);
void            CharCliModelReset(CharCliContext* context);
