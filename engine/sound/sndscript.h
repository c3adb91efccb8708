#pragma once
// Sound scripts: byte-code programs stored as sound files (a chunk file of
// type 8: chunk 1 the UTF-16 string table, chunk 2 the code). Every sound
// that plays a script owns a context with its own stack, registers,
// variables and child sounds; the scheduler runs a context when it is due
// and each run returns the delay until the next. Game thread only.

#include <cstddef>
#include <cstdint>

#include "engine/sound/sndint.h"

class CSndScriptCode;
class CSndScriptContext;

// Nesting and growth limits: a script may play scripts (8 levels deep), and
// a context holds at most 64 children, 256 variables and 64 keys an envelope.
constexpr uint32_t SND_SCRIPT_MAX_DEPTH = 8;
constexpr uint32_t SND_SCRIPT_MAX_CHILDREN = 64;
constexpr uint32_t SND_SCRIPT_MAX_VARS = 256;
constexpr uint32_t SND_SCRIPT_MAX_KEYS = 64;
constexpr uint32_t SND_SCRIPT_ENDED = 0xFFFFFFFF;

// The compiled code of a script file's bytes; null (logged) when the file
// holds no code chunk. The name's folder is where the strings' relative
// names lie. Reference counted: the creator holds one reference.
CSndScriptCode* SndScriptCodeCreate(const wchar_t* fileName, const void* data, size_t bytes);
void            SndScriptCodeAddRef(CSndScriptCode* code);
void            SndScriptCodeRelease(CSndScriptCode* code);
size_t          SndScriptCodeBytes(const CSndScriptCode* code);
uint32_t        SndScriptCodeStringCount(const CSndScriptCode* code);

// A context for a sound at the position with its own minimum distance; flags
// are the creator's (masked with 0x8001A000, plus type 1). depth is the
// context's nesting level (0 for a sound the program played).
CSndScriptContext* SndScriptContextCreate(CSndScriptCode* code, const float position[3], float minDistance,
                                          uint32_t flags, uint32_t depth);
void     SndScriptContextDelete(CSndScriptContext* context);
// Ms until the next run; 0 once the script ended and no child or music is
// left.
uint32_t SndScriptRun(CSndScriptContext* context);
void     SndScriptStop(CSndScriptContext* context, uint32_t fadeMs);
void     SndScriptReset(CSndScriptContext* context);
void     SndScriptSetPosition(CSndScriptContext* context, const float position[3]);
void     SndScriptSetVolume(CSndScriptContext* context, float volume);
float    SndScriptGetLevel(CSndScriptContext* context);
int32_t  SndScriptGetPreset(CSndScriptContext* context);
bool     SndScriptTakeSignal(CSndScriptContext* context);
void     SndScriptSetVar(CSndScriptContext* context, uint32_t key, int32_t value);
void     SndScriptSeed(uint32_t seed);
// The sound module's own random sequence: 0..n-1 (n > 0).
uint32_t SndScriptRandom(uint32_t n);

// Tests: the context's state.
struct SndScriptState {
  uint32_t pc;
  uint32_t stackCount;
  uint32_t children;
  uint32_t vars;
  bool     music;
  uint32_t flags;          // the child play info's flags now
  uint32_t firstPlayFlags; // the flags of the first child play
  uint32_t lastPlayFlags;  // the flags of the last child play
  uint32_t depth;
  int32_t  reg[32];
  int32_t  stack[32];
};
SndScriptState SndScriptGetState(CSndScriptContext* context);
// Live contexts, for the fuzz target's bound.
uint32_t SndScriptContextCount();
