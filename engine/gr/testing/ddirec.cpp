/*
 * Implements DdiSubmit as a recorder for tests. DdiWalk is given each submission with Dispatch,
 * which stores a record's words, calls the hook, then answers queries from values set beforehand
 * and returns the result set for that code. All state is file-wide and shared by the devices, so a
 * test sets its answers before submitting, reads the records afterwards and calls Reset to drop
 * both.
 */
#include "engine/gr/testing/ddirec.h"

#include <cstddef>
#include <cstring>
#include <map>
#include <string>

#include "engine/gr/ddiwalk.h"

namespace {

std::vector<DdiRec::Record>                   s_records;
std::vector<std::vector<uint32_t>>            s_spare;  // word storage of cleared records
std::vector<DdiRec::Submission>               s_submissions;
std::map<uint32_t, int>                       s_results;
// Holds the caller's pointers from CREATE until DESTROY, without copying the callbacks. An empty
// map means no device exists.
std::map<uint32_t, const DdiCallbacks*>       s_callbacks;
uint32_t                                      s_caps, s_videoMemory;
std::wstring                                  s_name;
// Each row holds width, height, colour bits and refresh rate, in that order, and needs all four.
std::vector<std::vector<uint32_t>>            s_modes;
DdiRec::Frame                                  s_frame;
void*                                         s_window;
std::function<void(const DdiRec::Record&)>    s_hook;

int Result(uint32_t code) {
  auto it = s_results.find(code);
  return it == s_results.end() ? DDI_OK : it->second;
}

int Dispatch(void* param, const uint8_t* rec, uint32_t bytes) {
  uint32_t deviceId = *static_cast<uint32_t*>(param);
  // The words are copied once, into storage kept from earlier records: a
  // draw batch of thousands of draws is one record.
  std::vector<uint32_t> words;
  size_t                fit = s_spare.size();
  // Picks the smallest store that is large enough; fit equal to the size means none yet. For 1500
  // words and capacities 4096, 1024 and 2048 it takes 4096 first, then 2048.
  for (size_t i = 0; i < s_spare.size(); ++i)
    if (s_spare[i].capacity() >= bytes / 4 && (fit == s_spare.size() || s_spare[i].capacity() < s_spare[fit].capacity()))
      fit = i;
  if (fit < s_spare.size()) {
    words = std::move(s_spare[fit]);
    s_spare.erase(s_spare.begin() + (std::ptrdiff_t)fit);
  }
  words.resize(bytes / 4);
  memcpy(words.data(), rec, bytes);
  const uint32_t code = DdiRead<DdiCmdHeader>(rec).code;
  s_records.push_back({deviceId, code, std::move(words)});
  // Runs before the record is answered, so a result the hook sets for this code already applies to
  // this record.
  if (s_hook)
    s_hook(s_records.back());
  switch (code) {
    case DDI_CMD_CREATE:
      s_callbacks[deviceId] = DdiPtr<const DdiCallbacks>(DdiRead<DdiCmdCreate>(rec).callbacks);
      break;
    case DDI_CMD_DESTROY:
      s_callbacks.erase(deviceId);
      if (s_callbacks.empty())
        DdiOwnerRelease();
      break;
    case DDI_CMD_ADAPTER_INFO: {
      DdiCmdAdapterInfo c = DdiRead<DdiCmdAdapterInfo>(rec);
      // A preset failure leaves the caller's outputs unwritten.
      if (Result(code) != DDI_OK)
        break;
      if (c.adapter)
        return DDI_NO_DEVICE;
      if (c.outCaps)
        *DdiPtr<uint32_t>(c.outCaps) = s_caps;
      if (c.outVideoMemory)
        *DdiPtr<uint32_t>(c.outVideoMemory) = s_videoMemory;
      if (c.outName && c.nameChars) {
        wchar_t* out = DdiPtr<wchar_t>(c.outName);
        // nameChars includes the terminator: with nameChars 4, "abcdef" is returned as "abc". The
        // test for zero above keeps the subtraction from wrapping.
        size_t   n   = s_name.size() < c.nameChars - 1 ? s_name.size() : c.nameChars - 1;
        memcpy(out, s_name.data(), n * sizeof(wchar_t));
        out[n] = 0;
      }
      break;
    }
    case DDI_CMD_ENUM_MODE: {
      DdiCmdEnumMode c = DdiRead<DdiCmdEnumMode>(rec);
      if (c.adapter)
        return DDI_NO_DEVICE;
      // Lets a caller count modes: with two set, indexes 0 and 1 succeed and 2 ends the
      // enumeration.
      if (c.index >= s_modes.size())
        return DDI_BAD_MODE_INDEX;
      *DdiPtr<uint32_t>(c.outWidth)       = s_modes[c.index][0];
      *DdiPtr<uint32_t>(c.outHeight)      = s_modes[c.index][1];
      *DdiPtr<uint32_t>(c.outColorBits)   = s_modes[c.index][2];
      *DdiPtr<uint32_t>(c.outRefreshRate) = s_modes[c.index][3];
      break;
    }
    case DDI_CMD_GET_WINDOW:
      *DdiPtr<void*>(DdiRead<DdiCmdGetWindow>(rec).outWindow) = s_window;
      break;
    case DDI_CMD_READ_FRAME: {
      DdiCmdReadFrame c = DdiRead<DdiCmdReadFrame>(rec);
      uint32_t        dest[2] = {c.width, c.height}, source[2] = {s_frame.width, s_frame.height};
      // The reader is called before Dispatch returns. With no frame set it gets null bits and a
      // pitch of 0.
      reinterpret_cast<DdiReadFrameProc>(c.proc)(DdiPtr<void>(c.user), c.format, dest,
                                                 s_frame.bits ? s_frame.pitch : 0, s_frame.format, source,
                                                 s_frame.bits);
      break;
    }
  }
  return Result(code);
}

}  // namespace

int DdiSubmit(uint32_t deviceId, uint32_t byteCount, const void* records) {
  DdiOwnerCheck();
  int result = DdiWalk(records, byteCount, Dispatch, &deviceId);
  // Added after the walk, when the result is known, so a hook does not yet find the current
  // submission in the list.
  s_submissions.push_back({deviceId, byteCount, result});
  // Covers submissions made while no device exists, such as adapter queries.
  if (s_callbacks.empty())
    DdiOwnerRelease();
  return result;
}

namespace DdiRec {

std::vector<Record>& Records() { return s_records; }
std::vector<uint32_t> Codes() {
  std::vector<uint32_t> codes;
  for (const Record& r : s_records)
    codes.push_back(r.code);
  return codes;
}
std::vector<Submission>& Submissions() { return s_submissions; }
// Stores of at least 1024 words are moved out before the records are destroyed; smaller ones are
// freed with them.
void                     Clear() {
  // The largest word stores are kept for the next records.
  for (Record& r : s_records)
    if (r.words.capacity() >= 1024)
      s_spare.push_back(std::move(r.words));
  s_records.clear();
  s_submissions.clear();
}
// Device callbacks stay registered, as they follow the CREATE and DESTROY records and not the
// test's settings.
void Reset() {
  Clear();
  s_results.clear();
  s_caps = s_videoMemory = 0;
  s_name.clear();
  s_modes.clear();
  s_frame  = DdiRec::Frame{};
  s_window = nullptr;
  s_hook   = nullptr;
}
void SetHook(std::function<void(const Record&)> hook) { s_hook = std::move(hook); }
// Stays in force for later records of this code until it is replaced or Reset.
void SetResult(uint32_t code, int result) { s_results[code] = result; }
void SetAdapter(uint32_t caps, uint32_t videoMemory, const wchar_t* name) {
  s_caps        = caps;
  s_videoMemory = videoMemory;
  s_name        = name ? name : L"";
}
void SetModes(std::vector<std::vector<uint32_t>> modes) { s_modes = std::move(modes); }
void SetFrame(const Frame& frame) { s_frame = frame; }
void SetWindow(void* window) { s_window = window; }
// Null for a device that was not created or is already destroyed.
const DdiCallbacks* Callbacks(uint32_t deviceId) {
  auto it = s_callbacks.find(deviceId);
  return it == s_callbacks.end() ? nullptr : it->second;
}

}  // namespace DdiRec
