// The module's start and stop, the state its frames share and the
// per-frame avoid pass.
#include "ov/ui/game/agenttext/atcontext.h"

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "ov/ui/game/agenttext/atframe.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/uiicon.h"

namespace {
HGrMaterial      s_background[2];
// Null means stopped: the step then does nothing, and AtInit asserts it before creating anything.
AtAvoidRegistry* s_registry;
HGrMaterial      s_digits[AT_DIGIT_MATERIALS];
HGrMaterial      s_bubble;
HFrameImageList  s_numberIcons;
HFrameImageList  s_iconList;
AtRisingList     s_rising;
bool             s_risingSide;

// The frame keeps no pointer to the object once the module has deleted it.
void DetachFromFrame(AtAvoidNode* node) {
  // The slot is the frame's own word holding the object's address; zeroed, it gives the frame's
  // later destroy nothing to delete. A text with no slot is skipped.
  if (node->m_frameSlot)
    *node->m_frameSlot = 0;
  node->m_frameSlot = nullptr;
}

// A one-layer material of an archive file's texture.
HGrMaterial FileMaterial(uint32_t file, uint32_t textureFlags, uint32_t second, unsigned sortOrder) {
  wchar_t name[3];
  FileIdToName(file, name);
  HGrTexture texture = GrTextureLoad(name, textureFlags);
  // A null material results; the getter hands it on and Release skips it.
  if (!texture)
    return nullptr;
  const unsigned op = 7;
  HGrMaterial    m = GrMaterialCreate(1, &texture, &op, &second, nullptr, nullptr, 0x3E0, sortOrder);
  // Ends this function's own reference, whether or not the material was made.
  HandleRelease(texture);
  return m;
}

// Nulling the handle makes a second shutdown release nothing. A template, as materials and image
// lists have different handle types.
template <typename H>
void Release(H* h) {
  if (*h)
    HandleRelease(*h);
  *h = nullptr;
}
}  // namespace

AtAvoidRegistry* AtGetRegistry() { return s_registry; }

HGrMaterial AtGetBackgroundSprite(uint32_t index) { return index < 2 ? s_background[index] : nullptr; }
HGrMaterial AtGetDigitMaterial(uint32_t index) { return index < AT_DIGIT_MATERIALS ? s_digits[index] : nullptr; }
HGrMaterial     AtGetBubbleMaterial() { return s_bubble; }
HFrameImageList AtGetNumberIconList() { return s_numberIcons; }
HFrameImageList AtGetPartyIconList() { return s_iconList; }
AtRisingList&   AtGetRisingList() { return s_rising; }
bool*           AtGetRisingSide() { return &s_risingSide; }

void AtInit() {
  // A second start without a stop would overwrite live handles and the registry, so both are
  // asserted before anything is created.
  ASSERTMSG(!s_background[0] && !s_background[1], "!s_backgroundMaterial");
  ASSERTMSG(!s_registry, "!s_avoidCount");
  const uint32_t colours[2] = {0x40000000, 0x80000000};
  for (int i = 0; i < 2; ++i)
    s_background[i] = GrBuildSpriteColored(&colours[i], 0x3E0, 0);
  s_registry = new AtAvoidRegistry;
  for (uint32_t i = 0; i < AT_DIGIT_MATERIALS; ++i)
    s_digits[i] = FileMaterial(AT_FILE_DIGITS[i], 0x20, 0x12, 11);
  s_bubble = FileMaterial(AT_FILE_BUBBLE, 0x30, 0x192, 0);
  s_numberIcons = UiIconCreateImageList(UI_ICON_LIST_DXT1);
  wchar_t name[3];
  FileIdToName(AT_FILE_PARTY_ICON, name);
  s_iconList = FrameImageListCreateFromArt(0, 7, 0, GrDims{16, 16}, GrDims{16, 16}, name, 1);
}

void AtShutdown() {
  for (HGrMaterial& m : s_background)
    Release(&m);
  for (HGrMaterial& m : s_digits)
    Release(&m);
  Release(&s_bubble);
  Release(&s_numberIcons);
  Release(&s_iconList);
  // Stopped already or never started: the releases above found only nulls.
  if (!s_registry)
    return;
  // Detaches, unregisters and deletes each text still alive; the registry itself goes only after,
  // since its table links the nodes.
  s_registry->DeleteAll(DetachFromFrame);
  delete s_registry;
  s_registry = nullptr;
}

// The argument is unused: a pass works the positions out afresh and doesn't advance them by
// elapsed time.
void AtFloaterAvoidStep(float) {
  if (s_registry)
    s_registry->Update();
}
