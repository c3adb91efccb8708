// The sight chunk's reader. The stored tree, placements and solids are
// checked whole before the data is used: every offset inside its buffer,
// every index below its count, every child after its parent and reached
// once, and every value a query computes with finite.
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/map/mapchunk.h"
#include "engine/map/sight/sightint.h"

namespace {

// Always returns false, so a failed check can log and leave in one statement, and the false passes
// up through Read. The number logged is a byte offset for some checks and a length, tag or
// placement index for others.
bool Refuse(const char* what, uint64_t at = 0) {
  LogMsg(2, "Sight: %s (%llu)", what, (unsigned long long)at);
  return false;
}

bool Fits(const std::vector<uint8_t>& buffer, uint64_t at, uint64_t bytes) {
  // The first comparison keeps the subtraction from wrapping, and at + bytes is never formed, so
  // it cannot overflow. In a buffer of 100 bytes, 4 bytes at 96 fit and 8 do not.
  return at <= buffer.size() && bytes <= buffer.size() - at;
}

bool CheckSolid(const std::vector<uint8_t>& models, uint32_t at) {
  if (!Fits(models, at, 8))
    return Refuse("solid outside the model buffer", at);
  uint64_t planes = SightU32(models, (uint64_t)at + 4);
  // The count is widened to 64 bits before it is multiplied: 0x10000000 planes of 16 bytes would
  // come to 0 in 32 bits and pass.
  if (!Fits(models, (uint64_t)at + 8, planes * 16))
    return Refuse("solid's planes run past the model buffer", at);
  for (uint64_t i = 0; i < planes * 4; ++i)
    if (!std::isfinite(SightF32(models, (uint64_t)at + 8 + i * 4)))
      return Refuse("solid's plane not finite", at);
  return true;
}

bool CheckModel(const std::vector<uint8_t>& models, uint32_t at, std::unordered_set<uint32_t>* solidsSeen) {
  if (!Fits(models, at, 4))
    return Refuse("model outside the model buffer", at);
  uint64_t solids = SightU32(models, at);
  if (!Fits(models, (uint64_t)at + 4, solids * 4))
    return Refuse("model's solid list runs past the model buffer", at);
  for (uint64_t s = 0; s < solids; ++s) {
    uint32_t solid = SightU32(models, (uint64_t)at + 4 + s * 4);
    // Models may share a solid, so its planes are scanned only the first time it is named. Marking
    // it before the check does no harm, as one failure refuses the whole chunk.
    if (solidsSeen->insert(solid).second && !CheckSolid(models, solid))
      return false;
  }
  return true;
}

// The tree from the root: a node's record and indices inside the buffer,
// indices below the placement count, children after their parent and no
// node reached twice (so that a walk ends and visits each node once).
bool CheckTree(const std::vector<uint8_t>& nodes, uint32_t placements) {
  // A chunk without nodes is valid: SightTest returns false before it reads a root.
  if (nodes.empty())
    return true;
  std::vector<uint32_t>        open{0};
  std::unordered_set<uint32_t> seen{0};
  while (!open.empty()) {
    uint32_t at = open.back();
    open.pop_back();
    if (!Fits(nodes, at, SIGHT_NODE_SIZE))
      return Refuse("tree node outside the node buffer", at);
    uint64_t count = SightU32(nodes, (uint64_t)at + 12);
    if (!Fits(nodes, (uint64_t)at + SIGHT_NODE_SIZE, count * 4))
      return Refuse("tree node's placements run past the node buffer", at);
    if (!std::isfinite(SightF32(nodes, (uint64_t)at + 8)))
      return Refuse("tree node's split not finite", at);
    for (uint64_t i = 0; i < count; ++i)
      if (SightU32(nodes, (uint64_t)at + SIGHT_NODE_SIZE + i * 4) >= placements)
        return Refuse("tree node names a placement past the count", at);
    for (uint32_t c = 0; c < 2; ++c) {
      uint32_t child = SightU32(nodes, (uint64_t)at + c * 4);
      // Offset 0 is the root, which is no node's child, so 0 can stand for an absent child.
      if (!child)
        continue;
      // Offsets grow along every path, which rules out loops. Two parents naming the same child,
      // say nodes 0 and 32 both naming 64, pass here and are caught by the set below.
      if (child <= at)
        return Refuse("tree node's child before its parent", at);
      if (!seen.insert(child).second)
        return Refuse("tree node reached twice", child);
      open.push_back(child);
    }
  }
  return true;
}

// Fields are read in sequence, the cursor ending just past the field's bytes. With a null out the
// field must still be present, but its contents are dropped.
bool ReadField(const uint8_t** cursor, const uint8_t* end, uint32_t tag, std::vector<uint8_t>* out) {
  uint32_t bytes;
  if (!MsChunkRead(MAP_STAGE_BLOAT, cursor, end, tag, &bytes))
    return Refuse("field missing or cut short", tag);
  if (out)
    out->assign(*cursor, *cursor + bytes);
  *cursor += bytes;
  return true;
}

bool Read(Sight* sight, uint32_t length, const uint8_t* data) {
  const uint8_t* cursor = data;
  const uint8_t* end    = data + length;
  // Must come before the magic is read; null data of length 0 also ends here.
  if (length < 8)
    return Refuse("header cut short", length);
  if (MapGet32(data) != SIGHT_MAGIC || MapGet32(data + 4) != SIGHT_VERSION)
    return Refuse("wrong magic or version", MapGet32(data + 4));
  cursor += 8;
  std::vector<uint8_t> placements;
  if (!ReadField(&cursor, end, 0, &sight->nodes) || !ReadField(&cursor, end, 1, &placements))
    return false;
  if (placements.size() % SIGHT_PLACEMENT_SIZE)
    return Refuse("placements not a multiple of 56 bytes", placements.size());
  if (!ReadField(&cursor, end, 2, &sight->models) || !ReadField(&cursor, end, 255, nullptr))
    return false;

  uint32_t count = (uint32_t)(placements.size() / SIGHT_PLACEMENT_SIZE);
  sight->placements.resize(count);
  std::unordered_set<uint32_t> modelsSeen, solidsSeen;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = placements.data() + (size_t)i * SIGHT_PLACEMENT_SIZE;
    StPlacement*   s = &sight->placements[i];
    s->model         = MapGet32(p);
    for (uint32_t r = 0; r < 3; ++r)
      for (uint32_t c = 0; c < 4; ++c) {
        // Row r starts at byte 4 + 16 * r, so the last value, rows[2][3], lies at 48 and the key
        // follows at 52.
        s->rows[r][c] = MapGetFloat(p + 4 + 16 * r + 4 * c);
        if (!std::isfinite(s->rows[r][c]))
          return Refuse("placement's transform not finite", i);
      }
    s->key = MapGet32(p + 52);
    if (modelsSeen.insert(s->model).second && !CheckModel(sight->models, s->model, &solidsSeen))
      return false;
    // 0xFFFFFFFF means no key, so SightSetFlags cannot reach such a placement. Several placements
    // may share any other key and are then switched together.
    if (s->key != 0xFFFFFFFF)
      sight->keys.emplace(s->key, i);
  }
  if (!CheckTree(sight->nodes, count))
    return false;
  // SightTest raises the query number before comparing stamps, so 0 means not yet tested.
  sight->stamps.assign(count, 0);
  sight->flagValues.assign(count, 0);
  return true;
}

}  // namespace

Sight* SightCreate(const MathRect& mapRect, const MathRect& boundsRect) {
  Sight* sight      = new Sight;
  sight->mapRect    = mapRect;
  sight->boundsRect = boundsRect;
  return sight;
}

Sight* SightCreateFromData(const MathRect& mapRect, const MathRect& boundsRect, uint32_t bloatDataLength,
                           const void* bloatData) {
  ASSERTMSG(bloatData || !bloatDataLength, "bloatData || !bloatDataLength");
  Sight* sight = SightCreate(mapRect, boundsRect);
  // Read may fail with the sight half filled, so the whole object is dropped and the caller gets
  // either a fully checked sight or null.
  if (!Read(sight, bloatDataLength, (const uint8_t*)bloatData)) {
    delete sight;
    return nullptr;
  }
  return sight;
}

void SightDestroy(Sight* sight) {
  ASSERT(sight);
  delete sight;
}
