// Play traffic from the server by the thousand: random effects, chat and
// dialogue fragments, hints, equipment, agent values, events, notices and
// sounds for random agents (a few live characters and a gadget, and any
// 32-bit id) against the agent double. No assertion, and the memory the
// model keeps stays within its bounds however long the stream.
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/propctx.h"
#include "engine/sound/testing/snddouble.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charbuff.h"
#include "ov/char/cli/charchat.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charequip.h"
#include "ov/char/cli/charvalue.h"
#include "ov/char/cli/testing/clicontext.h"
#include "ov/char/testing/agentdouble.h"

namespace {
// Turns a fuzzer's bytes into a stream of character client calls and traps when a bound on kept
// state is broken. Reader decodes the input; LLVMFuzzerTestOneInput sets up a few agents, then for
// each step advances the clock, picks one operation, feeds it decoded arguments and checks the
// container sizes. Reads past the end yield zeros, so the last operation always completes and the
// loop ends once the bytes are used up. Afterwards the buff lists are read back and the model is
// reset, which must leave no live sound.
struct Reader {
  const uint8_t* data;
  size_t         size, at = 0;
  bool           More() const { return at < size; }
  uint8_t        Byte() { return at < size ? data[at++] : 0; }
  // Little-endian on any host: the bytes 1, 2, 0, 0 give 513. The cast comes before the shift so
  // that a high top byte does not overflow a signed int.
  uint32_t       Word() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v |= (uint32_t)Byte() << (8 * i);
    return v;
  }
  // Any bit pattern can come out, including NaN and the infinities, so the calls below must cope
  // with them. memcpy reinterprets the bits without breaking the aliasing rules.
  float Float() {
    const uint32_t bits = Word();
    float          f;
    memcpy(&f, &bits, 4);
    return f;
  }
  // Mostly the live agents, sometimes anything.
  uint32_t Agent() {
    const uint8_t b = Byte();
    // 200 of the 256 byte values land evenly on ids 0 to 7, where agents 1 to 4 and 6 are created
    // and 0, 5 and 7 are not; 13 gives 5. The other 56 take a full word as the id.
    return b < 200 ? b % 8 : Word();
  }
  // Up to 255 units of text (a terminated string).
  std::wstring Text() {
    // n is an upper limit, as the loop also stops when the input ends. Units fall in 0x20 to 0x7F,
    // so no zero cuts the string short: byte 0x41 becomes 0x61, an "a".
    const uint8_t n = Byte();
    std::wstring  t;
    for (uint8_t i = 0; i < n && More(); ++i)
      t += (wchar_t)(0x20 + Byte() % 0x60);
    return t;
  }
};

// Unlike assert, the trap stays in builds with NDEBUG, and the fuzzer records it as a crash with
// its input.
void Check(bool ok) {
  if (!ok)
    __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SndDouble::Reset();
  PropContext* prop = clicontext::Open();
  for (uint32_t agent = 1; agent <= 4; ++agent)
    agentdouble::Create(agent, CHAR_CLASS_MONSTER_BASE + agent);
  agentdouble::Create(6, 0, 0, OV_AGENTDEF_GADGET);
  // The equipment cases draw item values 0 to 3, so they meet these two entries as well as 0 and
  // 3, which are not filled here.
  agentdouble::g_items[1] = {0, 6, 0, 0};
  agentdouble::g_items[2] = {0, 2, 0, 0};

  Reader r{data, size};
  while (r.More()) {
    agentdouble::g_time += r.Byte();
    uint32_t w[9];
    // The modulus must match the number of cases. As 256 is 6 times 40 plus 16, cases 0 to 15 come
    // up for 7 byte values and the others for 6.
    switch (r.Byte() % 40) {
      // Keeping the last id below 64 here and in the removals lets a later removal hit an earlier
      // entry.
      case 0: CharCliOnBuffSourceAdd(r.Agent(), r.Agent(), r.Word(), r.Word(), r.Word() % 64); break;
      case 1: CharCliOnBuffSourceRemove(r.Agent(), r.Word() % 64); break;
      case 2: CharCliOnBuffTargetAdd(r.Agent(), r.Agent(), r.Word(), r.Word(), r.Word() % 64); break;
      case 3: CharCliOnBuffTargetAddTimed(r.Agent(), r.Word(), r.Word(), r.Word() % 64, r.Word()); break;
      case 4: CharCliOnBuffTargetExtend(r.Agent(), r.Word(), r.Word() % 64, r.Word()); break;
      case 5: CharCliOnBuffTargetRemove(r.Agent(), r.Word() % 64); break;
      case 6: CharCliChatAppend(r.Text().c_str()); break;
      case 7: CharCliChatLocal(r.Word() & 0xFFFF, r.Byte()); break;
      case 8: CharCliChatNamed(r.Agent(), r.Text().c_str(), r.Byte()); break;
      case 9: CharCliChatWhisper(r.Text().c_str(), r.Text().c_str(), r.Byte()); break;
      case 10: CharCliChatPlayer(r.Word() & 0xFFFF, r.Byte()); break;
      case 11:
        for (uint32_t& v : w)
          v = r.Byte() % 4;
        CharCliOnEquipment2(r.Agent(), w);
        break;
      case 12:
        for (uint32_t& v : w)
          v = r.Byte() % 4;
        CharCliOnEquipment9(r.Agent(), w);
        break;
      case 13: CharCliOnEquipmentSlot(r.Agent(), r.Byte() % 12, r.Byte() % 4); break;
      case 14: CharCliOnHint(r.Word(), r.Text().c_str(), r.Word(), r.Word(), r.Word()); break;
      case 15: CharCliOnHintRemove(r.Word()); break;
      case 16: CharCliDialogAppend(r.Text().c_str()); break;
      case 17: CharCliOnDialogText(r.Agent()); break;
      case 18: CharCliOnSkillOffer(r.Agent(), r.Word() & 0xFFFF); break;
      case 19: {
        // Braces evaluate left to right, so the agent, the byte and the word are taken from the
        // input in that order.
        const uint32_t record[3] = {r.Agent(), r.Byte(), r.Word()};
        CharCliOnDialogState(record);
        break;
      }
      case 20: {
        const std::wstring text = r.Text();
        CharCliOnDialogOffer(CharCliDialogOfferRec{r.Byte(), text.c_str(), r.Word(), r.Word()});
        break;
      }
      // Three labels on one call give agent values a larger share of the steps.
      case 21:
      case 22:
      case 23: CharCliOnAgentValue(r.Byte() % 80, r.Agent(), r.Agent(), r.Word()); break;
      case 24:
      case 25: CharCliOnAgentValueF(r.Byte() % 80, r.Agent(), r.Agent(), r.Float()); break;
      case 26: CharCliOnAgentPoolRates(r.Agent(), r.Float(), r.Float()); break;
      case 27: CharCliOnAgentFlags(r.Agent(), r.Word()); break;
      case 28: CharCliOnAgentFlags2(r.Agent(), r.Word()); break;
      case 29: CharCliOnAgentEvent(r.Agent(), PathPoint{r.Float(), r.Float(), r.Word(), 0}, r.Float(), r.Word(), r.Word(), r.Byte()); break;
      case 30: CharCliOnAgentEvent2(r.Agent(), r.Word(), r.Word()); break;
      case 31: CharCliOnPointSound(PathPoint{r.Float(), r.Float(), r.Word() & 0xFFFF, 0}, r.Word()); break;
      case 32: CharCliOnRequestFile(r.Word()); break;
      case 33: CharCliOnAgentSpeech(r.Agent(), r.Word()); break;
      case 34: CharCliOnAgentColors(r.Agent(), r.Byte(), r.Byte()); break;
      case 35: CharCliOnAgentMarkEvent(PathPoint{r.Float(), r.Float(), r.Word(), 0}, r.Agent(), r.Word(), r.Word(), r.Byte()); break;
      case 36: CharCliOnAgentRefresh(r.Agent()); break;
      case 37: {
        const std::wstring name = r.Text(), text = r.Text();
        CharCliOnAgentSpeak(r.Agent(), name.c_str(), text.c_str(), r.Byte());
        CharCliOnAgentText(r.Agent(), text.c_str());
        break;
      }
      case 38: CharCliOnAgentNotice71(r.Agent(), r.Byte()); CharCliOnAgentMotion(r.Agent(), r.Float(), r.Float()); break;
      case 39: agentdouble::g_viewCalls.clear(); break;
    }
    // The bounds of what the model keeps.
    const CharCliContext* context = CharCliGetContext();
    // Checked after every step, so a trap points at the operation that broke the bound.
    Check(context->agentPools.Count() <= CHAR_MAX_AGENTS);
    Check(context->pendingChat.Count() <= CHAR_CHAT_PENDING_MAX);
    Check(context->pendingDialog.Count() <= CHAR_CHAT_PENDING_MAX);
    Check(context->pointSounds.Count() <= CHAR_POINT_SOUNDS_MAX);
    Check(context->requestedFiles.Count() <= CHAR_REQUESTED_FILES_MAX);
    Check(SndDouble::Live() <= CHAR_POINT_SOUNDS_MAX);
    // These logs belong to the test doubles and grow with the stream; trimming them keeps long
    // inputs from using up memory.
    if (agentdouble::g_viewCalls.size() > 4096)
      agentdouble::g_viewCalls.clear();
    if (agentdouble::g_calls.size() > 4096)
      agentdouble::g_calls.clear();
    if (SndDouble::Calls().size() > 4096)
      SndDouble::Calls().clear();
  }
  // Reading back what the messages built.
  for (uint32_t agent = 0; agent < 8; ++agent) {
    // The cursor starts at 0 for each list and the call advances it; a walk that never ends would
    // show up as a hang.
    uint32_t i = 0;
    while (CharCliEnumBuffTargets(agent, &i)) {
    }
    i = 0;
    while (CharCliEnumBuffSources(agent, &i)) {
    }
    (void)CharCliGetHeldItem(agent);
  }
  CharCliReset();
  // Only meaningful after CharCliReset, which has to have released the sounds the model still
  // held.
  Check(SndDouble::Live() == 0);
  clicontext::Close(prop);
  return 0;
}
