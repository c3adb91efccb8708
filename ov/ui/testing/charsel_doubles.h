#pragma once
// Doubles for the character select screen's test: the game-server client's
// character list, account and requests, the preferences, the selector
// strip, the info panel, the delete and rename dialogs, the purchase
// banner, the error boxes and the model views; what they were asked, and
// settable answers.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "ov/net/cli/gcsession.h"

namespace CharSelDoubles {

struct Dialog {
  std::string  kind;  // "delete", "rename", "paid"
  std::wstring name;
  FrameId      frame = 0;
};

struct State {
  // Answers.
  std::vector<CharacterInfo>   records;
  std::wstring                 current;  // the session's current character
  std::map<uint16_t, uint32_t> features;
  uint32_t                     renamesUsed = 0;
  int32_t                      homeTerritory = 5;
  std::wstring                 slotOrder;
  int32_t                      sortMode = 0;
  uint32_t                     stripSelected = 0xFFFFFFFF;  // the strip's answer to message 73
  // Records: "delete NAME", "play NAME", "cancel KIND", "promotion", "sound", "url ID", "box CODE kind KIND
  // result R", "code CODE VALUE", "sort MODE", "order BYTES".
  std::vector<std::string>     calls;
  // The strip's messages: "add NAME", "add -", "clear", "select NAME", "select -", "remove NAME",
  // "rename OLD NEW".
  std::vector<std::string>     strip;
  FrameId                      stripFrame = 0;
  // The info panel: "create NAME", "show NAME".
  std::vector<std::string>     info;
  std::vector<Dialog>          dialogs;
  std::vector<uint32_t>        bannerFlags;
  uint32_t                     banners = 0, liveViews = 0;
};
State& S();
void   Reset();
// A record of the name: 'p' PvP, 'r' roleplaying, 'x' an undecodable summary.
CharacterInfo Record(const wchar_t* name, char kind = 'r', uint32_t pending = 0, uint32_t status = 0);
std::string   Narrow(const wchar_t* text, uint32_t max = 64);
// Calls of the strip, or the calls, that start with the prefix.
std::vector<std::string> Starting(const std::vector<std::string>& list, const char* prefix);

}  // namespace CharSelDoubles
