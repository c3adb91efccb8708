// The texture colour shift is not built yet: textures keep their texels.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/gr/gr.h"

void GrTextureFill(HGrTexture texture, const float params[5]) {
  ASSERTMSG(texture && params, "texture && params");
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Graphics: texture colour shifts are not built");
  }
}
