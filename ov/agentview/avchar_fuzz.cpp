// Random sequences of the character views' calls (create, equipment
// tables, status, stats and maxima, opacity, shadows and their fades,
// animation data, selection tests, update, remove) with random values:
// nothing may assert.
#include <cmath>
#include <memory>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/agent/avcharops.h"
#include "ov/agentview/avanimdata.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avcharanim.h"
#include "ov/agentview/avcharmodel.h"
#include "ov/agentview/avint.h"
#include "ov/agentview/avshadow.h"
#include "ov/agentview/testing/avdoubles.h"
#include "ov/agentview/testing/avfuzzreader.h"

namespace {

// Adds floats to the shared byte reader. It has no members of its own, so it stays an aggregate
// and can be built from the data and size alone.
struct Reader : avfuzz::Reader {
  float F() {
    static const float specials[] = {NAN, INFINITY, -1e30f, 1e30f};
    // The cast to signed comes before the remainder, so ordinary values fall on both sides of
    // zero, from -19.999 to 19.999: 0xFFFFFFFF becomes -1 and then -0.001.
    return Float(7, specials, [](uint32_t v) { return (float)((int32_t)v % 20000) * 0.001f; });
  }
};

// Time as the animation data sees it. Only op 18 moves it, so it stands still through the other
// ops, and it wraps as an unsigned value.
uint32_t s_clock;
uint32_t Clock() { return s_clock; }
uint32_t s_random;
uint32_t Random() { return s_random = s_random * 1664525u + 1013904223u; }

}  // namespace

// Decodes the input as a list of operations and runs them against one agent view, set up and shut
// down within the call. Results are not compared with anything; a run fails only by an assertion
// or a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A graphics device of the recording back end for each input, as the
  // program has one while the agent view runs.
  HGrDevice device = GrDeviceCreate(0, 0, nullptr);
  GrDeviceSetMode(device, GR_MODE_WINDOWED);
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_CAPS, 0x80000);
  // The doubles and the character rows are globals that outlive a call, and the fuzzer makes many
  // calls in one process, so each input clears them before AvInit.
  avdouble::Reset();
  AvCharRowsReset();
  g_avCharAnimClock = Clock;
  AvInit();
  Reader                                   r{{data, size}};
  // Views made directly by op 0 and owned here. Those that op 20 makes through the agent view's
  // creation calls are not in this list; op 22 or the shutdown deals with them.
  std::vector<std::unique_ptr<AvCharView>> views;
  // Runs parallel to models: shadows[i] was made from models[i]. Both grow in op 10 and shrink in
  // op 15, at the same index.
  std::vector<HShadow>                     shadows;
  std::vector<HModel>                      models;
  // Each entry stands for one acquire and is owed exactly one release, by op 17 or by the loop at
  // the end.
  std::vector<CharAnimData*>               anims;
  while (r.n) {
    // The modulus equals the number of cases, 0 to 26, so a byte of 30 runs op 3. A new case needs
    // a larger modulus, which also changes what existing inputs decode to.
    uint32_t op    = r.U8() % 27;
    // A small range, so that separate ops often meet on the same agent. Many ops also run for
    // agents that have no view.
    uint32_t agent = r.U8() % 24;
    switch (op) {
      case 0:
        if (views.size() < 16) {
          avdouble::g_classFlags[agent] = r.U32();
          // Agent 0 becomes view agent 1 but keeps class 0, the class whose flags were just set.
          // Several views may share an agent, and the allegiance runs past the valid 1 to 6.
          views.emplace_back(new AvCharView(agent ? agent : 1, agent, r.U8() % 9, r.U8() % 3));
        }
        break;
      case 1:
        // The check keeps the remainder below from dividing by zero; the other ops that pick from
        // a list do the same.
        if (!views.empty())
          views.erase(views.begin() + (long)(r.U8() % views.size()));
        break;
      case 2: AvCharIndexSetStatus(agent, r.U32(), r.U8() % 3, r.U8() & 1); break;
      // Stat index 2 is past health, the last real one, so the refusal of bad indices is exercised
      // too.
      case 3: AvCharIndexStatChange(agent, r.U8() % 3, r.F(), r.U32()); break;
      case 4: AvCharIndexSetStatValue(agent, r.U8() % 3, r.F(), r.F()); break;
      case 5: AvCharIndexSetStatMaximum(agent, r.U8() % 3, r.U32()); break;
      case 6:
        if (!views.empty())
          views[r.U8() % views.size()]->SetStatMaximum(r.U8() % 3, r.U32() % 1000);
        break;
      case 7:
        if (!views.empty())
          views[r.U8() % views.size()]->SetAlphaTarget(r.F(), r.F());
        break;
      case 8: {
        // One step for all views and the records' tick, and it may be negative, infinite or not a
        // number.
        float s = r.F();
        for (auto& v : views)
          v->Update(s);
        AvCharDataTick(s);
        break;
      }
      case 9:
        if (!views.empty()) {
          float w;
          views[r.U8() % views.size()]->MatchKind(r.U32(), &w);
        }
        break;
      case 10:
        if (models.size() < 8) {
          // Set before ModelCreate, because the double gives these values to the model it makes
          // next.
          avdouble::NextModel().radius[0] = r.F();
          avdouble::NextModel().scale     = r.F();
          HModel m = ModelCreate(L"fz", {0, 0, 0}, 2, nullptr);
          models.push_back(m);
          shadows.push_back(AvShadowCreate(m, {r.F(), r.F(), 0}, r.U8() & 1));
        }
        break;
      case 11:
        if (!shadows.empty()) {
          size_t i = r.U8() % shadows.size();
          bool   rendered;
          AvShadowUpdate(shadows[i], models[i], {r.F(), r.F(), 0}, 0, r.F(), r.F(), r.F(), &rendered);
        }
        break;
      case 12:
        if (!shadows.empty())
          AvShadowFade(shadows[r.U8() % shadows.size()], r.F());
        break;
      case 13:
        AvShadowUpdateProximity(agent);
        AvShadowFinishTransitions();
        break;
      case 14: AvShadowSetQuality(r.U32() % 8); break;
      case 15:
        if (!shadows.empty()) {
          size_t i = r.U8() % shadows.size();
          // Closing a handle does not take it out of its vector, so both entries are erased as
          // well; otherwise the final loop would close them again.
          HandleClose(shadows[i]);
          HandleClose(models[i]);
          shadows.erase(shadows.begin() + (long)i);
          models.erase(models.begin() + (long)i);
        }
        break;
      case 16:
        if (anims.size() < 8) {
          std::vector<uint32_t> ids;
          // Up to seven ids drawn from five values, so lists may be empty or hold duplicates.
          for (uint32_t k = r.U8() % 8; k; --k)
            ids.push_back(r.U32() % 5);
          avdouble::NextModel().sequenceIds = ids;
          HModel m = ModelCreate(r.U8() & 1 ? L"a" : L"b", {0, 0, 0}, 2, nullptr);
          anims.push_back(AvCharAnimAcquire(m, r.U8() & 1));
          // The animation data is used by op 17 after this handle is gone, so it must not depend
          // on the caller keeping the model open.
          HandleClose(m);
        }
        break;
      case 17:
        if (!anims.empty()) {
          size_t i = r.U8() % anims.size();
          uint32_t first;
          AvCharAnimFindSkillSequence(anims[i], r.U32(), r.U32(), &first);
          uint32_t key;
          int32_t  index;
          AvCharLookupSequence(anims[i], r.U32() % 13, r.U8() % CHAR_ANIMATIONS, &key, &index, Random);
          // The second animation data may be the same entry as the first.
          AvCharFidget(r.U8() % 4, r.U8() & 1, anims[i], anims[r.U8() % anims.size()], Random, &key, &index);
          AvCharAnimRelease(anims[i]);
          anims.erase(anims.begin() + (long)i);
        }
        break;
      case 18: s_clock += r.U32() % 100000; break;
      case 20:
        avdouble::g_agents[agent].position = {r.F(), r.F(), 0, 0};
        avdouble::g_classFlags[r.U8() % 4] = r.U32();
        // The first two ids are the fidget and idle keys that the character tests use, so these
        // views have something to play; the third is arbitrary.
        avdouble::NextModel().sequenceIds  = {0x8985E66Au, 0x8985FC28u, r.U32()};
        switch (r.U8() % 3) {
          case 0: AvCharCreateView(agent, r.U8() % 4, r.U8() % 3); break;
          case 1: AvCreateMonsterView(agent, r.U8() % 4); break;
          default: AvCreatePlayerView(agent, r.U8() % 4, r.U8() % 3); break;
        }
        break;
      case 26:
        // The character client's operations table on any agent.
        switch (r.U8() % 3) {
          case 0: AvGetCharViewOps()->Equip(agent, r.U8() % 12, r.U32() % 8); break;
          case 1: AvGetCharViewOps()->Unequip(agent, r.U8() % 12); break;
          default: AvGetCharViewOps()->SetLevel(agent, r.U32()); break;
        }
        break;
      case 21:
        // Wading: the ground and the water where the map puts them, the
        // focus on the agent now and then.
        avdouble::g_altitude   = r.F();
        avdouble::g_waterLevel = r.F();
        avdouble::g_envValue   = r.U8() % 6;
        if (r.U8() & 1)
          AvSetFocusAgent(agent);
        // The only op that runs the agent view's own update, where triggers and queued effects are
        // played and the focus view is marked.
        AvUpdate(r.F());
        break;
      case 22: AvRemoveCharView(agent); break;
      case 25:
        if (auto* v = AvCharViewFind(agent)) {
          switch (r.U8() % 4) {
            case 0: v->Transform(r.U8() % 6); break;
            case 1: v->RevertTransform(); break;
            case 2: {
              HModel     model;
              HandleRec* composite;
              // On success the caller owns both handles and closes them; on failure neither
              // variable is read.
              if (AvCharCreateUiModel(agent, &model, &composite)) {
                HandleClose(model);
                HandleClose(composite);
              }
              break;
            }
            default: v->SetGlow(r.U32() % 16); break;
          }
        }
        // The looks by agent (with or without a view).
        avdouble::g_missionFlags = r.U8() & 1 ? 0x40000 : 0;
        switch (r.U8() % 6) {
          case 0: AvCharSetGuild(agent, r.U32()); break;
          case 1: AvCharSetTeamColor(agent, r.U8()); break;
          case 2: AvCharSetTeamColorShown(agent, r.U8() & 1); break;
          case 3: AvCharRebuildAppearance(agent); break;
          case 4: AvCharAttachBundle(agent, r.U8() % 12); break;
          default: AvCharDetachBundle(agent); break;
        }
        // Voices, the mouth and scripted actions.
        if (auto* v = AvCharViewFind(agent)) {
          avdouble::g_soundLevel = r.F();
          switch (r.U8() % 4) {
            case 0: v->PlayVoice(L"voice", r.U32()); break;
            case 1: v->PlayScriptedAction(r.U32(), r.U8() & 1, r.U32()); break;
            case 2: v->EndScriptedAction(); break;
            default: v->SetFaceActionWeight(r.U32(), r.F()); break;
          }
        }
        break;
      case 24:
        if (auto* v = AvCharViewFind(agent)) {
          avdouble::NextModel().ending = r.F();
          avdouble::Preloaded()        = r.U8() & 1;
          switch (r.U8() % 3) {
            case 0: v->LinkModel(r.U8() % 12, r.U8() % 4, L"link", r.F(), r.U8() % 4); break;
            case 1: v->UnlinkModel(r.U8() % 12, r.U8() % 4); break;
            default: v->UnlinkAllModels(r.U8() & 1, r.U8() % 12); break;
          }
          // Put back at once, so that the sound length and the failed preload apply to this link
          // call and not to models made by later ops.
          avdouble::NextModel().ending = 0;
          avdouble::Preloaded()        = true;
        }
        break;
      case 23:
        if (auto* v = AvCharViewFind(agent)) {
          // Only some of the 256 item ids get a type, so many equips name an item that was never
          // reported.
          avdouble::g_itemTypes[r.U8()] = r.U8();
          if (r.U8() & 1)
            v->Equip(r.U8() % 12, r.U8());
          else
            v->Unequip(r.U8() % 12);
        }
        break;
      case 19: {
        uint32_t kind, file;
        AvCharWeaponStyle(r.U32(), r.U32(), r.U8() & 1, r.U32());
        AvCharHeldObject(r.U32(), r.U32(), r.U32());
        AvCharWeaponReplacement(r.U32(), &kind, &file);
        AvCharMaterialBits(r.U32());
        AvCharScaleFromClassValue(r.U32());
        AvCharClampScale(r.F());
        bool     limited;
        uint32_t flags = r.U32();
        AvCharTimeScale(r.F(), r.F(), &limited);
        AvCharAnimStep(r.F(), r.F());
        // The comparisons with 0 are needed: inside braces, turning an int into a bool is a
        // narrowing conversion and does not compile.
        AvCharChooseLocomotion({r.F(), r.F(), r.F(), r.F(), (r.U8() & 1) != 0, (r.U8() & 1) != 0, (r.U8() & 1) != 0,
                                (r.U8() & 1) != 0, (r.U8() & 1) != 0});
        AvCharAnimationEnd(r.U8() % CHAR_ANIMATIONS, r.U8() & 1, r.U32(), r.U8() & 1, Random);
        AvCharAnimFlags(r.U32(), r.U8() % 64, r.U8() % CHAR_ANIMATIONS);
        AvCharLeaveStance(&flags);
        AvCharFootType(r.U32());
        break;
      }
    }
  }
  // Everything held here is let go while the agent view still runs. The device, made before
  // AvInit, is closed after AvShutdown.
  views.clear();
  for (size_t i = 0; i < shadows.size(); ++i) {
    HandleClose(shadows[i]);
    HandleClose(models[i]);
  }
  for (CharAnimData* a : anims)
    AvCharAnimRelease(a);
  AvShutdown();
  HandleClose(device);
  return 0;
}
