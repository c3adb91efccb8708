// Random interleaved streams of the character views' actions and effects
// for several views (attacks, casts, waits, cancels, projectiles, emotes,
// equipment, damage, stats, status, auras, effect models, markers), with
// random durations, ids and flags, frames and flushes between: nothing may
// assert, and after a flush of every view the queues are empty.
#include <cmath>
#include <cstdlib>

#include "base/rtl/handle.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avcharaction.h"
#include "ov/agentview/avint.h"
#include "ov/agentview/testing/avdoubles.h"
#include "ov/agentview/testing/avfuzzreader.h"

namespace {

struct Reader : avfuzz::Reader {
  float F() {
    static const float specials[] = {NAN, INFINITY, -1e30f, 0};
    // The signed remainder keeps ordinary values between -7.999 and 7.999: 8500 becomes 0.5, and
    // 0xFFFFFFFF, read as -1, becomes -0.001.
    return Float(7, specials, [](uint32_t v) { return (float)((int32_t)v % 8000) * 0.001f; });
  }
};

constexpr uint32_t AGENTS = 6;

AvCharView* View(uint32_t agent) { return AvCharViewFind(agent); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The device is made before the view layer starts and closed only after AvShutdown.
  HGrDevice device = GrDeviceCreate(0, 0, nullptr);
  GrDeviceSetMode(device, GR_MODE_WINDOWED);
  avdouble::Reset();
  AvCharRowsReset();
  AvInit();
  Reader r{{data, size}};
  avdouble::g_classFlags[0x30000100] = 0;
  // The parity of the input's length picks the preloaded setting, so adding or cutting one byte of
  // a saved input also changes this mode.
  avdouble::Preloaded()              = (size & 1) != 0;
  for (uint32_t a = 1; a <= AGENTS; ++a) {
    avdouble::g_agents[a].position = {50.0f * (float)a, 0, 0, 0};
    // Position, sequences and events are set before AvCharCreateView so that the new view finds
    // them. The first sequence id differs per agent, from 0x1000 to 0x6000.
    avdouble::NextModel().sequenceIds = {0x1000u * a, 0x8985FC28u, 0x9F8C5D93u, 0xC2416C88u};
    avdouble::NextModel().events[1]   = {{1u, 0.3f}, {21u, 0.6f}};
    avdouble::NextModel().events[2]   = {{1u, 0.0f}};
    AvCharCreateView(a, 0x30000100, a == 1 ? 1 : 0);
  }
  avdouble::g_itemTypes[5] = 5;
  avdouble::g_itemTypes[36] = 36;
  uint32_t steps = 0;
  // The step counter is raised before the test, so the body runs at most 3999 times, which bounds
  // the time one input can take.
  while (r.n && ++steps < 4000) {
    uint32_t    op     = r.U8() % 32;
    uint32_t    agent  = 1 + r.U8() % AGENTS;
    // Agents run from 1 to 6, but the other agent runs from 0 to 7, so 0 and 7 name agents for
    // which no view was created here. A byte of 9 gives agent 4 in the line above and other 1
    // here.
    uint32_t    other  = r.U8() % (AGENTS + 2);
    AvCharView* v      = View(agent);
    switch (op) {
      // Without a view the arguments are not read either, so the next step takes its bytes from an
      // earlier place in the input.
      case 0: if (v) v->QueueAttack(other, r.U8() & 1); break;
      case 1: if (v) v->QueueHitWait(r.U8() % 24); break;
      case 2: if (v) v->QueueCancel(r.U8() % 24); break;
      case 3: if (v) v->QueueSkillUse(other, r.U32() % 3500); break;
      // Any nonzero byte gives the fixed 42; only a zero byte goes on to read a full random value.
      case 4: if (v) v->QueueSkillActivation(other, r.U8() ? 42 : r.U32()); break;
      case 5: if (v) v->QueueNextActivation(r.F()); break;
      case 6: if (v) v->QueueEmote(r.U8() % 10, r.U32(), r.U32(), r.U32()); break;
      case 7: if (v) v->QueueEquip(r.U8() % 10, r.U8() % 40); break;
      case 8: if (v) v->QueueUnequip(r.U8() % 10); break;
      case 9: if (v) v->QueueProjectile(r.U8() % 4, r.F(), r.U32() % 2100, r.F(), r.F(), r.U8() % 3); break;
      case 10: if (v) v->QueueArrivalWait(r.U8() % 4, r.U32()); break;
      case 11: if (AvCharGetShared()) AvCharGetShared()->QueueArrivalWait(r.U8() % 4, 0); break;
      // Uses the same index range, 0 to 3, as the shared wait above, so releases can meet waits
      // queued earlier as well as come with none pending.
      case 12: if (AvCharGetShared()) AvCharGetShared()->ReleaseArrivalWait(r.U8() % 4); break;
      case 13: if (v) v->SetAttackSpeed(r.F(), r.F()); break;
      // Subtracting 2 moves the ordinary range to -9.999 to 5.999, so negative amounts come up
      // more often than positive ones.
      case 14: AvCharQueueDamage(agent, other, r.F() - 2.0f, r.U32(), r.U32()); break;
      case 15: AvCharQueueStatChange(agent, other, r.U8() % 3, r.F() - 2.0f, r.U32(), r.U32()); break;
      case 16: AvCharQueueStatValue(agent, r.U8() % 3, r.F(), r.F()); break;
      case 17: AvCharQueueStatMaximum(agent, r.U8() % 3, r.U32() % 2000); break;
      case 18: AvCharQueueStatRegeneration(agent, r.U8() % 3, r.F()); break;
      case 19: AvCharQueueEnergy(agent, r.U8() % 2, r.F()); break;
      case 20: AvCharQueueStatus(agent, r.U32(), r.U8() & 1); break;
      case 21: AvCharQueueAura(agent, r.U8() % 50, r.U8() & 1); break;
      case 22: AvCharQueueEffectModel(agent, other, r.U32() % 2100); break;
      case 23: AvCharQueueGroundEffect(r.U32(), r.U32() % 2100, r.F(), r.F(), r.U8() % 3, r.U32(), r.U32()); break;
      case 24: AvCharQueueMarker(agent, r.U8() % 3); break;
      case 25: AvCharQueueLevel(agent, r.U32()); break;
      case 26: AvCharQueueCombatReaction(agent, other, r.U32()); break;
      case 27: AvCharQueueTimed(agent, r.F()); break;
      case 28: AvCharQueueText(agent, r.U8() % 6, r.U32(), r.U8() & 1); break;
      case 29: {
        float seconds = r.F();
        // Only the time step is filtered: NaN, infinity, zero and negative values become 0.016,
        // while the queue calls above get such floats as they are.
        AvUpdate(std::isfinite(seconds) && seconds > 0 ? seconds : 0.016f);
        break;
      }
      case 30:
        if (v)
          v->Flush();
        break;
      case 31:
        AvCharQueueAllegiance(agent, r.U8() % 8);
        AvCharQueueShake(agent);
        AvCharQueueFloater(agent, r.U32());
        break;
    }
  }
  // Every queue empty after a flush.
  for (uint32_t a = 1; a <= AGENTS; ++a)
    if (AvCharView* v = View(a)) {
      v->Flush();
      // Both lists of a view must be empty, since an action left in either would outlive the
      // flush.
      if (v->ActionCount() || v->SidelineCount())
        std::abort();
    }
  // The shared queue belongs to no agent, so the loop over the views does not reach it and it
  // needs its own flush.
  AvCharFlushShared();
  if (AvCharGetShared()->ActionCount())
    std::abort();
  AvShutdown();
  // The counts of living objects are read after shutdown, so they also catch actions and effects
  // that left a queue without being freed, which the empty queues above cannot show.
  if (AvCharActionsAlive() || AvCharEffectsAlive())
    std::abort();
  HandleClose(device);
  return 0;
}
