/*
 * Turns a collision chunk into closed outlines, then flattens them into the path builder's vertex
 * and segment lists. Shapes are separate heap objects, but their points sit in one array owned by
 * the set, so shape pointers hold only while that array stays put. Flattening reads the set and
 * appends to the caller's arrays.
 */
#include "engine/map/collision/collision.h"

#include "base/rtl/err.h"
#include "engine/map/mapchunk.h"

CollisionSet* CollisionCreate() { return new CollisionSet; }

void CollisionDestroy(CollisionSet* set) {
  ASSERT(set);
  for (CollisionShape* shape : set->shapes)
    delete shape;
  delete set;
}

CollisionSet* CollisionCreateFromData(uint32_t bytes, const void* data, bool parse) {
  if (!parse)
    return CollisionCreate();
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || bytes < COLLISION_HEADER_BYTES || MapGet32(p) != COLLISION_SIGNATURE || p[4] != 0)
    return nullptr;
  const uint32_t shapes = MapGet16(p + 5), total = MapGet16(p + 7);
  CollisionSet*  set    = CollisionCreate();
  set->shapes.Reserve(shapes, 0);
  // The points of all shapes lie in one array: reserved whole, so the
  // shapes' pointers stay valid.
  set->points.ReserveExact(total, 0);
  const uint8_t* cursor = p + COLLISION_HEADER_BYTES;
  const uint8_t* end    = p + bytes;
  for (uint32_t s = 0; s < shapes; ++s) {
    if (cursor >= end) {
      CollisionDestroy(set);
      return nullptr;
    }
    const uint32_t n = *cursor++;
    // A point Add past the reserved total could move the array under earlier shapes, so with a
    // total of 10 and 8 stored, a shape of 3 is refused.
    if ((size_t)(end - cursor) < (size_t)n * COLLISION_POINT_BYTES || set->points.Count() + n > total) {
      CollisionDestroy(set);
      return nullptr;
    }
    CollisionShape* shape = new CollisionShape{s, n, set->points.Ptr() + set->points.Count(), 1};
    set->shapes.Add(shape);
    for (uint32_t i = 0; i < n; ++i, cursor += COLLISION_POINT_BYTES)
      set->points.Add(CollisionPoint{(float)(int32_t)MapGet32(cursor), (float)(int32_t)MapGet32(cursor + 4),
                                     cursor[8]});
  }
  return set;
}

void CollisionAddToPathBuild(const CollisionSet* set, CArray<PathBuildVertex>* vertices,
                             CArray<PathBuildPoint>* segments) {
  if (!set)
    return;
  // Numbers run on across shapes; 0x8000 reads as -32768 in the 16-bit field.
  int32_t segment = 0x8000;
  for (const CollisionShape* shape : set->shapes) {
    bool open = false;
    for (uint32_t i = 0; i < shape->count; ++i) {
      const CollisionPoint& pt = shape->points[i];
      PathBuildVertex       v  = {pt.x, pt.y, {0, 0}, 0, 0};
      // The previous edge closes before this point may open its own, which keeps start and end
      // paired: A and B flagged, C not, gives A, B, B, C.
      if (open) {
        segments->Add(PathBuildPoint{pt.x, pt.y});
        open = false;
      }
      if (pt.flags & 3) {
        // Both bits share 0x04, so an edge with both ends up with 0x1C.
        if (pt.flags & 1)
          v.flags |= 0x0C;
        if (pt.flags & 2)
          v.flags |= 0x14;
        v.segment = (int16_t)segment++;
        segments->Add(PathBuildPoint{pt.x, pt.y});
        open = true;
      }
      if (i + 1 == shape->count)
        v.flags |= 0x02;
      vertices->Add(v);
    }
    // Outlines are closed: a segment opened on the last point ends at the
    // shape's own first point, not at the next shape's.
    if (open)
      segments->Add(PathBuildPoint{shape->points[0].x, shape->points[0].y});
  }
}
