#pragma once
// A recording back end: DdiSubmit keeps every record it is given, answers
// the queries and returns the results a test chooses per code.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/gr/ddi.h"

namespace DdiRec {

struct Record {
  uint32_t              deviceId;
  uint32_t              code;
  std::vector<uint32_t> words;  // the whole record, header included
};

std::vector<Record>& Records();
// Codes of the records in order (a quick view for tests).
std::vector<uint32_t> Codes();
// Submissions (DdiSubmit calls) with their device ids and byte counts.
struct Submission {
  uint32_t deviceId, bytes;
  int      result;
};
std::vector<Submission>& Submissions();
void Clear();
// Forgets the recorded state, the chosen results and the devices.
void Reset();

// The result of every record with that code from now on (default 0).
void SetResult(uint32_t code, int result);
// Adapter answers: capability bits, video memory and name of adapter 0;
// modes of adapter 0 as {width, height, bits, refresh}.
void SetAdapter(uint32_t caps, uint32_t videoMemory, const wchar_t* name);
void SetModes(std::vector<std::vector<uint32_t>> modes);
// The surface handed to read-back's copy function (null bits: none).
struct Frame {
  const void* bits;
  uint32_t    format;
  int32_t     pitch;
  uint32_t    width, height;
};
void SetFrame(const Frame& frame);
// The window handle answered to the window query.
void SetWindow(void* window);
// The callback table given with the create record of that device.
const DdiCallbacks* Callbacks(uint32_t deviceId);
// Called for every record as it runs (a back end calling back, say).
void SetHook(std::function<void(const Record&)> hook);

}  // namespace DdiRec
