// The account wizards under random entries, clicks and result records of
// any length and content from the authentication server. Nothing may be
// sent with an empty or unchecked value, and a record that arrives while no
// request waits changes nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/controls/controls.h"
#include "engine/frame/frameint.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/account/account.h"
#include "ov/ui/account/accountedit.h"
#include "ov/ui/account/testing/followup_doubles.h"
#include "ov/ui/controls/uictlfuzz.h"

namespace {

const uint32_t kRecords[] = {GC_RECORD_CREATE_ACCOUNT, GC_RECORD_CHANGE_EMAIL, GC_RECORD_RESET_PASSWORD,
                             GC_RECORD_CHANGE_PASSWORD};
const wchar_t* const kTexts[] = {L"", L"a", L"me@realm.example", L"Me@Realm.Example", L"seven77", L"six666",
                                 L"x@y", L"@.", L"a@b.cd"};

// Every request names a checked address and a password that is not empty.
void CheckCalls() {
  for (const std::string& call : FollowupDoubles::Get().calls) {
    if (call.rfind("create ", 0) == 0 || call.rfind("reset ", 0) == 0) {
      size_t at = call.find(' ') + 1;
      std::string email = call.substr(at, call.find(' ', at) - at);
      std::wstring wide(email.begin(), email.end());
      if (!EmailIsValid(wide.c_str()))
        __builtin_trap();
      if (call[0] == 'c' && call.size() < at + email.size() + 1 + ACCOUNT_PASSWORD_MIN)
        __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FollowupDoubles::Reset();
  FrameId root = UiCtlFuzzRoot();
  size_t  at = 0;
  auto    byte = [&]() -> uint32_t { return at < size ? data[at++] : 0; };
  const uint32_t first = byte();
  FrameId wizard = first & 1 ? FrameCreate(root, first & 2 ? (uint32_t)ACCOUNT_EDIT_STYLE_RESET : 0u, 1, AccountManageProc, 0,
                                           nullptr)
                             : FrameCreate(root, 0, 1, AccountCreateProc, 0, nullptr);
  FollowupDoubles::Get().accountType = byte();
  while (at < size && FrameGetChild(root, 1) == wizard) {
    const uint32_t op = byte() % 5;
    const int32_t  child = (int32_t)(byte() % 36);
    FrameId        target = FrameGetChild(wizard, child);
    if (op == 0 && target) {
      // Type into one of the page's boxes.
      FrameId edit = FrameGetChild(target, (int32_t)(byte() % 12));
      if (edit) {
        FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)kTexts[byte() % 9], nullptr);
        FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
      }
    } else if (op == 1 && target) {
      FrameNotify(target, 6 + byte() % 6, byte() % 2, nullptr);
    } else if (op == 2) {
      std::vector<uint8_t> record(byte() * 2);
      for (uint8_t& b : record)
        b = (uint8_t)(byte() % 4 == 0 ? byte() : 0);
      FrameOnAppEvent(kRecords[byte() % 4], 0, (uint32_t)record.size(), record.data());
    } else if (op == 3 && target && FrameIsEnabledRecursive(target)) {
      FrameNotify(target, CTL_BTN_NOTIFY_CLICK, 0, nullptr);
    } else if (op == 4) {
      uint32_t state = 0;
      FrameNotify(FrameGetChild(wizard, 1) ? FrameGetChild(wizard, 1) : wizard, 71, 0, &state);
    }
    CheckCalls();
  }
  if (FrameGetChild(root, 1) == wizard)
    FrameDestroy(wizard);
  IFrame::ReleaseFreedIds();
  TextFreeScratch();
  return 0;
}
