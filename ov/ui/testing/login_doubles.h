#pragma once
// Doubles of what the login screen calls outside itself: the game-server
// client's login calls, the error boxes, the follow-up dialogs and the
// platform's answers; what they were asked, and settable answers.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/frame/frame.h"

namespace LoginDoubles {

struct Call {
  std::string    what;  // "login", "logout", "cancel", "eula", "matrix", "choose", "friends", "netdiag"
  std::wstring   text, text2, text3;
  uint32_t       value = 0;
};
// A box made through the error functions: its parent, code, kind (0 for
// texts) and the record's result word or the coded text.
struct Box {
  FrameId      parent = 0;
  int32_t      code = 0;
  uint32_t     kind = 0;
  uint32_t     result = 0;
  std::wstring coded;
  FrameId      frame = 0;
};
// A follow-up dialog the login frame created.
struct Dialog {
  std::string name;
  uintptr_t   param = 0;
  FrameId     frame = 0;
};

struct State {
  // Answers.
  uint32_t     authStatus = 0;  // GcApiGetMotd: 0 known, GC_PENDING pending, else no connection
  uint32_t     authTerritory = 0;
  int32_t      homeTerritory = -1;
  uint32_t     gameAccounts = 0;
  int32_t      userCountry = -1;
  uint32_t     userLanguage = 0;
  int32_t      installTerritory = 0;
  uint32_t     textLanguage = 0;
  std::wstring optionEmail, optionCharacter;
  std::wstring prefStrings[3];
  std::wstring email;
  // Records.
  std::vector<Call>   calls;
  std::vector<Box>    boxes;
  std::vector<Dialog> dialogs;
};
State& S();
void   Reset();
// Calls of one kind, in order.
std::vector<Call> Calls(const char* what);

}  // namespace LoginDoubles
