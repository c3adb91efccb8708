#pragma once
// The mission client's context and the seams between its core (location,
// travel, time, clock, the protocol's dispatch) and its other services
// (feats, manifests, configuration, observing, progress, summaries, teams
// and scores), which keep their own state behind `more`.

#include <cstdint>

#include "base/rtl/array.h"

enum : uint32_t {
  PLAYER_FLAG_CONNECTED   = 0x2,
  PLAYER_FLAG_PRIVILEGED  = 0x4,
  PLAYER_FLAG_GAME_MASTER = 0x8,
  PLAYER_FLAG_OBSERVER    = 0x10,
};
enum : uint32_t {
  MISSION_FLAG_BUILD_CHANGE       = 0x1,
  MISSION_FLAG_CONNECT_CANCELLED  = 0x2,
  MISSION_FLAG_TRANSFER_CANCELLED = 0x4,
  MISSION_FLAG_RECONNECT_ARMED    = 0x8,
  MISSION_FLAG_REDIRECT_PENDING   = 0x10,
  MISSION_FLAG_CONNECTING         = 0x20,
  MISSION_FLAG_CONNECT_DONE       = 0x40,
  MISSION_FLAG_LOCATION_KNOWN     = 0x80,
  MISSION_FLAG_TRANSFERRING       = 0x200,
};
enum : uint32_t {
  MISSION_TRANSFER_NONE     = 0,
  MISSION_TRANSFER_LEAVE    = 1,
  MISSION_TRANSFER_PLAY     = 2,
  MISSION_TRANSFER_REDIRECT = 3,
  MISSION_TRANSFER_CREATE   = 4,  // the character-creation map (game type 11)
  MISSION_TEXT_UNITS        = 4096,  // the collected notify text's cap
  MISSION_NAME_UNITS        = 20,
  MISSION_ACCOUNT_UNITS     = 64,
  MISSION_CHAPTER_UNKNOWN   = 0xFFFFFFFF,
};

struct MissionClock {
  uint32_t         duration;  // ms; 0: counts up
  uint32_t         time;      // running: the local ms at zero; stopped: elapsed ms
  uint32_t         flags;     // bits 0, 1 display; bit 2 running
  CArray<wchar_t>  text;      // terminated
};
struct MissionConnectRecord {
  uint32_t gameType;
  uint32_t missionId;
  uint32_t destinationIsGame;
  uint8_t  address[24];
  uint32_t connectValue;
  uint32_t guildValue;
  uint32_t furtherValue;
};
struct MissionTransferRequest {
  uint32_t kind;
  uint32_t gameType;
  uint32_t missionId;
  uint8_t  play[16];
  int32_t  district;
  uint32_t valueA, valueB;
  uint32_t leaveFlag;
};
struct MissionCliLocation {
  int32_t  district;
  uint32_t districtLanguage;
  uint32_t missionId;
  uint32_t localMissionId;
  uint32_t map;
  uint32_t localMap;
};

struct MissionCliContext {
  uint32_t               chapterThird, chapterFourth, chapterRoleplay, chapterPvp;
  uint32_t               charKey[4];
  wchar_t                charName[MISSION_NAME_UNITS];
  MissionClock*          clock;
  uint32_t               resultParam;  // message 390
  uint32_t               flags;        // MISSION_FLAG_*
  MissionConnectRecord   connect;
  MissionConnectRecord   pendingRedirect;
  MissionTransferRequest transfer;
  MissionCliLocation     location;
  CArray<wchar_t>        text;  // collected from 430, unterminated
  uint32_t               playerFlags;
  uint32_t               playerId;
  int64_t                serverTimeOffset;
  uint32_t               summaryValue;  // message 426
  wchar_t                accountName[MISSION_ACCOUNT_UNITS];
  bool                   textCapLogged;
  void*                  more;  // the other services' state
  struct MissionCliTourn* tourn;  // tournaments (msclitourn.cpp)
};

// The current property context's record (created on first use where the
// slot's hooks did not run).
MissionCliContext* MissionCliContextGet();
void*              MissionCliContextCreate();
void               MissionCliContextDestroy(void* context);
// Resets the context at the end of the game connection (keeps the local
// mission and map kind, chapter masks, key and account name).
void               MissionCliContextReset(MissionCliContext* context);

// The game type of a mission kind for a destination (MISSION_GAME_TYPES:
// none).
uint32_t MissionCliGameTypeForKind(uint32_t kind, bool destinationIsGame);
// The mission row of an id; null (logged) for MISSION_NONE and beyond.
const struct ConstMission* MissionCliMissionRow(uint32_t missionId);

// Core message handlers (msclimsg.cpp calls them).
void MissionCliOnLocation(const void* msg, bool enterMap);  // 408, 419
void MissionCliOnEnterMap404(const void* msg);
void MissionCliOnRedirect(const void* msg);                  // 420
void MissionCliOnErrorRedirect(uint32_t missionId);          // 400
void MissionCliOnBuildChange();                               // 392
void MissionCliOnInGame();                                    // 397
void MissionCliClockRemove();
void MissionCliClockCorrect(uint32_t value);
void MissionCliClockStart(const wchar_t* text, uint32_t flags, uint32_t elapsed, uint32_t duration);
void MissionCliClockStop(uint32_t value);
void MissionCliClockText(const wchar_t* text, uint32_t flag);
void MissionCliSetChapterMasks(uint32_t roleplay, uint32_t pvp, uint32_t third, uint32_t fourth);
// The event-35 records of the transactions and the connection's end.
void MissionCliOnRecord(uint32_t code, uint32_t bytes, const uint8_t* data);

// A mission message to the game server (the record in the unpacked layout).
void MissionCliSend(uint32_t bytes, const void* record);

// The archive as the client uses it: whole files by id.
bool MissionCliFileRead(uint32_t fileId, CArray<uint8_t>* out);
bool MissionCliFileWrite(uint32_t fileId, const void* data, uint32_t bytes);
void MissionCliFileDelete(uint32_t fileId);
bool MissionCliFileIdRange(uint32_t fileId, uint32_t* lowest, uint32_t* highest);

// The reconnect record: build (73 bytes) and check against a build number
// and the current minute.
void MissionCliRecordBuild(const MissionConnectRecord& connect, const uint32_t key[4], uint32_t build,
                           uint32_t minute, uint8_t out[73]);
bool MissionCliRecordCheck(const uint8_t* bytes, uint32_t count, uint32_t build, uint32_t minute);

// Tournaments: messages 366 to 376 (1 each, 0 for any other id) and the
// state's release (the context's reset and destruction).
uint32_t MissionCliTournHandle(const void* msg);
void     MissionCliTournFree(struct MissionCliTourn* tourn);

// The other services: feats, manifests, configuration, observing, progress,
// teams and scores (their state is their own).
// Handles the messages of configuration values (386-388), feats (401, 402),
// manifests (405-407, 414), observing (412, 413), progress bars (415-418),
// scores (421-424), fireworks (425) and teams (427-429); 1 for each (a
// handler result of 0 would close the connection), 0 for any other id.
uint32_t MissionCliHandleMore(const void* msg);
// Empties their state (the context's reset and destruction; the manifest
// cache and the skill-file set are kept).
void     MissionCliResetMore();
// Manifest work: resumed by message 397 on an outpost when not observing;
// stopped (cache saved and cleared) when the game connection ends, first of
// the cleanup.
void     MissionCliManifestResume();
void     MissionCliManifestStop();
// Builds the set of files the skills name, once (after a successful connect).
void     MissionCliBuildSkillFiles();
// Clears the seen-missions mask of the manifest cache and saves it (a text
// or second language change).
void     MissionCliManifestForgetSeen();
