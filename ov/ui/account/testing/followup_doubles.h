#pragma once
// Doubles for the login follow-up dialogs' tests: the game-server client's
// calls they make, the download request, the error boxes, the network-wait
// dialog and the game view's list helpers, recorded; and a fixture with a
// parent frame that keeps its children's notifications.
#include <string>
#include <vector>

#include "ov/ui/testing/uiframetest.h"

namespace FollowupDoubles {
struct Note {
  int32_t      childCode;
  uint32_t     notifyId;
  uint32_t     value;
  std::wstring text;  // data as a text, for the notifications that carry one
};
struct State {
  std::vector<std::string>  calls;        // "cancel 3", "resend", "change a b", "secondary c 1", "download 144741 16"
  std::vector<std::wstring> accounts;     // what GcApiGetGameAccountName offers
  std::wstring              email;        // GcApiGetEmail
  std::vector<uint32_t>     errorBoxes;   // kinds
  std::vector<uint32_t>     errorTexts;   // count of error texts created
  std::vector<uint32_t>     urls;         // opened URL ids
  std::vector<Note>         notes;
  uint32_t                  accountType = 0;  // GcApiGetAccountType
};
State& Get();
void   Reset();
std::string Narrow(const wchar_t* text);
}  // namespace FollowupDoubles

class FollowupTest : public UiFrameTest {
 protected:
  FollowupTest() : UiFrameTest(L"ov_uiaccount_dlg_test.dat") {}
  void ResetDoubles() override { FollowupDoubles::Reset(); }
  // The dialog under a parent that records its notifications, laid out.
  FrameId Open(FrameProc proc, uintptr_t param);
  static FollowupDoubles::State& D() { return FollowupDoubles::Get(); }
  static void Click(FrameId button);
  static std::vector<FollowupDoubles::Note> NotesOf(uint32_t id);
  static bool Called(const std::string& call);
  static void App(uint32_t code, const void* data, uint32_t bytes);
  static void SetText(FrameId edit, const wchar_t* text);
  static std::wstring Text(FrameId edit);
  FrameId parent = 0;
};
