// The sound-script interpreter.
#include "engine/sound/sndscript.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/rand.h"
#include "base/services/riff.h"
#include "engine/sound/sndcategory.h"
#include "engine/sound/sndenv.h"
#include "engine/sound/sndmusic.h"

namespace {

// Runs sound scripts: byte code with a stack and registers that starts child sounds and music.
// SndScriptCodeCreate turns a RIFF file into a counted code object that contexts share; each
// context keeps its own stack, registers, variables and handles. Run executes from pc until a
// wait, the end or an error, and returns the delay until the next run, or 0 when nothing is left
// to play. The stack helpers set error and still return something usable, and Run ends the script
// after that instruction. A script whose pc is SND_SCRIPT_ENDED can still have sounds playing.
constexpr uint32_t kStringChunk = 1;
constexpr uint32_t kCodeChunk = 2;
constexpr uint32_t kStackSize = 32;
constexpr uint32_t kRegisters = 32;
constexpr uint32_t kMaxRunCount = 500;  // 499 instructions a run
constexpr uint32_t kOpcodes = 48;
constexpr uint32_t kChildFlagMask = 0x8001A000;
constexpr uint32_t kMaxPath = 260;
// Must match the constant in sndmusic.cpp, so that opcodes 34 and 35 see the variable
// SndMusicGetStateBits reads.
constexpr uint32_t kVarMusicState = 0x9735747C;

// One sequence for all contexts: a seed repeats the same draws only if the scripts run in the same
// order.
RandSeq                s_rand = {RAND_SEQ_DEFAULT_SEED, RAND_SEQ_DEFAULT_SEED};
std::atomic<uint32_t>  s_contexts{0};

void LogOnce(bool* logged, const char* text) {
  if (*logged)
    return;
  *logged = true;
  LogMsg(1, "Sound: %s", text);
}
bool s_loggedChildren, s_loggedVars, s_loggedKeys, s_loggedPath;

// Whole instruction with its operands: a register index is 1 byte, a constant 4, a jump target 2.
// Run reads operands by these lengths, so a new opcode with an operand needs a case here.
uint32_t Length(uint8_t op) {
  switch (op) {
    case 0:
    case 1: return 2;
    case 2: return 5;
    case 7:
    case 8:
    case 9: return 3;
    default: return 1;
  }
}

// A random value lo..hi inclusive over the whole 32-bit range.
int32_t RandomBetween(int32_t lo, int32_t hi) {
  // 64 bits, since the full range has 4294967296 values, one more than 32 bits can hold.
  uint64_t span = (uint64_t)((int64_t)hi - lo) + 1;
  uint64_t r = ((uint64_t)RandSeqNext(&s_rand) << 32) | RandSeqNext(&s_rand);
  return (int32_t)((int64_t)lo + (int64_t)(r % span));
}

}  // namespace

// Not changed after creation apart from refs, so contexts can share it. refs starts at 1, the
// creator's own reference.
class CSndScriptCode {
 public:
  std::atomic<int>          refs{1};
  std::wstring              folder;  // with its trailing separator; empty: none
  std::vector<wchar_t>      text;
  std::vector<uint32_t>     strings;  // start of each string in text
  std::vector<uint8_t>      code;
  size_t                    bytes = 0;
};

class CSndScriptContext {
 public:
  CSndScriptCode*        code = nullptr;
  SndPlayInfo            info;
  std::vector<HSound>    children;
  HMusic                 music = nullptr;
  int                    signal = 0;
  int32_t                preset = -1;
  uint32_t               savedFlags = 0;
  // 3 means not yet chosen; the first play that is not music takes 0 to 2 from the category.
  uint32_t               mode3d = 3;
  uint32_t               pc = 0;
  uint32_t               stackCount = 0;
  int32_t                stack[kStackSize] = {};
  int32_t                reg[kRegisters] = {};
  std::unordered_map<uint32_t, int32_t> vars;
  uint32_t               depth = 0;
  uint32_t               firstPlayFlags = 0, lastPlayFlags = 0, plays = 0;
  bool                   error = false;

  int32_t Pop() {
    if (!stackCount) {
      error = true;
      return stack[0];
    }
    return stack[--stackCount];
  }
  void Push(int32_t v) {
    if (stackCount >= kStackSize) {
      error = true;
      return;
    }
    stack[stackCount++] = v;
  }
  int32_t& Top() {
    if (!stackCount) {
      error = true;
      return stack[0];
    }
    return stack[stackCount - 1];
  }
  int32_t& Reg(uint8_t index) {
    if (index >= kRegisters) {
      error = true;
      return reg[0];
    }
    return reg[index];
  }
  // Out of range is an error, not a clamp: opcode 11 with 300001 gets 1 back and the script ends.
  int32_t PopRange(int32_t lo, int32_t hi) {
    int32_t v = Pop();
    if (v < lo || v > hi) {
      error = true;
      return lo;
    }
    return v;
  }
  // A value in hundredths.
  float PopFloat(float lo, float hi) {
    float v = (float)Pop() / 100.0f;
    if (!(v >= lo && v <= hi)) {
      error = true;
      return lo;
    }
    return v;
  }
  void ReleaseMusic() {
    if (music)
      HandleClose(music);
    music = nullptr;
  }
  void CloseChildren() {
    for (HSound h : children)
      HandleClose(h);
    children.clear();
  }
  bool NameOf(int32_t index, std::wstring* name);
  void Play(int32_t index);
  void PlayMusic(const std::wstring& name);
  uint32_t Run();
};

// ---------------------------------------------------------------------------
// Code.

CSndScriptCode* SndScriptCodeCreate(const wchar_t* fileName, const void* data, size_t bytes) {
  if (!data || RiffGetType(bytes, data) != 8) {
    LogMsgW(2, L"Sound: %s is no sound script", fileName ? fileName : L"");
    return nullptr;
  }
  HRiff riff = RiffOpen(RIFF_CREATE_BORROW, bytes, data);
  if (!riff)
    return nullptr;
  size_t         codeBytes = 0, textBytes = 0;
  const uint8_t* code = RiffChunkLock(riff, kCodeChunk, &codeBytes);
  if (!code) {
    LogMsgW(2, L"Sound: script %s has no code", fileName ? fileName : L"");
    HandleClose(riff);
    return nullptr;
  }
  CSndScriptCode* c = new CSndScriptCode;
  c->code.assign(code, code + codeBytes);
  // Ends a script that has no end instruction of its own.
  c->code.push_back(10);  // end
  RiffChunkUnlock(riff, kCodeChunk);
  if (const uint8_t* text = RiffChunkLock(riff, kStringChunk, &textBytes)) {
    // An odd last byte is no character: it is dropped.
    size_t units = textBytes / 2;
    c->text.reserve(units + 1);
    // Joined from bytes, low byte first: 0x41 0x00 gives 'A'. The data need not be aligned for
    // wchar_t.
    for (size_t i = 0; i < units; ++i)
      c->text.push_back((wchar_t)(text[2 * i] | (text[2 * i + 1] << 8)));
    RiffChunkUnlock(riff, kStringChunk);
  }
  c->text.push_back(0);
  for (size_t i = 0, start = 0; i < c->text.size(); ++i) {
    if (c->text[i] == 0) {
      // The added zero at the end counts only if characters come before it. a, 0, b, 0 and a, 0, b
      // both give two strings, at 0 and 2, while an empty string in the middle keeps its index.
      if (i < c->text.size() - 1 || start < i)
        c->strings.push_back((uint32_t)start);
      start = i + 1;
    }
  }
  HandleClose(riff);
  c->bytes = bytes;
  // The folder of a path name; an archive file id has none.
  if (fileName && !ExtractArchiveFileId(fileName)) {
    std::wstring name = fileName;
    size_t       slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
      c->folder = name.substr(0, slash + 1);
  }
  return c;
}

void   SndScriptCodeAddRef(CSndScriptCode* code) { code->refs.fetch_add(1); }
void   SndScriptCodeRelease(CSndScriptCode* code) {
  if (code && code->refs.fetch_sub(1) == 1)
    delete code;
}
size_t SndScriptCodeBytes(const CSndScriptCode* code) { return code->bytes; }
uint32_t SndScriptCodeStringCount(const CSndScriptCode* code) { return (uint32_t)code->strings.size(); }

// ---------------------------------------------------------------------------
// Contexts.

void SndScriptSeed(uint32_t seed) { RandSeqInit(&s_rand, seed); }
// Gives 0 to n - 1 from the shared sequence; n must not be 0.
uint32_t SndScriptRandom(uint32_t n) { return RandSeqNext(&s_rand) % n; }

CSndScriptContext* SndScriptContextCreate(CSndScriptCode* code, const float position[3], float minDistance,
                                          uint32_t flags, uint32_t depth) {
  CSndScriptContext* c = new CSndScriptContext;
  // The context's own reference, given back in SndScriptContextDelete, so the caller may release
  // its own.
  SndScriptCodeAddRef(code);
  c->code = code;
  c->info.flags = (flags & kChildFlagMask) | 1;
  c->savedFlags = c->info.flags;
  for (int i = 0; i < 3; ++i)
    c->info.position[i] = position[i];
  c->info.minDistance = minDistance;
  c->info.scriptDepth = depth + 1;
  c->depth = depth;
  s_contexts.fetch_add(1);
  return c;
}

void SndScriptContextDelete(CSndScriptContext* context) {
  if (!context)
    return;
  context->CloseChildren();
  context->ReleaseMusic();
  SndScriptCodeRelease(context->code);
  delete context;
  s_contexts.fetch_sub(1);
}

uint32_t SndScriptContextCount() { return s_contexts.load(); }

bool CSndScriptContext::NameOf(int32_t index, std::wstring* name) {
  if (index < 0 || (uint32_t)index >= code->strings.size())
    return false;
  const wchar_t* s = code->text.data() + code->strings[(uint32_t)index];
  // Archive ids, and names in a script without a folder, are taken as they are; others are
  // relative to the script: folder sfx/ and name a.wav give sfx/a.wav.
  if (code->folder.empty() || ExtractArchiveFileId(s))
    *name = s;
  else
    *name = code->folder + s;
  if (name->size() > kMaxPath) {
    LogOnce(&s_loggedPath, "a sound script's file name is longer than 260 characters; not played");
    return false;
  }
  return true;
}

void CSndScriptContext::PlayMusic(const std::wstring& name) {
  info.flags = (info.flags & ~SND_FLAG_TYPE_MASK) | 3;
  ReleaseMusic();
  music = SndMusicCreate(name.c_str(), info);
}

void CSndScriptContext::Play(int32_t index) {
  std::wstring name;
  if (!NameOf(index, &name)) {
    error = true;
    return;
  }
  // Type 3 can come from a category set by opcode 24. Such a play goes to the music queue as
  // local, so that Step opens the file and does not ask the service.
  if ((info.flags & SND_FLAG_TYPE_MASK) == 3) {
    info.flags |= SND_FLAG_LOCAL_MUSIC;
    SndMusicSetParams(0, 0, 0);
    PlayMusic(name);
    return;
  }
  if (mode3d == 3) {
    CSndCategory* category = SndCategoryFind((info.flags & SND_FLAG_CATEGORY) ? (uint32_t)info.category
                                                                              : SND_CATEGORY_DEFAULT);
    mode3d = (uint32_t)std::clamp(category->mode3d, 0, 2);
    static const uint32_t kModeFlags[3] = {0, 0x1400, 0x1C00};
    info.flags |= kModeFlags[mode3d];
  }
  // Not an error: the script goes on without this sound, and the limit keeps one that plays in a
  // loop from piling up handles.
  if (children.size() >= SND_SCRIPT_MAX_CHILDREN) {
    LogOnce(&s_loggedChildren, "a sound script holds 64 child sounds; further plays fail");
    return;
  }
  lastPlayFlags = info.flags;
  if (!plays++)
    firstPlayFlags = info.flags;
  SndPlayInfo child = info;
  if (HSound h = SndCreateWithInfo(name.c_str(), child))
    children.push_back(h);
}

// Returns the delay asked for by opcode 11 or 27. After the end it is 100 while children or music
// remain, so that a later run can let them go, then 0.
uint32_t CSndScriptContext::Run() {
  // Children and music that ended are let go.
  for (size_t i = 0; i < children.size();) {
    if (!SndIsPlaying(children[i])) {
      HandleClose(children[i]);
      // The last handle fills the gap, and i stays put so that the moved one is checked too.
      children[i] = children.back();
      children.pop_back();
    } else {
      ++i;
    }
  }
  if (music && !SndMusicIsPlaying(music))
    ReleaseMusic();

  const std::vector<uint8_t>& bytes = code->code;
  const uint32_t size = (uint32_t)bytes.size();
  uint32_t count = 1;
  while (pc != SND_SCRIPT_ENDED) {
    if (pc >= size) {
      pc = SND_SCRIPT_ENDED;
      break;
    }
    uint8_t op = bytes[pc];
    uint32_t len = Length(op);
    // pc is below size here, so size - pc cannot wrap. A 5-byte opcode 2 with 3 bytes left ends
    // the script before operands are read past the end.
    if (op >= kOpcodes || len > size - pc) {
      pc = SND_SCRIPT_ENDED;
      break;
    }
    const uint8_t* operand = bytes.data() + pc + 1;
    uint32_t next = pc + len;
    uint32_t delay = 0;
    bool     returns = false;
    error = false;
    switch (op) {
      case 0: Push(Reg(operand[0])); break;
      case 1: {
        int32_t v = Top();
        Reg(operand[0]) = v;
        break;
      }
      // Low byte first. The cast keeps a top byte of 0x80 or more from overflowing int in the
      // shift.
      case 2: Push((int32_t)(operand[0] | (operand[1] << 8) | (operand[2] << 16) | ((uint32_t)operand[3] << 24))); break;
      case 3: Pop(); break;
      case 4: {
        // The upper operand comes off first and the lower is overwritten: with 5, then 3 pushed,
        // opcode 5 leaves 2 and opcode 6 leaves 0. The unsigned sums wrap instead of overflowing.
        int32_t a = Pop();
        Top() = (int32_t)((uint32_t)Top() + (uint32_t)a);
        break;
      }
      case 5: {
        int32_t a = Pop();
        Top() = (int32_t)((uint32_t)Top() - (uint32_t)a);
        break;
      }
      case 6: {
        int32_t a = Pop();
        Top() = Top() < a ? 1 : 0;
        break;
      }
      case 7:
      case 8:
      case 9: {
        uint32_t target = operand[0] | (operand[1] << 8);
        // 7 jumps on zero, 8 on any other value. 9 always jumps and, as || stops early, pops
        // nothing. The target is an offset from the start of the code.
        bool     jump = op == 9 || ((Pop() == 0) == (op == 7));
        if (jump)
          next = target;
        break;
      }
      case 10: next = SND_SCRIPT_ENDED; break;
      case 11:
        delay = (uint32_t)PopRange(1, 300000);
        returns = true;
        break;
      case 12: {
        int32_t a = Pop(), b = Pop();
        Push(RandomBetween(std::min(a, b), std::max(a, b)));
        break;
      }
      case 13: {
        int32_t index = Pop();
        Play(index);
        // Settings last for one play: the flags go back and the envelopes are emptied, or the next
        // sound would inherit their keys.
        info.flags = savedFlags;
        info.volumeEnvelope = {};
        info.panEnvelope = {};
        info.pitchEnvelope = {};
        break;
      }
      case 14:
        info.pan = PopFloat(-1.0f, 1.0f);
        info.flags |= SND_FLAG_PAN;
        break;
      case 15:
        info.volumeOffset = SndVolumeToMb(PopFloat(0.0f, 1.0f));
        info.flags |= SND_FLAG_VOLUME_OFFSET;
        break;
      case 16:
        info.pitch = PopFloat(0.2f, 2.0f);
        info.flags |= SND_FLAG_PITCH;
        break;
      case 17: {
        int32_t mode = Pop();
        // A set pan blocks modes 1 and 2; 0 clears the mode bits in any case, and other values are
        // ignored.
        if (mode == 0)
          info.flags &= ~0x1C00u;
        else if ((mode == 1 || mode == 2) && !(info.flags & SND_FLAG_PAN))
          info.flags = (info.flags & ~0x1C00u) | (mode == 1 ? 0x1400u : 0x1C00u);
        break;
      }
      case 18: PopRange(0, 4); break;
      case 19: {
        int32_t d = Pop();
        info.duration = (uint32_t)d;
        if (d != 0)
          info.flags |= SND_FLAG_TIMED;
        else if (!(savedFlags & SND_FLAG_ONE_SHOT))
          info.flags |= SND_FLAG_LOOPING;
        break;
      }
      case 20:
      case 21:
      case 22: {
        // Value and time are popped even if the envelope is full, which keeps the stack level;
        // only the key is dropped and the script goes on.
        bool full = false;
        if (op == 20) {
          int32_t v = PopRange(-10000, 0);
          uint32_t t = (uint32_t)Pop();
          full = info.volumeEnvelope.keys.size() >= SND_SCRIPT_MAX_KEYS;
          if (!full)
            info.volumeEnvelope.AddKey(v, t);
          info.flags |= 0x80080;
        } else if (op == 21) {
          float    v = PopFloat(-1.0f, 1.0f);
          uint32_t t = (uint32_t)Pop();
          full = info.panEnvelope.keys.size() >= SND_SCRIPT_MAX_KEYS;
          if (!full)
            info.panEnvelope.AddKey(v, t);
          info.flags |= 0x200100;
        } else {
          float    v = PopFloat(0.2f, 2.0f);
          uint32_t t = (uint32_t)Pop();
          full = info.pitchEnvelope.keys.size() >= SND_SCRIPT_MAX_KEYS;
          if (!full)
            info.pitchEnvelope.AddKey(v, t);
          info.flags |= 0x100200;
        }
        if (full)
          LogOnce(&s_loggedKeys, "a sound script's envelope holds 64 keys; further keys are dropped");
        break;
      }
      case 23:
        info.volumeOffset = PopRange(-10000, 0);
        info.flags |= SND_FLAG_VOLUME_OFFSET;
        break;
      case 24: {
        uint32_t id = (uint32_t)Pop();
        info.category = (int32_t)id;
        // The category brings its own sound type, so a type 3 one makes the next opcode 13 play
        // music.
        info.flags = (info.flags & ~SND_FLAG_TYPE_MASK) | SND_FLAG_CATEGORY |
                     ((uint32_t)SndCategoryFind(id)->soundType & SND_FLAG_TYPE_MASK);
        break;
      }
      case 25: Push((int32_t)SndGetMusicMode()); break;
      case 26: {
        // The index is on top, then the three parameters. Unlike in opcode 13, a bad index is no
        // error.
        int32_t      index = Pop(), p2 = Pop(), p3 = Pop(), p4 = Pop();
        std::wstring name;
        if (NameOf(index, &name)) {
          SndMusicSetParams(p2, p3, p4);
          PlayMusic(name);
        }
        break;
      }
      case 27:
        if (!children.empty() || music) {
          delay = 500;
          returns = true;
          // Staying on this instruction makes it ask again after 500, when Run has let ended
          // sounds go.
          next = pc;
        }
        break;
      case 28: {
        int32_t a = Pop();
        Top() = Top() == a ? 1 : 0;
        break;
      }
      case 29:
        preset = Pop();
        signal = 1;
        break;
      case 30: Push(music && SndMusicIsPlaying(music) ? 1 : 0); break;
      case 31: SndMusicStop(); break;
      case 32: SndMusicSetMode((uint32_t)Pop(), 0); break;
      case 33: Push((int32_t)(info.flags & SND_FLAG_PRIORITY)); break;
      case 34: Push(SndScriptGetVar(kVarMusicState)); break;
      case 35: {
        uint32_t n = (uint32_t)Pop();
        // Pushes the bit itself, not 1: n = 5 gives 32 or 0. n % 32 keeps the shift in range.
        Push((int32_t)((1u << (n % 32)) & (uint32_t)SndScriptGetVar(kVarMusicState)));
        break;
      }
      case 36: info.flags |= SND_FLAG_LEVEL_METER; break;
      case 37: SndInvokeHandler((uint32_t)Pop()); break;
      case 38: {
        int32_t fade = Pop();
        // Clamped while signed: as an unsigned number -1 would be huge and become the longest fade
        // instead of 0.
        SndMusicStopAll((uint32_t)std::clamp(fade, 0, 3500));
        break;
      }
      case 39: {
        int32_t a = Pop(), b = Pop(), prev = Pop();
        int64_t lo = std::min(a, b), hi = std::max(a, b);
        int64_t v = RandomBetween((int32_t)lo, (int32_t)hi);
        // A draw equal to prev moves on by at least 1 and wraps from hi to lo: in 1 to 4 with prev
        // 4, a step of 2 makes 6, and 6 + 1 - 4 - 1 is 2. When lo equals hi, that one value comes
        // back.
        if (v == prev) {
          int64_t top = std::max<int64_t>(hi - lo - 1, 1);
          v += (int64_t)(((uint64_t)RandSeqNext(&s_rand) << 32 | RandSeqNext(&s_rand)) % (uint64_t)top) + 1;
          if (v > hi)
            v += lo - hi - 1;
        }
        Push((int32_t)v);
        break;
      }
      case 40: {
        int32_t a = Pop();
        Top() = Top() != a ? 1 : 0;
        break;
      }
      case 41: {
        int32_t  type = PopRange(0, (int32_t)SND_NUM_TYPES - 1);
        float    scale = PopFloat(0.0f, 1.0f);
        uint32_t time = (uint32_t)std::max(Pop(), 0);
        // Checked here because the scale acts beyond this script: a bad operand must not apply the
        // fallback values.
        if (!error)
          SndSetTypeScale((uint32_t)type, scale, time);
        break;
      }
      case 42: {
        float    scale = PopFloat(0.0f, 1.0f);
        uint32_t time = (uint32_t)std::max(Pop(), 0);
        SndSetMuffle(scale, time);
        break;
      }
      case 43: info.minDistance = (float)Pop() * 12.0f; break;
      case 44: {
        uint32_t key = (uint32_t)Pop();
        int32_t  value = Pop();
        SndScriptSetVar(this, key, value);
        break;
      }
      case 45: {
        // find adds no entry, so reading an unset key gives 0 and uses none of the 256 places.
        auto found = vars.find((uint32_t)Pop());
        Push(found != vars.end() ? found->second : 0);
        break;
      }
      case 46: {
        uint32_t key = (uint32_t)Pop();
        int32_t  value = Pop();
        SndScriptSetVar(key, (uint32_t)value);
        break;
      }
      case 47: Push(SndScriptGetVar((uint32_t)Pop())); break;
      default: break;
    }
    pc = error ? SND_SCRIPT_ENDED : next;
    if (returns)
      return delay;
    // count starts at 1, so the 499th instruction without a wait ends the script for good; an
    // endless loop would otherwise hold the caller.
    if (++count >= kMaxRunCount)
      pc = SND_SCRIPT_ENDED;
  }
  return (!children.empty() || music) ? 100 : 0;
}

uint32_t SndScriptRun(CSndScriptContext* context) { return context->Run(); }

// SndStop comes before HandleClose so that fadeMs applies; the music uses its record's own fade.
// The script executes nothing more until SndScriptReset.
void SndScriptStop(CSndScriptContext* context, uint32_t fadeMs) {
  context->pc = SND_SCRIPT_ENDED;
  for (HSound h : context->children) {
    SndStop(h, fadeMs);
    HandleClose(h);
  }
  context->children.clear();
  context->ReleaseMusic();
}

void SndScriptReset(CSndScriptContext* context) {
  context->CloseChildren();
  context->ReleaseMusic();
  context->pc = 0;
  context->stackCount = 0;
  // Only the first 8 registers are cleared; the others, vars and info keep their values over a
  // restart.
  for (int i = 0; i < 8; ++i)
    context->reg[i] = 0;
}

void SndScriptSetPosition(CSndScriptContext* context, const float position[3]) {
  for (int i = 0; i < 3; ++i)
    context->info.position[i] = position[i];
  for (HSound h : context->children)
    SndSetPosition(h, position);
}

void SndScriptSetVolume(CSndScriptContext* context, float volume) {
  for (HSound h : context->children)
    SndSetVolume(h, volume);
  if (context->music)
    SndMusicSetVolume(context->music, volume);
}

float SndScriptGetLevel(CSndScriptContext* context) {
  for (HSound h : context->children) {
    float level = SndGetLevel(h);
    if (level != 0)
      return level;
  }
  return 0;
}

int32_t SndScriptGetPreset(CSndScriptContext* context) { return context->preset; }

// Reading clears it, so however often opcode 29 ran, the caller sees the signal once.
bool SndScriptTakeSignal(CSndScriptContext* context) {
  bool signal = context->signal != 0;
  context->signal = 0;
  return signal;
}

void SndScriptSetVar(CSndScriptContext* context, uint32_t key, int32_t value) {
  auto found = context->vars.find(key);
  // A known key is overwritten even when the table is full; the limit holds for new keys.
  if (found != context->vars.end()) {
    found->second = value;
    return;
  }
  if (context->vars.size() >= SND_SCRIPT_MAX_VARS) {
    LogOnce(&s_loggedVars, "a sound script holds 256 variables; further ones are dropped");
    return;
  }
  context->vars[key] = value;
}

SndScriptState SndScriptGetState(CSndScriptContext* context) {
  SndScriptState s{};
  s.pc = context->pc;
  s.stackCount = context->stackCount;
  s.children = (uint32_t)context->children.size();
  s.vars = (uint32_t)context->vars.size();
  s.music = context->music != nullptr;
  s.flags = context->info.flags;
  s.firstPlayFlags = context->firstPlayFlags;
  s.lastPlayFlags = context->lastPlayFlags;
  s.depth = context->depth;
  memcpy(s.reg, context->reg, sizeof(s.reg));
  memcpy(s.stack, context->stack, sizeof(s.stack));
  return s;
}
