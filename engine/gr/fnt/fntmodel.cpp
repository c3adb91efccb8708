// Text models: the geosets and materials of a string's glyph pages as one
// model, drawn in sort group 6 with an identity model transform.
#include "base/rtl/err.h"
#include "base/rtl/propctx.h"
#include "engine/gr/fnt/fntfont.h"

HGrModel GrFontBuildTextModel(HGrFont font, const wchar_t* textStart, const wchar_t* textEnd, float height,
                              const GrPoint3& origin, const MathRect& lineRect, const uint32_t* argb,
                              uint32_t fontFlags) {
  ASSERTMSG(font, "fontPtr");
  ASSERTMSG(textStart, "text");
  ASSERTMSG(height > 0, "height > 0");
  ASSERTMSG(argb, "argb");
  FontTextParts parts;
  if (!IGrFontBuildText(font, textStart, textEnd, height, origin, lineRect, *argb, fontFlags, &parts))
    return nullptr;
  ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
  HGrModel model = GrModelCreateSimple(parts.geosets.Count(), parts.geosets.Ptr(), parts.materials.Ptr(), nullptr,
                                       nullptr);
  if (model) {
    GrModelSetSortKey(model, 6);
    // Slot 0 takes the current world transform: an identity one.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
  }
  // The model holds its own references to the parts.
  return model;
}
