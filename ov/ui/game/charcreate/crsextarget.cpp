// The sex page's render targets: made, checked with the device and released
// together.
#include "ov/ui/game/charcreate/crsextarget.h"

#include "base/rtl/handle.h"
#include "base/rtl/log.h"

namespace {

// Holds one texture and one material per sex for the whole process. CrSexTargetsMake fills the
// empty slots and tries them on the device; a failure goes through Refused, which empties both
// sexes, so callers find a full set or nothing. Existing textures are kept, so after a device
// reset the caller must release before making again.
constexpr uint32_t TARGET_LAYER_FLAGS = 384, TARGET_MATERIAL_FLAGS = 384;

HGrTexture  s_target[CR_SEXES];
HGrMaterial s_material[CR_SEXES];

// Returns false so that a failing step can return it directly. The back buffer is restored because
// the failure may come while a target is bound.
bool Refused(const char* why) {
  LogMsg(2, "CharCreate: %s, the sex cards show their pictures", why);
  CrSexTargetsRelease();
  GrDeviceSetRenderTarget(nullptr, nullptr, true);
  GrDeviceFlush(nullptr);
  return false;
}

}  // namespace

bool CrSexTargetsMake() {
  GrDeviceFlush(nullptr);
  for (uint32_t s = 0; s < CR_SEXES; ++s) {
    if (!s_target[s]) {
      s_target[s] = GrTextureCreateRenderTarget(GrDims{CR_SEX_TARGET_WIDTH, CR_SEX_TARGET_HEIGHT}, false);
      if (!s_target[s])
        return Refused("no render target");
      GrDeviceFlush(nullptr);
      // Binding the new texture and flushing shows whether the device will draw into it, which its
      // creation alone does not tell.
      GrDeviceSetRenderTarget(nullptr, s_target[s], false);
      if (!GrDeviceFlush(nullptr))
        return Refused("the render target cannot be drawn into");
    }
    if (!s_material[s]) {
      const unsigned op    = 0;
      const uint32_t flags = TARGET_LAYER_FLAGS;
      s_material[s] = GrMaterialCreate(1, &s_target[s], &op, &flags, nullptr, nullptr, TARGET_MATERIAL_FLAGS, 0);
    }
    // A device lost meanwhile refuses the material: not drawable, not fatal.
    if (!s_material[s] || !GrDeviceValidateMaterial(nullptr, s_material[s]))
      return Refused("the render target's material is refused");
  }
  GrDeviceSetRenderTarget(nullptr, nullptr, true);
  GrDeviceFlush(nullptr);
  // Asked last, so a device that is not ready also refuses targets kept from an earlier make.
  if (!GrDeviceValidate(nullptr))
    return Refused("the device is not ready");
  return true;
}

void CrSexTargetsRelease() {
  for (uint32_t s = 0; s < CR_SEXES; ++s) {
    // The material goes before the texture it is made over. The nulls let CrSexTargetsMake see the
    // slots as empty.
    HandleRelease(s_material[s]);
    HandleRelease(s_target[s]);
    s_material[s] = nullptr;
    s_target[s]   = nullptr;
  }
}

HGrTexture  CrSexTarget(uint32_t sex) { return sex < CR_SEXES ? s_target[sex] : nullptr; }
HGrMaterial CrSexTargetMaterial(uint32_t sex) { return sex < CR_SEXES ? s_material[sex] : nullptr; }
