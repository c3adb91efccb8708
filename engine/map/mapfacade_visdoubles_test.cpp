// Recording doubles of the visibility grid: the facade's order tests see
// its calls; the grid itself is tested against its reference in ov_map_test.
#include <cstdarg>
#include <cstdio>

#include "engine/map/mapfacadetest.h"
#include "engine/map/mapvis.h"

namespace {
using FacadeDoubles::Get;
void Call(const char* format, ...) {
  char    text[200];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  Get().calls.push_back(text);
}
}  // namespace

// Visibility.
void MapVisReset() { Call("MapVisReset"); }
void MapVisShutdown() { Call("MapVisShutdown"); }
void MapVisUpdate(float, float, float, float height, bool* changed, bool* reflectionVisible) {
  Call("MapVisUpdate %g", height);
  *changed           = Get().visChanged != 0;
  *reflectionVisible = Get().visReflection != 0;
}
void            MapVisSetAllVisible() { Call("MapVisSetAllVisible"); }
void            MapVisRenderDebug() { Call("MapVisRenderDebug"); }
void            MapVisAddDebugBoxes(CArray<HGrModel>*) { Call("MapVisAddDebugBoxes"); }
void            MapVisAddDebugQuad(CArray<HGrModel>*) { Call("MapVisAddDebugQuad"); }
void            MapResetVisibility() { Call("MapResetVisibility"); }
const uint32_t* MapGetVisBits(uint32_t, uint32_t, const uint32_t** end) {
  if (end)
    *end = nullptr;
  return nullptr;
}
// The map's vis data sets it at load; the facade's order does not include it.
void MapVisSetHeightMargin(float) {}
