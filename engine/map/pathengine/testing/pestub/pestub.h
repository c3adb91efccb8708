#pragma once
// The stand-in path library (tests only, never shipped): the engine its
// export with ordinal 1 returns, over the "tok" mesh (tokmesh.h). Operations
// in slots the program should never call report an error to the handler.

#include "engine/map/pathengine/peiface.h"

// The engine for one caller, reporting errors to `handler`; the engines live
// until the library is unloaded.
iPeEngine* PeStubCreateEngine(iPeErrorHandler* handler);
