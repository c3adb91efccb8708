#pragma once
// What the creation wizard's card pages share: card pictures from archive
// files and the card selector they sit in.
#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/gr.h"

struct UiCardNotify;

// A one-layer material over the picture of an archive file; null when the
// picture cannot be loaded.
HGrMaterial CrPagePictureMaterial(uint32_t fileId, uint32_t textureFlags, uint32_t materialFlags, uint32_t sort);
// A one-layer material over a texture (texture op 0, layer flags 384).
HGrMaterial CrPageMaterial(HGrTexture texture, uint32_t materialFlags, uint32_t sort);
// Adds an enabled card showing the material over the texture rectangle and
// gives it its caption.
void CrPageAddCard(FrameId cards, HGrMaterial material, const MathRect& texRect, uint32_t index, uint32_t captionFlags,
                   const wchar_t* codedCaption);
// The page's card selector (child 0) with the create parameter and text
// style 9, replacing the one it had.
FrameId CrPageCreateCards(FrameId page, float cardWidth, float cardHeight, float nearDepth, float farDepth,
                          uint32_t visibleCards);
FrameId CrPageCards(FrameId page);
void    CrPageRestartFade(FrameId page);
// The card selector's choice among the page's child notifications; null
// for every other notification.
const UiCardNotify* CrPageChoice(FrameId page, const FrameNotifyRecord* notify);
// A confirmed choice advances the wizard: the page notifies the window 6.
void CrPageConfirm(FrameId page, const UiCardNotify* choice);
