// Stand-in for the progress skins' tinted team fills: the frame tests'
// graphics double has no texture modification. The copy is a new empty
// texture of the art's size; each call is recorded.
#include <string>
#include <vector>

#include "engine/frame/testing/doubles.h"
#include "ov/ui/controls/uictlprogress.h"

std::vector<std::string>& CtlProgressTintLog() {
  static std::vector<std::string> log;
  return log;
}

HGrTexture UiCtlProgressTintedCopy(HGrTexture art, uint32_t colorId) {
  CtlProgressTintLog().push_back("tint " + std::to_string(GrDouble::Texture(art).serial) + " " +
                                 std::to_string(colorId));
  return GrTextureCreateEmpty(0, GrDims{16, 16}, 0, 0x70);
}
