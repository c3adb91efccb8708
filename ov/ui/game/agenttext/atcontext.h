#pragma once
// The texts-over-agents module, which the game view starts and stops
// (gmwindows.h: AtInit when the view starts, AtShutdown when it ends and the
// per-frame AtFloaterAvoidStep).
#include <cstdint>

#include "engine/gr/gr.h"
#include "ov/ui/game/agenttext/agenttext.h"

// Null while the module is stopped.
AtAvoidRegistry* AtGetRegistry();
// Background sprite 0 (colour 0x40000000) or 1 (0x80000000); null while
// stopped.
HGrMaterial      AtGetBackgroundSprite(uint32_t index);
