// The cinematic client: its context, the scene's life (start, streaming,
// begin, end) and the handler of messages 253 to 260.
#include "ov/cinematic/cli/cicliapi.h"

#include <cstring>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/agent/agent.h"
#include "engine/map/map.h"
#include "net/msg/msgtable.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/cinematic/cinecli.h"
#include "ov/cinematic/cli/ciclint.h"
#include "ov/download/dnapi.h"

namespace {

// Runs a cinematic from its network messages to its end, with one CineContext holding the script
// and the half-received stream. Message 259 collects script bytes and, on its empty piece, loads a
// CineScript; 258 starts it, 255 plays its tracks, and 256 creates and starts an empty script at
// once. CinematicCliUpdate then advances the script and reads its camera each time it is called.
// Apart from the destroy hook, scripts are deleted in EndScene, which gives back what Start took:
// map, agent view and downloads.
void* ContextCreate() {
  CinematicCliRegisterAgents();
  return new CineContext();
}

void ContextDestroy(void* value) {
  CineContext* c = static_cast<CineContext*>(value);
  if (!c)
    return;
  delete c->script;
  delete c;
}

const bool s_hooks = [] {
  // Initializing this constant is what registers the hooks; the value itself carries nothing.
  PropRegisterCreateHook(PROP_SLOT_CINEMATIC, ContextCreate);
  PropRegisterDestroyHook(PROP_SLOT_CINEMATIC, ContextDestroy);
  return true;
}();

bool Playing(const CineContext* c) { return c->script && (c->script->Flags() & CINE_FLAG_PLAYING); }

// Stops the script, takes the map, the agent view and the download layer
// out of cinematic mode when it played, frees it and, unless reset, tells
// the UI.
void EndScene(CineContext* c, bool tell) {
  if (!c->script)
    return;
  // Read before the delete, because the flags go with the script. A script that was loaded but not
  // started skips the map, agent view and download steps.
  const bool playing = Playing(c);
  c->script->Stop();
  if (playing) {
    MapEndCinematic();
    AvCinematicEnd();
  }
  delete c->script;
  // Cleared before the broadcast, so a receiver that asks CinematicCliIsRunning already gets
  // false.
  c->script = nullptr;
  if (tell)
    CineBroadcast(UI_MSG_CINE_END, nullptr);
  if (playing) {
    DownloadBlock(false);
    LogMsg(1, "CinematicCli: scene ended, downloads released");
  }
}

// A new scene ends the one that exists.
void EndRunning(CineContext* c) {
  if (!c->script)
    return;
  LogMsg(1, "Cinematic already running (map #%d)", (int)MapGetMissionId());
  c->script->Skip();
  EndScene(c, true);
}

// The script starts, the map and the agent view enter cinematic mode, the
// UI learns the scene's start (0 for 256, 1 for 258), the download holds.
void Start(CineContext* c, uintptr_t value) {
  c->script->Start();
  MapBeginCinematic();
  AvCinematicBegin();
  CineBroadcast(UI_MSG_CINE_START, reinterpret_cast<const void*>(value));
  DownloadBlock(true);
  LogMsg(1, "CinematicCli: scene started (%u), downloads held", (uint32_t)value);
}

bool NeedScript(const CineContext* c, uint32_t id) {
  if (c->script)
    return true;
  LogMsg(2, "CinematicCli: message %u without a script, ignored", id);
  return false;
}

}  // namespace

CineContext* CineContextGet() {
  (void)s_hooks;
  return static_cast<CineContext*>(PropGet(PROP_SLOT_CINEMATIC));
}

uint32_t CineCliHandleMessage(const void* msg, void*) {
  CineContext* c = CineContextGet();
  if (!c)
    return 1;
  const uint32_t id = MsgReadU32(msg, 0);
  auto           u  = [msg](uint32_t word) { return MsgReadU32(msg, 4 * word); };
  switch (id) {
    case 253:
      if (Playing(c))
        c->script->Skip();
      else
        LogMsg(1, "CinematicCli: skip without a playing scene, ignored");
      return 1;
    case 254:
      if (Playing(c)) {
        const uint32_t votes[2] = {u(1), u(2)};
        CineBroadcast(UI_MSG_CINE_SKIP_VOTES, votes);
      }
      return 1;
    case 255:
      if (NeedScript(c, id))
        c->script->PlayTrack(u(1));
      return 1;
    case 256:
      EndRunning(c);
      c->script = new CineScript();
      // No bytes give a script without tracks, but Load still registers its sound handler.
      c->script->Load(nullptr, 0);
      c->data.clear();
      c->data.shrink_to_fit();
      c->dropped = false;
      Start(c, 0);
      if (u(1))
        CineBroadcast(UI_MSG_CINE_NO_SKIP, nullptr);
      return 1;
    case 257: {
      if (!NeedScript(c, id))
        return 1;
      wchar_t name[80];
      // The text follows three words, the id, the token and the agent, hence offset 12.
      MsgReadText(msg, 12, 80, name, 80);
      c->script->BindToken(u(1), u(2), name);
      return 1;
    }
    case 258:
      if (!NeedScript(c, id))
        return 1;
      if (Playing(c)) {
        LogMsg(2, "CinematicCli: begin while the scene plays, ignored");
        return 1;
      }
      Start(c, 1);
      return 1;
    case 259: {
      const uint32_t bytes = u(1);
      if (bytes) {
        // Comes before the dropped test, so even an ignored piece ends an existing scene.
        EndRunning(c);
        if (c->dropped)
          return 1;
        // With 1,000,000 bytes held, a piece of 50,000 would make 1,050,000, more than 1,048,576.
        // The buffer is then freed and further pieces are ignored until the empty one.
        if (c->data.size() + bytes > CINE_DATA_MAX) {
          LogMsg(2, "CinematicCli: script stream beyond %u bytes, dropped", CINE_DATA_MAX);
          c->data.clear();
          c->data.shrink_to_fit();
          c->dropped = true;
          return 1;
        }
        const uint8_t* p = static_cast<const uint8_t*>(msg) + 8;
        c->data.insert(c->data.end(), p, p + bytes);
        return 1;
      }
      if (c->dropped) {
        c->dropped = false;
        LogMsg(2, "CinematicCli: the dropped script stream ended, no scene");
        return 1;
      }
      EndScene(c, true);
      c->script = new CineScript();
      // Loading does not start the scene; the script waits for message 258.
      c->script->Load(c->data.data(), (uint32_t)c->data.size());
      c->data.clear();
      c->data.shrink_to_fit();
      return 1;
    }
    case 260:
      if (NeedScript(c, id))
        c->script->SetEnding();
      return 1;
    default: LogMsg(2, "CinematicCli: message %u not handled", id); return 1;
  }
}

void CineCliMsgRegister() { GameMsgRegisterModule(gamemsgdesc::MODULE_CINEMATIC, CineCliHandleMessage); }

bool CinematicCliIsRunning() {
  CineContext* c = CineContextGet();
  return c && c->script;
}

uint32_t CinematicCliRequestSkip() {
  if (CinematicCliIsRunning()) {
    const uint32_t id = 97;
    // The local scene plays on after this request; the skip itself is done by the handler of
    // message 253.
    CineCliSend(4, &id);
  }
  return 0;
}

void CinematicCliUpdate(float seconds, float position[3], float lookAt[3], float* fov, uint32_t* flags) {
  CineContext* c = CineContextGet();
  *flags         = 0;
  if (!c || !c->script) {
    LogMsg(2, "CinematicCli: camera update without a script");
    *flags = 1;
    return;
  }
  c->script->Advance(seconds);
  // Read before EndScene, which deletes the script, so the last update still delivers a camera
  // along with flag 1.
  c->script->Camera(position, lookAt, fov, flags);
  if ((c->script->Flags() & CINE_FLAG_ENDING) && !c->script->EventsPending()) {
    EndScene(c, true);
    *flags |= 1;
  }
}

void CinematicCliReset() {
  CineContext* c = CineContextGet();
  if (!c)
    return;
  if (c->script)
    c->script->Skip();
  // Passing false keeps the UI from being told. The stream state is cleared as well, so that the
  // next stream does not join onto old bytes.
  EndScene(c, false);
  c->data.clear();
  c->data.shrink_to_fit();
  c->dropped = false;
  c->agent   = 0;
}
