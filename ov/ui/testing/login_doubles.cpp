// The login screen's doubles (login_doubles.h).
#include "ov/ui/testing/login_doubles.h"

#include "base/os/install.h"
#include "base/os/sysinfo.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/sound/snd.h"
#include "engine/text/text.h"
#include "ov/friend/friendcli.h"
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcsession.h"
#include "ov/param/param.h"
#include "ov/pref/pref.h"
#include "ov/ui/account/account.h"
#include "ov/ui/ui.h"
#include "ov/ui/uierror.h"
#include "ov/ui/uilang.h"

namespace LoginDoubles {

// The State is built on first use and lives until the program ends. Reset assigns a new one over
// it, so references from S() stay valid, but pointers into its strings and lists do not.
State& S() {
  static State s;
  return s;
}
void Reset() { S() = State(); }
std::vector<Call> Calls(const char* what) {
  std::vector<Call> out;
  for (const Call& c : S().calls)
    if (c.what == what)
      out.push_back(c);
  return out;
}

namespace {
std::wstring Text(const wchar_t* t) { return t ? std::wstring(t) : std::wstring(L"(null)"); }
// Logs one request. A null first or second text is stored as empty, while a null third text
// becomes "(null)". A call without texts, such as "logout", therefore still carries "(null)" in
// text3.
void Record(const char* what, const wchar_t* a = nullptr, const wchar_t* b = nullptr, const wchar_t* c = nullptr,
            uint32_t value = 0) {
  Call call;
  call.what = what;
  if (a)
    call.text = a;
  if (b)
    call.text2 = b;
  call.text3 = Text(c);
  call.value = value;
  S().calls.push_back(call);
}
// Answers the base query with 1 and class init and shutdown with 0 on its own; the remaining
// messages go to the next procedure.
int BoxProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_QUERY_BASE || hdr->msgId == FRAME_MSG_CLASS_INIT ||
      hdr->msgId == FRAME_MSG_CLASS_SHUTDOWN)
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  return FrameCallNextProc(hdr, data, result);
}
// Replaces a child that already has this code, then logs the new box with its frame. The earlier
// entry stays in the list, but its frame id then names a destroyed frame.
FrameId AddBox(FrameId parent, int32_t code, uint32_t kind, uint32_t result, const wchar_t* coded) {
  if (FrameId old = FrameGetChild(parent, code))
    FrameDestroy(old);
  FrameId frame = FrameCreate(parent, 0, code, BoxProc, 0, nullptr);
  S().boxes.push_back(Box{parent, code, kind, result, coded ? coded : L"", frame});
  return frame;
}
// Takes the first four bytes as a little-endian word, so 02 01 00 00 gives 258; a null or shorter
// record gives 0.
uint32_t ResultOf(const void* record, uint32_t bytes) {
  const uint8_t* b = static_cast<const uint8_t*>(record);
  return record && bytes >= 4 ? (uint32_t)(b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24) : 0;
}
// A frame procedure has no argument for a dialog's name, so the name is a template argument and
// each dialog gets a procedure of its own. Creation is noted only when hdr->param is set, with the
// create parameter kept as a raw number.
template <const char* Name>
int DialogProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CREATE && hdr->param)
    S().dialogs.push_back(Dialog{Name, static_cast<FrameCreateRecord*>(data)->createParam, hdr->frameId});
  if (hdr->msgId == FRAME_MSG_QUERY_BASE || hdr->msgId == FRAME_MSG_CLASS_INIT ||
      hdr->msgId == FRAME_MSG_CLASS_SHUTDOWN)
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  return FrameCallNextProc(hdr, data, result);
}
// Named arrays are needed because a string literal can't be a template argument.
constexpr char kEula[] = "eula", kMatrix[] = "matrix", kRename[] = "rename", kValidation[] = "validation",
               kChoose[] = "choose", kSecondary[] = "secondary";
}  // namespace

}  // namespace LoginDoubles

using namespace LoginDoubles;

int EulaDlgProc(const FrameMsgHdr* h, void* d, void* r) { return DialogProc<kEula>(h, d, r); }
int MatrixCardDlgProc(const FrameMsgHdr* h, void* d, void* r) { return DialogProc<kMatrix>(h, d, r); }
// The email change dialog is logged under the name "rename".
int EmailChangeProc(const FrameMsgHdr* h, void* d, void* r) { return DialogProc<kRename>(h, d, r); }
int EmailValidationDlgProc(const FrameMsgHdr* h, void* d, void* r) { return DialogProc<kValidation>(h, d, r); }
int GameAccountChooseProc(const FrameMsgHdr* h, void* d, void* r) { return DialogProc<kChoose>(h, d, r); }
int GameAccountSecondaryAuthProc(const FrameMsgHdr* h, void* d, void* r) { return DialogProc<kSecondary>(h, d, r); }

void GcApiLogin(const wchar_t* account, const wchar_t* password, const wchar_t* character) {
  // The log holds the account in text, the password in text2 and the character in text3, where a
  // login without a character shows as "(null)".
  Record("login", account, password, character);
}
void     GcApiLogout() { Record("logout"); }
void     GcApiCancel(uint32_t kind) { Record("cancel", nullptr, nullptr, nullptr, kind); }
void     GcApiSendLoginChoice(uint8_t choice) { Record("eula", nullptr, nullptr, nullptr, choice); }
void     GcApiSubmitLoginCode(const wchar_t* code) { Record("matrix", code); }
void     GcApiChooseGameAccount(const wchar_t* name) { Record("choose", name); }
// The count goes out twice, in out[0] and as the return value; out[1] is always 0.
uint32_t GcApiGetGameAccountList(uint32_t out[2]) {
  out[0] = S().gameAccounts;
  out[1] = 0;
  return S().gameAccounts;
}
uint32_t GcApiGetMotd(uint32_t* value) {
  *value = S().authStatus == 0 ? S().authTerritory : GC_PENDING;
  return S().authStatus;
}
uint32_t GcApiGetHomeTerritory() { return (uint32_t)S().homeTerritory; }
void     GcApiGetEmail(wchar_t* out, uint32_t chars) { StrCopy(out, S().email.c_str(), chars); }
// Gives a zero record whatever the name.
void     GcApiGetCharacterInfo(const wchar_t*, CharacterInfo* out) { *out = {}; }
void     FriendClear() { Record("friends"); }
void     SndStopAll(uint32_t fadeMs) { Record("sound", nullptr, nullptr, nullptr, fadeMs); }
uintptr_t UiPlaySound(const wchar_t* name, bool) {
  Record("play", name);
  return 0;
}

int      OsGetUserCountry() { return S().userCountry; }
unsigned OsGetUserLanguage() { return S().userLanguage; }
int      InGetTerritory() { return S().installTerritory; }
void     InGetUserDataPath(wchar_t* path, unsigned chars) { StrCopy(path, L"C:\\Users\\P\\Orvanta", chars); }
uint32_t UiLanguageGet(uint32_t) { return S().textLanguage; }

// Only the email and character options have settable values; other ids read as empty, never null.
const wchar_t* ParamGetString(uint32_t id) {
  if (id == PARAM_STRING_EMAIL)
    return S().optionEmail.c_str();
  if (id == PARAM_STRING_CHARACTER)
    return S().optionCharacter.c_str();
  return L"";
}
// Covers preferences 0 to 2, the size of prefStrings. Higher ids read as empty and writes to them
// are dropped; a null text is stored as empty.
const wchar_t* PrefGetString(uint32_t pref) { return pref < 3 ? S().prefStrings[pref].c_str() : L""; }
void           PrefSetString(uint32_t pref, const wchar_t* text) {
  if (pref < 3)
    S().prefStrings[pref] = text ? text : L"";
}

FrameId UiErrorCreateText(FrameId parent, int32_t code, const wchar_t* coded, bool, bool) {
  // Text boxes have kind 0 and result 0; the two flags are not recorded.
  return AddBox(parent, code, 0, 0, coded);
}
FrameId UiErrorCreateBox(FrameId parent, int32_t code, uint32_t kind, const void* record, uint32_t bytes) {
  return AddBox(parent, code, kind, ResultOf(record, bytes), nullptr);
}
FrameId UiErrorCreateForCode(FrameId parent, int32_t code, uint32_t result) {
  // Kind 0xFFFFFFFF marks a box made from a bare code, which keeps it apart from the text boxes'
  // kind 0.
  return AddBox(parent, code, 0xFFFFFFFF, result, nullptr);
}
