// Debug render modes: flat-coloured materials that stand in for every drawn
// material, so that overdraw, passes or material kinds show.
#include "engine/gr/grdebug.h"

#include <cstring>

#include "base/rtl/err.h"
#include "engine/gr/grint.h"
#include "engine/gr/grmaterial.h"

namespace {

// One debug material: up to two layers of colour textures.
struct Layer {
  uint32_t color;
  unsigned op;
  uint32_t flags;
};
struct MaterialDesc {
  unsigned layerCount;
  Layer    layers[2];
};

// The material of every entry of a mode (entries in pairs: flag words 0x100
// and 0x180).
const MaterialDesc kMode2 = {1, {{0xFF202020, 3, 0}}};
const MaterialDesc kMode3 = {2, {{0xFF202020, 3, 0}, {0xFF202020, 3, 0x400000}}};
const MaterialDesc kMode4 = {2, {{0xFFE0E0FF, 0, 0x22}, {0xFF303040, 0, 0x400000}}};
// Indexed by 2 * pair + second from IGrDebugChooseEntry. The first pair has a colour for each
// half, while the other two repeat one colour, so there bit 0x80 changes the material flags but
// not the colour.
const MaterialDesc kMode5[6] = {
    {1, {{0xFFE0E0E0, 0, 0x22}}}, {1, {{0xFF00A0FF, 0, 0x22}}}, {1, {{0xFFFF0000, 0, 0x22}}},
    {1, {{0xFFFF0000, 0, 0x22}}}, {1, {{0xFFE000E0, 0, 0x22}}}, {1, {{0xFFE000E0, 0, 0x22}}},
};

// Slots past layerCount stay null and are not released. The material has to hold the textures
// itself, since the handles made here are released as soon as it exists.
HGrMaterial MakeMaterial(const MaterialDesc& desc, uint32_t materialFlags) {
  HGrTexture texture[2] = {};
  unsigned   ops[2];
  uint32_t   flags[2];
  int32_t    transforms[2] = {-1, -1};
  for (unsigned i = 0; i < desc.layerCount; ++i) {
    const Layer& l = desc.layers[i];
    // Layers of one colour share their texture.
    texture[i] = i && l.color == desc.layers[0].color ? HandleDuplicate(texture[0]) : GrTextureCreateColor(l.color);
    ops[i]     = l.op;
    flags[i]   = l.flags;
  }
  HGrMaterial material = IGrMaterialCreateLayerPasses(desc.layerCount, texture, ops, flags, transforms, materialFlags);
  for (unsigned i = 0; i < desc.layerCount; ++i)
    HandleRelease(texture[i]);
  return material;
}

}  // namespace

// All six slots are filled, so those past m_entryCount hold null and invalid ids. The reference
// count starts at zero; IGrDebugCreate adds the caller's reference.
CIGrDebug::CIGrDebug(unsigned entryCount, uint32_t clearHook) : m_clearHook(clearHook), m_entryCount(entryCount) {
  for (Entry& e : m_entries)
    e = {nullptr, DDI_INVALID_ID, DDI_INVALID_ID, 0, 0};
}

CIGrDebug::~CIGrDebug() {
  for (unsigned i = 0; i < m_entryCount; ++i) {
    ASSERTMSG(m_entries[i].material, "m_material");
    HandleRelease(m_entries[i].material);
  }
  ASSERTMSG(!m_refCount, "!m_refCount");
}

void CIGrDebug::Release() {
  ASSERTMSG(m_refCount > 0, "prevCount");
  if (!--m_refCount)
    delete this;
}

CIGrDebug* IGrDebugCreate(unsigned mode) {
  CIGrDebug* debug = nullptr;
  if (mode >= 2 && mode <= 5) {
    const bool five = mode == 5;
    // Mode 5 needs three pairs of entries, the other modes one pair. The second argument arms the
    // clear hook for modes 2 and 3.
    debug           = new CIGrDebug(five ? 6 : 2, mode <= 3 ? 1 : 0);
    for (unsigned i = 0; i < debug->m_entryCount; ++i) {
      const MaterialDesc& desc = five ? kMode5[i] : mode == 2 ? kMode2 : mode == 3 ? kMode3 : kMode4;
      CIGrDebug::Entry&   e    = debug->m_entries[i];
      e.material               = MakeMaterial(desc, i & 1 ? 0x180 : 0x100);
      ASSERTMSG(e.material, "material");
      // The sort values are kept in the entry so that IGrDebugSubstitute can copy them without
      // asking the material again.
      GrMaterialGetSortOrder(e.material, &e.shaderId, &e.shaderFlags, &e.layerSetId, &e.flags, nullptr);
    }
  }
  // Mode 1 shows the back end's performance display; every other mode hides
  // it. Before any device there is no one to tell.
  const uint32_t deviceId = IGrDeviceGetCurrentId();
  if (deviceId != DDI_INVALID_ID) {
    DdiCmdDebug cmd{sizeof(DdiCmdDebug), DDI_CMD_DEBUG, mode == 1};
    // The record goes into queue 1, which FlushQueues submits before the drawing records of queue
    // 2.
    memcpy(IGrDeviceQueueAlloc(deviceId, 1, sizeof(cmd)), &cmd, sizeof(cmd));
  }
  if (debug)
    debug->AddRef();
  return debug;
}

unsigned IGrDebugChooseEntry(const CIGrDebug* debug, uint32_t shaderFlags, uint32_t materialFlags) {
  const unsigned second = materialFlags & 0x80 ? 1 : 0;
  if (debug->m_entryCount == 2)
    return second;
  // The 0xE0000 bits win over the shader bit. Flags 0x20080 with shader word 0 give pair 2 and
  // second 1, so entry 5; flags 0x80 with 0x4000000 give pair 1 and entry 3.
  const unsigned pair = materialFlags & 0xE0000 ? 2 : shaderFlags & 0x4000000 ? 1 : 0;
  return 2 * pair + second;
}

void IGrDebugSubstitute(CIGrDebug* debug, uint32_t* shaderId, uint32_t* shaderFlags, uint32_t* layerSetId,
                        uint32_t* materialFlags) {
  // The choice needs the drawn material's flags, so it is made before the outputs overwrite them.
  const CIGrDebug::Entry& e = debug->m_entries[IGrDebugChooseEntry(debug, *shaderFlags, *materialFlags)];
  ASSERTMSG(e.material, "m_material");
  *shaderId      = e.shaderId;
  *shaderFlags   = e.shaderFlags;
  *layerSetId    = e.layerSetId;
  *materialFlags = e.flags;
}

void IGrDebugHookClear(const CIGrDebug* debug, uint32_t* clearFlags, uint32_t* color) {
  if (!debug->m_clearHook)
    return;
  *clearFlags |= 1;
  *color = 0x80;
}
