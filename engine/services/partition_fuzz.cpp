// Fuzz target: a partition over a rectangle of any size (not whole chunks
// too) takes random filings, moves, removals and clears with rectangles that
// may be NaN, infinite or huge, and every query is checked against a
// brute-force list of the objects' rectangles: an object overlapping the
// query by more than a unit must be found, and nothing found may lie more
// than a chunk and a half away (the last cell takes in the strip
// beyond the whole chunks). The tag lists must match the stored ranges.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "engine/services/partition.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t         n;
  uint8_t        Byte() {
    if (!n)
      return 0;
    --n;
    return *p++;
  }
  int16_t Short() { return (int16_t)(Byte() | Byte() << 8); }
};

struct Obj {
  IPartitionEntry entry;
  bool            filed = false;
  double          x0, y0, x1, y1;
};

// A coordinate near the partition, or now and then a value no map holds.
float Coord(Reader* r, float centre, float extent) {
  int16_t v = r->Short();
  switch (v & 0x3F) {
    case 0: return NAN;
    case 1: return INFINITY;
    case 2: return -INFINITY;
    case 3: return v < 0 ? -1e30f : 1e30f;
    default: return centre + extent * 1.5f * (float)v / 32768.0f;
  }
}

void CheckAt(bool ok, int line) {
  if (!ok) {
    fprintf(stderr, "partition_fuzz: check at line %d failed\n", line);
    abort();
  }
}
#define Check(ok) CheckAt((ok), __LINE__)

// Overlap of [a0, a1] and [b0, b1] after clipping both to [c0, c1].
double Overlap(double a0, double a1, double b0, double b1, double c0, double c1) {
  double lo = std::fmax(std::fmax(a0, b0), c0), hi = std::fmin(std::fmin(a1, b1), c1);
  return hi - lo;
}

// Whether the object must now be filed: a finite rectangle whose clip to
// the partition is not empty.
void Filed(const MathRect& rect, const MathRect& q, Obj* o) {
  bool finite = std::isfinite(q.x0) && std::isfinite(q.y0) && std::isfinite(q.x1) && std::isfinite(q.y1);
  o->filed    = finite && Overlap(q.x0, q.x1, q.x0, q.x1, rect.x0, rect.x1) >= 0 &&
             Overlap(q.y0, q.y1, q.y0, q.y1, rect.y0, rect.y1) >= 0;
  o->x0 = q.x0, o->y0 = q.y0, o->x1 = q.x1, o->y1 = q.y1;
  Check(o->filed == (o->entry.tags != nullptr));
}

void CheckTags(const IPartition& p, const Obj& o) {
  unsigned n = 0;
  for (const IPartitionTag* t = o.entry.tags; t; t = t->ownerNext) {
    Check(t->owner == &o.entry);
    Check(t->x >= o.entry.chunks[0] && t->x < o.entry.chunks[2] && t->row >= o.entry.chunks[1] &&
          t->row < o.entry.chunks[3]);
    Check(t->x < p.dims[0] && t->row < p.dims[1]);
    ++n;
  }
  if (!o.entry.tags)
    Check(!(o.entry.chunks[0] | o.entry.chunks[1] | o.entry.chunks[2] | o.entry.chunks[3]));
  else
    Check(n == (o.entry.chunks[2] - o.entry.chunks[0]) * (o.entry.chunks[3] - o.entry.chunks[1]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r{data, size};
  static const uint32_t tiles[] = {2, 4, 8, 16, 32};
  uint32_t chunkTiles = tiles[r.Byte() % 5];
  float    chunk      = (float)(chunkTiles * 96);
  float    x0 = (float)r.Short() * 4, y0 = (float)r.Short() * 4;
  // Up to 64 chunks a side, in any fraction of a chunk.
  float    w = chunk * (0.6f + (float)(r.Byte() % 64) + (float)r.Byte() / 256.0f);
  float    h = chunk * (0.6f + (float)(r.Byte() % 64) + (float)r.Byte() / 256.0f);
  MathRect rect{x0, y0, x0 + w, y0 + h};
  IPartition p;
  PartitionCreate(&p, rect, chunkTiles);
  Obj objs[32];
  float cx = x0 + w / 2, cy = y0 + h / 2, extent = w > h ? w : h;
  for (int ops = 0; r.n && ops < 400; ++ops) {
    uint8_t op = r.Byte();
    Obj&    o  = objs[op % 32];
    switch (op >> 5) {
      case 0:
      case 1:
      case 2: {  // file or move a rectangle
        MathRect q{Coord(&r, cx, extent), Coord(&r, cy, extent), 0, 0};
        float    sx = (float)(r.Byte() % 64) / 64.0f * extent * 0.3f, sy = (float)(r.Byte() % 64) / 64.0f * extent * 0.3f;
        q.x1 = (op & 1) ? Coord(&r, cx, extent) : q.x0 + sx;
        q.y1 = (op & 1) ? Coord(&r, cy, extent) : q.y0 + sy;
        PartitionUpdateRect(&p, &o.entry, q);
        Filed(rect, q, &o);
        break;
      }
      case 3: {  // file or move a circle
        float x = Coord(&r, cx, extent), y = Coord(&r, cy, extent), radius = (float)r.Byte() * extent / 512.0f;
        PartitionUpdateCircle(&p, &o.entry, x, y, radius);
        Filed(rect, MathRect{x - radius, y - radius, x + radius, y + radius}, &o);
        break;
      }
      case 4:
        PartitionRemove(&p, &o.entry);
        o.filed = false;
        break;
      case 5:
        if ((op & 31) == 0) {
          PartitionClear(&p);
          for (Obj& a : objs)
            a.filed = false;
        }
        break;
      default: {  // query
        MathRect q{Coord(&r, cx, extent), Coord(&r, cy, extent), 0, 0};
        q.x1 = q.x0 + (float)(r.Byte()) / 256.0f * extent;
        q.y1 = q.y0 + (float)(r.Byte()) / 256.0f * extent;
        IPartitionRange range = PartitionGetRange(&p, q);
        PartitionQueryRect(&p, range);
        std::set<const IPartitionEntry*> found;
        for (unsigned i = 0; i < PartitionResultCount(&p); ++i) {
          IPartitionEntry* const* e;
          unsigned                n = PartitionResultEntries(&p, i, &e);
          Check(n > 0);
          found.insert(e, e + n);
        }
        bool finite = std::isfinite(q.x0) && std::isfinite(q.y0) && std::isfinite(q.x1) && std::isfinite(q.y1);
        if (!finite || Overlap(q.x0, q.x1, q.x0, q.x1, rect.x0, rect.x1) < 0 ||
            Overlap(q.y0, q.y1, q.y0, q.y1, rect.y0, rect.y1) < 0) {
          Check(found.empty());
          break;
        }
        // The last cell takes in up to half a chunk beyond the whole chunks.
        double slack = 1.5 * chunk + 1.0;
        for (const Obj& a : objs) {
          bool hit = found.count(&a.entry) != 0;
          Check(!hit || a.entry.tags);
          if (!a.filed)
            continue;
          double ox = Overlap(a.x0, a.x1, q.x0, q.x1, rect.x0, rect.x1);
          double oy = Overlap(a.y0, a.y1, q.y0, q.y1, rect.y0, rect.y1);
          if (ox > 1 && oy > 1)
            Check(hit);
          if (hit)
            Check(Overlap(a.x0, a.x1, q.x0 - slack, q.x1 + slack, rect.x0 - slack, rect.x1 + slack) >= 0 &&
                  Overlap(a.y0, a.y1, q.y0 - slack, q.y1 + slack, rect.y0 - slack, rect.y1 + slack) >= 0);
        }
        break;
      }
    }
    CheckTags(p, o);
  }
  for (const Obj& a : objs)
    CheckTags(p, a);
  return 0;
}
