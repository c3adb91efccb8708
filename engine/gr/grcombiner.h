#pragma once
// Inside the graphics layer: the model transform combiner. A model's world
// transforms are set one by one; a small program derives one combined
// transform per vertex group of every submodel (the average of the one to
// four world transforms that place the group) and, from the groups' bounds,
// the transformed spheres and each submodel's bound.

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grdynaset.h"
#include "engine/gr/grgeoset.h"

// One submodel as the combiner sees it: a geoset's geometry or a dynamic
// source (exactly one of the two). The model holds the references.
struct GrCombinerPart {
  const CIGrGeosetData* geoset;
  CIGrDynamicSource*    dynamic;
};

enum : uint32_t { GR_COMBINE_END = 0xFFFFFFFF };

// Executes a combine program: sections for 4, 3, 2 and 1 sources, each a
// list of tuples {slot, source slots...} closed by GR_COMBINE_END. The walk
// never reads past wordCount. False at a tuple whose slots reach
// combinedCount, at a section that runs past the words, or at words left
// after the last section; *failedAt is then the index of that tuple's first
// word (tuples before it have been applied).
bool IGrCombineRun(const uint32_t* words, unsigned wordCount, GrMatrix* combined, unsigned combinedCount,
                   unsigned* failedAt);

class CIGrCombiner {
 public:
  // Builds the program for these submodels; world transforms become zero
  // until set. Geometry whose group layout is not sound (no groups, 0 or
  // more than 4 transforms a group) is refused with a log line and leaves
  // the combiner empty.
  bool Build(unsigned partCount, const GrCombinerPart* parts);
  // Builds for new submodels keeping the world transforms that both the
  // old and the new geometry have.
  bool Rebuild(unsigned partCount, const GrCombinerPart* parts);

  // Stores a world transform. One that is not finite, sheared or translated
  // by 1,000,000 or more is replaced by the identity (the first 8 in the
  // process are logged). An index beyond the world count is logged and
  // ignored. tag names the model in messages.
  void SetTransform(unsigned world, const GrMatrix& m, uint32_t tag);
  // The world transform set to the identity (fonts use it).
  void ResetTransform(unsigned world);
  // Pushes the stored world transform onto transform stack 2.
  void PushTransform(unsigned world) const;
  const GrMatrix& GetTransform(unsigned world) const;

  // A transform changed or dynamic bounds must be refreshed.
  bool NeedsRun() const { return m_combinedDirty || m_dynasetToBound.Count(); }
  // Combines when dirty and refreshes spheres and submodel bounds. A
  // corrupt program is reported, rebuilt and this run ends there.
  void Run(uint32_t tag);

  // The combined transforms of a submodel's groups.
  void            GetRange(unsigned part, unsigned* count, const GrMatrix** first) const;
  const GrSphere* GetSpheres() const { return m_combinedTransformedBound.Ptr(); }
  const GrBound&  GetBound(unsigned part) const;

  unsigned GetWorldCount() const { return m_worldToCombined.Count(); }
  unsigned GetGroupRange() const { return m_groupRange; }

  struct DynasetBound {
    CIGrDynamicSource* source;
    GrBound*           bound;
  };
  CArray<DynasetBound> m_dynasetToBound;
  CArray<GrBound>      m_combinedBound;
  uint32_t             m_combinedDirty = 0;
  CArray<uint32_t>     m_groupOffset;
  CArray<GrMatrix>     m_combined;
  CArray<GrSphere>     m_combinedTransformedBound;
  CArray<uint32_t>     m_instructions;
  CArray<uint32_t>     m_worldToCombined;
  // The model side: its submodels and their bounds.
  CArray<GrCombinerPart> m_parts;
  CArray<GrBound>        m_partBound;
  uint32_t               m_groupRange = 0;

 private:
  void Clear();
};

// Bad transforms logged so far in the process (tests set it back).
extern unsigned g_grCombinerBadTransformLogs;
