// uihost_run's cinematic and gadget case ("cinematic-scene"), against the
// realm in the test's process with its scene and gadget: the test account
// logs in and character select plays Bram. After the play the realm's
// gadget type, agent, pages and props arrive, then the scene streamed in
// pieces, begun and played. The case stands in for the game view's
// camera: it advances the scene every tick. Once the scene's subtitles
// were shown it asks for the skip; the realm's vote and skip end the scene.
// The log gets the scene's UI messages, the gadget's pages and name.
//   cinematic-scene
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/cinematic/cinecli.h"
#include "ov/gadget/gadgetcli.h"
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/char/charselect.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 120 };

bool     s_loggedIn, s_skipAsked, s_ended;
unsigned s_shownAt, s_playAt, s_endedAt, s_subtitles;
uint8_t  s_loginRecord[GC_LOGIN_RESULT_BYTES];

uint32_t Word(const void* data, uint32_t at) {
  uint32_t v;
  memcpy(&v, static_cast<const uint8_t*>(data) + at, 4);
  return v;
}
float Float(const void* data, uint32_t at) {
  float v;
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
  switch (hdr->msgId) {
    case FRAME_MSG_APP:
      if (data) {
        const FrameAppRecord* r = static_cast<const FrameAppRecord*>(data);
        if (r->code == GC_RECORD_LOGIN && r->data && r->bytes >= GC_LOGIN_RESULT_BYTES && !Word(r->data, 0)) {
          memcpy(s_loginRecord, r->data, GC_LOGIN_RESULT_BYTES);
          s_loggedIn = true;
        }
      }
      break;
    case 0x10000075: LogMsg(1, "uihost: cine start %u", (uint32_t)(uintptr_t)data); break;
    case 0x10000074: LogMsg(1, "uihost: cine votes %u of %u", Word(data, 0), Word(data, 4)); break;
    case 0x10000076:
      ++s_subtitles;
      LogMsg(1, "uihost: cine subtitle %u ms", Word(data, sizeof(void*)));
      break;
    case 0x10000079:
      s_ended = true;
      LogMsg(1, "uihost: cine end");
      break;
    case 0x1000007B: LogMsg(1, "uihost: cine fade in %g", Float(data, 0)); break;
    case 0x1000007C: LogMsg(1, "uihost: cine fade %g %08X %u", Float(data, 0), Word(data, 4), Word(data, 8)); break;
    case UI_MSG_GADGET_PAGES: {
      const GadgetMsgPages* m = static_cast<const GadgetMsgPages*>(data);
      LogMsg(1, "uihost: gadget pages %u %s", m->id, m->text ? Narrow(m->text).c_str() : "(none)");
      break;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

FrameId Game() { return FrameGetChild(FrameGetChild(0, 0), UI_ROOT_CHILD_GAME); }
FrameId Screen() {
  FrameId game    = Game();
  FrameId pregame = game ? FrameGetChild(game, UI_GAME_CHILD_PREGAME) : 0;
  return pregame ? FrameGetChild(pregame, 1) : 0;
}

}  // namespace

UiHostCaseStep UiHostCinematicCase(const char* name, unsigned tick) {
  if (strncmp(name, "cinematic-", 10))
    return UIHOST_CASE_NOT_MINE;
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (tick == 4) {
    if (FrameId watch = FrameCreate(FrameGetChild(0, 0), 0, 107, WatchProc, 0, L"UiHostCinematic")) {
      for (uint32_t id : {(uint32_t)FRAME_MSG_APP, 0x10000074u, 0x10000075u, 0x10000076u, 0x10000079u, 0x1000007Bu,
                          0x1000007Cu, (uint32_t)UI_MSG_GADGET_PAGES})
        FrameRegisterMessage(watch, id);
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
  // The game view's camera, once a frame while a scene runs.
  if (CinematicCliIsRunning()) {
    float    eye[3], look[3], fov;
    uint32_t flags;
    CinematicCliUpdate(0.5f, eye, look, &fov, &flags);
    if (s_subtitles >= 2 && !s_skipAsked) {
      s_skipAsked = true;
      LogMsg(1, "uihost: cine skip asked");
      CinematicCliRequestSkip();
    }
  }
  if (s_ended && !s_endedAt) {
    s_endedAt = tick;
    const wchar_t* gadget = GadgetCliGetName(0x60);
    LogMsg(1, "uihost: gadget name %s", gadget ? Narrow(gadget).c_str() : "(none)");
  }
  if (s_endedAt && tick == s_endedAt + 2) {
    LogMsg(1, "uihost: cine running %u", CinematicCliIsRunning() ? 1 : 0);
    LogMsg(1, "uihost: case done");
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}
