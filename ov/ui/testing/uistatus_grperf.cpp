// The frame rate counter for tests on the graphics double, which has no
// performance counters (the real ones come with the real device).
#include "engine/gr/gr.h"
#include "ov/ui/testing/uistatus_doubles.h"

uint32_t GrPerfGetCounter(unsigned, unsigned) { return UiStatusDoubles::Get().frameRate; }
