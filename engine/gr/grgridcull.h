#pragma once
// Grid line culling: which cells of a regular grid in the XY plane the
// current view can reach, as a cell rectangle and, row by row, a run of
// columns. Conservative: a run covers every column any part of the row's
// strip might show.

#include <cstdint>

#include "engine/gr/gr.h"

// Cell (i, j) covers x in [i, i + 1] x gridStep.x and y in [j, j + 1] x
// gridStep.y. rowRange {min, max} are the rows wanted (max excluded); rowRuns
// receives {first column, end column} per row ({0, 0}: not visible);
// bounds receives {x0, y0, x1, y1}. Either may be none (without runs the
// range must be empty). False (logged, nothing written) for a step not above
// 0 or not finite, a reversed range, or nothing to write.
bool GrCullGridLines(const float gridStep[2], const int32_t rowRange[2], int32_t (*rowRuns)[2], int32_t bounds[4]);

// The same from a given view pyramid: points eye and the four far corners,
// planes left, bottom, right, top and far (normals out).
bool IGrCullGridLines(const GrPoint3 points[5], const GrPlane planes[5], const float gridStep[2],
                      const int32_t rowRange[2], int32_t (*rowRuns)[2], int32_t bounds[4]);
