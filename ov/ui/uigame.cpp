// The game root frame: which top-level screen exists, the UI state query,
// travel requests and the screen changes that server replies bring. Server
// replies may come in any order: one that does not fit the screen that
// exists is logged and leaves the screen as it is.
#include "ov/ui/uigame.h"

#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "engine/map/map.h"
#include "engine/model/model.h"
#include "engine/sound/snd.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/chat/chatcli.h"
#include "ov/download/dnapi.h"
#include "ov/friend/friendcli.h"
#include "ov/guild/guildcli.h"
#include "ov/lang/lang.h"
#include "ov/main/main.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcsession.h"
#include "ov/param/param.h"
#include "ov/party/partycli.h"
#include "ov/pref/pref.h"
#include "ov/ui/account/account.h"
#include "ov/ui/char/charsummary.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/dialog/dlgoptions.h"
#include "ov/ui/dialog/uidlg.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/charcreate/charcreate.h"
#include "ov/ui/loading/loading.h"
#include "ov/ui/store/store.h"
#include "ov/ui/ui.h"
#include "ov/ui/uidistrict.h"
#include "ov/ui/uidownload.h"
#include "ov/ui/uierror.h"
#include "ov/ui/uilang.h"
#include "ov/ui/uipregame.h"
#include "ov/ui/uireconnect.h"
#include "base/os/err.h"
#include "base/os/install.h"
#include "net/gamelib/gamelib.h"

namespace {

// Preference ids.
enum : uint32_t {
  FLAG_SKILL_OFFER_PENDING = 37,
  VALUE_DISTRICT_LANGUAGE = 3,
  VALUE_DISTRICT_TERRITORY = 4,
  VALUE_DISTRICT_NON_INTL_LANGUAGE = 5,
  VALUE_DISTRICT_NON_INTL_TERRITORY = 6,
};

enum : uint32_t {
  UI_TERRITORIES = 7,
  // Lies outside the range 0 to 6 and has to be tested for separately wherever a territory is
  // checked. It is kept unsigned here and compared as -2 after a cast where the territory is
  // signed.
  UI_TERRITORY_INTERNATIONAL = (uint32_t)-2,
  UI_LANGUAGES = 18,
  UI_PROFESSIONS = 11,
  MAP_KIND_NO_TRAVEL = 21,
  ERROR_KIND_TRAVEL = 29,
  ERROR_KIND_MAP_LEFT = 31,
  // These offsets have to agree with kind 29 in UiErrorGetResultText, which reads the address at
  // 56 and the flag word at 80. The flag word is the last field, so the record is 80 + 4 = 84
  // bytes long.
  TRAVEL_RECORD_ADDRESS = 56,
  TRAVEL_RECORD_FLAGS = 80,
  TRAVEL_RECORD_BYTES = 84,
};

// Writes the lowest byte first, the order in which the error texts read a record's numbers back.
void PutWord(uint8_t* record, uint32_t offset, uint32_t value) {
  for (uint32_t i = 0; i < 4; ++i)
    record[offset + i] = (uint8_t)(value >> (8 * i));
}

// The UI messages that UiGameProc handles. A new case there needs its message here too. The
// elapsed-time message is missing on purpose, as SetDownloadModeLate registers it when it is
// needed.
const uint32_t kRegistered[] = {
    UI_MSG_CHAR_RESET,      UI_MSG_AGENT_VIEW_READY, UI_MSG_CINEMATIC_START, UI_MSG_CHAR_CREATE_MAP,
    UI_MSG_MAP_OPEN,        UI_MSG_CHECK_SUMMARY,    UI_MSG_LEAVE_GAME,      UI_MSG_MISSION_ENDED,
    UI_MSG_TRAVEL_RESULT,   UI_MSG_LOADING_START,    UI_MSG_ICON_PRELOAD,    UI_MSG_QUESTION,
    UI_MSG_DIALOG,          UI_MSG_GET_STATE,        UI_MSG_TRAVEL_HOME,     UI_MSG_TRAVEL_KEY,
    UI_MSG_TRAVEL_LOCAL,    UI_MSG_TRAVEL_DEFAULT,   UI_MSG_TRAVEL_DISTRICT,
};

// UI_GAME_FLAG_ bits. A create notice from the pregame sets the pending and record bits, and the
// leave-game message sets the leaving and quit bits. CreatePregame and OnLoadingStart clear the
// whole word, so no bit outlives a change to those screens.
uint32_t         s_flags;
// Taken from the last map that opened successfully. Bit 0 holds message 70 to the loading screen
// back until the cinematic starts, otherwise UiGameCreateView sends it.
uint32_t         s_missionConnectFlags;
// The last travel asked for, kept so that a confirmed question dialog can ask for the same travel
// again.
UiGameTransition s_lastTransition;
uint32_t         s_downloadMode;
uint32_t         s_downloadModeFrameCount;
uint32_t         s_instance;
// Shared by both directions: UiGameEnterGame decodes the stored summary into it to choose a
// destination, and UiGameCheckCharSummary overwrites it with the current character before sending.
CharSummary      s_summary;

// A child that is being destroyed counts as gone, so the state query and the duplicate checks do
// not take a dying screen for a live one.
FrameId Child(FrameId frame, int32_t code) {
  if (!FrameIsValid(frame))
    return 0;
  FrameId child = FrameGetChild(frame, code);
  return child && !FrameIsDestroying(child) ? child : 0;
}

void DestroyChild(FrameId frame, int32_t code) {
  if (FrameId child = Child(frame, code))
    FrameDestroy(child);
}

FrameId Pregame(FrameId frame) { return Child(frame, UI_GAME_CHILD_PREGAME); }

// Switches the screens under a cancel dialog off and on again. A screen that does not exist is
// skipped.
void EnableScreens(FrameId frame, bool enable) {
  for (int32_t code : {(int32_t)UI_GAME_CHILD_CHAR_CREATE, (int32_t)UI_GAME_CHILD_PREGAME, (int32_t)CONTROL_GAME_VIEW})
    if (FrameId child = Child(frame, code))
      FrameEnable(child, enable);
}

// The message runs the pregame's own code, which may destroy frames, so callers that go on using
// the frame test it again afterwards.
void SendPregame(FrameId frame, uint32_t msg, void* data) {
  if (FrameId pregame = Pregame(frame))
    FrameSendMessage(pregame, msg, data, nullptr);
}

void ShowPregame(FrameId frame, uint32_t show) {
  SendPregame(frame, UI_PREGAME_MSG_SHOW, (void*)(uintptr_t)show);
}

// The download mode changes on the second frame after a screen change, when
// the new screen has made its own requests.
void SetDownloadModeLate(FrameId frame, uint32_t mode) {
  // One change can wait at a time. A second call before the first takes effect replaces the mode
  // and starts the count again.
  s_downloadMode           = mode;
  s_downloadModeFrameCount = 0;
  FrameRegisterMessage(frame, FRAME_MSG_TIME_ELAPSED);
}

void OnElapsed(FrameId frame) {
  // The first elapsed message raises the count to 1 and returns, the second applies the mode. The
  // message is then unregistered so that the mode is set once.
  if (++s_downloadModeFrameCount < 2)
    return;
  DownloadSetMode(s_downloadMode);
  if (s_downloadMode == 1)
    DownloadRequestManifest1();
  FrameUnregisterMessage(frame, FRAME_MSG_TIME_ELAPSED);
}

void BroadcastFriendState(uint32_t a, uint32_t b) {
  UiMsgFriendState state = {a, b};
  FrameBroadcastMessage(UI_MSG_FRIEND_STATE, &state, nullptr);
}

uint32_t AskCharCreate(uint32_t msg) {
  // Stays 0 if no window answers, so without a creation window the answer is no.
  uint32_t answer = 0;
  FrameBroadcastMessage(msg, &answer, nullptr);
  return answer;
}

void SetMailAddress(const wchar_t* email) {
  MissionCliSetAccountName(email);
  ErrSetMailFrom(email);
}

void CreatePregame(FrameId frame, bool withEmail) {
  s_flags = 0;
  SetDownloadModeLate(frame, 1);
  // Removes every child of the game frame, dialogs included, so callers that want to show an error
  // text have to create it after this.
  FrameDestroyChildren(frame);
  const wchar_t* email   = MissionCliGetAccountName();
  FrameId        pregame = FrameCreate(frame, FRAME_STYLE_FILL_PARENT, UI_GAME_CHILD_PREGAME, UiPregameProc,
                                       withEmail ? (uintptr_t)email : 0, nullptr);
  if (!withEmail || !pregame)
    return;
  const MainStartupRecord* startup = UiGetStartupRecord();
  // Automatic login needs all three: an account name, a password and a character name. If one is
  // missing, the pregame screen is simply left as created. A return without email ends above, so
  // coming back from a map does not log in again.
  if (email && email[0] && startup && startup->password[0] && startup->securityCharacterName[0]) {
    UiGameAutoLogin login = {email, startup->password, startup->securityCharacterName};
    FrameSendMessage(pregame, UI_PREGAME_MSG_AUTO_LOGIN, &login, nullptr);
  }
}

void CreateAccountManagement(FrameId frame, uint32_t style) {
  DestroyChild(frame, UI_GAME_CHILD_ACCOUNT_MANAGE);
  FrameCreate(frame, style, UI_GAME_CHILD_ACCOUNT_MANAGE, AccountManageProc, 0, nullptr);
}

// A second dialog of one code replaces the first.
void ReplaceChild(FrameId frame, int32_t code, uint32_t style, FrameProc proc, uintptr_t param) {
  DestroyChild(frame, code);
  FrameCreate(frame, style, code, proc, param, nullptr);
}

void CreateTravelCancel(FrameId frame) {
  ReplaceChild(frame, UI_GAME_CHILD_TRAVEL_CANCEL, 0, DlgNetCancelProc, 0);
  // The screens stay disabled as long as the dialog exists. OnChildNotify enables them again when
  // the player cancels or when the dialog is destroyed for another reason.
  EnableScreens(frame, false);
}

void ShowErrorText(FrameId parent, int32_t code, uint32_t textId) {
  UiErrorCreateText(parent, code, TextEncode(textId), false, false);
}

bool ReconnectMatchesCurrent() {
  uint32_t key[4];
  MissionCliGetCharKey(key);
  return MissionCliHasReconnect(key);
}

void Reconnect(FrameId frame, bool fromLogin) {
  // If the travel can be resumed from the record, nothing else is needed. Otherwise a player who
  // was in a session is logged out first, while one who has just logged in stays at the pregame.
  // Both then see text 47358.
  if (MissionCliResumeFromRecord())
    return;
  if (!fromLogin) {
    ChatLogClear();
    FriendSetStatus(0);
    GcApiLogout();
    BroadcastFriendState(0, 0);
    UiGameEnterPregame(frame);
  }
  // Checked again because the broadcast and the new pregame screen run other code that may have
  // destroyed the frame.
  if (FrameIsValid(frame))
    ShowErrorText(frame, UI_GAME_CHILD_ERROR, 47358);
}

void OnMapOpen(FrameId frame, const UiMsgMapOpen* open) {
  // Drops a download mode that is still waiting. Otherwise it would take effect two frames later
  // and replace the mode set on the next line.
  FrameUnregisterMessage(frame, FRAME_MSG_TIME_ELAPSED);
  DownloadSetMode(4);
  SndStopAll(500);
  wchar_t name[3];
  FileIdToName(open->mapFile, name);
  uint32_t opened = MapOpen(name, nullptr, 0);
  // The sender learns the outcome before the early return, so it hears of a failure too. On
  // failure the connect flags and the map id keep their former values.
  if (open->result)
    *open->result = opened;
  if (!opened)
    return;
  s_missionConnectFlags = open->connectFlags;
  MapSetMissionId(open->mapId);
  SndSetMapId(open->mapId);
  SndMusicSetMode(open->musicKind == 0, 0);
  MathRect world;
  MapGetRect(&world);
  AgentSetWorldBounds(world.x0, world.y0, world.x1, world.y1);
  AvInit();
  // Warm the map up once from the start camera so that the first frame
  // finds its textures and models loaded; the models collected are dropped.
  GrPoint3 eye, target;
  GmCamGetStartView(open->startX, open->startY, open->startAngle, &eye, &target);
  GrPoint3 down = {0, 0, -1}, look;
  MapUpdate(0, eye, target, down, &look);
  // Paired with the call that passes false after MapRender. There is no return between the two,
  // and one added there would leave the setting pushed.
  ModelPushSyncTextures(true);
  MapRenderReflection(0, 0, nullptr);
  // MapUpdate has filled look with the view direction, and the model view gets its opposite: a
  // look of (0, 1, 0) is passed as (0, -1, 0).
  GrPoint3 back = {-look.x, -look.y, -look.z};
  ModelSetView(eye, back);
  CArray<HGrModel> models;
  MapRender(0, &models, nullptr, nullptr, nullptr);
  ModelPushSyncTextures(false);
  GrDeviceFlush(nullptr);
}

void OnTravelResult(FrameId frame, const UiMsgTravelResult* result) {
  // Comes before the test of the code because the wait is over on success as well. The dialog's
  // destruction also enables the screens again.
  DestroyChild(frame, UI_GAME_CHILD_TRAVEL_CANCEL);
  if (!result->code)
    return;
  DestroyChild(frame, UI_GAME_CHILD_CREATE_CANCEL);
  // With a reconnect record for the current character, codes 5 and 187 lead to the reconnect
  // question and the record is kept. Any other failure deletes the record below, so it is not
  // offered later.
  if ((result->code == 5 || result->code == 187) && ReconnectMatchesCurrent()) {
    // param is a local whose address goes to the new frame, so it can be read while the frame is
    // being created but not afterwards.
    UiReconnectParam param = {1, TextEncode(47343)};
    ReplaceChild(frame, UI_GAME_CHILD_RECONNECT, FRAME_STYLE_POPUP, UiReconnectProc, (uintptr_t)&param);
    return;
  }
  MissionCliDeleteReconnect();
  switch (result->code) {
    case 1:
      // While a character creation is pending the pregame has to stay, so code 1 does not log out
      // then.
      if (!(s_flags & UI_GAME_FLAG_CREATE_PENDING))
        UiGameLogout(frame);
      break;
    case 106:
    case 116:
      CreateAccountManagement(frame, 0x4000);
      ShowErrorText(frame, UI_GAME_CHILD_ACCOUNT_ERROR, 1260);
      break;
    default: {
      // The result record of a travel request: the code, and the address
      // and flag word where the error texts read them.
      uint8_t record[TRAVEL_RECORD_BYTES] = {};
      PutWord(record, 0, result->code);
      memcpy(record + TRAVEL_RECORD_ADDRESS, result->address, sizeof(result->address));
      PutWord(record, TRAVEL_RECORD_FLAGS, result->flags);
      UiErrorCreateBox(frame, UI_GAME_CHILD_TRAVEL_ERROR, ERROR_KIND_TRAVEL, record, sizeof(record));
      break;
    }
  }
}

void OnCharCreateMap(FrameId frame) {
  DestroyChild(frame, UI_GAME_CHILD_CREATE_CANCEL);
  if (!(s_flags & UI_GAME_FLAG_CREATE_PENDING)) {
    LogMsg(1, "UiGame: character-creation map without a pending request, ignored");
    return;
  }
  FrameId pregame = Pregame(frame);
  // The window needs a living pregame in the preparing state and no creation window yet. A late or
  // repeated map message fails one of these and is logged without touching the screens.
  if (Child(frame, UI_GAME_CHILD_CHAR_CREATE) || !pregame || UiGetState() != UI_STATE_PREGAME_CHAR_CREATE_PREPARE) {
    LogMsg(2, "UiGame: character-creation map in UI state %d, ignored", UiGetState());
    return;
  }
  DownloadResetTracking();
  SetDownloadModeLate(frame, 2);
  FrameSendMessage(pregame, UI_PREGAME_MSG_CREATE_START, nullptr, nullptr);
  // The message above runs pregame code. Both frames are used below, so creation stops if either
  // one has gone.
  if (!FrameIsValid(frame) || !FrameIsValid(pregame))
    return;
  CharCreateCreateParam param = {(s_flags & UI_GAME_FLAG_CREATE_RECORD) ? 1u : 0u, pregame};
  FrameId create = FrameCreate(frame, FRAME_STYLE_FILL_PARENT, UI_GAME_CHILD_CHAR_CREATE, CharCreateProc,
                               (uintptr_t)&param, nullptr);
  if (create)
    FrameSetLayer(create, 1);
}

void OnLoadingStart(FrameId frame, const UiMsgLoading* loading) {
  // The creation window works on top of the pregame. Going on would destroy all children and take
  // both away, so a loading message is ignored while a creation is pending.
  if (s_flags & UI_GAME_FLAG_CREATE_PENDING)
    return;
  s_flags = 0;
  DnStatEnable(false);
  FrameDestroyChildren(frame);
  UiMsgLoading param = *loading;
  FrameId screen = FrameCreate(frame, FRAME_STYLE_FILL_PARENT, UI_GAME_CHILD_LOADING, LdFrameProc,
                               (uintptr_t)&param, nullptr);
  if (screen)
    FrameSetLayer(screen, 0);
  SetDownloadModeLate(frame, 3);
}

void OnGameViewReady(FrameId frame, bool onlyWithoutView) {
  if (s_flags & UI_GAME_FLAG_CREATE_PENDING) {
    LogMsg(1, "UiGame: game view requested while a character-creation request runs, ignored");
    return;
  }
  // Two messages ask for the view. The character reset expects to be the first, so a view that
  // exists is logged as a repeat. The agent message may well come after it and is passed over
  // silently.
  if (Child(frame, CONTROL_GAME_VIEW)) {
    if (!onlyWithoutView)
      LogMsg(2, "UiGame: game view requested twice, ignored");
    return;
  }
  UiGameCreateView(frame);
}

void OnPregameNotify(FrameId frame, const FrameNotifyRecord* note) {
  switch (note->notifyId) {
    case 6:
      if (TextGetLanguage() == LANG_CHINESE_SIMPLIFIED) {
        uint32_t territory = InGetTerritory();
        if (territory == 5 || territory == 6) {
          UiOpenUrlById(26);
          return;
        }
      }
      // The pregame is hidden, not destroyed. Notice 6 from the account screen shows it again in
      // OnChildNotify.
      ShowPregame(frame, 0);
      ReplaceChild(frame, UI_GAME_CHILD_ACCOUNT_CREATE, 0, AccountCreateProc, (uintptr_t)note->data);
      break;
    case 7:
      ShowPregame(frame, 0);
      ReplaceChild(frame, UI_GAME_CHILD_ACCOUNT_MANAGE, 0, AccountManageProc, 0);
      break;
    case 9:
      CreateAccountManagement(frame, 0x2000);
      break;
    case 10:
      if (!note->data)
        return;
      UiGameCreateStore(frame, *static_cast<const UiGameStoreRequest*>(note->data));
      break;
    case 11:
      if (note->data)
        UiGameOnLoginComplete(frame, static_cast<const uint8_t*>(note->data));
      break;
    case 12: {
      if (!note->data)
        return;
      const UiGameCharRecord* chosen = static_cast<const UiGameCharRecord*>(note->data);
      // The key and name are set before entering the game because the travel code reads the
      // current character from MissionCli. UI_GAME_MISSIONS stands for no mission chosen, which
      // leaves the destination to the character's summary.
      MissionCliSetCharKey(chosen->key);
      MissionCliSetName(chosen->name);
      UiGameEnterGame(frame, UI_GAME_MISSIONS, nullptr, chosen->status, chosen->summaryBytes, chosen->summaryData);
      break;
    }
    case 13:
      if (note->data)
        SetMailAddress(static_cast<const wchar_t*>(note->data));
      break;
    case 14:
      // The cancel dialog and the flags are in place before the request at the end, because
      // OnCharCreateMap ignores a map that arrives without the pending bit.
      ReplaceChild(frame, UI_GAME_CHILD_CREATE_CANCEL, 0, DlgNetCancelProc, 0);
      EnableScreens(frame, false);
      s_flags |= UI_GAME_FLAG_CREATE_PENDING;
      // The PvP page's choice comes as the value (1: PvP); a record as data.
      if (note->data || note->value)
        s_flags |= UI_GAME_FLAG_CREATE_RECORD;
      else
        s_flags &= ~UI_GAME_FLAG_CREATE_RECORD;
      MissionCliRequestCharCreateMap(note->data);
      break;
  }
}

void OnChildNotify(FrameId frame, const FrameNotifyRecord* note) {
  const uint32_t id = note->notifyId;
  switch (note->childCode) {
    case UI_GAME_CHILD_ACCOUNT_CREATE:
    case UI_GAME_CHILD_ACCOUNT_MANAGE:
      if (id == 6) {
        ShowPregame(frame, 1);
      } else if (id == 7 && note->childCode == UI_GAME_CHILD_ACCOUNT_MANAGE) {
        UiOpenUrlById(48);
      }
      break;
    case UI_GAME_CHILD_CHAR_CREATE:
      if (id == 6) {
        UiGameLogout(frame);
      } else if (id == 7) {
        s_flags &= ~UI_GAME_FLAG_CREATE_PENDING;
        // With the leave field at 0, the handler in UiGameProc changes no flag. The broadcast is
        // for other listeners, who learn that the creation is over.
        UiMsgLeaveGame leave = {0, 0};
        FrameBroadcastMessage(UI_MSG_LEAVE_GAME, &leave, nullptr);
      } else if (id == 8 && note->data) {
        const CharCreateResult* created = static_cast<const CharCreateResult*>(note->data);
        s_flags &= ~UI_GAME_FLAG_CREATE_PENDING;
        constexpr uint32_t units = sizeof(created->name) / sizeof(wchar_t);
        wchar_t            name[units];
        // Copies the name and forces the last unit to 0, so a name that fills the whole field
        // still ends.
        for (uint32_t i = 0; i < units; ++i)
          name[i] = i + 1 < units ? created->name[i] : 0;
        MissionCliSetCharKey(created->key);
        MissionCliSetName(name);
        // The summary length is cut to NET_CHARACTER_SUMMARY_MAX before it is used. With the
        // mission given, the summary does not choose the destination, but it is still decoded into
        // s_summary. Friend status 4 is turned into 1 there.
        UiGameEnterGame(frame, created->mapId, nullptr, 4,
                        created->summaryBytes < NET_CHARACTER_SUMMARY_MAX ? created->summaryBytes
                                                                          : NET_CHARACTER_SUMMARY_MAX,
                        created->summary);
      }
      break;
    case UI_GAME_CHILD_STORE:
      if (id == 6) {
        if (FrameId pregame = Pregame(frame)) {
          FrameEnableClientRender(pregame, false);
          ShowPregame(frame, 1);
          SendPregame(frame, UI_PREGAME_MSG_STORE_CLOSED, nullptr);
        }
      }
      break;
    case UI_GAME_CHILD_PREGAME:
      OnPregameNotify(frame, note);
      break;
    case UI_GAME_CHILD_CREATE_CANCEL:
    case UI_GAME_CHILD_TRAVEL_CANCEL:
      if (id == 7) {
        MissionCliCancelTravel();
        // A cancelled character-creation request no longer waits for its map.
        s_flags &= ~(UI_GAME_FLAG_CREATE_PENDING | UI_GAME_FLAG_CREATE_RECORD);
        EnableScreens(frame, true);
        FrameDestroy(note->childId);
        if (note->childCode == UI_GAME_CHILD_TRAVEL_CANCEL)
          FrameBroadcastMessage(UI_MSG_TRAVEL_CANCELLED, nullptr, nullptr);
      } else if (id == FRAME_NOTIFY_DESTROYING) {
        // Reached when the dialog goes away without its button, for example when OnTravelResult or
        // OnCharCreateMap destroys it. Without this the screens would stay disabled.
        EnableScreens(frame, true);
      }
      break;
    case UI_GAME_CHILD_RECONNECT:
      if (id == 7) {
        MissionCliDeleteReconnect();
        UiGameLogout(frame);
      } else if (id == 6) {
        FrameDestroy(note->childId);
        Reconnect(frame, false);
      }
      break;
    case UI_GAME_CHILD_RECONNECT_LOGIN:
      if (id == 7) {
        FrameDestroy(note->childId);
        MissionCliDeleteReconnect();
      } else if (id == 6) {
        FrameDestroy(note->childId);
        CharacterInfo info;
        // At login no character has been chosen yet, so the key and name come from the session and
        // are set before the reconnect is tried.
        GcApiGetCharacterInfo(nullptr, &info);
        MissionCliSetCharKey(info.key);
        MissionCliSetName(info.characterName);
        BroadcastFriendState(1, 0);
        FriendSetStatus(1);
        Reconnect(frame, true);
      }
      break;
    case UI_GAME_CHILD_QUESTION:
      // Notice 11 repeats the stored transition with flag 0, where most first requests pass 1.
      // Notice 9 means the travel is off.
      if (id == 11)
        UiGameChangeState(frame, s_lastTransition, 0);
      else if (id == 9)
        FrameBroadcastMessage(UI_MSG_TRAVEL_CANCELLED, nullptr, nullptr);
      break;
    case UI_GAME_CHILD_TRAVEL_ERROR:
      if (id == 6) {
        UiGameLogout(frame);
        FrameBroadcastMessage(UI_MSG_TRAVEL_CANCELLED, nullptr, nullptr);
      } else if (id == 7) {
        // The dialog is made before the retry, so that a result which comes back finds it and
        // removes it.
        CreateTravelCancel(frame);
        MissionCliRetryTravel();
      }
      break;
  }
}

}  // namespace

UiGameTransition UiGameTransitionByKey(const uint32_t key[4]) {
  // The order of the fields is location key, district, language, mission, territory and kind.
  // Language -1, territory -3 and mission UI_GAME_MISSIONS fill the places of what is not chosen.
  UiGameTransition t = {{key[0], key[1], key[2], key[3]}, 0, -1, UI_GAME_MISSIONS, -3, UI_TRAVEL_KEY};
  return t;
}

UiGameTransition UiGameTransitionByMission(uint32_t missionId) {
  UiGameTransition t = {{0, 0, 0, 0}, 0, -1, missionId, -3, UI_TRAVEL_MISSION};
  return t;
}

UiGameTransition UiGameTransitionByDistrict(uint32_t district, int32_t language, uint32_t missionId,
                                            int32_t territory) {
  UiGameTransition t = {{0, 0, 0, 0}, district, language, missionId, territory, UI_TRAVEL_MISSION};
  return t;
}

UiGameTransition UiGameTransitionNone() {
  UiGameTransition t = {{0, 0, 0, 0}, 0, -1, UI_GAME_MISSIONS, -3, UI_TRAVEL_NONE};
  return t;
}

static int32_t GameRootState(FrameId frame) {
  // The order matters, because several screens can exist at once. The creation window and the
  // store lie over a pregame that is still there, so they are tested first. Testing the pregame
  // first would hide them.
  if (Child(frame, UI_GAME_CHILD_CHAR_CREATE))
    return UI_STATE_CHAR_CREATE;
  if (Child(frame, UI_GAME_CHILD_STORE))
    return UI_STATE_STORE;
  if (Child(frame, CONTROL_GAME_VIEW))
    return (s_flags & UI_GAME_FLAG_LEAVING) ? UI_STATE_GAME_LEAVING : UI_STATE_GAME;
  if (Child(frame, UI_GAME_CHILD_LOADING))
    return UI_STATE_LOADING;
  if (Child(frame, UI_GAME_CHILD_ACCOUNT_MANAGE))
    return UI_STATE_ACCOUNT;
  if (FrameId pregame = Child(frame, UI_GAME_CHILD_PREGAME)) {
    // A pregame screen that does not answer counts as the plain pregame. It
    // answers through the result.
    int32_t state = UI_STATE_PREGAME;
    FrameSendMessage(pregame, UI_PREGAME_MSG_GET_STATE, nullptr, &state);
    return state;
  }
  return UI_STATE_NONE;
}

void UiGameChangeState(FrameId frame, const UiGameTransition& record, uint32_t flag) {
  // The pregame may still hold keys or buttons that are down, so input is reset before the travel
  // starts.
  if (Pregame(frame))
    FrameResetInput();
  // Stored before either way of travelling is taken, so that a question raised by the request can
  // repeat it. The flag is not stored.
  s_lastTransition = record;
  // In a party the request goes to the party code and this function ends without a cancel dialog.
  // Observers, and players who may change their build, travel on their own further down. The flag
  // matters to the party calls and is not used on the lone path.
  if (MissionCliTravelsWithParty() && !MissionCliIsObserver() && !MissionCliAllowsBuildChange()) {
    switch (record.kind) {
      case UI_TRAVEL_KEY:
        PartyCliJoinByIdentifier(&record, flag);
        break;
      case UI_TRAVEL_MISSION:
        PartyCliJoinByLocation(record.missionId, record.territory, record.district, record.language, flag);
        break;
      case UI_TRAVEL_DEFAULT:
        PartyCliJoinOther(flag);
        break;
    }
    return;
  }
  CreateTravelCancel(frame);
  switch (record.kind) {
    case UI_TRAVEL_MISSION: {
      uint32_t mapKind     = UiGameGetMapKind(record.missionId);
      bool     competitive = mapKind == 2 || mapKind == 14 || mapKind == 18;
      MissionCliRequestRedirect(MissionCliGetGameType(record.missionId, competitive), record.missionId,
                                record.territory, record.district, (uint32_t)record.language);
      break;
    }
    case UI_TRAVEL_KEY:
      MissionCliTravelToKey(2, record.locationKey);
      break;
    case UI_TRAVEL_DEFAULT:
      MissionCliRequestRedirect(1, 0, -3, 0, 0xFFFFFFFF);
      break;
  }
}

// Chooses the destination in a fixed order: the given mission, the given key, mission 0 if the
// reset flag is set or the summary cannot be decoded, the summary's location key, and last the
// summary's map. The choice is checked once more before it goes to UiGameChangeState.
void UiGameEnterGame(FrameId frame, uint32_t missionId, const uint32_t* key, uint32_t friendStatus,
                     uint32_t summaryBytes, const void* summaryData) {
  BroadcastFriendState(1, 0);
  FriendSetStatus(friendStatus == 4 ? 1 : friendStatus);
  bool decoded = summaryData && CharSummaryDecode(&s_summary, summaryBytes, summaryData, nullptr);
  // The test is greater than, not equal, because UI_GAME_MISSIONS itself is allowed and means that
  // no mission was given. Only numbers beyond it are replaced by 0.
  if (missionId > UI_GAME_MISSIONS) {
    LogMsg(2, "UiGame: mission %u out of range, mission 0 instead", missionId);
    missionId = 0;
  }
  // A key of four zero words counts as no key, so the choice goes on to the summary.
  bool hasKey = key && (key[0] | key[1] | key[2] | key[3]);
  UiGameTransition record;
  if (missionId != UI_GAME_MISSIONS) {
    record = UiGameTransitionByMission(missionId);
  } else if (hasKey) {
    record = UiGameTransitionByKey(key);
  } else if (ParamGetFlag(PARAM_FLAG_RESETMAP) || !decoded) {
    record = UiGameTransitionByMission(0);
  } else if (!CharSummaryHasLocationKey(&s_summary)) {
    uint32_t mission = s_summary.mapId;
    if (mission >= UI_GAME_MISSIONS) {
      LogMsg(2, "UiGame: summary mission %u out of range, mission 0 instead", mission);
      record = UiGameTransitionByMission(0);
    } else {
      int32_t territory = 0, language = 0;
      UiGetDefaultTerritoryLanguage(mission, &territory, &language);
      bool known = (territory >= 0 && territory < (int32_t)UI_TERRITORIES) ||
                   territory == (int32_t)UI_TERRITORY_INTERNATIONAL;
      if (!known)
        LogMsg(2, "UiGame: unknown territory %d, no district chosen", territory);
      // The district is asked for only if the home territory may play in the default territory
      // found for the map. Otherwise the same mission is requested without a district.
      if (known && GameLibTerritoryCanPlay((int32_t)GcApiGetHomeTerritory(), territory))
        record = UiGameTransitionByDistrict(0, language, mission, territory);
      else
        record = UiGameTransitionByMission(mission);
    }
  } else {
    record = UiGameTransitionByKey(s_summary.locationKey);
  }
  // Catches destinations from all the branches above, such as a given mission whose map kind does
  // not allow travel. The range is tested first, so that UiGameGetMapKind is not asked about a
  // number beyond the missions.
  if (record.kind == UI_TRAVEL_MISSION &&
      (record.missionId >= UI_GAME_MISSIONS || UiGameGetMapKind(record.missionId) == MAP_KIND_NO_TRAVEL))
    record = UiGameTransitionByMission(0);
  UiGameChangeState(frame, record, 0);
}

void UiGameCreateView(FrameId frame) {
  if (Child(frame, CONTROL_GAME_VIEW)) {
    LogMsg(2, "UiGame: a game view exists already");
    return;
  }
  for (int32_t code = 1; code <= UI_GAME_CHILD_ERROR; ++code)
    DestroyChild(frame, code);
  FrameId view = FrameCreate(frame, FRAME_STYLE_FILL_PARENT, CONTROL_GAME_VIEW, GmViewProc,
                             s_missionConnectFlags, nullptr);
  if (view)
    FrameSetLayer(view, -1);
  // With bit 0 clear, the loading screen gets message 70 now. With bit 0 set, the cinematic
  // message sends it later, and the two tests have to stay opposite so that it is sent once.
  if (!(s_missionConnectFlags & 1)) {
    if (FrameId loading = Child(frame, UI_GAME_CHILD_LOADING))
      FrameSendMessage(loading, 70, nullptr, nullptr);
    else
      LogMsg(2,
             "UI_MSG_AGENT_INIT_REPORTING was received while there was no load screen. (s_flags = %u) "
             "(s_missionConnectFlags = %u)",
             s_flags, s_missionConnectFlags);
  }
  DnStatEnable(true);
  uint32_t kind = MissionCliGetMissionKind();
  // The district is remembered only with map value 0 and a mission kind other than 4 and 19.
  // Elsewhere the stored preferences are left as they are.
  if (MissionCliGetMap() != 0 || kind == 4 || kind == 19)
    return;
  uint32_t language  = MissionCliGetDistrictLanguage();
  uint32_t territory = (uint32_t)MissionCliGetDistrictTerritory();
  // Both values are checked before the first one is stored, so an unknown territory cannot leave a
  // new language beside an old territory.
  if (language >= UI_LANGUAGES || (territory >= UI_TERRITORIES && territory != UI_TERRITORY_INTERNATIONAL)) {
    LogMsg(2, "UiGame: unknown district (language %u, territory %d), not remembered", language,
           (int32_t)territory);
    return;
  }
  PrefSetValue(VALUE_DISTRICT_LANGUAGE, language);
  PrefSetValue(VALUE_DISTRICT_TERRITORY, territory);
  // The second pair keeps the last district outside the international one. After a visit to
  // territory 2 and then to the international one, the first pair holds international and the
  // second still holds 2.
  if (territory != UI_TERRITORY_INTERNATIONAL) {
    PrefSetValue(VALUE_DISTRICT_NON_INTL_LANGUAGE, language);
    PrefSetValue(VALUE_DISTRICT_NON_INTL_TERRITORY, territory);
  }
}

void UiGameEnterPregame(FrameId frame) {
  CreatePregame(frame, true);
  FrameBroadcastMessage(UI_MSG_PREGAME_ENTERED, nullptr, nullptr);
}

void UiGameReturnToPregame(FrameId frame) {
  // The friend state is cleared as in UiGameLogout, but the session is kept: there is no
  // GcApiLogout, and the pregame is created without the email and without automatic login.
  FriendSetStatus(0);
  BroadcastFriendState(0, 0);
  CreatePregame(frame, false);
}

void UiGameLogout(FrameId frame) {
  // Reconnect runs the same steps itself for a player who was in a session, so a change here is
  // probably needed there too.
  ChatLogClear();
  FriendSetStatus(0);
  GcApiLogout();
  BroadcastFriendState(0, 0);
  UiGameEnterPregame(frame);
}

void UiGameLeave() {
  // A window whose player cancelled leaves no character to check.
  if (!(s_flags & UI_GAME_FLAG_CREATE_PENDING) && !AskCharCreate(UI_MSG_CHAR_CREATE_IS_CANCELLED))
    UiGameCheckCharSummary(UI_GAME_MISSIONS, 0);
  // The summary above is built from the controlled player's appearance and items, so it has to be
  // sent before the player is dropped and the map closed.
  CompositeSetControlledPlayer(nullptr);
  if (MapIsCreated()) {
    AvShutdown();
    MapClose();
  }
  GrFontUnloadIdleRanges();
}

void UiGameOnMapLeft(FrameId frame, uint32_t result) {
  // The view goes first, then the caches, then the map in UiGameLeave, so the view does not
  // outlive the map it shows.
  DestroyChild(frame, CONTROL_GAME_VIEW);
  GmApiIconCacheFlush();
  UiDistrictCountsPurge();
  UiGameLeave();
  // A created character being committed: the play's result decides.
  if (AskCharCreate(UI_MSG_CHAR_CREATE_IS_COMMITTING) || !FrameIsValid(frame))
    return;
  // Another travel is already under way and will bring its own screen, so no pregame is put up in
  // between.
  if (MissionCliIsTravelling())
    return;
  // The player cancelled creation: back to the pregame.
  if (AskCharCreate(UI_MSG_CHAR_CREATE_IS_CANCELLED)) {
    FrameId create  = Child(frame, UI_GAME_CHILD_CHAR_CREATE);
    FrameId pregame = Pregame(frame);
    if (!create || !pregame) {
      LogMsg(2, "UiGame: map left after a cancelled creation but no creation (%u) or pregame (%u) screen", create,
             pregame);
    } else {
      // The creation window is removed and the waiting pregame told, so the player returns to the
      // same pregame screen and no new one is made.
      FrameDestroy(create);
      FrameSendMessage(pregame, UI_PREGAME_MSG_CREATE_DONE, nullptr, nullptr);
      if (FrameIsValid(frame))
        SetDownloadModeLate(frame, 1);
    }
  } else if (result == 7 && ReconnectMatchesCurrent()) {
    // Result 7 with a matching reconnect record asks the player and returns, so no error box for
    // the same result appears beside the question.
    UiReconnectParam param = {0, TextEncode(47342)};
    ReplaceChild(frame, UI_GAME_CHILD_RECONNECT, FRAME_STYLE_POPUP, UiReconnectProc, (uintptr_t)&param);
    return;
  } else if (s_flags & (UI_GAME_FLAG_CREATE_PENDING | UI_GAME_FLAG_QUIT)) {
    // A creation that did not finish or a wish to quit ends in a full logout. A plain end of the
    // map goes back to the pregame with the session kept.
    s_flags &= ~(UI_GAME_FLAG_CREATE_PENDING | UI_GAME_FLAG_QUIT);
    UiGameLogout(frame);
  } else {
    UiGameReturnToPregame(frame);
  }
  // Results 0 and 1 bring no box. For the others the box is made last, because the new pregame
  // above destroys the frame's children. The record holds the code alone, which is enough because
  // the error texts read no further field for this kind.
  if (result != 0 && result != 1 && FrameIsValid(frame)) {
    uint8_t record[4];
    PutWord(record, 0, result);
    UiErrorCreateBox(frame, UI_GAME_CHILD_ERROR, ERROR_KIND_MAP_LEFT, record, sizeof(record));
  }
}

void UiGameOnLoginComplete(FrameId frame, const uint8_t* loginRecord) {
  uint32_t accountKey[4], charKey[4];
  wchar_t  email[65];
  // Copied out of the byte record, since the keys may lie at offsets that are not aligned for
  // 32-bit reads.
  memcpy(accountKey, loginRecord + UI_LOGIN_RECORD_ACCOUNT_KEY, sizeof(accountKey));
  memcpy(charKey, loginRecord + UI_LOGIN_RECORD_CHAR_KEY, sizeof(charKey));
  // Each unit is two bytes, low byte first, so 0x41 0x00 gives 'A'. All 64 units are taken, and
  // the extra element ends an email that fills its field.
  for (uint32_t i = 0; i < 64; ++i)
    email[i] = (wchar_t)(loginRecord[UI_LOGIN_RECORD_EMAIL + 2 * i] |
                         loginRecord[UI_LOGIN_RECORD_EMAIL + 2 * i + 1] << 8);
  email[64] = 0;

  UiContextSetAccountKey(accountKey);
  // The former account's server preferences are cleared before the new ones load, so a setting the
  // new account does not have cannot carry over.
  PrefResetServer();
  GuildCliReset();
  SetMailAddress(email);
  CArray<uint8_t> prefs;
  GcApiGetAccountPrefs(&prefs);
  PrefLoadServer(prefs.Count(), prefs.Ptr());
  SendPregame(frame, UI_PREGAME_MSG_LOGIN_DONE, const_cast<uint8_t*>(loginRecord));
  if (!FrameIsValid(frame))
    return;
  int32_t home = (int32_t)GcApiGetHomeTerritory();
  // No home territory and no character key together open the account screen. The rest of the login
  // still runs.
  if (home == -1 && !(charKey[0] | charKey[1] | charKey[2] | charKey[3]))
    CreateAccountManagement(frame, 0x4000);
  InSetTerritory((uint32_t)home);
  PrefSetValue(PREF_VALUE_TERRITORY, (uint32_t)home);
  uint32_t language = UiLanguageGetPrimary(0);
  uint32_t reason   = 0;
  if (!UiLanguageIsAllowed(language, 0, &reason)) {
    // A language that is not allowed is reset in every case, but only reason 1 tells the player.
    // The text names the refused language, which was read before the reset.
    UiLanguageReset();
    if (reason == 1) {
      // Beside the options dialog: a second error text replaces the first.
      FrameId        root = FrameGetParent(frame);
      DestroyChild(root, UI_ROOT_CHILD_OPTIONS);
      const wchar_t* name = TextEncode(LangGetNameText(language));
      UiErrorCreateText(root, UI_ROOT_CHILD_OPTIONS, TextEncodeF(1382, TEXT_PARAM_SEG1, name, 0), false, false);
    }
  }
  if (MissionCliHasReconnect(charKey)) {
    UiReconnectParam param = {0, TextEncode(47344)};
    ReplaceChild(frame, UI_GAME_CHILD_RECONNECT_LOGIN, FRAME_STYLE_POPUP, UiReconnectProc, (uintptr_t)&param);
  }
  if (PrefGetFlag(FLAG_SKILL_OFFER_PENDING))
    ReplaceChild(frame, UI_GAME_CHILD_SKILL_OFFER, 0, UiSkillOfferProc, 0);
}

// Builds the summary of the current character and sends it to the server. Each check that fails
// ends the function before anything is sent, so the stored summary stays as it was. Passing
// UI_GAME_MISSIONS means the mission and location tag the client is in now.
void UiGameCheckCharSummary(uint32_t missionId, uint32_t locationTag) {
  CompositeSummary composite;
  if (!CompositeGetSummary(nullptr, &composite))
    return;
  uint32_t profession = CharCliAppearanceUnpack(3, composite.appearance);
  if (profession >= UI_PROFESSIONS) {
    LogMsg(2, "UiGame: character summary with profession %u, not sent", profession);
    return;
  }
  // Tested before the loop, which uses the count to walk the fixed arrays of the composite
  // summary.
  if (composite.itemCount > COMPOSITE_SUMMARY_ITEMS) {
    LogMsg(2, "UiGame: character summary with %u items, not sent", composite.itemCount);
    return;
  }
  for (uint32_t i = 0; i < composite.itemCount; ++i)
    if (!CompositeIsItem(composite.compositeIds[i])) {
      LogMsg(2, "UiGame: character summary item %u invalid, not sent", composite.compositeIds[i]);
      return;
    }
  uint32_t locationKey[4] = {};
  uint32_t locationValid  = 1;
  if (missionId == UI_GAME_MISSIONS) {
    missionId   = MissionCliGetMissionId();
    locationTag = MissionCliGetLocationTag();
    if (missionId >= UI_GAME_MISSIONS)
      return;
    uint32_t kind = MissionCliGetMissionKind();
    // The place is marked as not valid on map value 1 or with mission kind 0. When the caller
    // passes a mission of its own, the mark stays 1.
    locationValid = MissionCliGetMap() != 1 && kind != 0;
    // The guild's key is added only for kind 4, with an own status of at least 40 and without
    // guild flag 4. In other cases the key stays all zeros.
    if (kind == 4 && GuildCliGetOwnStatus() >= 40 && !GuildCliOwnGuildHasFlag(4))
      GuildCliGetOwnKey(locationKey);
  }
  uint32_t secondary = 0, level = 0;
  CharCliGetSecondaryAndLevel(&secondary, &level);
  if (!CharSummarySet(&s_summary, CharCliIsPvpCharacter(), locationValid, missionId, locationTag, locationKey,
                      composite.appearance, CharCliGetChapter(), composite.itemCount, composite.compositeIds,
                      composite.colors, composite.thirdValues, secondary, level, CharCliGetStatsVisible(3)))
    return;
  CArray<uint8_t> bytes;
  CharSummaryEncode(&s_summary, &bytes);
  uint32_t key[4];
  MissionCliGetCharKey(key);
  GcApiUpdateCharacterSummary(MissionCliGetCharName(), key, bytes.Count(), bytes.Ptr());
}

// Nearly all messages go straight to one of the functions above. Those with data are dropped if it
// is null, apart from the state query, which asserts it, and the mission end, which takes null as
// result 0.
int UiGameProc(const FrameMsgHdr* hdr, void* data, void*) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!s_instance++, "!s_instance++");
      FriendCliStart();
      MissionCliAttach();
      ASSERTMSG(!MapIsCreated(), "!MapIsCreated()");
      for (uint32_t msg : kRegistered)
        FrameRegisterMessage(frame, msg);
      const MainStartupRecord* startup = UiGetStartupRecord();
      SetMailAddress(startup ? startup->email : L"");
      GmApiIconCacheAddRef();
      // Comes last, after the messages are registered and the account name is set, because the
      // pregame takes the email from that name.
      UiGameEnterPregame(frame);
      return 1;
    }
    case FRAME_MSG_DESTROY:
      ASSERTMSG(!--s_instance, "!--s_instance");
      // Runs before MissionCliDetach because the summary check inside still asks MissionCli for
      // the mission and the character.
      UiGameLeave();
      MissionCliDetach();
      FriendCliStop();
      GmApiIconCacheRelease();
      return 1;
    case FRAME_MSG_CHILD_NOTIFY:
      OnChildNotify(frame, static_cast<const FrameNotifyRecord*>(data));
      return 1;
    case FRAME_MSG_TIME_ELAPSED:
      OnElapsed(frame);
      return 1;
    case UI_MSG_CHAR_RESET:
      OnGameViewReady(frame, false);
      return 1;
    case UI_MSG_AGENT_VIEW_READY:
      OnGameViewReady(frame, true);
      return 1;
    case UI_MSG_CINEMATIC_START:
      if (s_missionConnectFlags & 1)
        if (FrameId loading = Child(frame, UI_GAME_CHILD_LOADING))
          FrameSendMessage(loading, 70, nullptr, nullptr);
      return 1;
    case UI_MSG_CHAR_CREATE_MAP:
      OnCharCreateMap(frame);
      return 1;
    case UI_MSG_MAP_OPEN:
      if (data)
        OnMapOpen(frame, static_cast<const UiMsgMapOpen*>(data));
      return 1;
    case UI_MSG_CHECK_SUMMARY:
      if (data) {
        const UiMsgCheckSummary* check = static_cast<const UiMsgCheckSummary*>(data);
        UiGameCheckCharSummary(check->missionId, check->locationTag);
      }
      return 1;
    case UI_MSG_LEAVE_GAME: {
      const UiMsgLeaveGame* leave = static_cast<const UiMsgLeaveGame*>(data);
      if (leave && leave->leave) {
        // Leaving with stay set goes back to the pregame when the map ends. Without it the quit
        // bit makes UiGameOnMapLeft log out. The quit bit is cleared explicitly, so a later choice
        // to stay replaces an earlier choice to quit.
        if (leave->stay)
          s_flags = (s_flags | UI_GAME_FLAG_LEAVING) & ~UI_GAME_FLAG_QUIT;
        else
          s_flags |= UI_GAME_FLAG_LEAVING | UI_GAME_FLAG_QUIT;
      }
      return 1;
    }
    case UI_MSG_DIALOG:
      if (data)
        ReplaceChild(frame, UI_GAME_CHILD_DIALOG, 0, UiGameDialog11Proc, (uintptr_t)data);
      return 1;
    case UI_MSG_MISSION_ENDED:
      UiGameOnMapLeft(frame, data ? *static_cast<const uint32_t*>(data) : 0);
      return 1;
    case UI_MSG_LOADING_START:
      if (data)
        OnLoadingStart(frame, static_cast<const UiMsgLoading*>(data));
      return 1;
    case UI_MSG_TRAVEL_RESULT:
      if (data)
        OnTravelResult(frame, static_cast<const UiMsgTravelResult*>(data));
      return 1;
    case UI_MSG_ICON_PRELOAD:
      if (data) {
        const UiMsgIconPreload* preload = static_cast<const UiMsgIconPreload*>(data);
        GmApiIconCachePreload(preload->count, preload->fileIds);
      }
      return 1;
    case UI_MSG_QUESTION:
      if (data && static_cast<const UiMsgQuestion*>(data)->param)
        ReplaceChild(frame, UI_GAME_CHILD_QUESTION, 0, UiGameQuestionProc,
                     (uintptr_t) static_cast<const UiMsgQuestion*>(data)->param);
      return 1;
    case UI_MSG_GET_STATE:
      // This query answers through data, not through a result, so the sender has to pass a place
      // for the state.
      ASSERTMSG(data, "state");
      *static_cast<int32_t*>(data) = GameRootState(frame);
      return 1;
    case UI_MSG_TRAVEL_HOME:
      UiGameChangeState(frame, UiGameTransitionByMission(549), 1);
      return 1;
    case UI_MSG_TRAVEL_KEY:
      if (data)
        UiGameChangeState(frame, UiGameTransitionByKey(static_cast<const uint32_t*>(data)), 1);
      return 1;
    case UI_MSG_TRAVEL_LOCAL: {
      uint32_t mission = MissionCliGetLocalMissionId();
      if (mission < UI_GAME_MISSIONS)
        UiGameChangeState(frame, UiGameTransitionByMission(mission), 0);
      return 1;
    }
    case UI_MSG_TRAVEL_DEFAULT: {
      // Starts from the empty transition and sets the kind alone. UiGameChangeState fills in the
      // request values for this kind itself.
      UiGameTransition record = UiGameTransitionNone();
      record.kind             = UI_TRAVEL_DEFAULT;
      UiGameChangeState(frame, record, 1);
      return 1;
    }
    case UI_MSG_TRAVEL_DISTRICT:
      if (data) {
        const UiMsgTravelDistrict* d = static_cast<const UiMsgTravelDistrict*>(data);
        UiGameChangeState(frame, UiGameTransitionByDistrict(d->district, d->language, d->missionId, d->territory),
                          1);
      }
      return 1;
  }
  return 0;
}

// The dialogs of UI_MSG_DIALOG and UI_MSG_QUESTION: the game's message
// dialog with their buttons and body.
static int GameDialogProc(const FrameMsgHdr* hdr, void* data, void* result, uint32_t styleBits, bool question) {
  // Names the message dialog as the base and adds the caller's style bits to those already set,
  // which is how one function serves both dialogs.
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    FrameBaseQuery* query = static_cast<FrameBaseQuery*>(data);
    *query->styles |= styleBits;
    *query->baseProc = UiCtlMessageDialogProc;
    return 1;
  }
  if (hdr->msgId == FRAME_MSG_CREATE) {
    const FrameId frame = hdr->frameId;
    const void*   param = (const void*) static_cast<FrameCreateRecord*>(data)->createParam;
    // The question gets two captions and the plain dialog one. The body, sent with message 72, is
    // the creation parameter passed through unchanged.
    if (question) {
      FrameSendMessage(frame, 76, (void*)TextEncode(26), nullptr);
      FrameSendMessage(frame, 78, (void*)TextEncode(25), nullptr);
    } else {
      FrameSendMessage(frame, 77, (void*)TextEncode(23), nullptr);
    }
    FrameSendMessage(frame, 72, const_cast<void*>(param), nullptr);
    FrameSubclass(frame, UiCtlDlgProc, 0);
    return 1;
  }
  if (hdr->msgId == FRAME_MSG_DESTROY)
    return 1;
  return FrameCallNextProc(hdr, data, result);
}

int UiGameDialog11Proc(const FrameMsgHdr* hdr, void* data, void* result) {
  return GameDialogProc(hdr, data, result, 0x288000, false);
}

int UiGameQuestionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return GameDialogProc(hdr, data, result, 0x294000, true);
}

uint32_t UiGameGetFlagsForTest() { return s_flags; }
void     UiGameSetFlagsForTest(uint32_t flags) { s_flags = flags; }

// ---------------------------------------------------------------------------
// Quit prompt and options dialog of the root frame.

void UiCreateOptionsDialog(FrameId rootFrame, uint32_t keyCommand) {
  const int state = UiGetState();
  if (keyCommand == UI_KEY_QUIT) {
    // Quitting is not offered on the account and login screens, while loading or when the player
    // is already leaving.
    if (state == UI_STATE_ACCOUNT || state == UI_STATE_PREGAME_LOGIN || state == UI_STATE_LOADING ||
        state == UI_STATE_GAME_LEAVING)
      return;
    const bool inGame = state == UI_STATE_GAME;
    if (FrameId old = FrameGetChild(rootFrame, UI_ROOT_CHILD_QUIT))
      FrameDestroy(old);
    // Style bit 0x1000 goes with the third button, which is given its caption by message 73 below.
    // Inside a game the player can leave to the pregame or quit, elsewhere there is just quit or
    // stay.
    FrameId question = FrameCreate(rootFrame, 0x354000 | (inGame ? 0x1000 : 0), UI_ROOT_CHILD_QUIT,
                                   UiCtlMessageDialogProc, (uintptr_t)TextEncode(1145), nullptr);
    if (!question)
      return;
    FrameSubclass(question, UiCtlDlgProc, 0);
    FrameSendMessage(question, 78, (void*)TextEncode(25), nullptr);
    if (inGame) {
      FrameSendMessage(question, 76, (void*)TextEncode(58772), nullptr);
      FrameSendMessage(question, 73, (void*)TextEncode(26), nullptr);
    } else {
      FrameSendMessage(question, 76, (void*)TextEncode(26), nullptr);
    }
    return;
  }
  if (keyCommand != UI_KEY_OPTIONS && keyCommand != UI_KEY_OPTIONS_GAME)
    return;
  if (state == UI_STATE_LOADING || state == UI_STATE_NONE)
    return;
  uint32_t style;
  if (state == UI_STATE_GAME) {
    style = keyCommand == UI_KEY_OPTIONS_GAME ? 0x2020 : 0x20;
  } else {
    // Outside a game the plain options key opens the dialog with its own style, and the in-game
    // options key does nothing.
    if (keyCommand == UI_KEY_OPTIONS_GAME)
      return;
    style = 0x1020;
  }
  // The same command closes a dialog that is already open, so the key works as a switch.
  if (FrameId options = FrameGetChild(rootFrame, UI_ROOT_CHILD_OPTIONS)) {
    FrameDestroy(options);
    return;
  }
  FrameId options = FrameCreate(rootFrame, style, UI_ROOT_CHILD_OPTIONS, DlgOptionsProc, 0, L"Options");
  if (!options)
    return;
  FrameSubclass(options, UiCtlDlgProc, 89);
  FrameSetTitle(options, TextEncode(1345));
  uint32_t index = 0, key = 0;
  // Takes the first key mapped to the options command and shows it on the dialog. If none is
  // mapped, the dialog gets no hotkey.
  if (FrameEnumKeyMappings(UI_KEY_OPTIONS, &index, &key))
    FrameSetHotkey(options, UiGameKeyName(key));
  FrameApplyForm(rootFrame, L"UiOptions");
}

int UiQuitOptionsProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  static const uint32_t kKeys[] = {UI_KEY_OPTIONS_GAME, UI_KEY_OPTIONS, UI_KEY_QUIT};
  static const uint32_t kMessages[] = {UI_MSG_LOADING_START, UI_MSG_OPTIONS_QUIT, UI_MSG_OPTIONS_SHOW};
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      for (uint32_t key : kKeys)
        FrameRegisterKey(frame, key, FRAME_KEY_ANY_MODIFIERS);
      for (uint32_t msg : kMessages)
        FrameRegisterMessage(frame, msg);
      return 1;
    case FRAME_MSG_DESTROY:
      for (uint32_t key : kKeys)
        FrameUnregisterKey(frame, key, FRAME_KEY_ANY_MODIFIERS);
      for (uint32_t msg : kMessages)
        FrameUnregisterMessage(frame, msg);
      return 1;
    case FRAME_MSG_KEY_DOWN: {
      uint32_t key = static_cast<const FrameKeyRecord*>(data)->key;
      if (key == UI_KEY_OPTIONS_GAME || key == UI_KEY_OPTIONS || key == UI_KEY_QUIT) {
        UiCreateOptionsDialog(frame, key);
        return 1;
      }
      break;
    }
    case UI_MSG_OPTIONS_QUIT:
      UiCreateOptionsDialog(frame, UI_KEY_QUIT);
      return 1;
    case UI_MSG_OPTIONS_SHOW:
      UiCreateOptionsDialog(frame, UI_KEY_OPTIONS);
      return 1;
    case UI_MSG_LOADING_START:
      // A loading screen closes both dialogs. The message is then passed on to the next procedure
      // and not ended here.
      for (int32_t code : {UI_ROOT_CHILD_QUIT, UI_ROOT_CHILD_OPTIONS})
        if (FrameId child = FrameGetChild(frame, code))
          FrameDestroy(child);
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      if (note->childCode != UI_ROOT_CHILD_QUIT)
        break;
      const int state = UiGetState();
      // The state may have changed while the question was open, so an answer that no longer fits
      // is passed on without acting on it.
      if (state == UI_STATE_PREGAME_LOGIN || state == UI_STATE_LOADING || state == UI_STATE_GAME_LEAVING)
        break;
      // Notice 9 means leave only inside a game. Elsewhere it just closes the question, as notice
      // 7 does, and notice 11 quits in both cases.
      bool leave = note->notifyId == 9 && state == UI_STATE_GAME;
      bool quit  = note->notifyId == 11;
      if (!leave && !quit) {
        if (note->notifyId == 7 || note->notifyId == 9)
          FrameDestroy(note->childId);
        return 1;
      }
      FrameDestroy(note->childId);
      // The first value says that the player leaves, the second that the session stays. UiGameProc
      // turns them into the leaving and quit flags.
      UiMsgLeaveGame msg = {1, leave ? 1u : 0u};
      FrameBroadcastMessage(UI_MSG_LEAVE_GAME, &msg, nullptr);
      // The broadcast reaches other windows, which may destroy this frame, so it is tested before
      // its options dialog is looked up.
      if (!FrameIsValid(frame))
        return 1;
      if (FrameId options = FrameGetChild(frame, UI_ROOT_CHILD_OPTIONS))
        FrameDestroy(options);
      return 1;
    }
  }
  return FrameCallNextProc(hdr, data, result);
}

void UiGameCreateStore(FrameId frame, const UiGameStoreRequest& record) {
  // Copied first, because the record can be the data of a pregame notice and the messages sent to
  // the pregame below run its code. The copy is what the store frame gets a pointer to while it is
  // created.
  UiGameStoreRequest request = record;
  DownloadResetTracking();
  SetDownloadModeLate(frame, 2);
  if (FrameId pregame = Pregame(frame)) {
    // The pregame stays alive but hidden under the store. Notice 6 from the store undoes both
    // calls in OnChildNotify and tells the pregame that the store has closed.
    FrameEnableClientRender(pregame, true);
    ShowPregame(frame, 0);
  }
  if (FrameIsValid(frame))
    ReplaceChild(frame, UI_GAME_CHILD_STORE, FRAME_STYLE_VIEWPORT, StoreProc, (uintptr_t)&request);
}
