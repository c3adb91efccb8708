// Doubles of the skill controls' neighbours (gmctl_doubles.h).
#include "ov/ui/game/controls/testing/gmctl_doubles.h"

#include <cstdarg>
#include <cstdio>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/uiart.h"
#include "ov/ui/uitip.h"

namespace GmCtlDoubles {
State& S() {
  static State s;
  return s;
}
void Reset() { S() = State(); }
void Call(const char* format, ...) {
  char    line[256];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  S().calls.push_back(line);
}
size_t Count(const std::string& prefix) {
  size_t n = 0;
  for (const std::string& c : S().calls)
    n += c.compare(0, prefix.size(), prefix) == 0;
  return n;
}
int Find(const std::string& prefix) {
  for (size_t i = 0; i < S().calls.size(); ++i)
    if (S().calls[i].compare(0, prefix.size(), prefix) == 0)
      return (int)i;
  return -1;
}
uint32_t FileIdOf(const wchar_t* name) { return (uint32_t)(name[0] - 0x100) + (uint32_t)(name[1] - 0x100) * 0xFF00; }
template <class T>
T Lookup(const std::map<uint32_t, T>& m, uint32_t key, T fallback) {
  auto it = m.find(key);
  return it == m.end() ? fallback : it->second;
}
}  // namespace GmCtlDoubles

using namespace GmCtlDoubles;

// Files.
void FileIdToName(uint32_t id, wchar_t name[3]) {
  name[0] = (wchar_t)(0x100 + id % 0xFF00);
  name[1] = (wchar_t)(0x100 + id / 0xFF00);
  name[2] = 0;
}
bool FileExists(HArchive, uint32_t id, unsigned) { return S().presentFiles.count(id) != 0; }

// Constants.
const ConstSkill* ConstSkillFind(uint32_t skill) {
  auto it = S().skills.find(skill);
  return it == S().skills.end() ? nullptr : &it->second;
}
const ConstSkill* ConstSkillGet(uint32_t skill) {
  const ConstSkill* row = ConstSkillFind(skill);
  ASSERTMSG(row, "skill");
  return row;
}
const int32_t* ConstSkillGetEnergy(uint32_t energyIndex) {
  static const int32_t kEnergy[SKILL_ENERGY_ENTRIES] = {0, 1, 2, 3, 4, 5, 10, 15, 20, 25, 30, 35, 25, 40, 45, 50, 55, 60, -1};
  ASSERT(energyIndex < SKILL_ENERGY_ENTRIES);
  return &kEnergy[energyIndex];
}

// Clients.
bool     MissionCliIsAltContentTerritory() { return S().altTerritory; }
bool     MissionCliIsObserver() { return S().observer; }
uint32_t CharCliAgentGetControlled() { return S().controlled; }
uint32_t ItemCliGetEquippedItem(uint32_t agent, uint32_t slot, uint32_t* outVisible) {
  if (outVisible)
    *outVisible = 1;
  return slot == 0 ? Lookup(S().weaponItem, agent, 0u) : 0;
}
const ItemCliData* ItemCliGetData(uint32_t item) {
  static ItemCliData data;
  data      = {};
  data.type = (uint8_t)Lookup(S().itemType, item, 0u);
  return &data;
}

// Agent view.
uint32_t AvGetTarget() { return S().target; }
bool     AvValidate(uint32_t agent) { return agent && S().allegiance.count(agent); }
uint32_t AvGetAllegiance(uint32_t agent) { return Lookup(S().allegiance, agent, 7u); }
uint32_t AvGetComboState(uint32_t agent) { return Lookup(S().comboState, agent, 0u); }
uint32_t AvGetCharFlags(uint32_t agent) { return Lookup(S().charFlags, agent, 0u); }

// Game windows.
uint32_t       GmItemGetAgentBag(uint32_t agent) { return Lookup(S().bagOf, agent, 0u); }
const wchar_t* GmSkFormatFraction(float seconds) {
  return TextEncodeF(4, TEXT_PARAM_NUM1, (uint32_t)(seconds * 4), 0);
}
struct GmClock {
  float elapsed, total;
};
GmClock* GmClockCreate(uint32_t sortValue) {
  Call("GmClockCreate %u", sortValue);
  return new GmClock{0, 0};
}
void GmClockDestroy(GmClock* clock) {
  Call("GmClockDestroy");
  delete clock;
}
void GmClockSetTime(GmClock* clock, float elapsedSeconds, float seconds) {
  // The clock's own precondition.
  ASSERTMSG(elapsedSeconds <= seconds, "elapsedSeconds <= seconds");
  Call("GmClockSetTime %g %g", (double)elapsedSeconds, (double)seconds);
  *clock         = {elapsedSeconds, seconds};
  S().clockElapsed = elapsedSeconds;
  S().clockTotal   = seconds;
}
bool GmClockAdvance(GmClock* clock, float seconds) {
  clock->elapsed = clock->elapsed + seconds < clock->total ? clock->elapsed + seconds : clock->total;
  S().clockElapsed = clock->elapsed;
  return clock->elapsed < clock->total;
}
HGrModel GmClockBuildModel(GmClock*, const MathRect& rect) {
  Call("GmClockBuildModel %g %g %g %g", (double)rect.x0, (double)rect.y0, (double)rect.x1, (double)rect.y1);
  return nullptr;
}

// The game progress bar: value, range, rate, flash and colour recorded.
int UiCtlProgressFlashProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(data);
  switch (hdr->msgId) {
    case CTL_PROGRESS_MSG_GET_CURRENT:
      *static_cast<uint32_t*>(result) = S().barValue;
      return 1;
    case CTL_PROGRESS_MSG_GET_MAX:
      *static_cast<uint32_t*>(result) = S().barRange;
      return 1;
    case CTL_PROGRESS_MSG_SET_CURRENT:
      S().barValue = (uint32_t)value;
      Call("bar value %u", (uint32_t)value);
      return 1;
    case CTL_PROGRESS_MSG_SET_MAX:
      S().barRange = (uint32_t)value;
      Call("bar range %u", (uint32_t)value);
      return 1;
    case CTL_PROGRESS_MSG_SET_SPEED:
      Call("bar rate %g", (double)*static_cast<const float*>(data));
      return 1;
    case UI_CTL_PROGRESS_FLASH_MSG_FLASH:
      Call("bar flash");
      return 1;
    case UI_CTL_PROGRESS_FLASH_MSG_SET_COLOR:
      Call("bar colour %08X", (uint32_t)value);
      return 1;
    case FRAME_MSG_MEASURE: {
      auto* m    = static_cast<FrameMeasureRecord*>(data);
      m->size[0] = 50;
      m->size[1] = 6;
      return 1;
    }
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

// The game edit box: a focusable frame.
int UiCtlEditBoxProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }

// The tooltip and the highlight art.
int UiTipSourceProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
bool UiArtDrawHighlight(FrameId, const MathRect& rect, uint32_t layer, bool selected, bool highlighted, HGrModel*) {
  Call("highlight %g %g layer %u selected %d hovered %d", (double)rect.x1, (double)rect.y1, layer, selected,
       highlighted);
  return selected || highlighted;
}
