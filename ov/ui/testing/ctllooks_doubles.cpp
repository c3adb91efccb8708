// A recording double of the highlight frame, for the control looks' tests.
#include "ov/ui/testing/ctllooks_doubles.h"

#include "ov/ui/uiart.h"

namespace CtlLooksDoubles {

std::vector<Highlight>& Highlights() {
  static std::vector<Highlight> s_highlights;
  return s_highlights;
}

}  // namespace CtlLooksDoubles

bool UiArtDrawHighlight(FrameId frameId, const MathRect& rect, uint32_t layer, bool selected, bool hovered,
                        HGrModel* outModel) {
  CtlLooksDoubles::Highlights().push_back({frameId, rect, layer, selected, hovered});
  if (outModel)
    *outModel = nullptr;
  return selected || hovered;
}
