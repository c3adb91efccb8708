// Textures of composite character models by profession, sex, blit and component.
#include "base/rtl/err.h"
#include "ov/const/constdata.h"

const ConstCompositeTexture* ConstCompositeGetTexture(unsigned profession, unsigned sex, unsigned blitId,
                                                      unsigned component, unsigned* count) {
  ASSERT(profession < CHAR_PROFESSIONS);
  ASSERT(sex < CHAR_APPEARANCE_SEXES);
  ASSERT(blitId < MODEL_NUM_TEX_BLITIDS);
  ASSERT(component < COMPOSITE_COMPONENTS);
  ASSERT(count);
  // Textures of a component run from its offset up to that of the next, so each row needs one
  // offset more than there are components. Offsets 40 and 43 give 3 textures from index 40. Equal
  // offsets give a count of 0, and the returned pointer must then not be read.
  const uint16_t* offsets = kCompositeOffsets[profession][sex][blitId];
  *count = offsets[component + 1] - offsets[component];
  return &kCompositeTextures[offsets[component]];
}

unsigned ConstCompositeGetComponent(unsigned type) {
  ASSERTMSG(type < arrsize(kCompositeComponents), "type < arrsize(s_components)");
  return kCompositeComponents[type];
}

const ConstDims* ConstCompositeGetDims(unsigned blitId) {
  ASSERTMSG(blitId < arrsize(kCompositeDims), "blitId < arrsize(s_dims)");
  return &kCompositeDims[blitId];
}

unsigned ConstCompositeGetFormat(unsigned blitId) {
  ASSERTMSG(blitId < arrsize(kCompositeFormats), "blitId < arrsize(s_format)");
  return kCompositeFormats[blitId];
}
