// The creation wizard's card pages: pictures, cards and their selector.
#include "ov/ui/game/charcreate/crpage.h"

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "ov/ui/uicardselect.h"

namespace {
// Helpers for a page whose card selector is always child 0, which is how they find it again
// without storing a handle. A page creates the selector, adds cards with their pictures, then
// passes its child notifications through CrPageChoice and a choice on to CrPageConfirm.
constexpr uint32_t CARD_LAYER_FLAGS = 384, CARDS_TEXT_STYLE = 9, NOTIFY_CONFIRMED = 6;
constexpr int32_t  CHILD_CARDS      = 0;
}  // namespace

HGrMaterial CrPageMaterial(HGrTexture texture, uint32_t materialFlags, uint32_t sort) {
  if (!texture)
    return nullptr;
  const unsigned op    = 0;
  const uint32_t flags = CARD_LAYER_FLAGS;
  return GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, materialFlags, sort);
}

HGrMaterial CrPagePictureMaterial(uint32_t fileId, uint32_t textureFlags, uint32_t materialFlags, uint32_t sort) {
  wchar_t name[3];
  FileIdToName(fileId, name);
  HGrTexture  texture  = GrTextureLoad(name, textureFlags);
  HGrMaterial material = CrPageMaterial(texture, materialFlags, sort);
  // Drops this function's own texture handle once the material is built; the caller receives only
  // the material.
  HandleRelease(texture);
  return material;
}

// The add message returns no index, so the caller must pass the position the new card takes. The
// card is added first because the caption addresses it by that index.
void CrPageAddCard(FrameId cards, HGrMaterial material, const MathRect& texRect, uint32_t index, uint32_t captionFlags,
                   const wchar_t* codedCaption) {
  UiCardAddMsg add = {1, material, texRect};
  FrameSendMessage(cards, UI_CARD_MSG_ADD, &add, nullptr);
  UiCardCaptionMsg caption = {index, captionFlags, 0, codedCaption};
  FrameSendMessage(cards, UI_CARD_MSG_SET_CAPTION, &caption, nullptr);
}

FrameId CrPageCreateCards(FrameId page, float cardWidth, float cardHeight, float nearDepth, float farDepth,
                          uint32_t visibleCards) {
  // Old and new selector share child code 0, so the old one goes first. Its cards go with it and
  // have to be added again.
  if (FrameId old = CrPageCards(page))
    FrameDestroy(old);
  const UiCardSelectParams params = {cardWidth, cardHeight, nearDepth, farDepth, 1.0f, visibleCards};
  FrameId cards =
      FrameCreate(page, FRAME_STYLE_FILL_PARENT, CHILD_CARDS, UiCardSelectProc, (uintptr_t)&params, nullptr);
  FrameSetTextStyle(cards, CARDS_TEXT_STYLE);
  return cards;
}

FrameId CrPageCards(FrameId page) { return FrameGetChild(page, CHILD_CARDS); }

void CrPageRestartFade(FrameId page) {
  if (FrameId cards = CrPageCards(page))
    FrameSendMessage(cards, UI_CARD_MSG_RESTART_FADE, nullptr, nullptr);
}

const UiCardNotify* CrPageChoice(FrameId page, const FrameNotifyRecord* notify) {
  if (notify->childId != CrPageCards(page) || notify->notifyId != UI_CARD_NOTIFY_SELECTED)
    return nullptr;
  return static_cast<const UiCardNotify*>(notify->data);
}

// Reads choice unchecked, so a null from CrPageChoice must be filtered out before this call.
void CrPageConfirm(FrameId page, const UiCardNotify* choice) {
  if (choice->flag)
    FrameNotify(page, NOTIFY_CONFIRMED, 0, nullptr);
}
