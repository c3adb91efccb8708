// The model transform combiner. World transforms used alone by a group live
// in that group's slot; the others live in the slot of the group with the
// fewest transforms that blends them (or in an extra slot), so that only
// blended groups and shared transforms cost an instruction. Sections run
// from 4 sources down to 1, so a slot is read by every wider blend before
// its own tuple overwrites it.

#include "engine/gr/grcombiner.h"

#include <cmath>
#include <cstdio>

#include "base/rtl/err.h"
#include "base/rtl/log.h"

// Keeps world transforms and group results in one matrix array, m_combined, and updates it in
// place with a small word program. Build checks the layouts, picks the slots, writes the program
// and collects the group bounds. SetTransform then writes straight into the slot that
// m_worldToCombined names and marks the combiner dirty. Run executes the program when dirty, then
// derives the spheres and submodel bounds from the matrices. Because blending overwrites slots,
// the slot choice in Build and the order of the tuples depend on each other and must change
// together.
unsigned g_grCombinerBadTransformLogs = 0;

namespace {

// SLOT_LIMIT leaves 24 bits for a slot below the source count in Build's placement key. The
// largest key is 4 << 24, so UNPLACED compares greater than every real one.
enum : uint32_t { UNPLACED = 0xFFFFFFFF, MAX_SOURCES = 4, MAX_BAD_LOGS = 8, SLOT_LIMIT = 1u << 24 };

// Game thread only: the builder's scratch arrays.
CArray<uint32_t> s_best;
CArray<uint32_t> s_lowestUser;
CArray<GrBound>  s_groupBounds;

struct Layout {
  uint32_t        groups;
  const uint32_t* counts;
  const uint32_t* indices;
};

Layout PartLayout(const GrCombinerPart& p) {
  if (p.geoset)
    return {p.geoset->m_activeGroupCount, p.geoset->m_groupTransformCount.Ptr(), p.geoset->m_transformIndex.Ptr()};
  const uint32_t *counts, *indices;
  p.dynamic->GetTransformLayout(&counts, &indices);
  return {p.dynamic->m_groupCount, counts, indices};
}

// Checks that every group names 1 to 4 transforms inside the index list;
// adds the part's transform count to *total and raises *worlds.
bool CheckPart(const GrCombinerPart& p, uint64_t* total, uint32_t* worlds) {
  // True when both pointers are set or both are null.
  if (!p.geoset == !p.dynamic)
    return false;
  uint32_t groupLimit = p.geoset ? p.geoset->m_groupTransformCount.Count() : p.dynamic->m_groupTransformCount.Count();
  uint32_t indexCount = p.geoset ? p.geoset->m_transformIndex.Count() : p.dynamic->m_transformIndex.Count();
  Layout   l          = PartLayout(p);
  if (l.groups > groupLimit)
    return false;
  uint32_t used = 0;
  for (uint32_t g = 0; g < l.groups; ++g) {
    uint32_t n = l.counts[g];
    // used never exceeds indexCount, so the subtraction cannot wrap, and the indices read below
    // stay inside the list.
    if (n < 1 || n > MAX_SOURCES || n > indexCount - used)
      return false;
    for (uint32_t k = 0; k < n; ++k) {
      uint32_t w = l.indices[used + k];
      if (w >= 0xFFFF)
        return false;
      // The world count is the highest index plus one, so indices that no group names still count
      // as worlds.
      if (w + 1 > *worlds)
        *worlds = w + 1;
    }
    used += n;
    *total += n;
  }
  return true;
}

void Combine(GrMatrix* out, unsigned n, const GrMatrix* const* src) {
  static const float scale[MAX_SOURCES + 1] = {0, 1, 0.5f, 0.33333334f, 0.25f};
  // The result is built in a local because out may be one of the sources: a blended group's slot
  // can hold a world transform that the same tuple reads.
  GrMatrix           r;
  // Flags are the union of the sources' flags, so one rotated source is enough to send the group
  // down Run's general path.
  r.flags = 0;
  for (unsigned k = 0; k < n; ++k)
    r.flags |= src[k]->flags;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = src[0]->m[i][j];
      for (unsigned k = 1; k < n; ++k)
        sum += src[k]->m[i][j];
      // Two sources with x translations 2 and 6 give 8 * 0.5 = 4. A single source is copied
      // unscaled.
      r.m[i][j] = n == 1 ? sum : sum * scale[n];
    }
  *out = r;
}

}  // namespace

bool IGrCombineRun(const uint32_t* words, unsigned wordCount, GrMatrix* combined, unsigned combinedCount,
                   unsigned* failedAt) {
  unsigned i = 0;
  for (unsigned n = MAX_SOURCES; n >= 1; --n) {
    for (;;) {
      if (i >= wordCount) {
        *failedAt = i;
        return false;
      }
      // The end marker is tested only where a tuple would start. Inside a tuple it is an ordinary
      // slot number and fails the range check.
      if (words[i] == GR_COMBINE_END) {
        ++i;
        break;
      }
      // i is below wordCount here, so the subtraction cannot wrap. A tuple takes n + 1 words, the
      // destination first.
      if (wordCount - i < n + 1) {
        *failedAt = i;
        return false;
      }
      const GrMatrix* src[MAX_SOURCES];
      // The destination and all sources are checked before anything is written, so a refused tuple
      // leaves the matrices as the previous tuple left them.
      for (unsigned k = 0; k <= n; ++k)
        if (words[i + k] >= combinedCount) {
          *failedAt = i;
          return false;
        }
      for (unsigned k = 0; k < n; ++k)
        src[k] = &combined[words[i + 1 + k]];
      Combine(&combined[words[i]], n, src);
      i += n + 1;
    }
  }
  if (i != wordCount) {
    *failedAt = i;
    return false;
  }
  return true;
}

void CIGrCombiner::Clear() {
  m_dynasetToBound.SetCount(0);
  m_combinedBound.SetCount(0);
  m_groupOffset.SetCount(0);
  m_combined.SetCount(0);
  m_combinedTransformedBound.SetCount(0);
  m_instructions.SetCount(0);
  m_worldToCombined.SetCount(0);
  m_parts.SetCount(0);
  m_partBound.SetCount(0);
  m_groupRange    = 0;
  m_combinedDirty = 0;
}

bool CIGrCombiner::Build(unsigned partCount, const GrCombinerPart* parts) {
  // Clearing comes first, so a refused layout leaves an empty combiner. It also empties m_parts,
  // so parts must not point into that array.
  Clear();
  uint64_t total  = 0;
  uint32_t worlds = 0;
  uint64_t range  = 0;
  for (unsigned p = 0; p < partCount; ++p) {
    if (!CheckPart(parts[p], &total, &worlds)) {
      LogMsg(2, "GrCombiner: submodel %u has an unsound group layout", p);
      return false;
    }
    range += PartLayout(parts[p]).groups;
  }
  // Slots must stay below SLOT_LIMIT, or the placement keys of different source counts would
  // overlap.
  if (!range || range >= SLOT_LIMIT) {
    LogMsg(2, "GrCombiner: %llu groups over %u submodels", (unsigned long long)range, partCount);
    return false;
  }
  m_parts.Add(partCount, parts);
  m_groupRange = (uint32_t)range;

  // Group offsets.
  m_groupOffset.SetCount(partCount + 1);
  m_groupOffset[0] = 0;
  for (unsigned p = 0; p < partCount; ++p)
    m_groupOffset[p + 1] = m_groupOffset[p] + PartLayout(parts[p]).groups;

  // Direct placement: each world transform goes to the highest slot among
  // the groups that use the fewest transforms.
  s_best.SetCount(worlds);
  m_worldToCombined.SetCount(worlds);
  for (uint32_t w = 0; w < worlds; ++w)
    s_best[w] = m_worldToCombined[w] = UNPLACED;
  for (unsigned p = 0; p < partCount; ++p) {
    Layout   l    = PartLayout(parts[p]);
    uint32_t used = 0;
    for (uint32_t g = 0; g < l.groups; ++g) {
      uint32_t s = m_groupOffset[p] + g, n = l.counts[g];
      for (uint32_t k = 0; k < n; ++k) {
        // A smaller key means fewer sources, then a higher slot: n = 1 at slot 5 gives 0x00FFFFFB,
        // n = 2 at slot 9 gives 0x01FFFFF7. The highest slot matters because tuples of one section
        // run in ascending slot order, so the other groups with the same source count read the
        // transform before this slot is overwritten.
        uint32_t w = l.indices[used + k], v = (n << 24) - s;
        if (v < s_best[w]) {
          s_best[w]            = v;
          m_worldToCombined[w] = s;
        }
      }
      used += n;
    }
  }

  // Own storage: unused transforms, and all but the lowest of those that
  // would share a blended group's slot, get an extra slot.
  s_lowestUser.SetCount(m_groupRange);
  for (uint32_t s = 0; s < m_groupRange; ++s)
    s_lowestUser[s] = UNPLACED;
  // Worlds are visited in ascending order, so the first to claim a slot is the lowest and keeps
  // it.
  for (uint32_t w = 0; w < worlds; ++w) {
    uint32_t s = m_worldToCombined[w];
    if (s != UNPLACED && s_lowestUser[s] == UNPLACED)
      s_lowestUser[s] = w;
  }
  uint32_t direct = 0, extra = 0;
  for (uint32_t w = worlds; w-- > 0;) {
    uint32_t s = m_worldToCombined[w];
    // Only a one-source group yields a key of at most SLOT_LIMIT; slot 0 gives exactly that value.
    // No tuple writes such a slot, so the transform stays there as the group's result.
    if (s_best[w] <= SLOT_LIMIT)
      ++direct;
    else if (s == UNPLACED || s_lowestUser[s] < w)
      m_worldToCombined[w] = m_groupRange + extra++;
  }
  ASSERTMSG(m_groupRange >= direct, "combinedTransformRange >= directPlacements");
  ASSERTMSG(total >= m_groupRange, "totalTransformCount >= combinedTransformRange");
  m_combined.NewZero(m_groupRange + extra);

  // Instructions: sections for 4, 3, 2 and 1 sources.
  for (uint32_t n = MAX_SOURCES; n >= 1; --n) {
    for (unsigned p = 0; p < partCount; ++p) {
      Layout   l    = PartLayout(parts[p]);
      uint32_t used = 0;
      for (uint32_t g = 0; g < l.groups; ++g) {
        uint32_t s = m_groupOffset[p] + g, count = l.counts[g];
        const uint32_t* idx = l.indices + used;
        used += count;
        // A one-source group needs no tuple when its transform already lives in its slot. If
        // several such groups share a transform, the highest slot holds it and the others get a
        // copy tuple.
        if (count != n || (n == 1 && m_worldToCombined[idx[0]] == s))
          continue;
        m_instructions.Add(s);
        for (uint32_t k = 0; k < n; ++k)
          m_instructions.Add(m_worldToCombined[idx[k]]);
      }
    }
    m_instructions.Add(GR_COMBINE_END);
  }
  // Each group costs one word plus its sources, a direct placement saves two, and four end markers
  // are added. One group blending two worlds gives 1 + 2 - 0 + 4 = 7 words.
  ASSERTMSG(m_instructions.Count() == m_groupRange + total - 2 * direct + 4, "instruction == instructionCount");

  // Bounds.
  m_combinedBound.NewZero(m_groupRange);
  m_combinedTransformedBound.NewZero(m_groupRange);
  m_partBound.NewZero(partCount);
  for (unsigned p = 0; p < partCount; ++p) {
    uint32_t off = m_groupOffset[p], groups = m_groupOffset[p + 1] - off;
    // An empty submodel owns no slot; its offset may equal m_groupRange, which would index past
    // the bounds.
    if (!groups)
      continue;
    if (const CIGrGeosetData* d = parts[p].geoset) {
      // Sized for the larger of the two group counts, so the copy below can read every active
      // group. Entries are cleared first, so one that is not filled in reads as a cleared bound.
      s_groupBounds.SetCount(d->m_groupVertexCount.Count() > groups ? d->m_groupVertexCount.Count() : groups);
      for (uint32_t g = 0; g < s_groupBounds.Count(); ++g)
        GrBoundClear(&s_groupBounds[g]);
      IGrGeosetGetGroupBounds(*d, s_groupBounds.Ptr());
      for (uint32_t g = 0; g < groups; ++g)
        m_combinedBound[off + g] = s_groupBounds[g];
      const GrBound& b = m_combinedBound[off];
      m_combinedTransformedBound[off] = {b.center.x, b.center.y, b.center.z, b.m_sphereRadius};
    } else {
      for (uint32_t g = 0; g < groups; ++g)
        m_combinedBound[off + g] = parts[p].dynamic->m_bounds;
      // The pointer goes into m_combinedBound, which must not be resized while this entry exists.
      // Clear empties both together.
      m_dynasetToBound.Add({parts[p].dynamic, &m_combinedBound[off]});
    }
  }
  m_combinedDirty = 1;
  return true;
}

bool CIGrCombiner::Rebuild(unsigned partCount, const GrCombinerPart* parts) {
  // Matrices are saved by world index because a new layout can move every slot. Worlds that only
  // the new layout has stay zero.
  CArray<GrMatrix> saved;
  for (uint32_t w = 0; w < m_worldToCombined.Count(); ++w)
    saved.Add(m_combined[m_worldToCombined[w]]);
  if (!Build(partCount, parts))
    return false;
  for (uint32_t w = 0; w < saved.Count() && w < m_worldToCombined.Count(); ++w)
    m_combined[m_worldToCombined[w]] = saved[w];
  m_combinedDirty = 1;
  return true;
}

void CIGrCombiner::SetTransform(unsigned world, const GrMatrix& m, uint32_t tag) {
  if (world >= m_worldToCombined.Count()) {
    LogMsg(2, "GrCombiner: transform %u set on model 0x%x of %u", world, tag, m_worldToCombined.Count());
    return;
  }
  // Squared row lengths catch infinities and NaN in one test. They also reject finite values whose
  // square overflows: 2e19 squared is about 4e38, above the float maximum.
  float q[3];
  bool  bad = (m.flags & GR_MATRIX_SHEAR) != 0;
  for (int r = 0; r < 3; ++r) {
    const float* a = m.m[r];
    q[r]           = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
    // Written as "within" so that NaN is bad too.
    if (!(q[r] < INFINITY) || !(fabsf(a[3]) < 1000000.0f))
      bad = true;
  }
  GrMatrix& slot = m_combined[m_worldToCombined[world]];
  if (!bad) {
    slot = m;
  } else {
    if (g_grCombinerBadTransformLogs < MAX_BAD_LOGS) {
      ++g_grCombinerBadTransformLogs;
      LogMsg(2, "Bad transform (index %d) set on model 0x%x. (%f, %f, %f)", (int)world, tag, q[0], q[1], q[2]);
      for (int r = 0; r < 3; ++r)
        LogMsg(2, "(%f, %f, %f, %f)", m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]);
    }
    GrMatrixIdentity(&slot);
  }
  m_combinedDirty = 1;
}

void CIGrCombiner::ResetTransform(unsigned world) {
  ASSERTMSG(world < m_worldToCombined.Count(), "index < m_worldToCombined.Count()");
  GrMatrixIdentity(&m_combined[m_worldToCombined[world]]);
  m_combinedDirty = 1;
}

// The reference points into m_combined, so it does not outlive a Build. For a world stored in a
// blended group's slot, it shows the blend once Run has combined.
const GrMatrix& CIGrCombiner::GetTransform(unsigned world) const {
  ASSERTMSG(world < m_worldToCombined.Count(), "index < m_worldToCombined.Count()");
  return m_combined[m_worldToCombined[world]];
}

void CIGrCombiner::PushTransform(unsigned world) const {
  const GrMatrix& m = GetTransform(world);
  // Pushing before loading keeps the previous matrix below the new one. Nothing here pops it, so
  // the caller has to balance the stack.
  GrTransformPush(GR_TRANSFORM_WORLD);
  GrTransformLoadMatrix(GR_TRANSFORM_WORLD, m);
}

void CIGrCombiner::Run(uint32_t tag) {
  if (!NeedsRun() || !m_groupRange)
    return;
  // Dynamic sources bring Run here even when no transform changed. Combining again would then
  // blend slots that already hold blends, so the program runs only when dirty.
  if (m_combinedDirty) {
    m_combinedDirty = 0;
    unsigned failedAt = 0, count = m_instructions.Count();
    if (!IGrCombineRun(m_instructions.Ptr(), count, m_combined.Ptr(), m_combined.Count(), &failedAt)) {
      LogMsg(2, "GrCombiner: Invalid combine instruction at %u of %u for model 0x%x", failedAt, count, tag);
      char     line[160];
      int      len   = snprintf(line, sizeof(line), "%s", count < 8 ? "GrCombiner: All instructions: "
                                                                    : "GrCombiner: Instructions: ");
      // At most eight words of nine characters follow the prefix, so the text stays below 100
      // characters and fits the line buffer.
      unsigned first = count < 8 ? 0 : failedAt, last = count < 8 ? count : failedAt + 8;
      for (unsigned i = first; i < last && i < count; ++i)
        len += snprintf(line + len, sizeof(line) - len, "%08x ", m_instructions[i]);
      LogMsg(2, "%s", line);
      // Rebuild clears m_parts before reading its argument, so it needs a copy. It also sets the
      // dirty flag again and zeroes the submodel bounds, which the next Run fills in.
      CArray<GrCombinerPart> parts;
      parts.Add(m_parts.Count(), m_parts.Ptr());
      Rebuild(parts.Count(), parts.Ptr());
      return;
    }
  }
  // Bounds of dynamic sources can change without a transform being set, so they are fetched before
  // the spheres are derived from them.
  for (const DynasetBound& e : m_dynasetToBound)
    *e.bound = e.source->m_bounds;
  for (uint32_t s = m_groupRange; s-- > 0;) {
    const GrBound&  b = m_combinedBound[s];
    const GrMatrix& m = m_combined[s];
    GrSphere&       o = m_combinedTransformedBound[s];
    // Without rotation or scale the center just shifts: (1, 2, 3) moved by (10, 0, 0) becomes (11,
    // 2, 3), with the same radius. A transform never set is all zero with no flags, so it leaves
    // the sphere in place.
    if (!(m.flags & (GR_MATRIX_ROTATION | GR_MATRIX_SCALE))) {
      o = {b.center.x + m.m[0][3], b.center.y + m.m[1][3], b.center.z + m.m[2][3], b.m_sphereRadius};
    } else {
      const float c[3] = {b.center.x, b.center.y, b.center.z};
      float       r[3];
      GrMatrixRotateVector(m, c, r);
      // The largest scale is applied to the radius, so the sphere still encloses the group when
      // the axes scale differently.
      o = {r[0] + m.m[0][3], r[1] + m.m[1][3], r[2] + m.m[2][3], b.m_sphereRadius * GrMatrixGetMaxScale(m)};
    }
  }
  for (uint32_t p = 0; p < m_parts.Count(); ++p) {
    uint32_t off = m_groupOffset[p], groups = m_groupOffset[p + 1] - off;
    GrBound& out = m_partBound[p];
    // A lone group that is only translated keeps its own bound with the center moved. Otherwise
    // the submodel's bound is built from its groups' spheres.
    if (groups == 1 && !(m_combined[off].flags & (GR_MATRIX_ROTATION | GR_MATRIX_SCALE))) {
      out = m_combinedBound[off];
      out.center.x += m_combined[off].m[0][3];
      out.center.y += m_combined[off].m[1][3];
      out.center.z += m_combined[off].m[2][3];
    } else if (groups) {
      GrBoundFromSpheres(&out, groups, m_combinedTransformedBound.Ptr() + off);
    } else {
      GrBoundClear(&out);
    }
  }
}

void CIGrCombiner::GetRange(unsigned part, unsigned* count, const GrMatrix** first) const {
  ASSERTMSG(part < m_parts.Count(), "part < submodelCount");
  // A submodel's group slots are contiguous, so a pointer and a count describe them. Before Run, a
  // slot may still hold a world transform instead of the group's result.
  uint32_t offset = m_groupOffset[part];
  *count          = m_groupOffset[part + 1] - offset;
  ASSERTMSG(offset + *count <= m_combinedBound.Count(), "offset + count <= m_combinedBound.Count()");
  *first = m_combined.Ptr() + offset;
}

// Holds zeros after a Build until Run has computed the bound.
const GrBound& CIGrCombiner::GetBound(unsigned part) const { return m_partBound[part]; }
