// Items shown apart from a character: the inventory pictures of item models
// (dyed through their masks) and the stand-alone models of composite items.
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "ov/account/cli/acctuiimage.h"
#include "ov/composite/composite.h"
#include "ov/composite/compositeassets.h"
#include "ov/composite/compositedata.h"
#include "ov/composite/compositeplayer.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"

namespace {

// Produces what an item looks like without a wearer, as a flat picture or as a model. The picture
// functions all end in LoadUiTexture, which finds the geometry file, loads its image and mask, and
// tints the image through the mask when the colour asks for it. CompositeCreateItemModel looks up
// the composite record, then either opens its whole model file or combines one geometry file with
// a skeleton and paints it. When geometry, a picture or a skeleton is missing, this is logged and
// a white texture, the standard picture or a fallback model is returned.
constexpr uint32_t kUiTextureFlags  = 0x70;
constexpr uint32_t kStandardPicture = 54560;  // and its mask at 54561
constexpr uint32_t kUiSize          = 64;
constexpr uint32_t kSkeletonType    = 1;

// The model file's interface image and mask (streams 1 and 12, written from
// the stored file the first time they are missing).
void LoadModelUiTexture(uint32_t fileId, HGrTexture* image, HGrTexture* mask) {
  wchar_t name[3];
  FileIdToName(fileId, name);
  LoadUiTextureImages(name, image, kUiTextureFlags, mask, kUiTextureFlags);
}

// Loads the file itself as a texture, unlike LoadModelUiTexture, which takes the pictures out of a
// model file.
HGrTexture LoadFile(uint32_t fileId) {
  wchar_t name[3];
  FileIdToName(fileId, name);
  return GrTextureLoad(name, kUiTextureFlags);
}

HModel Fallback(const GrPoint3& position) { return ModelCreate(L"", position, 0, nullptr); }

}  // namespace

HGrTexture LoadUiTexture(uint32_t fileId, uint32_t itemFlags, uint32_t color, uint32_t colorByte) {
  // Kept for the log line, because fileId is overwritten with the geometry file's id.
  const uint32_t compositeId = fileId;
  // For a composite item the incoming number is a composite id, not a file id. 0 is not looked up
  // and falls through to the white texture.
  if (itemFlags & ITEM_FLAG_COMPOSITE)
    fileId = fileId ? CompositeGetGeometry(fileId) : 0;
  if (!fileId) {
    LogMsg(2, "LoadUiTexture(): Composite %u does not have geometry.", compositeId);
    return GrTextureCreateColor(0xFFFFFFFF);
  }
  HGrTexture image = nullptr, mask = nullptr;
  LoadModelUiTexture(fileId, &image, &mask);
  // Must come before mask is overwritten below, or its handle would be lost.
  if (!image) {
    // A mask without its image (a damaged file) counts as no picture.
    HandleRelease(mask);
    image = LoadFile(kStandardPicture);
    mask  = LoadFile(kStandardPicture + 1);
    LogMsg(2, "LoadUiTexture(): Model (fileId = 0x%x) missing ui texture.", fileId);
  }
  // Without a mask nothing says which parts take the dye, so the picture is returned as it is.
  if (!mask)
    return image;
  // A colour that changes nothing needs no second texture; the image goes to the caller and only
  // the mask is released.
  if (ConstItemColorIsIdentity(color, itemFlags)) {
    HandleRelease(mask);
    return image;
  }
  ConstColorShift shift;
  ConstItemColorGetShift(color, itemFlags, colorByte, &shift);
  HGrTexture tinted = GrTextureGetHandle(image);
  GrTextureAdjustColor(tinted, shift.brightness, shift.contrast, shift.hue, shift.saturation, shift.lightness);
  // The blit leaves the adjusted RGB in place, so the mask supplies only the alpha that the blend
  // below works with.
  GrTextureBltAll(tinted, GrPoint2{0, 0}, mask, GR_BLT_PRESERVE_DEST_RGB);
  HGrTexture result =
      GrTextureCreateEmpty(GR_FORMAT_DXT3, GrDims{kUiSize, kUiSize}, 0, kUiTextureFlags | GR_TEXTURE_ENABLE_MODIFICATION);
  // The plain picture has to be in place before the tinted one is blended over it; in the other
  // order this copy would erase the tint.
  GrTextureBltAll(result, GrPoint2{0, 0}, image, COMPOSITE_BLT_COPY);
  GrTextureBltAll(result, GrPoint2{0, 0}, tinted, COMPOSITE_BLT_BLEND_KEEP_ALPHA);
  // The result is a texture of its own, so all three inputs can go.
  HandleRelease(image);
  HandleRelease(tinted);
  HandleRelease(mask);
  return result;
}

HGrTexture CompositeLoadItemUiTexture(uint32_t itemId) {
  const ItemCliData* data = ItemCliGetData(itemId);
  // For composite items modelFileId holds a composite id; the flags passed along tell
  // LoadUiTexture to resolve it.
  return LoadUiTexture(data->modelFileId, data->flags, data->packedColor, data->colorByte);
}

HGrTexture CompositeLoadUiTexture(uint32_t fileId, uint32_t itemFlags) {
  return CompositeLoadUiTextureDyed(fileId, itemFlags, 0, 0);
}

HGrTexture CompositeLoadUiTextureDyed(uint32_t fileId, uint32_t itemFlags, uint32_t color, uint32_t colorByte) {
  // Id 0 is accepted only for a plain item, where it gives the white texture.
  ASSERTMSG(fileId || !(itemFlags & ITEM_FLAG_COMPOSITE), "fileId || !(itemFlags & ITEM_FLAG_COMPOSITE)");
  return LoadUiTexture(fileId, itemFlags | COMPOSITE_ITEM_DYED, color, colorByte);
}

HGrTexture CompositeLoadUiTextureFile(uint32_t fileId) {
  // No composite flag is passed, so the id is used directly as a file id.
  return LoadUiTexture(fileId, COMPOSITE_ITEM_DYED, 0, 0);
}

HModel CompositeCreateItemModel(uint32_t itemId, const GrPoint3& position) {
  // Item id 0 is not passed to the item client; it takes the same fallback as a non-composite
  // item.
  const ItemCliData* data = itemId ? ItemCliGetData(itemId) : nullptr;
  if (!data || !(data->flags & ITEM_FLAG_COMPOSITE)) {
    LogMsg(2, "CompositeCreateItemModel(): item %u is not a composite item", itemId);
    return Fallback(position);
  }
  const uint32_t         id  = data->modelFileId;
  // The Find variant is used because it answers null for an id outside the table, which the check
  // below turns into a fallback.
  const CompositeRecord* rec = CompositeDataFindRecord(id);
  if (!rec || !CompositeIsItem(id)) {
    LogMsg(2, "CICompositePlayer::CreateItemModel(): Composite id %u is not an item.", id);
    return Fallback(position);
  }
  if (const uint32_t whole = rec->file[COMPOSITE_FILE_SLOT_MODEL]) {
    wchar_t name[3];
    FileIdToName(whole, name);
    return ModelCreate(name, GrPoint3{0, 0, 0}, 0, nullptr);
  }
  const CICompositePlayer* player = CompositeControlledPlayer();
  uint32_t                 sex    = player ? player->m_sex : 0;
  // Slot 0 holds the geometry for sex 0 and slot 5 the one for sex 1.
  uint32_t                 geometry = rec->file[sex ? 5 : 0];
  if (!geometry) {
    // sex stays flipped when the other slot is used, so the skeleton and the painting below match
    // the geometry that was found.
    sex ^= 1;
    geometry = rec->file[sex ? 5 : 0];
  }
  if (!geometry) {
    LogMsg(2, "CICompositePlayer::CreateItemModel(): No geometry defined for composite id %u.", id);
    return Fallback(position);
  }
  uint32_t       profession = CompositeRecordProfession(rec->flags);
  // CompositeDataGetList asserts on a profession outside its table, so such a value becomes 0.
  profession                = profession < COMPOSITE_PROFESSIONS ? profession : 0;
  const uint32_t chapter    = ConstCharGetProfessionChapter(profession);
  uint32_t       count      = 0;
  // Chapters count from 1 and the list's race index from 0: chapter 3 reads race 2. Chapter 0 also
  // reads race 0, since subtracting would wrap the unsigned value.
  const uint16_t* skel      = CompositeDataGetList(kSkeletonType, chapter ? chapter - 1 : 0, profession, &count);
  const CompositeRecord* skelRec = skel && count ? CompositeDataFindRecord(skel[0]) : nullptr;
  const uint32_t         skelFile = skelRec ? skelRec->file[sex ? 5 : 0] : 0;
  if (!skelFile) {
    LogMsg(2, "Composite: Failed to find skeleton for composite item %u", id);
    return Fallback(position);
  }
  HModel model = CompositeCreatePlayerModel(skelFile, 1, position, COMPOSITE_MODEL_ARMOR_ONLY);
  if (!model)
    return Fallback(position);
  ModelBuildCombinedById(model, 1, &geometry, nullptr);
  CompositeComponent part;
  part.Set(id, sex, 1, nullptr);
  if (!ConstItemColorIsIdentity(data->packedColor, data->flags)) {
    ConstColorShift shift;
    ConstItemColorGetShift(data->packedColor, data->flags, data->colorByte, &shift);
    // Set before Paint, which is the step that uses the part.
    part.SetItemColour(shift);
  }
  const uint32_t component = ConstCompositeGetComponent(CompositeRecordType(rec->flags));
  // A type without a valid component leaves the model unpainted, but it is still returned.
  if (component < COMPOSITE_COMPONENTS)
    part.Paint(model, profession, sex, component, 1);
  return model;
}
