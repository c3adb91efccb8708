#pragma once
// Doubles of the services the option pages reach beyond the frame system
// and the preferences: the map, post-processing, the agent view's shadows,
// the game camera, sound, languages, the home territory, the graphics
// device's modes and validation, error boxes and the alert. Each call is
// logged in order ("map 2 3", "shadow 4", ...).
#include <cstdint>
#include <string>
#include <vector>

namespace DlgOptDoubles {

struct DisplayMode {
  uint32_t width, height, bits, rate;
};

struct State {
  std::vector<std::string> log;
  // Map preferences 1..3, post-processing, shadows.
  uint32_t mapPref[4] = {0, 0, 0, 0};
  bool     postProcess = false;
  uint32_t shadow = 0;
  // Sound.
  float    volume[5] = {0.8f, 0.8f, 0.8f, 0.8f, 0.8f};
  float    master = 1;
  uint32_t quality = 2;
  bool     stereo = false, hardware3d = false, eax = false, globalFocus = false;
  uint32_t deviceKind = 2;
  bool     supportsEax = true, has3dChannels = true;
  uint32_t musicState = 0;
  // Languages: the primaries of text and speech, and those refused per use
  // (bit n: language n) with the reason given.
  uint32_t primary[2] = {0, 0};
  uint32_t refused[2] = {0, 0};
  uint32_t refuseReason = 1;
  uint32_t homeTerritory = 0;
  // The device: its mode, the adapter's display modes, whether validation
  // fails (each failing call counts down; -1 fails always).
  uint32_t                 mode = 2;
  uint32_t                 metrics[3][26] = {};
  std::vector<DisplayMode> modes;
  int32_t                  rejections = 0;
  uint32_t                 interfaceId = 2;
  uint32_t                 fpsOption = 0;
  uint32_t                 recommended[6] = {0, 1, 2, 3, 3, 0};
  uint32_t                 alerts = 0;
  std::vector<std::wstring> errors;  // coded texts of the error boxes
};
State& S();
void   Reset();
// The log lines since the last call, which clears them.
std::vector<std::string> TakeLog();

}  // namespace DlgOptDoubles
