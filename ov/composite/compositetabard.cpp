// Guild tabards and team colours painted into an emblem texture: the cape's
// background tinted with the first colour, the trim pattern, the overlay
// style and the emblem, each tinted and blended over it.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/exe/file.h"
#include "ov/composite/composite.h"
#include "ov/composite/compositecomp.h"
#include "ov/composite/compositetex.h"
#include "ov/const/const.h"

namespace {

enum : uint32_t {
  TABARD_WORDS      = 7,
  TABARD_STYLES     = 14,
  EMBLEM_SIZE       = 64,
  TEXTURE_BLOCK     = 4,
};

// Brightness, contrast, hue, saturation, lightness of overlay styles 1..13.
const ConstColorShift s_styles[TABARD_STYLES] = {
    {0, 1, 0, 1, 1},          {0.15f, 0.6f, 0, 0, 1},      {0.15f, 1, 0.8f, 0.65f, 1}, {0.15f, 1, 0.6f, 0.9f, 0.4f},
    {0.15f, 0.9f, 0, 0.9f, 0.35f}, {0.15f, 1, 3.8f, 0.8f, 0.5f}, {0.15f, 0.8f, 2.2f, 0.6f, 0.7f},
    {0.15f, 0.5f, 5.0f, 1.0f, 0.2f}, {0.15f, 1, 0.5f, 0.8f, 0.7f}, {0.15f, 0, 0, 0, 0},
    {0.3f, 0.8f, 0, 0, 1},    {0.15f, 1, 5.8f, 0.7f, 0.6f}, {0.3f, 1, 0, 0, 1},         {0.9f, 1, 2.8f, 0.9f, 1},
};

void Adjust(HGrTexture texture, const ConstColorShift& c) {
  GrTextureAdjustColor(texture, c.brightness, c.contrast, c.hue, c.saturation, c.lightness);
}

// A guild colour word as a shift; words from servers past the table read as 0.
void GuildShift(uint32_t packed, ConstColorShift* shift) {
  if (!ConstColorGuildIsValid(packed)) {
    LogMsg(2, "Composite tabard: guild colour %u is not a colour, 0 used", packed);
    packed = 0;
  }
  ConstColorGuildToShift(packed, shift);
}

HGrTexture CacheTexture(uint32_t fileId, uint32_t resolution) {
  return fileId ? CompositeTextureGet(fileId, resolution ? COMPOSITE_TEX_HALF_OF_FULL : COMPOSITE_TEX_FULL, nullptr)
                : nullptr;
}

}  // namespace

uint32_t CompositeTabardEmblemX(uint32_t resolution) {
  const uint32_t third = (2 * 256 / 3) & ~(TEXTURE_BLOCK - 1);
  return (third - EMBLEM_SIZE) / CompositeResolutionScale(resolution);
}

HGrTexture CompositeCreateTabardTexture(uint32_t resolution) {
  return CompositeCreateBlitTexture(COMPOSITE_BLIT_EMBLEM, resolution, 0);
}

void CompositeDrawTabard(HGrTexture target, uint32_t resolution, const uint32_t* tabard, uint32_t teamColorId) {
  ASSERTMSG(target, "texture");
  if (!teamColorId && !tabard) {
    LogMsg(2, "Composite tabard: neither a tabard nor a team colour; nothing painted");
    return;
  }
  const uint32_t          shape = tabard ? tabard[3] : 0;
  const ConstCapePattern* cape  = ConstGuildGetCapePattern(shape);
  // 1, 2: the background, tinted with the team colour or the first colour.
  HGrTexture background = CacheTexture(cape->base, resolution);
  if (background)
    GrTextureBltAll(target, GrPoint2{0, 0}, background, COMPOSITE_BLT_COPY);
  ConstColorShift colour;
  if (teamColorId)
    ConstColorGetFillParams(teamColorId, &colour);
  else
    GuildShift(tabard[0], &colour);
  Adjust(target, colour);
  if (!tabard) {
    HandleRelease(background);
    return;
  }
  // 4: the trim pattern, cut from the background by its alpha.
  const uint32_t patternFile = ConstGuildGetCapeTrim(tabard[4]);
  if (patternFile && background) {
    HGrTexture pattern = CacheTexture(patternFile, resolution);
    HGrTexture copy    = GrTextureGetHandle(background);
    if (pattern)
      GrTextureBltAll(copy, GrPoint2{0, 0}, pattern, GR_BLT_PRESERVE_DEST_RGB);
    if (teamColorId) {
      ConstColorGetFillParams(teamColorId, &colour);
      colour.brightness -= 0.25f;
    } else {
      GuildShift(tabard[1], &colour);
    }
    Adjust(copy, colour);
    GrTextureBltAll(target, GrPoint2{0, 0}, copy, COMPOSITE_BLT_BLEND_KEEP_ALPHA);
    HandleRelease(copy);
    HandleRelease(pattern);
  }
  // 5: the overlay style (guild data: a style past the table is none).
  uint32_t style = tabard[6];
  if (style >= TABARD_STYLES) {
    LogMsg(2, "Composite tabard: style %u is not a style, 0 used", style);
    style = 0;
  }
  if (style) {
    HGrTexture layer = CacheTexture(cape->overlay, resolution);
    if (layer) {
      HGrTexture copy = GrTextureGetHandle(layer);
      GrTextureBltAll(target, GrPoint2{0, 0}, copy, COMPOSITE_BLT_MERGE_ALPHA);
      Adjust(copy, s_styles[style]);
      GrTextureUnpackAlpha(copy, 1);
      GrTextureBltAll(target, GrPoint2{0, 0}, copy, COMPOSITE_BLT_BLEND_KEEP_ALPHA);
      HandleRelease(copy);
      HandleRelease(layer);
    }
  }
  // 6: the emblem, in the cape's right third.
  const uint32_t emblemFile = ConstGuildGetEmblem(tabard[5]);
  if (emblemFile) {
    HGrTexture emblem = CacheTexture(emblemFile, resolution);
    if (emblem) {
      const GrPoint2 at   = {(float)CompositeTabardEmblemX(resolution), 0};
      HGrTexture     copy = GrTextureGetHandle(emblem);
      GrTextureBltAll(target, at, copy, COMPOSITE_BLT_MERGE_ALPHA);
      GuildShift(tabard[2], &colour);
      Adjust(copy, colour);
      GrTextureUnpackAlpha(copy, 1);
      GrTextureBltAll(target, at, copy, COMPOSITE_BLT_BLEND_KEEP_ALPHA);
      HandleRelease(copy);
      HandleRelease(emblem);
    }
  }
  HandleRelease(background);
}
