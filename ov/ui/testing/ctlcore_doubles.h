#pragma once
// Stand-ins for the game controls' tests: the preferences' flags in memory.
namespace CtlCoreDoubles {

// Clears every flag without broadcasting.
void Reset();

}  // namespace CtlCoreDoubles
