// uihost_run's guild and friend cases ("guild-..."), against the realm in
// the test's process with its guild world: the test account logs in (its
// friends come with the log-in) and character select plays Bram; the
// test character's guild arrives after the play. The log gets the friend
// list after the log-in, the own guild once its tabard is in, the
// answers of two requests refused here, and whether a cape control that
// follows the own guild holds its cape.
//   guild-social
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/friend/friendcli.h"
#include "ov/guild/guildcli.h"
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/char/charselect.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uitabard.h"

namespace {

enum : uint32_t { TICKS_MAX = 90 };

bool     s_loggedIn, s_friendsLogged;
unsigned s_shownAt, s_playAt, s_capeAt;
uint8_t  s_loginRecord[GC_LOGIN_RESULT_BYTES];
FrameId  s_cape;

uint32_t Word(const void* data, uint32_t at) {
  uint32_t v;
  memcpy(&v, static_cast<const uint8_t*>(data) + at, 4);
  return v;
}

std::string Narrow(const wchar_t* text) {
  std::string out;
  for (const wchar_t* p = text; p && *p; ++p)
    out += *p < 0x80 ? (char)*p : '?';
  return out;
}

int WatchProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_APP && data) {
    const FrameAppRecord* r = static_cast<const FrameAppRecord*>(data);
    if (r->code == GC_RECORD_LOGIN && r->data && r->bytes >= GC_LOGIN_RESULT_BYTES && !Word(r->data, 0)) {
      memcpy(s_loginRecord, r->data, GC_LOGIN_RESULT_BYTES);
      s_loggedIn = true;
    }
  } else if (hdr->msgId == UI_MSG_GUILD_RESULT && data) {
    LogMsg(1, "uihost: guild result %u %u", Word(data, 0), Word(data, 4));
  }
  return FrameCallNextProc(hdr, data, result);
}

FrameId Game() { return FrameGetChild(FrameGetChild(0, 0), UI_ROOT_CHILD_GAME); }
FrameId Screen() {
  FrameId game    = Game();
  FrameId pregame = game ? FrameGetChild(game, UI_GAME_CHILD_PREGAME) : 0;
  return pregame ? FrameGetChild(pregame, 1) : 0;
}

void LogFriends() {
  uint32_t index = 0;
  while (const FriendEntry* f = FriendEnum(&index))
    LogMsg(1, "uihost: guild friend %s category %u status %u character %s location %u", Narrow(f->friendName).c_str(),
           f->category, f->status, Narrow(f->characterName).c_str(), f->location);
  LogMsg(1, "uihost: guild friends ignored %u", FriendGetCategoryCount(2));
}

void LogGuild() {
  uint32_t index = 0, members = 0;
  while (GuildCliEnumMembers(&index))
    ++members;
  LogMsg(1, "uihost: guild own %u rank %u name %s tag %s status %u members %u", GuildCliGetOwnGuildIndex(),
         GuildCliGetOwnRank(), Narrow(GuildCliGetGuildName(0)).c_str(), Narrow(GuildCliGetGuildTag(0)).c_str(),
         GuildCliGetOwnStatus(), members);
}

}  // namespace

UiHostCaseStep UiHostGuildCase(const char* name, unsigned tick) {
  if (strncmp(name, "guild-", 6))
    return UIHOST_CASE_NOT_MINE;
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (tick == 4) {
    if (FrameId watch = FrameCreate(FrameGetChild(0, 0), 0, 105, WatchProc, 0, L"UiHostGuild")) {
      FrameRegisterMessage(watch, FRAME_MSG_APP);
      FrameRegisterMessage(watch, UI_MSG_GUILD_RESULT);
    }
    GcApiLogin(L"tester", L"secret", nullptr);
    return UIHOST_CASE_GOES_ON;
  }
  if (tick >= TICKS_MAX) {
    LogMsg(1, "uihost: case ended by its timer");
    return UIHOST_CASE_DONE;
  }
  if (!s_loggedIn)
    return UIHOST_CASE_GOES_ON;
  if (!s_friendsLogged) {
    s_friendsLogged = true;
    LogFriends();
  }
  if (!s_shownAt) {
    if (!Screen())
      UiGameOnLoginComplete(Game(), s_loginRecord);
    s_shownAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (tick == s_shownAt + 2) {
    FrameSendMessage(Screen(), UI_CHAR_SELECT_MSG_PLAY, (void*)L"Bram", nullptr);
    s_playAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (!s_playAt)
    return UIHOST_CASE_GOES_ON;
  if (!s_capeAt) {
    if (!GuildCliGetGuildTabard(0) || !GuildCliIsRosterReady())
      return UIHOST_CASE_GOES_ON;
    LogGuild();
    // A cape control of the own guild, on top of the screens.
    s_cape = FrameCreate(FrameGetChild(0, 0), UI_TABARD_STYLE_OWN_GUILD, 106, UiTabardProc, 0, L"UiHostGuildCape");
    FrameSetRectOrigin(s_cape, FramePoint{40, 40}, FramePoint{128, 256});
    s_capeAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (tick == s_capeAt + 4) {
    // The cape the control holds (drawing it waits for the tabard texture's
    // composition, absent from the program).
    uint32_t id = 0;
    FrameSendMessage(s_cape, UI_TABARD_MSG_GET_ID, nullptr, &id);
    LogMsg(1, "uihost: guild cape held %u", id ? 1 : 0);
    return UIHOST_CASE_GOES_ON;
  }
  if (tick == s_capeAt + 8) {
    // Refused here: an invitation that is not held, then a rank too low.
    GuildCliAcceptInvite(99, 7);
    GuildCliClearOwnGuild();
    GuildCliRequest177(8, L"Someone");
    return UIHOST_CASE_GOES_ON;
  }
  if (tick == s_capeAt + 10) {
    LogMsg(1, "uihost: case done");
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}
