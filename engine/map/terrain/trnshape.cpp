#include "engine/map/terrain/trnshape.h"

// Quadrant 0 covers the side of corners 2 and 3, quadrant 1 the corner 1,
// quadrant 2 the side of corners 0 and 2, quadrant 3 the corner 3; turned
// quadrants cover the opposite side or corner.
const TrnShapePair kTrnShapes[16] = {
    {0x8000, 0},                   // none (full cover in the cells)
    {0x8003, TRN_SHAPE_NONE},      // 0
    {1, TRN_SHAPE_NONE},           // 1
    {0x8000, TRN_SHAPE_NONE},      // 0, 1
    {0x8001, TRN_SHAPE_NONE},      // 2
    {2, TRN_SHAPE_NONE},           // 0, 2
    {0x8001, 1},                   // 1, 2
    {2, 1},                        // 0, 1, 2
    {3, TRN_SHAPE_NONE},           // 3
    {0x8003, 3},                   // 0, 3
    {0x8002, TRN_SHAPE_NONE},      // 1, 3
    {0x8000, 3},                   // 0, 1, 3
    {0, TRN_SHAPE_NONE},           // 2, 3
    {0, 0x8003},                   // 0, 2, 3
    {0, 1},                        // 1, 2, 3
    {0x8002, 2},                   // all
};
