#include "engine/sound/testing/snddouble.h"

#include "base/rtl/handle.h"

namespace {

constexpr uint32_t KEY_SOUND = HandleKey("asnd");

std::vector<SndDouble::Call> s_calls;
unsigned                     s_played, s_live;
bool                         s_refuse;

struct CSound : CHandleObject {
  unsigned number;
  explicit CSound(unsigned n) : number(n) { ++s_live; }
  ~CSound() override {
    --s_live;
    s_calls.push_back({"close", L"", 0, 0, {0, 0, 0}, 0, number});
  }
};

}  // namespace

HSound SndPlay3d(const wchar_t* fileName, uint32_t flags, const float position[3], float minDistance) {
  if (s_refuse)
    return nullptr;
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
  return s != nullptr;
}

namespace SndDouble {

std::vector<Call>& Calls() { return s_calls; }
unsigned           Live() { return s_live; }
bool&              Refuse() { return s_refuse; }
void               Reset() {
  s_calls.clear();
  s_played = 0;
  s_refuse = false;
}

}  // namespace SndDouble
