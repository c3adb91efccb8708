// The module's start and stop and the per-frame avoid pass.
#include "ov/ui/game/agenttext/atcontext.h"

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "ov/ui/game/gmwindows.h"

namespace {
HGrMaterial      s_background[2];
AtAvoidRegistry* s_registry;

// The frame keeps no pointer to the object once the module has deleted it.
void DetachFromFrame(AtAvoidNode* node) {
  if (node->m_frameSlot)
    *node->m_frameSlot = 0;
  node->m_frameSlot = nullptr;
}
}  // namespace

AtAvoidRegistry* AtGetRegistry() { return s_registry; }

HGrMaterial AtGetBackgroundSprite(uint32_t index) { return index < 2 ? s_background[index] : nullptr; }

void AtInit() {
  ASSERTMSG(!s_background[0] && !s_background[1], "!s_backgroundMaterial");
  ASSERTMSG(!s_registry, "!s_avoidCount");
  const uint32_t colours[2] = {0x40000000, 0x80000000};
  for (int i = 0; i < 2; ++i)
    s_background[i] = GrBuildSpriteColored(&colours[i], 0x3E0, 0);
  s_registry = new AtAvoidRegistry;
}

void AtShutdown() {
  for (HGrMaterial& m : s_background) {
    if (m)
      HandleRelease(m);
    m = nullptr;
  }
  if (!s_registry)
    return;
  s_registry->DeleteAll(DetachFromFrame);
  delete s_registry;
  s_registry = nullptr;
}

void AtFloaterAvoidStep(float) {
  if (s_registry)
    s_registry->Update();
}
