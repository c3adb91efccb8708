/*
 * Stands in for the positioned-sound functions: nothing sounds, and the calls are appended to one
 * shared log. A play takes the next number from a counter and stores it in a handle object; later
 * calls turn the handle back into that number, or log 0 when it does not resolve. Tests steer the
 * answers with a refuse flag and, by sound number, with an ended set and a map of seconds left.
 */
#include "engine/sound/testing/snddouble.h"

#include <map>
#include <set>

#include "base/rtl/handle.h"

namespace {

constexpr uint32_t KEY_SOUND = HandleKey("asnd");

std::vector<SndDouble::Call> s_calls;
unsigned                     s_played, s_live;
bool                         s_refuse;
std::set<unsigned>           s_ended;
std::map<unsigned, float>    s_left;

struct CSound : CHandleObject {
  unsigned number;
  explicit CSound(unsigned n) : number(n) { ++s_live; }
  // Logged from the destructor, so "close" appears when the handle object dies and not at "stop".
  ~CSound() override {
    --s_live;
    s_calls.push_back({"close", L"", 0, 0, {0, 0, 0}, 0, number});
  }
};

}  // namespace

HSound SndPlay3d(const wchar_t* fileName, uint32_t flags, const float position[3], float minDistance) {
  if (s_refuse)
    return nullptr;
  // Counting before use makes the first sound 1 and keeps 0 for "no sound". A refused play
  // returned above, so it takes no number and leaves no entry.
  unsigned number = ++s_played;
  s_calls.push_back({"play3d", fileName ? fileName : L"", flags, 0, {position[0], position[1], position[2]},
                     minDistance, number});
  return HandleCreate(new CSound(number), "HSound", KEY_SOUND);
}

void SndSetScriptVar(HSound sound, uint32_t key, uint32_t value) {
  CSound* s = HandleGet<CSound>(sound, KEY_SOUND);
  s_calls.push_back({"var", L"", key, value, {0, 0, 0}, 0, s ? s->number : 0});
}

bool SndSetPosition(HSound sound, const float position[3]) {
  CSound* s = HandleGet<CSound>(sound, KEY_SOUND);
  s_calls.push_back({"position", L"", 0, 0, {position[0], position[1], position[2]}, 0, s ? s->number : 0});
  return s != nullptr && !s_ended.count(s->number);
}

float SndGetTimeLeft(HSound sound) {
  CSound* s = HandleGet<CSound>(sound, KEY_SOUND);
  if (!s || s_ended.count(s->number))
    return 0.0f;
  auto it = s_left.find(s->number);
  return it == s_left.end() ? 0.0f : it->second;
}

void SndStart(HSound sound) {
  CSound* s = HandleGet<CSound>(sound, KEY_SOUND);
  s_calls.push_back({"start", L"", 0, 0, {0, 0, 0}, 0, s ? s->number : 0});
}

void SndStop(HSound sound, uint32_t fadeMs) {
  CSound* s = HandleGet<CSound>(sound, KEY_SOUND);
  s_calls.push_back({"stop", L"", fadeMs, 0, {0, 0, 0}, 0, s ? s->number : 0});
}

namespace SndDouble {

HSound Play(const wchar_t* fileName, uint32_t flags) {
  if (s_refuse)
    return nullptr;
  unsigned number = ++s_played;
  s_calls.push_back({"play", fileName ? fileName : L"", flags, 0, {0, 0, 0}, 0, number});
  return HandleCreate(new CSound(number), "HSound", KEY_SOUND);
}
void Volume(HSound sound, float volume) {
  CSound* s = HandleGet<CSound>(sound, KEY_SOUND);
  s_calls.push_back({"volume", L"", 0, 0, {volume, 0, 0}, 0, s ? s->number : 0});
}

std::vector<Call>& Calls() { return s_calls; }
unsigned           Live() { return s_live; }
bool&              Refuse() { return s_refuse; }
void               End(unsigned sound) { s_ended.insert(sound); }
void               SetTimeLeft(unsigned sound, float seconds) { s_left[sound] = seconds; }
// s_live is kept, because handles still open count it down when they are destroyed.
void               Reset() {
  s_calls.clear();
  s_ended.clear();
  s_left.clear();
  s_played = 0;
  s_refuse = false;
}

}  // namespace SndDouble
