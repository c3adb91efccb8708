// The effects, upkeep and skill bars, the monitor and the warm-up on the
// frame system under any sequence of effects added, extended and removed,
// hot keys changed, recharges, skill uses, elapsed times, drops, drags and
// clicks, with any ids, copies and times from the server: no assertion, and
// the effects bar shows one icon for each skill with an effect on the agent
// (a model of the instances by buff id).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>

#include "base/rtl/err.h"
#include "base/rtl/propctx.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "ov/ui/game/testing/gmframes.h"
#include "ov/agentview/avapi.h"
#include "ov/char/cli/charbuff.h"
#include "ov/char/cli/charscore.h"
#include "ov/char/cli/charskill.h"
#include "ov/char/cli/charstat.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmeffect.h"
#include "ov/ui/game/gmskbar.h"
#include "ov/ui/game/gmskmonitor.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/testing/gmskbar_doubles.h"

// Feeds arbitrary input bytes to the effects, upkeep and skill bars, the monitor and the warm-up
// as a stream of events. Reader turns the bytes into ids, words and floats, and each pass of the
// main loop takes one byte to choose an event and more for its contents. Events reach the frames
// as broadcasts or as messages to single slots and icons, over replacement game state shared
// through S(). Beside the frames runs a model of which buff ids each skill has on the agent. After
// every event the effects bar's skill icons must match that model exactly.
void IFrameBroadcast(uint32_t msgId, void* data, void* result);

namespace {
using gmskbar_doubles::S;

// Reads past the end give zeros, so an event cut off by the end of the input is still completed.
struct Reader {
  const uint8_t* p;
  size_t         n;
  uint8_t        Byte() {
    if (!n)
      return 0;
    --n;
    return *p++;
  }
  // The first byte becomes the highest, so bytes 1, 2, 3, 4 read as 0x01020304 on any machine.
  uint32_t Word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i)
      w = w << 8 | Byte();
    return w;
  }
  // Copies the bits, so every pattern can occur, including infinities, NaN and negative numbers.
  float Float() {
    const uint32_t w = Word();
    float f;
    std::memcpy(&f, &w, sizeof(f));
    return f;
  }
  // Mostly small ids, sometimes any word.
  uint32_t Id(uint32_t small) {
    // Bytes below 224 give a small id: with small 48, byte 100 gives 4. The other 32 values take
    // four more bytes for a full word. Small ranges make later events meet ids used earlier.
    const uint8_t b = Byte();
    return b < 224 ? b % small : Word();
  }
};

constexpr uint32_t kAgent = 1;

// The remainders spread the special cases over the ids. Skill 12, divisible by 3, 4 and 6, gets
// the huge recharge and both flags; skill 10, divisible by 5, gets related skill 7.
ConstSkill Row(uint32_t id, uint32_t type) {
  ConstSkill r{};
  r.id = id;
  r.type = type;
  r.recharge = id % 3 ? 8 : 0x7FFFFFFF;
  r.relatedSkill = id % 5 ? uint32_t(SKILLS) : 7u;
  r.flags = (id % 4 ? 0 : 0x400000) | (id % 6 ? 0 : 0x80000);
  r.name = 40000 + id;
  r.attribute = CHAR_ATTRIB_NONE;
  r.title = TITLE_NONE;
  return r;
}

void Elapse(float seconds) {
  FrameElapsedRecord e = {seconds, seconds};
  IFrameBroadcast(FRAME_MSG_TIME_ELAPSED, &e, nullptr);
}

// Slots and icons may not exist, and earlier events may have destroyed a frame, so an id of 0 or a
// dead one is skipped before IFrame::Get.
void Send(FrameId frame, uint32_t msg, void* data) {
  if (frame && FrameIsValid(frame))
    IFrame::Send(IFrame::Get(frame), msg, data, nullptr);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r{data, size};
  // Starts each input from fresh state, so a result depends only on its own bytes. Rows are then
  // set for ids 1 to 39, while events draw ids up to 47 and beyond, so skills without a row set
  // here are covered too.
  S() = gmskbar_doubles::State();
  for (uint32_t id = 1; id < 40; ++id)
    S().skills[id] = Row(id, id % 31);
  S().skills[GM_EFFECT_MISSION_SKILL] = Row(GM_EFFECT_MISSION_SKILL, 3);
  S().known = {5, 6, 7};
  PropContext*  prop = nullptr;
  const FrameId root = gmframes::Start(&prop);
  // The first byte picks the map, and that also picks the skill bar's creation flags below.
  S().map = r.Byte() & 1 ? MISSION_MAP_GAME : MISSION_MAP_OUTPOST;
  const FrameId effects = FrameCreate(root, 0x1000, 75, GmEffectsProc, 0, nullptr);
  const FrameId upkeep = FrameCreate(root, 0x3000, 103, GmEffectsProc, 0, nullptr);
  const FrameId bar = FrameCreate(root, S().map == MISSION_MAP_GAME ? 0xC000 : 0xE000, 101, GmSkillBarProc, 0, nullptr);
  const FrameId monitor = FrameCreate(root, 0, 102, GmSkillMonitorProc, 0, nullptr);
  FrameCreate(root, 0, 104, GmSkillWarmupProc, 0, nullptr);
  FrameSetRectOrigin(effects, FramePoint{600, 10}, FramePoint{300, 104});
  FrameSetRectOrigin(upkeep, FramePoint{10, 400}, FramePoint{52, 300});
  FrameSetRectOrigin(bar, FramePoint{340, 0}, FramePoint{320, 40});
  uint32_t agent = kAgent;
  for (FrameId f : {effects, upkeep, bar})
    FrameSendMessage(f, f == bar ? uint32_t(GM_SKBAR_MSG_AGENT) : uint32_t(GM_EFFECT_MSG_AGENT), &agent, nullptr);
  // The model: the buff ids of each skill on the agent.
  std::map<uint32_t, std::set<uint32_t>> model;
  // Each pass consumes at least one byte, so the loop ends for any input.
  while (r.n) {
    switch (r.Byte() % 14) {
      case 0: {  // an effect added
        // Braces evaluate their items from left to right, so the bytes are taken in a fixed order
        // and an input replays the same way.
        BuffTarget t = {r.Id(48), r.Id(20), r.Id(16), r.Id(8), r.Byte() & 1 ? r.Float() : 0, S().now - r.Id(30000)};
        // Three of four byte values choose the watched agent. Effects on agent 2 are broadcast but
        // kept out of the model, as are skill 0, skills from SKILLS up and
        // GM_EFFECT_MISSION_SKILL. A buff id already present doesn't count against the instance
        // limit.
        const uint32_t to = r.Byte() & 3 ? kAgent : 2;
        CharCliBuffTargetMsg m = {to, &t};
        IFrameBroadcast(CHAR_UI_BUFF_TARGET_ADDED, &m, nullptr);
        // An icon holds at most GM_EFFECT_INSTANCES_MAX instances.
        if (to == kAgent && t.skill && t.skill < SKILLS && t.skill != GM_EFFECT_MISSION_SKILL &&
            (model[t.skill].count(t.buffId) || model[t.skill].size() < GM_EFFECT_INSTANCES_MAX))
          model[t.skill].insert(t.buffId);
        break;
      }
      case 1: {
        // Extending changes no membership, so the model stays as it is even for an unknown buff
        // id.
        CharCliBuffExtendMsg m = {r.Id(16), r.Id(200), r.Float()};
        IFrameBroadcast(CHAR_UI_BUFF_TARGET_EXTENDED, &m, nullptr);
        break;
      }
      case 2: {
        const uint32_t buff = r.Id(16);
        IFrameBroadcast(CHAR_UI_BUFF_TARGET_REMOVED, reinterpret_cast<void*>(uintptr_t(buff)), nullptr);
        // The message names only a buff id, passed in the pointer's value, so it's erased from
        // every skill that has it. A skill left with an empty set stays in the map and is filtered
        // out in the comparison.
        for (auto& [skill, buffs] : model)
          buffs.erase(buff);
        break;
      }
      case 3: {  // an upheld effect added or removed
        // Upheld effects leave the model alone: the comparison ignores codes from
        // GM_EFFECT_CODE_UPKEEP up.
        BuffSource s = {r.Id(48), r.Id(5), r.Id(16), r.Id(8)};
        if (r.Byte() & 1) {
          CharCliBuffSourceMsg m = {kAgent, &s};
          IFrameBroadcast(CHAR_UI_BUFF_SOURCE_ADDED, &m, nullptr);
        } else {
          CharCliBuffRemovedMsg m = {kAgent, s.buffId};
          IFrameBroadcast(CHAR_UI_BUFF_SOURCE_REMOVED, &m, nullptr);
        }
        break;
      }
      case 4: {  // the server changes a hot key
        // The hot key is changed before the broadcast, which names only the agent.
        gmskbar_doubles::HotKey& k = S().bars[kAgent][r.Byte() % 8];
        k.skill = r.Id(48);
        k.copy = r.Id(10);
        k.recharge = r.Word();
        k.adrenaline = r.Word();
        CharCliAgentMsg m = {kAgent};
        IFrameBroadcast(CHAR_UI_SKILL_BAR, &m, nullptr);
        break;
      }
      case 5: {
        CharCliRechargeMsg m = {kAgent, r.Id(48), r.Id(10), r.Float(), r.Float()};
        IFrameBroadcast(CHAR_UI_RECHARGE, &m, nullptr);
        break;
      }
      case 6: {  // a skill use
        GmSkillUseMsg m = {r.Byte() & 1 ? r.Id(8) : r.Word(), r.Id(48), r.Float()};
        IFrameBroadcast(GM_UI_MSG_SKILL_USE_DONE + r.Byte() % 4, &m, nullptr);
        break;
      }
      case 7:
        Elapse(float(r.Byte()) / 16.0f);
        break;
      case 8: {
        S().morale[kAgent] = r.Byte() & 1 ? 100 : r.Word() % 220;
        S().counter[kAgent] = r.Byte() % 3;
        uint32_t m[2] = {kAgent, S().morale[kAgent]};
        IFrameBroadcast(r.Byte() & 1 ? uint32_t(CHAR_UI_MORALE) : uint32_t(CHAR_UI_AGENT_PAIR), m, nullptr);
        break;
      }
      case 9: {  // a drop on a slot
        S().learned[r.Id(48)] = r.Byte() % 3;
        S().conflicts = r.Byte();
        GmSkDragData d = {r.Id(48), r.Byte() & 1 ? kAgent : r.Word(), r.Id(10)};
        uint32_t answer = 0;
        // The answer's address travels as an integer in the drag message, and both sends below
        // happen while the local is alive.
        FrameDragMsg m = {0, 0, GM_MOUSE_OP_DRAG_SKILL, &d, reinterpret_cast<uintptr_t>(&answer), 0, 0};
        const FrameId slot = FrameGetChild(bar, r.Byte() % 8);
        Send(slot, FRAME_MSG_DRAG_OVER, &m);
        Send(slot, FRAME_MSG_DROP, &m);
        break;
      }
      case 10: {  // a drag off the bar
        GmSkDragData d = {r.Id(48), kAgent, r.Id(10)};
        FrameDragMsg m = {0, 0, GM_MOUSE_OP_DRAG_SKILL, &d, r.Byte() & 1 ? 5u : 0u, 0, 0};
        Send(FrameGetChild(bar, r.Byte() % 8), FRAME_MSG_DRAG_END, &m);
        break;
      }
      case 11: {  // clicks on slots and icons
        S().announceKey = r.Byte() & 1;
        FrameMouseMsg m = {0, uint32_t(r.Byte() & 1), 1, 1, 1, 1, 0};
        const uint32_t which = r.Byte();
        // An odd byte aims at a bar slot, so 5 gives slot 5. An even one takes the first icon: 2
        // on the effects bar, 4 on the upkeep bar.
        FrameId target = which & 1 ? FrameGetChild(bar, which % 8)
                                   : FrameGetRelative(which & 2 ? effects : upkeep, FRAME_REL_CHILD_FIRST, 0);
        Send(target, FRAME_MSG_MOUSE_DOWN, &m);
        break;
      }
      case 12: {
        uint32_t target[6] = {0, 0, 0, 0, r.Byte() & 1 ? r.Id(8) : r.Word(), 1};
        IFrameBroadcast(AV_MSG_TARGET, target, nullptr);
        break;
      }
      default:
        // The size can be negative, from -10 up, so layout also meets bars with no room for an
        // icon.
        FrameSetRectOrigin(effects, FramePoint{float(r.Byte()) * 4, float(r.Byte()) * 2},
                           FramePoint{float(r.Byte()) * 2 - 10, float(r.Byte()) - 10});
        FrameLayoutPass();
        break;
    }
    // The effects bar shows exactly the skills with an effect on the agent.
    std::set<int32_t> expected, shown;
    for (const auto& [skill, buffs] : model)
      if (!buffs.empty())
        expected.insert(int32_t(GM_EFFECT_CODE_SKILL + skill));
    for (FrameId c = FrameGetRelative(effects, FRAME_REL_CHILD_FIRST, 0); c;
         c = FrameGetRelative(effects, FRAME_REL_CHILD_NEXT, c)) {
      const int32_t code = FrameGetChildCode(c);
      // Keeps only skill icons, since the bar may hold children with codes outside this range.
      if (code >= int32_t(GM_EFFECT_CODE_SKILL) && code < int32_t(GM_EFFECT_CODE_UPKEEP))
        shown.insert(code);
    }
    ASSERTMSG(shown == expected, "the effects bar's skill icons");
    (void)monitor;
  }
  // Lays out once more before stopping, so changes since the last layout event are exercised too.
  FrameLayoutPass();
  gmframes::Stop(prop);
  return 0;
}
