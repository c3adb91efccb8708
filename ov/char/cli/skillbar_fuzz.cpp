// Skill bar messages from the server (99 to 104, 206 to 231, 247) mixed with
// the player's bar edits, checked after every step against a small
// reference model of the bars: contents, flags, the active hot key and the
// pending uses. Hot keys, skills and copies from the server must never
// write outside the model.
#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charskill.h"
#include "ov/char/testing/agentdouble.h"
#include "ov/const/const.h"

namespace {
// Decodes raw input bytes into a sequence of client calls and applies the expected effect of each
// to a RefBar per agent. The entry point builds a property context, clock and client context, then
// loops: Reader supplies an operation and its operands, the matching case calls the client and
// updates the model, and Check compares the two through the hot key getters. Calls with no model
// update are thereby required to leave the compared state unchanged. Teardown undoes the setup
// before the local clock goes out of scope.
constexpr uint32_t kAgents[] = {5, 9, 12};  // 5 is the controlled agent
constexpr uint32_t kControlled = 5;
// Mixes empty, ordinary and boundary ids. The largest, 0xFFFF, still fits the upper half of a Key.
constexpr uint32_t kSkills[]   = {0, 1, 2, 3, 1500, SKILLS - 1, SKILLS, 0xFFFF};

struct RefBar {
  bool                               exists = false;
  std::array<uint32_t, 8>            skill{}, copy{};
  uint32_t                           flags  = 0;
  // 8 means no active hot key: Check compares it with 0 to 7, so it matches none of them.
  uint32_t                           active = 8;
  std::map<uint32_t, uint32_t>       pending;  // key -> count (never 0)
};

// Reads past the end yield 0, so an operation cut off by the end of the input still gets a full
// set of operands.
struct Reader {
  const uint8_t* p;
  size_t         n;
  uint8_t        Byte() {
    if (!n)
      return 0;
    --n;
    return *p++;
  }
  uint32_t Word() { return Byte() | Byte() << 8 | (uint32_t)Byte() << 16 | (uint32_t)Byte() << 24; }
  uint32_t Agent() { return kAgents[Byte() % 3]; }
  uint32_t Skill() { return kSkills[Byte() % 8]; }
  uint32_t Copy() { return Byte() % 4; }
};

// Packs the pair into one map key: skill 3 copy 2 gives 0x30002. Only the low 16 bits of the copy
// take part.
uint32_t Key(uint32_t skill, uint32_t copy) { return skill << 16 | (copy & 0xFFFF); }

// An agent without a bar must read as zeros and false. Pending is looked up by the slot's current
// skill and copy, not by its index, so two slots with the same pair are both pending. Adrenaline
// and recharge are only called, their values are not compared.
void Check(const std::map<uint32_t, RefBar>& ref) {
  for (uint32_t agent : kAgents) {
    const RefBar& r = ref.at(agent);
    for (uint32_t i = 0; i < 8; ++i) {
      uint32_t skill, copy;
      CharCliHotKeyGetSkill(agent, i, &skill, &copy);
      ASSERT(skill == (r.exists ? r.skill[i] : 0) && copy == (r.exists ? r.copy[i] : 0));
      ASSERT(CharCliHotKeyGetFlag(agent, i) == (r.exists && (r.flags >> i & 1)));
      ASSERT(CharCliHotKeyIsActive(agent, i) == (r.exists && r.active == i));
      ASSERT(CharCliHotKeyIsPending(agent, i) == (r.exists && r.pending.count(Key(r.skill[i], r.copy[i]))));
      (void)CharCliHotKeyGetAdrenaline(agent, i);
      (void)CharCliHotKeyGetRecharge(agent, i);
    }
    for (const auto& [key, count] : r.pending)
      ASSERT(count >= 1);
  }
}

// The controlled bar after a substitution, read back (the inventory decides).
void Resync(RefBar* r, uint32_t agent) {
  // Only skills and copies are taken over; flags, active key and pending uses stay under the
  // model's control.
  for (uint32_t i = 0; i < 8; ++i)
    CharCliHotKeyGetSkill(agent, i, &r->skill[i], &r->copy[i]);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  agentdouble::Reset();
  PropContext*     prop  = PropContextCreate(PROP_CONTEXT_NO_HOOKS);
  TimeContextClock clock = {1, 0};
  PropContextSet(prop);
  // The slot refers to a local of this function, so it has to be cleared before returning.
  PropSet(PROP_SLOT_CLOCK, &clock);
  TimeSourceSetContext();
  PropSet(PROP_SLOT_CHAR, CharCliContextCreate());
  agentdouble::g_localPlayerId = 7;
  const uint32_t words[8]      = {};
  // The player id equals g_localPlayerId above, which ties agent 5 to the local player.
  CharCliOnPlayer(7, kControlled, words, L"Aria");

  std::map<uint32_t, RefBar> ref;
  for (uint32_t agent : kAgents)
    ref[agent] = RefBar{};
  Reader in{data, size};
  for (uint32_t step = 0; in.n && step < 2000; ++step) {
    const uint8_t  op    = in.Byte();
    const uint32_t agent = in.Agent();
    RefBar&        r     = ref[agent];
    // Up to 255 seconds a step; with the cap of 2000 steps the clock gains at most 510,000,000 ms,
    // which fits 32 bits.
    clock.ms += in.Byte() * 1000u;
    agentdouble::g_map = op >> 7;  // outpost or game map
    // The high bits also pick variants: op 68 is 16 modulo 26 with bit 0x40 set, so it takes the
    // request branch of case 16 on map 0.
    switch (op % 26) {
      case 0: {  // 217
        uint32_t skills[8], copies[8];
        // Reaches 10 although the arrays hold 8, so the handler must limit the count itself.
        const uint32_t count  = in.Byte() % 11;
        const uint32_t create = in.Byte() & 1;
        for (uint32_t i = 0; i < 8; ++i)
          skills[i] = in.Skill(), copies[i] = in.Copy();
        CharCliOnSkillBar(agent, count, skills, copies, create);
        // Without the create word a missing bar stays missing; an existing bar is replaced either
        // way.
        if (!r.exists && !create)
          break;
        r.exists = true;
        // Flags and the active key restart with the new contents, but pending uses survive.
        r.flags  = 0;
        r.active = 8;
        for (uint32_t i = 0; i < 8; ++i) {
          r.skill[i] = i < count ? skills[i] : 0;
          r.copy[i]  = i < count ? copies[i] : 0;
        }
        break;
      }
      case 1: {  // 216
        // The index covers 0 to 255, and 8 or more must change nothing. Unlike the player's edit
        // in case 22, this leaves the slot's flag alone.
        const uint32_t hotKey = in.Byte(), skill = in.Skill(), copy = in.Copy();
        CharCliOnHotKeySet(agent, hotKey, skill, copy);
        if (r.exists && hotKey < 8)
          r.skill[hotKey] = skill, r.copy[hotKey] = copy;
        break;
      }
      case 2: {  // 99
        const uint32_t hotKey = in.Byte(), on = in.Byte() & 1;
        CharCliOnHotKeyFlag(agent, hotKey, on);
        if (r.exists && hotKey < 8)
          r.flags = on ? r.flags | 1u << hotKey : r.flags & ~(1u << hotKey);
        break;
      }
      case 3: {  // 100
        const uint32_t mask = in.Byte();
        CharCliOnHotKeyFlags(agent, mask);
        if (r.exists)
          r.flags = mask;
        break;
      }
      case 4: {  // 103
        const uint32_t skill = in.Skill(), copy = in.Copy();
        CharCliOnHotKeyActive(agent, skill, copy);
        // The lowest matching slot wins; with no match the previous active key stays.
        if (r.exists)
          for (uint32_t i = 0; i < 8; ++i)
            if (r.skill[i] == skill && r.copy[i] == copy) {
              r.active = i;
              break;
            }
        break;
      }
      case 5:  // 104
        CharCliOnHotKeyInactive(agent);
        r.active = 8;
        break;
      case 6: CharCliOnAdrenalineGain(agent, in.Word()); break;
      case 7: CharCliOnAdrenalineClear(agent); break;
      case 8: CharCliOnAdrenalineSet(agent, in.Skill(), in.Copy(), in.Word()); break;
      case 9: CharCliOnAdrenalineSpent(agent, in.Skill(), in.Copy()); break;
      case 10: {  // 210, 218
        uint32_t       bits[4];
        const uint32_t count = in.Byte() % 5;
        for (uint32_t i = 0; i < 4; ++i)
          bits[i] = in.Word();
        if (op & 0x40)
          CharCliOnSkillBits(count, bits);
        else
          CharCliOnInventoryWords(count * 4, bits);
        break;
      }
      case 11: {  // 213
        const uint32_t target = in.Skill(), source = in.Skill(), copy = in.Copy();
        // The call names no agent, and only the controlled bar is read back, so the other two must
        // be unchanged.
        CharCliOnSkillSubstitute(target, source, copy);
        if (ref[kControlled].exists)
          Resync(&ref[kControlled], kControlled);
        break;
      }
      case 12: CharCliOnSkillAdd(in.Skill(), in.Byte() % 2 ? in.Copy() : in.Word()); break;
      case 13: CharCliOnSkillCopies(in.Skill(), in.Byte() % 2 ? in.Copy() : in.Word()); break;
      case 14: CharCliOnSkillRemove(in.Skill()); break;
      case 15: {  // 225, 226
        const uint32_t skill = in.Skill(), copy = in.Copy();
        CharCliOnSkillRelease(agent, skill, copy);
        // Uses are counted: after two adds, the first release leaves 1 and the pair still pending,
        // the second erases it. Erasing at 0 matters because Check tests for presence. A release
        // without an entry is ignored.
        auto it = r.pending.find(Key(skill, copy));
        if (r.exists && it != r.pending.end() && --it->second == 0)
          r.pending.erase(it);
        break;
      }
      case 16: {  // 227 and the request
        const uint32_t skill = in.Skill(), copy = in.Copy();
        if (op & 0x40)
          CharCliSkillBarAddPending(agent, skill, copy);
        else
          CharCliOnSkillPending(agent, skill, copy);
        // The server's message does not count for the controlled agent, whose uses are counted by
        // the request branch; other agents count on both.
        if (r.exists && ((op & 0x40) || agent != kControlled))
          ++r.pending[Key(skill, copy)];
        break;
      }
      case 17: CharCliOnRechargeStart(agent, in.Skill(), in.Copy(), in.Word()); break;
      case 18: CharCliOnRechargeClear(agent, in.Skill(), in.Copy()); break;
      case 19: CharCliOnRechargeDisabled(agent, in.Skill(), in.Copy()); break;
      case 20: CharCliOnRecharge(agent, in.Skill(), in.Copy(), in.Word(), in.Word()); break;
      case 21:  // 247
        CharCliRemoveAgent(agent);
        r = RefBar{};
        break;
      case 22: {  // set hot key
        const uint32_t hotKey = in.Byte() % 8, skill = in.Skill(), copy = in.Copy();
        // A nonzero result means the edit was refused, and the bar must then be as before.
        if (CharCliSkillBarSetHotKey(agent, hotKey, skill, copy) == 0 && r.exists) {
          r.skill[hotKey] = skill, r.copy[hotKey] = copy;
          r.flags &= ~(1u << hotKey);
        }
        break;
      }
      case 23: {  // set bar
        uint32_t       skills[8];
        const uint32_t count = in.Byte() % 9;
        for (uint32_t i = 0; i < 8; ++i)
          skills[i] = in.Skill();
        if (CharCliSkillBarSet(agent, count, skills) == 0 && r.exists) {
          for (uint32_t i = 0; i < 8; ++i) {
            // The copy is the number of earlier slots with the same skill: 3, 1, 3, 3 gives copies
            // 0, 0, 1, 2. Zeros within the count are numbered the same way.
            uint32_t copy = 0;
            for (uint32_t j = 0; j < i; ++j)
              copy += skills[j] == skills[i];
            r.skill[i] = i < count ? skills[i] : 0;
            r.copy[i]  = i < count ? copy : 0;
          }
          r.flags = 0;
        }
        break;
      }
      case 24: {  // swap
        const uint32_t a = in.Byte() % 8, b = in.Byte() % 8;
        CharCliSkillBarSwapHotKeys(agent, a, b);
        if (r.exists) {
          std::swap(r.skill[a], r.skill[b]);
          std::swap(r.copy[a], r.copy[b]);
          // Both flags are read before either is written. With a = 1, b = 3 and flags 0x02 the
          // result is 0x08; a equal to b changes nothing. The active index does not move with the
          // skill.
          const uint32_t fa = r.flags >> a & 1, fb = r.flags >> b & 1;
          r.flags           = (r.flags & ~(1u << a | 1u << b)) | fb << a | fa << b;
        }
        break;
      }
      case 25:
        if (op & 0x40)
          agentdouble::RunViewQueue();
        else
          CharCliSkillBarCommit();
        break;
    }
    Check(ref);
  }
  // Queued view work runs while the client context still exists.
  agentdouble::RunViewQueue();
  CharCliContextDestroy(PropGet(PROP_SLOT_CHAR));
  PropSet(PROP_SLOT_CHAR, nullptr);
  PropSet(PROP_SLOT_CLOCK, nullptr);
  TimeSourceSetPlatform();
  PropContextSet(nullptr);
  PropContextDestroy(prop);
  return 0;
}
