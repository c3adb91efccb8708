#pragma once
// Doubles of what character select's info panel and dialogs call outside
// themselves: the game-server client's character records, rename requests
// and paid-rename counts, the error boxes and the name creator; what they
// were asked, and settable answers.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "ov/net/cli/gcsession.h"

namespace CharPanelDoubles {

struct Rename {
  bool         paid = false;
  std::wstring oldName, newName;
};
// A box made through the error functions: the request kind (0 for a box of
// a code), the code (the record's result word for a request's box).
struct Box {
  int32_t  childCode = 0;
  uint32_t kind = 0;
  uint32_t code = 0;
};
struct State {
  std::map<std::wstring, CharacterInfo> characters;  // GcApiGetCharacterInfo by name
  uint32_t                              renamesBought = 0;  // account feature 89
  uint32_t                              renamesUsed = 0;
  std::vector<Rename>                   renames;
  std::vector<uint32_t>                 cancelled;  // GcApiCancel's kinds
  std::vector<Box>                      boxes;
  // The name creator's text and the validity of its last check.
  std::wstring                          creatorText;
  bool                                  creatorValid = false;
};
State& S();
void   Reset();

}  // namespace CharPanelDoubles
