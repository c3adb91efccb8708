#pragma once
// The game root frame "Game", child 2 of the root: it owns the top-level
// screens, answers the UI state query and turns the screens' requests and
// the game-logic clients' UI messages into travel requests and screen
// changes. Also the quit prompt and the options dialog of the root frame.

#include <cstdint>

#include "engine/frame/frame.h"

// Children of the game root frame by child code.
enum : int32_t {
  UI_GAME_CHILD_LOADING        = 0,
  UI_GAME_CHILD_ACCOUNT_CREATE = 1,
  UI_GAME_CHILD_ACCOUNT_MANAGE = 2,
  UI_GAME_CHILD_CHAR_CREATE    = 3,
  UI_GAME_CHILD_STORE          = 4,
  UI_GAME_CHILD_PREGAME        = 5,
  CONTROL_GAME_VIEW            = 6,
  UI_GAME_CHILD_SKILL_OFFER    = 7,
  UI_GAME_CHILD_CREATE_CANCEL  = 8,
  UI_GAME_CHILD_RECONNECT      = 9,
  UI_GAME_CHILD_RECONNECT_LOGIN = 10,
  UI_GAME_CHILD_DIALOG         = 11,
  UI_GAME_CHILD_QUESTION       = 12,
  UI_GAME_CHILD_TRAVEL_CANCEL  = 13,
  UI_GAME_CHILD_ACCOUNT_ERROR  = 14,
  UI_GAME_CHILD_TRAVEL_ERROR   = 16,
  UI_GAME_CHILD_ERROR          = 17,
};

// UI messages the game root and the root frame take part in.
enum : uint32_t {
  UI_MSG_CHAR_RESET          = 0x10000013,
  UI_MSG_FRIEND_STATE        = 0x10000050,
  UI_MSG_AGENT_VIEW_READY    = 0x1000006F,
  UI_MSG_CINEMATIC_START     = 0x10000075,
  UI_MSG_CHAR_CREATE_MAP     = 0x10000093,
  UI_MSG_MAP_OPEN            = 0x10000096,
  UI_MSG_CHECK_SUMMARY       = 0x10000099,
  UI_MSG_LEAVE_GAME          = 0x1000009B,
  UI_MSG_DIALOG              = 0x100000A8,
  UI_MSG_MISSION_ENDED       = 0x1000010E,
  UI_MSG_LOADING_START       = 0x1000010F,
  UI_MSG_TRAVEL_RESULT       = 0x10000110,
  UI_MSG_ICON_PRELOAD        = 0x10000111,
  UI_MSG_QUESTION            = 0x1000013C,
  UI_MSG_PREGAME_ENTERED     = 0x10000143,
  UI_MSG_OPTIONS_QUIT        = 0x1000016C,
  UI_MSG_OPTIONS_SHOW        = 0x1000016D,
  UI_MSG_GET_STATE           = 0x10000170,
  UI_MSG_TRAVEL_CANCELLED    = 0x10000171,
  UI_MSG_TRAVEL_HOME         = 0x10000176,
  UI_MSG_TRAVEL_KEY          = 0x10000177,
  UI_MSG_TRAVEL_LOCAL        = 0x10000178,
  UI_MSG_TRAVEL_DEFAULT      = 0x10000179,
  UI_MSG_TRAVEL_DISTRICT     = 0x1000017A,
  UI_MSG_OPEN_URL            = 0x1000017B,
  UI_MSG_URL_DECLINED        = 0x1000017C,
  UI_MSG_URL_OPENED          = 0x1000017D,
  UI_MSG_LEAVE_GAME_ASK      = 0x1000017E,
};

// Control messages of the pregame screen that the game root sends.
enum : uint32_t {
  UI_PREGAME_MSG_CREATE_DONE   = 70,
  UI_PREGAME_MSG_CREATE_START  = 71,
  UI_PREGAME_MSG_GET_STATE     = 78,
  UI_PREGAME_MSG_AUTO_LOGIN    = 79,
  UI_PREGAME_MSG_LOGIN_DONE    = 80,
  UI_PREGAME_MSG_STORE_CLOSED  = 82,
  UI_PREGAME_MSG_SHOW          = 83,
};

enum : uint32_t {
  UI_GAME_MISSIONS = 877,  // the mission id that stands for none
};

// Bits of the module's flags word.
enum : uint32_t {
  UI_GAME_FLAG_CREATE_PENDING = 0x1,  // a character-creation request is pending or running
  UI_GAME_FLAG_CREATE_RECORD  = 0x2,  // that request carries a record
  UI_GAME_FLAG_QUIT           = 0x4,  // the player asked to quit the program
  UI_GAME_FLAG_LEAVING        = 0x8,  // the player is leaving the game
};

// A travel request: where to go and how.
enum : uint32_t {
  UI_TRAVEL_KEY     = 0,
  UI_TRAVEL_MISSION = 1,
  UI_TRAVEL_DEFAULT = 2,
  UI_TRAVEL_NONE    = 3,
};
struct UiGameTransition {
  uint32_t locationKey[4];  // all zero when none
  uint32_t district;        // 0: any
  int32_t  language;        // -1: any
  uint32_t missionId;       // UI_GAME_MISSIONS: none
  int32_t  territory;       // -3: the current one
  uint32_t kind;
};
UiGameTransition UiGameTransitionByKey(const uint32_t key[4]);
UiGameTransition UiGameTransitionByMission(uint32_t missionId);
UiGameTransition UiGameTransitionByDistrict(uint32_t district, int32_t language, uint32_t missionId,
                                            int32_t territory);
UiGameTransition UiGameTransitionNone();

// The login record's fields that the game root reads (byte offsets of the
// 304-byte record).
enum : uint32_t {
  UI_LOGIN_RECORD_BYTES       = 304,
  UI_LOGIN_RECORD_EMAIL       = 4,    // 64 UTF-16 units
  UI_LOGIN_RECORD_ACCOUNT_KEY = 220,  // 16 bytes
  UI_LOGIN_RECORD_CHAR_KEY    = 236,  // 16 bytes: the character identity
};

// Payloads.
struct UiMsgFriendState {  // UI_MSG_FRIEND_STATE
  uint32_t a, b;
};
struct UiMsgLeaveGame {  // UI_MSG_LEAVE_GAME
  uint32_t leave, stay;
};
struct UiMsgLoading {  // UI_MSG_LOADING_START: the loading screen's create parameter
  uint32_t a, b, c;
};
struct UiMsgTravelResult {  // UI_MSG_TRAVEL_RESULT
  uint32_t code;
  uint8_t  address[24];
  uint32_t flags;
};
struct UiMsgMapOpen {  // UI_MSG_MAP_OPEN
  uint32_t mapFile;
  uint32_t mapId;
  uint32_t musicKind;
  float    startX, startY;
  float    startAngle;
  uint32_t connectFlags;
  uint32_t* result;
};
struct UiMsgCheckSummary {  // UI_MSG_CHECK_SUMMARY
  uint32_t missionId;
  uint32_t unused;
  uint32_t locationTag;
};
struct UiMsgTravelDistrict {  // UI_MSG_TRAVEL_DISTRICT
  uint32_t missionId;
  int32_t  territory;
  int32_t  language;
  uint32_t district;
};
struct UiMsgIconPreload {  // UI_MSG_ICON_PRELOAD
  uint32_t        count;
  const uint32_t* fileIds;
};
struct UiMsgQuestion {  // UI_MSG_QUESTION
  uint32_t    unused;
  const void* param;
};
// The character record of pregame notification 12.
struct UiGameCharRecord {
  uint32_t       key[4];
  const wchar_t* name;  // 20 characters at most are kept
  uint32_t       missionId;
  uint32_t       status;  // friend status
  uint32_t       summaryBytes;
  const void*    summaryData;
};
// The store's create parameter (pregame notification 10).
struct UiGameStoreRequest {
  uint32_t a, b, c;
};
// Opens the in-game store as the game root's child 4 (the store's create
// record: open argument, open flags, promotion flag), over the pregame.
void UiGameCreateStore(FrameId frame, const UiGameStoreRequest& record);
// The pregame's automatic login (its message UI_PREGAME_MSG_AUTO_LOGIN).
struct UiGameAutoLogin {
  const wchar_t* email;
  const wchar_t* password;
  const wchar_t* characterName;
};

int  UiGameDialog11Proc(const FrameMsgHdr* hdr, void* data, void* result);
int  UiGameQuestionProc(const FrameMsgHdr* hdr, void* data, void* result);
int  UiGameProc(const FrameMsgHdr* hdr, void* data, void* result);
void UiGameChangeState(FrameId frame, const UiGameTransition& record, uint32_t flag);
void UiGameEnterGame(FrameId frame, uint32_t missionId, const uint32_t* key, uint32_t friendStatus,
                     uint32_t summaryBytes, const void* summaryData);
void UiGameCreateView(FrameId frame);
void UiGameEnterPregame(FrameId frame);
void UiGameReturnToPregame(FrameId frame);
void UiGameLogout(FrameId frame);
void UiGameOnMapLeft(FrameId frame, uint32_t result);
void UiGameOnLoginComplete(FrameId frame, const uint8_t* loginRecord);
void UiGameLeave();
void UiGameCheckCharSummary(uint32_t missionId, uint32_t locationTag);

// Root frame key commands of the quit prompt and the options dialog.
enum : uint32_t {
  UI_KEY_OPTIONS_GAME = 193,
  UI_KEY_OPTIONS      = 141,
  UI_KEY_QUIT         = 135,
};
enum : int32_t {
  UI_ROOT_CHILD_OPTIONS = 0,
  UI_ROOT_CHILD_QUIT    = 1,
  UI_ROOT_CHILD_GAME    = 2,
};
void UiCreateOptionsDialog(FrameId rootFrame, uint32_t keyCommand);
int  UiQuitOptionsProc(const FrameMsgHdr* hdr, void* data, void* result);

// Constant tables the root frames read: a mission's map kind (0 for
// UI_GAME_MISSIONS and beyond), an elapsed time and a key's name as coded text.
uint32_t       UiGameGetMapKind(uint32_t missionId);
const wchar_t* UiGameFormatElapsed(uint32_t seconds);
const wchar_t* UiGameKeyName(uint32_t key);

// Tests only: the module's flags word and its reset.
uint32_t UiGameGetFlagsForTest();
void     UiGameSetFlagsForTest(uint32_t flags);
