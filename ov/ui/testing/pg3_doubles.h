#pragma once
// Recording doubles of the services the pregame screen uses from modules
// built elsewhere: models, post-processing, sound, composites, the
// character model view, summaries and lights.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ov/ui/char/charsummary.h"

namespace Pg3Doubles {

struct State {
  bool                    modelsNone = false;  // ModelCreate and CharModelViewCreate answer none
  std::vector<uint32_t>   missingFiles;        // files FileExists-style checks report absent (composite files)
  float                   height = 0, heights[2] = {0, 0};  // every model view's heights
  uint32_t                liveViews = 0, liveModels = 0;
  std::map<uint32_t, uint32_t> kinds;  // composite kinds; item composites from 14
};
State&                    Get();
std::vector<std::string>& Calls();
void                      Reset();
size_t                    Count(const char* prefix);
// The serial of a model view handle (1 for the first made).
uint32_t                  ViewSerial(void* view);
// A text's units in hex, as the doubles record names.
std::string               Units(const wchar_t* text);
// A summary encoded the way the summary double decodes it.
uint32_t                  EncodeSummary(const CharSummary& summary, uint8_t out[64]);

}  // namespace Pg3Doubles
