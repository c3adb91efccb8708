/*
 * Serves the game-server, error-box and name-creator calls from the one State behind S(). A test
 * fills in the answers, drives the panel or dialogs and then reads the logged requests; Reset
 * replaces the whole State, so answers and logs go together. Requests are only logged: a rename
 * leaves the character map and renamesUsed as they were, and the used count rises through
 * GcApiAddRenameUsed.
 */
#include "ov/ui/testing/charpanel_doubles.h"

#include <cstring>

#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcchar.h"
#include "ov/ui/ui.h"
#include "ov/ui/uinamecreator.h"
#include "ov/ui/uierror.h"

namespace CharPanelDoubles {
namespace {
State s_state;
}
State& S() { return s_state; }
void   Reset() { s_state = State{}; }
}  // namespace CharPanelDoubles

using CharPanelDoubles::S;

namespace {
int PlainProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }

// Keeps one child per code: an existing child with that code is destroyed before the new frame
// takes its place. The log keeps both entries.
FrameId Box(FrameId parent, int32_t code, uint32_t kind, uint32_t result) {
  S().boxes.push_back({code, kind, result});
  if (FrameId old = FrameGetChild(parent, code))
    FrameDestroy(old);
  return FrameCreate(parent, 0, code, PlainProc, 0, nullptr);
}
}  // namespace

void GcApiGetCharacterInfo(const wchar_t* name, CharacterInfo* out) {
  memset(out, 0, sizeof(*out));
  // A null name is looked up as the empty name. A name not in the map leaves the record all zero.
  auto it = S().characters.find(name ? name : L"");
  if (it != S().characters.end())
    *out = it->second;
}
uint32_t GcApiGetAccountFeatureCount(uint16_t feature) { return feature == 89 ? S().renamesBought : 0; }
uint32_t GcApiGetRenamesUsed() { return S().renamesUsed; }
void     GcApiAddRenameUsed() { ++S().renamesUsed; }
void     GcApiCancel(uint32_t kind) { S().cancelled.push_back(kind); }
void     GcApiRenameCharacter(const wchar_t* oldName, const wchar_t* newName) {
  S().renames.push_back({false, oldName, newName});
}
void GcApiPaidRenameCharacter(const wchar_t* oldName, const wchar_t* newName) {
  S().renames.push_back({true, oldName, newName});
}

FrameId UiErrorCreateBox(FrameId parent, int32_t code, uint32_t kind, const void* record, uint32_t bytes) {
  uint32_t result = 0;
  // The result word is the record's first four bytes; a null or shorter record counts as result 0.
  if (record && bytes >= 4)
    memcpy(&result, record, 4);
  return Box(parent, code, kind, result);
}
FrameId UiErrorCreateForCode(FrameId parent, int32_t code, uint32_t result) { return Box(parent, code, 0, result); }

// The name creator: its text and validity are the test's.
int UiNameCreatorProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case UI_NAME_MSG_GET_TEXT: {
      const size_t capacity = (uintptr_t)data;
      wchar_t*     out = static_cast<wchar_t*>(result);
      // Capacity counts the terminator and must be at least 1: with capacity 4, "abcdef" is cut to
      // "abc" and out[3] gets the zero.
      size_t       n = S().creatorText.size() < capacity - 1 ? S().creatorText.size() : capacity - 1;
      memcpy(out, S().creatorText.c_str(), n * sizeof(wchar_t));
      out[n] = 0;
      return 1;
    }
    case UI_NAME_MSG_GET_LENGTH:
      *static_cast<uint32_t*>(result) = (uint32_t)S().creatorText.size();
      return 1;
    case UI_NAME_MSG_IS_VALID:
      *static_cast<uint32_t*>(result) = S().creatorValid ? 1 : 0;
      return 1;
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}
