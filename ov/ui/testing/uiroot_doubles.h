#pragma once
// Doubles of the services that the root and game root frames call: each
// records its call as a line, and answers from the state below. The absent
// screens are frames whose procedure records the control messages sent to
// them.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/frame/frame.h"

namespace UiDoubles {

std::vector<std::string>& Calls();
// Calls whose line starts with the prefix.
size_t Count(const char* prefix);
bool   Called(const char* prefix);

struct State {
  // Mission client.
  bool         travelsWithParty = false;
  bool         observer = false;
  bool         allowsBuildChange = false;
  bool         gameMaster = false;
  bool         travelling = false;
  bool         reconnectMatches = false;
  bool         reconnectOk = false;
  uint32_t     map = 1;
  uint32_t     missionId = 877;
  uint32_t     localMissionId = 877;
  uint32_t     missionKind = 0;
  uint32_t     districtLanguage = 0;
  int32_t      districtTerritory = 0;
  std::wstring email;
  // The last line handed to the chat log.
  std::wstring chatLine;
  // Answers of the character-creation window to 0x10000167 and 0x10000168.
  uint32_t     createCancelled = 0;
  uint32_t     createCommitting = 0;
  // Answer of the pregame screen to its state query; -1: no answer.
  int32_t      pregameState = -1;
  // Summary decoding.
  bool         summaryDecodes = true;
  bool         summaryHasKey = false;
  uint32_t     summaryMission = 0;
  uint32_t     summaryKey[4] = {};
  bool         summaryChanged = true;
  // Composite summary.
  bool         hasComposite = false;
  uint32_t     appearance = 0;
  uint32_t     profession = 1;
  uint32_t     itemCount = 0;
  uint32_t     itemId = 1;
  // Default destination.
  int32_t      defaultTerritory = 2;
  int32_t      defaultLanguage = 3;
  bool         canPlay = true;
  // Account.
  uint32_t     homeTerritory = 0;
  uint32_t     accountType = 0;
  bool         languageAllowed = true;
  uint32_t     languageReason = 0;
  bool         resetMap = false;
  bool         mapOpens = true;
  bool         mapCreated = false;
  // Device.
  uint32_t     deviceMode = 2;
  // Preferences.
  std::map<uint32_t, uint32_t> flags, values;
  std::map<uint32_t, int32_t>  enums;
  // The check box of the web-link dialog.
  uint32_t     checkBox = 0;
  // Start-up could not load the screen's form.
  bool         formsMissing = false;
};
State& Get();
void   Reset();

// The procedure of every absent screen and dialog: records
// "<name> <frame> msg <id>" for control messages.
int ScreenProc(const FrameMsgHdr* hdr, void* data, void* result);
// A frame that answers the character-creation questions as a creation
// window would.
int AnswersProc(const FrameMsgHdr* hdr, void* data, void* result);

}  // namespace UiDoubles
