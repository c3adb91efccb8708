#pragma once
// Agent flags: the compass's flags (up to eight) standing on the ground as
// ghost models.
#include <cstdint>

#include "ov/agentview/avghost.h"

constexpr uint32_t AV_FLAGS = 8;

// Places the flag's model on the ground at (x, y) of the plane, replacing
// its ghost; while the agent view is not enabled the old ghost only goes.
// A model still downloading gives no ghost (logged): the next set tries
// again. The flag must be below AV_FLAGS.
void    AvFlagSet(uint32_t flag, float x, float y, uint32_t plane);
void    AvFlagClear(uint32_t flag);
void    AvFlagShutdown();
// The flag's ghost (null without), for the tests.
CGhost* AvFlagGhost(uint32_t flag);
uint32_t AvFlagModelFile(uint32_t flag);
