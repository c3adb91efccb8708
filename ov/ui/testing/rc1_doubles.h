#pragma once
// Stand-ins for the small game controls' tests: the UI shell's countdown and
// placement flags, and the window preferences kept in memory.
#include <cstdint>

#include "ov/pref/pref.h"

namespace Rc1Doubles {

// Clears every window record without broadcasting.
void Reset();
// Sets a record without broadcasting.
void SetWindow(uint32_t pref, const PrefWindow& window);
// How often PrefSetWindow stored a changed record.
uint32_t& WindowStores();

// How often a countdown was set, and the last value it was set to.
uint32_t& CountdownSets();
int32_t&  CountdownStart();

}  // namespace Rc1Doubles
