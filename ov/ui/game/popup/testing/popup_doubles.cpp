// Doubles of the pop-up panels' neighbours (popup_doubles.h).
#include "ov/ui/game/popup/testing/popup_doubles.h"

#include <cwchar>

#include "base/rtl/exe/file.h"
#include "engine/frame/frame.h"
#include "engine/frame/testing/doubles.h"
#include "engine/gr/gr.h"
#include "engine/text/text.h"
#include "ov/char/cli/charstat.h"
#include "ov/composite/composite.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/controls/gmdoll.h"

namespace popup_doubles {

// Stands in for what the panels call outside themselves, so that they can run without clients,
// graphics or sound. All doubles share the one state returned here: some append a line of text or
// a record to it, others answer from values that a test has put there. The lookups of heroes,
// missions and skills know a single id each, so both the found and the refused path can be
// reached. Since the state lives as long as the process, a test must assign a fresh State before
// it starts.
State& S() {
  static State s;
  return s;
}
void Call(const std::string& s) { S().calls.push_back(s); }
// Matches only at the start of a recorded line: "doll" counts both "doll composite" and "doll fade
// 0.500000". An empty prefix counts all the calls.
size_t Count(const std::string& prefix) {
  size_t n = 0;
  for (const std::string& c : S().calls)
    n += c.rfind(prefix, 0) == 0;
  return n;
}
ConstHero    kHero    = {5, 0, 0, 900, 901, 902};
// Mission and skill are all zero until a test fills in their text ids.
ConstMission kMission = {};
ConstSkill   kSkill   = {};
bool         watchSamples;

}  // namespace popup_doubles

using namespace popup_doubles;

// ---- doubles of the panels' neighbours ----
int UiCtlTipProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
int UiCtlHintProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
int UiCtlPanelBorderProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return FrameCallNextProc(hdr, data, result);
}
// The new state is the pointer value itself, so it is recorded without being dereferenced.
int UiCtlBulletProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == UI_BULLET_MSG_SET_STATE) {
    Call("bullet " + std::to_string((uintptr_t)data));
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
// Records the file id taken from the name, because an archive name is not readable text.
uintptr_t UiPlaySound(const wchar_t* name, bool flag) {
  Call("sound " + std::to_string(ExtractArchiveFileId(name)) + (flag ? " 3d" : " 2d"));
  return 0;
}
bool UiOpenUrl(const char* address) {
  Call(std::string("url ") + address);
  return true;
}
int GmDollProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case DOLL_MSG_SET_COMPOSITE: Call("doll composite"); return 1;
    case DOLL_MSG_SET_FADE: Call("doll fade " + std::to_string(*static_cast<const float*>(data))); return 1;
    case DOLL_MSG_SET_CONTROLS:
    case DOLL_MSG_SET_FRAMING:
    case DOLL_MSG_SET_BACKGROUND_COLOR: {
      // Only the first two words are recorded. The unlock blurb's controls {0, 0, 14} appear as 0
      // 0, so a test cannot see the 14.
      const uint32_t* w = static_cast<const uint32_t*>(data);
      Call("doll " + std::to_string(hdr->msgId) + " " + std::to_string(w[0]) + " " + std::to_string(w[1]));
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}
int GmCtlSkillImageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == GM_SKILL_IMAGE_MSG_SKILL) {
    Call("skill image " + std::to_string((uintptr_t)data));
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
// The mission id is the creation parameter, so it is recorded at creation; the message still goes
// on to the next procedure.
int UiMissionThumbProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CREATE)
    Call("mission picture " + std::to_string(static_cast<const FrameCreateRecord*>(data)->createParam));
  return FrameCallNextProc(hdr, data, result);
}
// The caller starts the index at 0 and calls until false. The text points into the state's list,
// so it holds only while that list is unchanged.
bool CharCliEnumMessages(uint32_t* index, const wchar_t** text, uint32_t* value) {
  if (*index >= S().notices.size())
    return false;
  *text  = S().notices[*index].first.c_str();
  *value = S().notices[*index].second;
  ++*index;
  return true;
}
uint32_t CharCliAgentGetControlled() { return S().controlled; }
// The slot is looked up with count first, because the map's brackets alone would add an entry for
// an empty slot. Such a slot gives skill 0.
void     CharCliGetHotKeySkill(uint32_t agent, uint32_t hotKey, uint32_t* skill, uint32_t* copy) {
  Call("hot key " + std::to_string(agent) + " " + std::to_string(hotKey));
  *skill = S().hotKeys.count(hotKey) ? S().hotKeys[hotKey] : 0;
  *copy  = 0;
}
// Stores a copy, since the coded text may be scratch memory that is freed soon after the call. The
// text must not be null.
void CommCliPostCoded(uint32_t commType, const wchar_t* codedText) { S().chat.push_back({commType, codedText}); }
const ConstHero*    ConstHeroFind(uint32_t hero) { return hero == kHero.id ? &kHero : nullptr; }
const ConstMission* ConstMissionFind(uint32_t mission) { return mission == 33 ? &kMission : nullptr; }
const ConstSkill*   ConstSkillFind(uint32_t skill) { return skill == 44 ? &kSkill : nullptr; }
const wchar_t*      GmSkDescribeShort(uint32_t skill) { return TextEncodeF(905, TEXT_PARAM_NUM1, skill, 0); }
// Any file id yields a 64 x 64 texture, so the path for a picture that fails to load is not
// reached with this double.
HGrTexture          LoadUiTexture(uint32_t fileId, uint32_t, uint32_t, uint32_t) {
  Call("ui texture " + std::to_string(fileId));
  return GrDouble::MakeTexture(64, 64);
}
HGrTexture GrTextureLoad(const wchar_t* name, uint32_t) {
  Call("texture " + std::to_string(ExtractArchiveFileId(name)));
  return GrDouble::MakeTexture(128, 128);
}
// Gives no composite, so CreateDoll sends the doll a null figure and skips its close; the recorded
// line shows which files were asked for.
HComposite CompositeCreate(uint32_t model, uint32_t geometry, const GrPoint3&, HModel*, float*) {
  Call("composite " + std::to_string(model) + " " + std::to_string(geometry));
  return nullptr;
}
uint32_t       GcApiGetAccountFeatureCount(uint16_t feature) { return S().features.count(feature) ? 1 : 0; }
uint32_t       AccountCliPromotionGetCurrent() { return S().currentPromotion; }
// Only the upper 32 bits of the time reach the text: 5 << 32 shows as 5, and any time below 2^32
// as 0.
const wchar_t* ConstTimeFormatDate(uint64_t time) { return TextEncodeF(906, TEXT_PARAM_NUM1, (uint32_t)(time >> 32), 0); }
// The game view's rule: a second and 0.075 s per character.
float    GmTextDisplaySeconds(const wchar_t* text) { return 1.0f + 0.075f * (float)wcslen(text); }
uint32_t SndGetStat(uint32_t index) { return index < 5 ? S().stats[index] : 0; }
uint64_t MsgPerfGetRate(unsigned counter) { return counter == 1 ? 3000 : 5000; }
// Counter 3 with period 2 gives 302, so a value shows which pair was asked for as long as periods
// stay below 100.
uint32_t GrPerfGetCounter(unsigned counter, unsigned period) { return counter * 100 + period; }
// Copies five values, so the caller's array must hold at least that many.
void GrPerfGraphAddSample(HGrPerfGraph, const uint32_t* values) {
  if (watchSamples)
    S().samples.push_back(std::vector<uint32_t>(values, values + 5));
}
// Holds one handler at a time, the latest replacing the one before, while the delays of all calls
// are kept in order. Nothing fires by itself; a test calls the stored handler.
void EventSetTimer(float seconds, EventHandler handler, uint32_t) {
  S().timer = handler;
  S().timerDelays.push_back(seconds);
}
// Clears the timer only if the handler is the stored one, but records the call in either case.
void EventKillTimer(EventHandler handler, uint32_t) {
  if (S().timer == handler)
    S().timer = nullptr;
  Call("kill timer");
}

