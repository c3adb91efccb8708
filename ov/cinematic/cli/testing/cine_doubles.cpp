/*
 * Implements the engine, sound, map, agent and text functions that the cinematic client calls, so
 * it can run without an engine. Calls with an effect mostly become one line of text each in a
 * single shared State, while queries are answered from values placed in that State or from fixed
 * formulas. A test calls Reset, fills in agents, volumes and camera, runs the client, then reads
 * back the call lines, the sent messages and the count of open sounds. The broadcast function also
 * plays the receiver's part by filling in camera queries.
 */
#include "ov/cinematic/cli/testing/cine_doubles.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "base/rtl/handle.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "engine/sound/snd.h"
#include "engine/text/text.h"
#include "engine/services/postproc/postproc.h"
#include "ov/cinematic/cli/cicliapi.h"
#include "ov/cinematic/cli/ciclint.h"
#include "ov/download/dnapi.h"

namespace cinedoubles {

namespace {
State s_state;
// Takes printf arguments; a line is cut at 511 characters, so long texts lose their end rather
// than overrun the buffer.
void  Call(const char* format, ...) {
  char    text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  s_state.calls.push_back(text);
}
// Its destructor is what lowers openSounds, so the count follows the lifetime of the object behind
// the handle, not calls to SndStop or SndDetach.
class SoundObject : public CHandleObject {
 public:
  ~SoundObject() override { --s_state.openSounds; }
};
// Backs the pointer that TextEncodeF returns, which is therefore good only until the next call.
std::wstring s_encoded;
}  // namespace

State& S() { return s_state; }
// Keeps openSounds because sounds created earlier may still be alive; zeroing it would make their
// destructors wrap the unsigned count below zero.
void   Reset() {
  const uint32_t open = s_state.openSounds;
  s_state             = State();
  s_state.openSounds  = open;
}
// Matches by prefix in call order, so "SndPlay" also finds the SndPlay3d lines; "SndPlay " with
// the space does not.
std::vector<std::string> Calls(const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& c : s_state.calls)
    if (c.compare(0, prefix.size(), prefix) == 0)
      out.push_back(c);
  return out;
}
// Makes text loggable as ASCII: units from 0x100 to 0x1FF become '#', other non-ASCII units '?'.
// For example, the units 0x41, 0x101, 0xE9 give "A#?". Null gives an empty string.
std::string Narrow(const wchar_t* text) {
  std::string out;
  for (const wchar_t* p = text; p && *p; ++p)
    out += *p < 0x80 ? (char)*p : (*p >= 0x100 && *p < 0x200 ? '#' : '?');
  return out;
}

}  // namespace cinedoubles

using namespace cinedoubles;

// The meaning of data depends on id, so f and u are just views of it, read only in the cases whose
// payload has that layout.
void FrameBroadcastMessage(uint32_t id, void* data, void*) {
  const float*    f = static_cast<const float*>(data);
  const uint32_t* u = static_cast<const uint32_t*>(data);
  switch (id) {
    case UI_MSG_CINE_CAMERA_QUERY: {
      Call("broadcast 6E");
      // The query is logged but left unfilled, as when nobody answers, so the caller keeps
      // whatever it had put there.
      if (s_state.noCamera)
        return;
      CineCameraQuery* q = static_cast<CineCameraQuery*>(data);
      memcpy(q->position, s_state.camera.position, 12);
      memcpy(q->lookAt, s_state.camera.lookAt, 12);
      *q->fov = s_state.camera.fov;
      return;
    }
    case UI_MSG_CINE_SHAKE: Call("broadcast 70 %g %g", f[0], f[1]); return;
    case UI_MSG_CINE_WAVE: Call("broadcast 71 %g %g %g", f[0], f[1], f[2]); return;
    case UI_MSG_CINE_SKIP_VOTES: Call("broadcast 74 %u %u", u[0], u[1]); return;
    // Here the pointer itself carries the number and must not be dereferenced.
    case UI_MSG_CINE_START: Call("broadcast 75 %u", (unsigned)(uintptr_t)data); return;
    case UI_MSG_CINE_SUBTITLE: {
      const wchar_t* text;
      // The payload is a text pointer followed directly by a 32-bit time, which puts the time at
      // offset 8 with 64-bit pointers.
      memcpy(&text, data, sizeof(text));
      uint32_t ms;
      memcpy(&ms, static_cast<const uint8_t*>(data) + sizeof(text), 4);
      Call("broadcast 76 %s %u", Narrow(text).c_str(), ms);
      return;
    }
    case UI_MSG_CINE_CAPTION: {
      const wchar_t* t[2];
      memcpy(t, data, sizeof(t));
      uint32_t ms;
      memcpy(&ms, static_cast<const uint8_t*>(data) + sizeof(t), 4);
      Call("broadcast 77 %s %s %u", Narrow(t[0]).c_str(), Narrow(t[1]).c_str(), ms);
      return;
    }
    case UI_MSG_CINE_END: Call("broadcast 79"); return;
    case UI_MSG_CINE_NO_SKIP: Call("broadcast 7A"); return;
    case UI_MSG_CINE_FADE_IN: Call("broadcast 7B %g", f[0]); return;
    case UI_MSG_CINE_FADE: Call("broadcast 7C %g %08X %u", f[0], u[1], u[2]); return;
    default: Call("broadcast %08X", id); return;
  }
}

// Keeps the whole record as 32-bit words in sent, while the log line shows just the first, the
// message id. The size is rounded down, so a 10-byte record gives two words.
void CineCliSend(uint32_t bytes, const void* record) {
  std::vector<uint32_t> words(bytes / 4);
  memcpy(words.data(), record, words.size() * 4);
  s_state.sent.push_back(words);
  Call("send %u", words.empty() ? 0 : words[0]);
}

// Sound.
HSound SndPlay(const wchar_t* name, uint32_t flags) {
  // Logs the length of the name instead of its characters, which need not be printable.
  Call("SndPlay %zu %X", wcslen(name), flags);
  // Paired with the decrement in SoundObject's destructor; a handle left unreleased keeps the
  // count above zero, which the fuzz entry point traps on.
  ++s_state.openSounds;
  return HandleCreate(new SoundObject, "HSound", HandleKey("asnd"));
}
HSound SndPlay3d(const wchar_t* name, uint32_t flags, const float p[3], float) {
  Call("SndPlay3d %zu %X %g %g %g", wcslen(name), flags, p[0], p[1], p[2]);
  ++s_state.openSounds;
  return HandleCreate(new SoundObject, "HSound", HandleKey("asnd"));
}
void  SndStop(HSound, uint32_t fadeMs) { Call("SndStop %u", fadeMs); }
void  SndDetach(HSound) { Call("SndDetach"); }
void  SndSetVolume(HSound, float volume) { Call("SndSetVolume %g", volume); }
// Reads the volumes set in State; SndSetTypeVolume is only logged, so it does not alter what this
// returns.
float SndGetTypeVolume(uint32_t type) { return type < 5 ? s_state.typeVolume[type] : 0; }
void  SndSetTypeVolume(uint32_t type, float volume) { Call("SndSetTypeVolume %u %g", type, volume); }
void  SndSetTypeScale(uint32_t type, float scale, uint32_t fadeMs) { Call("SndSetTypeScale %u %g %u", type, scale, fadeMs); }
void  SndScriptSetVar(uint32_t key, uint32_t value) { Call("SndScriptSetVar %u %u", key, value); }
// Holds one handler and its user pointer so that a test can invoke it; a second registration
// replaces the first.
void  SndRegisterHandler(SndHandlerProc fn, uint32_t id, void* user) {
  Call("SndRegisterHandler %08X", id);
  s_state.handler     = fn;
  s_state.handlerUser = user;
}
void SndUnregisterHandler(uint32_t id) {
  Call("SndUnregisterHandler %08X", id);
  s_state.handler = nullptr;
}

// The map and post-processing.
void     MapBeginCinematic() { Call("MapBeginCinematic"); }
void     MapEndCinematic() { Call("MapEndCinematic"); }
uint32_t MapGetMissionId() { return 7; }
// A sloped plane, so the result shows which point was asked for: (3, 4) gives 7.
float    MapQueryTerrainAltitude(const GrPoint2& p, float) { return p.x + p.y; }
void     MapEnvFade(uint32_t a, uint32_t b, float seconds) { Call("MapEnvFade %u %u %g", a, b, seconds); }
void     MapSetTerrainUpdate(bool on) { Call("MapSetTerrainUpdate %d", on ? 1 : 0); }
void     PostProcEffectFadeIn(float s) { Call("PostProcEffectFadeIn %g", s); }
void     PostProcEffectFadeOut(float s) { Call("PostProcEffectFadeOut %g", s); }
void     PostProcSetEffectBloom(float b) { Call("PostProcSetEffectBloom %g", b); }
void     PostProcSetEffectMotionBlur(float a, float z) { Call("PostProcSetEffectMotionBlur %g %g", a, z); }
void     PostProcSetEffectTint(float a, const uint8_t c[3], float s) {
  Call("PostProcSetEffectTint %g %u %u %u %g", a, c[0], c[1], c[2], s);
}

// Agents and the agent view.
void AgentSetDefinition(uint32_t kind, AgentCreateHook) { Call("AgentSetDefinition %u", kind); }
bool AgentIsValid(uint32_t agent) { return s_state.agents.count(agent) != 0; }
void AvCinematicBegin() { Call("AvCinematicBegin"); }
void AvCinematicEnd() { Call("AvCinematicEnd"); }
// An agent's entry holds x, y, z and then height, so {1, 2, 3, 100} has height 100.
float AvGetHeight(uint32_t agent) {
  auto it = s_state.agents.find(agent);
  return it == s_state.agents.end() ? 0 : it->second[3];
}
// For an unknown agent p is left untouched, so the caller must check the result.
bool AvGetPosition(float p[3], uint32_t agent) {
  auto it = s_state.agents.find(agent);
  if (it == s_state.agents.end())
    return false;
  memcpy(p, it->second.data(), 12);
  return true;
}
void AvAnimate(uint32_t agent, uint32_t anim, bool loop, uint32_t offset) {
  Call("AvAnimate %u %u %d %u", agent, anim, loop ? 1 : 0, offset);
}
void AvAnimateEndLoop(uint32_t agent) { Call("AvAnimateEndLoop %u", agent); }
void AvAnimateFlagged(uint32_t agent, uint32_t v, uint32_t flag) { Call("AvAnimateFlagged %u %u %u", agent, v, flag); }
void AvAnimatePlain(uint32_t agent, uint32_t v) { Call("AvAnimatePlain %u %u", agent, v); }
void AvAnimateSpeed(uint32_t agent, uint32_t v, float speed) { Call("AvAnimateSpeed %u %u %g", agent, v, speed); }
void AvSetFactor(uint32_t agent, float factor, uint32_t v) { Call("AvSetFactor %u %g %u", agent, factor, v); }
void AvSetValue(uint32_t agent, uint32_t v) { Call("AvSetValue %u %u", agent, v); }

void DownloadBlock(bool block) { Call("DownloadBlock %d", block ? 1 : 0); }

// Coded texts.
bool TextValidateCoded(const wchar_t* text) { return text && text[0] >= 0x100; }
const wchar_t* TextCleanLiteral(const wchar_t* text) { return text; }
// Arguments after id come in pairs of kind and text, ended by a kind of 0; without that the loop
// would read past the arguments. Kinds are dropped from the result: id 754 with the texts "Aria"
// and "Hi" gives "T754(Aria|Hi)".
const wchar_t* TextEncodeF(uint32_t id, ...) {
  va_list args;
  va_start(args, id);
  s_encoded = L"T" + std::to_wstring(id) + L"(";
  for (bool first = true;; first = false) {
    const unsigned kind = va_arg(args, unsigned);
    if (!kind)
      break;
    const wchar_t* text = va_arg(args, const wchar_t*);
    if (!first)
      s_encoded += L"|";
    s_encoded += text;
  }
  va_end(args);
  s_encoded += L")";
  return s_encoded.c_str();
}
