/*
 * Stands in for the client, download and error box functions that the dialogs call, and records
 * those calls in one shared State. Dialogs opened by the fixture sit under ParentProc, which adds
 * their notifications to the same State. A test sets the inputs there, such as the email or
 * account names, drives the dialog with the fixture's helpers and then reads the records back.
 * Reset must run between tests, since the State outlives each of them.
 */
#include "ov/ui/account/testing/followup_doubles.h"

#include <algorithm>

#include "engine/controls/controls.h"
#include "ov/download/dnapi.h"
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/dialog/uidlg.h"
#include "ov/ui/game/game.h"
#include "ov/ui/ui.h"
#include "ov/ui/uierror.h"

namespace FollowupDoubles {
namespace {
State s_state;
}
State& Get() { return s_state; }
// Assigning a fresh State drops the records and also the inputs a test has set, so those must be
// set after the reset.
void   Reset() { s_state = State{}; }
// Cuts each unit down to one char, which keeps ASCII intact but not other text. A null pointer
// gives an empty string.
std::string Narrow(const wchar_t* text) {
  std::string s;
  for (; text && *text; ++text)
    s += (char)*text;
  return s;
}
}  // namespace FollowupDoubles

using FollowupDoubles::Get;
using FollowupDoubles::Narrow;

namespace {
int PlainProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }

int ParentProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
    // The text starts empty because data is read as a string just for notifications 6 and 7 from
    // child codes of 100 and up; elsewhere it may point to something else.
    FollowupDoubles::Note note = {n->childCode, n->notifyId, n->value, L""};
    // The choice and the matrix answer carry texts.
    if ((n->notifyId == 6 || n->notifyId == 7) && n->data && n->childCode >= 100)
      note.text = static_cast<const wchar_t*>(n->data);
    Get().notes.push_back(note);
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
}  // namespace

// The game-server client.
void GcApiCancel(uint32_t kind) { Get().calls.push_back("cancel " + std::to_string(kind)); }
void GcApiRequestValidation() { Get().calls.push_back("resend"); }
void GcApiChangeEmail(const wchar_t* next, const wchar_t* password) {
  Get().calls.push_back("change " + Narrow(next) + " " + Narrow(password));
}
// Copies at most chars - 1 units and then terminates, so chars must be at least 1. A 10-unit email
// with chars = 8 yields 7 units and the 0 in out[7].
void GcApiGetEmail(wchar_t* out, uint32_t chars) {
  size_t n = std::min<size_t>(Get().email.size(), chars - 1);
  std::copy(Get().email.begin(), Get().email.begin() + (long)n, out);
  out[n] = 0;
}
uint32_t GcApiGetGameAccountCount() { return (uint32_t)Get().accounts.size(); }
// An index past the end gives null rather than an empty name.
const wchar_t* GcApiGetGameAccountName(uint32_t i) {
  return i < Get().accounts.size() ? Get().accounts[i].c_str() : nullptr;
}
// The first argument is a pointer to wide text passed as an integer, the second a plain number.
void GcApiLoginSecondaryAuth(uintptr_t a, uintptr_t b) {
  Get().calls.push_back("secondary " + Narrow(reinterpret_cast<const wchar_t*>(a)) + " " + std::to_string(b));
}
// Records one entry per file id, so a request for two files shows up as two calls with the same
// flags.
uint32_t DownloadRequestFiles(uint32_t count, const uint32_t* ids, uint32_t flags) {
  for (uint32_t i = 0; i < count; ++i)
    Get().calls.push_back("download " + std::to_string(ids[i]) + " " + std::to_string(flags));
  return 0;
}
void UiOpenUrlById(uint32_t urlId) { Get().urls.push_back(urlId); }

// Boxes: plain frames under the code asked for, replacing one there.
FrameId UiErrorCreateBox(FrameId parent, int32_t code, uint32_t kind, const void*, uint32_t) {
  Get().errorBoxes.push_back(kind);
  if (FrameId old = FrameGetChild(parent, code))
    FrameDestroy(old);
  return FrameCreate(parent, 0, code, PlainProc, 0, nullptr);
}
FrameId UiErrorCreateText(FrameId parent, int32_t code, const wchar_t*, bool, bool) {
  // The value carries no meaning; the vector's size is the number of texts created.
  Get().errorTexts.push_back(1);
  if (FrameId old = FrameGetChild(parent, code))
    FrameDestroy(old);
  return FrameCreate(parent, 0, code, PlainProc, 0, nullptr);
}
int DlgNetCancelProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }

// The game view's item highlight keeps its state as user data; names
// compare as the merchants' page does.
int GmCtlSelectionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == GM_SELECTION_MSG_SET) {
    // The data pointer is itself the value, not the address of one, and is cut to 32 bits.
    FrameSetUserData(hdr->frameId, (uint32_t)(uintptr_t)data);
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
// Compares just the length of the shorter name, so "Ann" and "Anna" count as equal and an empty
// name equals any other. The buffers start zeroed, so a frame that doesn't answer reads as an
// empty name.
int VnAcctNameCompare(FrameId a, FrameId b) {
  wchar_t x[64] = {}, y[64] = {};
  FrameSendMessage(a, 72, nullptr, x);
  FrameSendMessage(b, 72, nullptr, y);
  size_t n = std::min(wcslen(x), wcslen(y));
  return wcsncmp(x, y, n);
}

// The dialog gets child code 100, which NotesOf filters on and which lets ParentProc keep its
// texts. The layout pass runs before returning, so tests start with a dialog that has been laid
// out.
FrameId FollowupTest::Open(FrameProc proc, uintptr_t param) {
  parent = FrameCreate(0, FRAME_STYLE_FILL_PARENT, 1, ParentProc, 0, nullptr);
  FrameId dialog = FrameCreate(parent, FRAME_STYLE_FILL_PARENT, 100, proc, param, nullptr);
  FrameLayoutPass();
  return dialog;
}
void FollowupTest::Click(FrameId button) { FrameNotify(button, CTL_BTN_NOTIFY_CLICK, 0, nullptr); }
std::vector<FollowupDoubles::Note> FollowupTest::NotesOf(uint32_t id) {
  std::vector<FollowupDoubles::Note> out;
  for (auto& n : D().notes)
    if (n.notifyId == id && n.childCode == 100)
      out.push_back(n);
  return out;
}
bool FollowupTest::Called(const std::string& call) {
  return std::find(D().calls.begin(), D().calls.end(), call) != D().calls.end();
}
void FollowupTest::App(uint32_t code, const void* data, uint32_t bytes) {
  // The event function takes the byte count before the data, the reverse of this helper's
  // parameters.
  FrameOnAppEvent(code, 0, bytes, data);
}
void FollowupTest::SetText(FrameId edit, const wchar_t* text) {
  FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)text, nullptr);
}
std::wstring FollowupTest::Text(FrameId edit) {
  wchar_t buffer[128] = {};
  // The buffer's capacity travels as a number in the data pointer, and the text comes back through
  // the result pointer; 128 must match the array above.
  FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)128, buffer);
  return buffer;
}
