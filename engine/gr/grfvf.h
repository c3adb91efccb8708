#pragma once
// Inside the graphics layer: the vertex converter registry. A converter is a
// straight loop for one (destination format, source format, transform)
// triple and writes exactly what the per-element path writes.

#include <cstdint>

#include "engine/gr/gr.h"
#include "engine/gr/img/imgreg.h"

class CGrFvfConverter : public IGrRegistryEntry {
 public:
  // Writes count vertices from dest up to destTerm exactly.
  virtual void Convert(uint8_t* dest, uint8_t* destTerm, const uint8_t* source, unsigned count,
                       const GrMatrix* matrices) const = 0;

 protected:
  CGrFvfConverter(uint32_t destFvf, uint32_t sourceFvf, uint32_t transform);
};

IGrRegistry& GrFvfConverterRegistry();
// The converter registered for exactly this triple, or none.
const CGrFvfConverter* GrFvfFindConverter(uint32_t destFvf, uint32_t sourceFvf, uint32_t transform);
// References the file that registers the converters (see imgreg.h).
void GrFvfConverterRegister();
// The per-element path that every converter must equal.
void GrFvfConvertGeneric(uint8_t* dest, uint32_t destFvf, const uint8_t* source, uint32_t sourceFvf,
                         unsigned count, const GrMatrix* matrices, bool transform);
