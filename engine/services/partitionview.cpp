// Marking the partition's cells that a view pyramid reaches. Apart from
// the partition's own file: it calls the graphics layer's grid culling and
// transform state, which only its users link.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/gr/grgridcull.h"
#include "engine/gr/grint.h"
#include "engine/services/partition.h"

void PartitionMarkFrustum(IPartition* p, uint32_t stamp, const GrPoint3 points[5], const GrPlane planes[5]) {
  ASSERTMSG(p->created, "m_created");
  bool finite = true;
  for (int i = 0; i < 5; ++i)
    finite = finite && std::isfinite(points[i].x + points[i].y + points[i].z) &&
             std::isfinite(planes[i].nx + planes[i].ny + planes[i].nz + planes[i].d);
  if (!finite) {
    LOG_AT(2, "Partition: a view pyramid is not finite; no cell marked");
    return;
  }
  // The grid culling counts cells from the world's origin with y growing:
  // move the pyramid so that the origin is the bottom left corner of the
  // cells; grid row j is then partition row dims.y - 1 - j. Grid rows and
  // columns past the cells (the strips the last cells take in) are
  // clamped to them.
  const float ox = p->rect.x0, oy = p->rect.y1 - (float)p->dims[1] * p->chunkSize;
  GrPoint3    moved[5];
  GrPlane     shifted[5];
  for (int i = 0; i < 5; ++i) {
    moved[i]   = GrPoint3{points[i].x - ox, points[i].y - oy, points[i].z};
    shifted[i] = planes[i];
    shifted[i].d += planes[i].nx * ox + planes[i].ny * oy;
  }
  const int32_t rows = (int32_t)p->dims[1], cols = (int32_t)p->dims[0];
  const float   step[2]  = {p->chunkSize, p->chunkSize};
  const int32_t range[2] = {-1, rows + 1};
  int32_t       runs[258][2];
  if (!IGrCullGridLines(moved, shifted, step, range, runs, nullptr))
    return;
  for (int32_t j = -1; j <= rows; ++j) {
    int32_t x0 = runs[j + 1][0], x1 = runs[j + 1][1];
    if (x0 >= x1 || x1 <= 0 || x0 >= cols + 1)
      continue;
    x0 = x0 < 0 ? 0 : x0 > cols - 1 ? cols - 1 : x0;
    x1 = x1 > cols ? cols : x1;
    int32_t row = rows - 1 - (j < 0 ? 0 : j >= rows ? rows - 1 : j);
    for (int32_t x = x0; x < x1; ++x)
      p->cells[(uint32_t)x + p->dims[0] * (uint32_t)row].stamp = stamp;
  }
}

void PartitionMarkView(IPartition* p, uint32_t stamp) {
  // Without a graphics device there is no view: nothing is seen.
  if (!IGrDeviceGetCount())
    return;
  const GrPlane*  planes;
  const GrPoint3* points;
  IGrTransformStateGetFrustum(IGrTransformGetState(), &planes, &points);
  PartitionMarkFrustum(p, stamp, points, planes);
}

