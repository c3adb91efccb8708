// Score records: numbered boxes of score text with an optional timer that
// counts up, or down to its limit.
#include "ov/mission/msteam.h"

#include "base/rtl/array.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"
#include "engine/frame/frame.h"
#include "ov/mission/missioncli.h"

namespace {

// Keeps score records in a table indexed by number, where an empty slot is a null pointer. Setting
// or removing a record also broadcasts a UI message, while stopping and resuming change the stored
// record alone. The timer isn't ticked: one field holds either a start time or an elapsed span,
// chosen by the running bit, and a reading is worked out when asked for.
constexpr uint32_t kHasTimer = 1u << 1, kRunning = 1u << 3;

struct ScoreRecord {
  uint32_t flags;
  uint32_t limit;
  wchar_t* text1;
  uint32_t value2;
  wchar_t* text2;
  uint32_t values[3];
  uint32_t timer;  // running: the local time at zero; stopped: the elapsed ms
};

CArray<ScoreRecord*> s_scores;

ScoreRecord* Find(uint32_t index) { return index < s_scores.Count() ? s_scores[index] : nullptr; }

void Free(uint32_t index) {
  if (ScoreRecord* record = Find(index)) {
    MemFree(record->text1);
    MemFree(record->text2);
    MemFree(record);
    // Nulling the slot keeps a later Find from handing out the freed record, and makes a second
    // Free of the index do nothing.
    s_scores[index] = nullptr;
  }
}

wchar_t* Dup(const wchar_t* text) {
  if (!text)
    text = L"";
  // The count includes the terminator, so "Left" takes 5 units.
  uint32_t units = StrLen(text) + 1;
  wchar_t* copy = static_cast<wchar_t*>(ALLOC(units * sizeof(wchar_t)));
  StrCopy(copy, text, units);
  return copy;
}

uint32_t Elapsed(const ScoreRecord* record) {
  // Unsigned subtraction keeps the span right even if the millisecond clock wraps between the two
  // readings.
  return (record->flags & kRunning) ? TimeGetMs() - record->timer : record->timer;
}

}  // namespace

void MsnScoreSet(uint32_t index, uint32_t flags, uint32_t limit, const wchar_t* text1, uint32_t value2,
                 const wchar_t* text2, const uint32_t values[3]) {
  Free(index);
  ScoreRecord* record = static_cast<ScoreRecord*>(ALLOCZERO(sizeof(ScoreRecord)));
  record->flags = flags;
  record->limit = limit;
  record->text1 = Dup(text1);
  record->value2 = value2;
  record->text2 = Dup(text2);
  MemCopy(record->values, values, sizeof(record->values));
  if (flags & kHasTimer) {
    record->flags |= kRunning;
    record->timer = TimeGetMs();
  }
  // Index 3 in an empty table adds four slots; the ones below it stay null and read as no record.
  if (index >= s_scores.Count())
    s_scores.NewZero(index + 1 - s_scores.Count());
  s_scores[index] = record;
  MissionCliScore    score = {flags, limit, text1 ? text1 : L"", value2, text2 ? text2 : L"",
                              {values[0], values[1], values[2]}};
  UiMsgScoreSet      msg = {index, &score};
  FrameBroadcastMessage(UI_MSG_SCORE_SET, &msg, nullptr);
}

void MsnScoreRemove(uint32_t index) {
  Free(index);
  uint32_t msg = index;
  FrameBroadcastMessage(UI_MSG_SCORE_REMOVED, &msg, nullptr);
}

void MsnScoreResume(uint32_t index) {
  ScoreRecord* record = Find(index);
  if (!record || !(record->flags & kHasTimer) || (record->flags & kRunning))
    return;
  // Moves the start back by the time already elapsed: stopped at 3000 and resumed at clock 102500
  // stores 99500, so 500 ms later Elapsed gives 3500.
  record->timer = TimeGetMs() - record->timer;
  record->flags |= kRunning;
}

void MsnScoreStop(uint32_t index, uint32_t elapsedMs) {
  ScoreRecord* record = Find(index);
  if (!record || !(record->flags & kHasTimer) || !(record->flags & kRunning))
    return;
  record->flags &= ~kRunning;
  record->timer = elapsedMs;
}

void MsnScoreReset() {
  for (uint32_t i = 0; i < s_scores.Count(); ++i)
    Free(i);
  s_scores.Clear();
}

uint32_t MissionCliScoreGetTimer(uint32_t index) {
  const ScoreRecord* record = Find(index);
  if (!record || !(record->flags & kHasTimer))
    return 0;
  uint32_t elapsed = Elapsed(record);
  if (!record->limit)
    return elapsed;
  // Past the limit the answer stays 0, as the unsigned subtraction would otherwise wrap to a huge
  // number.
  return elapsed < record->limit ? record->limit - elapsed : 0;
}
