// The location tags' images: the 58 image lists built from art files, the
// state a tag's token set is chosen from, and a token resolved with its
// texture (an image of a list, the faction-tinted background, the alliance
// emblem, the placeholder colour).
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "ov/char/cli/charmap.h"
#include "ov/const/const.h"
#include "ov/guild/guildcli.h"
#include "ov/party/partycli.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/map/gmmaptagint.h"

namespace {
enum : uint32_t {
  LIST_FLAGS      = 18,
  EMBLEM_LOAD     = 80,
  EMBLEM_FLAGS    = 2066,
  MATERIAL_FLAGS  = 992,
  COLOR_NORMAL    = 0xFFB000B0,
  COLOR_HOVER     = 0xFFFF00FF,
};

// A null list with a zero count stands for a list that could not be built. Code that draws from an
// entry checks both, so such an entry yields no material.
struct ImageListEntry {
  HFrameImageList list  = nullptr;
  uint32_t        count = 0;
};
CArray<ImageListEntry> s_lists;

// Both callers release their texture handle right after this call and keep only the material.
HGrMaterial OneLayer(HGrTexture texture, uint32_t textureFlags) {
  const unsigned op = 7;
  const int32_t  set = 0, transform = 0;
  return GrMaterialCreate(1, &texture, &op, &textureFlags, &set, &transform, MATERIAL_FLAGS, 0);
}

bool TestBit(const CBitArray& bits, uint32_t bit) { return bits.Get(bit); }
}  // namespace

// Adds one entry per table row, in row order and also on failure, so a token's list number indexes
// s_lists directly. It must start from an empty array: a second call needs
// GmMapLocationImageListsRelease first.
void GmMapLocationImageListsCreate() {
  ASSERTMSG(!s_lists.Count(), "!s_locationImageLists.Count()");
  s_lists.SetGrowStep(GM_MAP_IMAGE_LISTS);
  for (uint32_t i = 0; i < GM_MAP_IMAGE_LISTS; ++i) {
    const GmMapImageListRow& row = GmMapImageList(i);
    const GmMapImageLayout&  l   = GmMapImageListLayout(i);
    wchar_t                  name[3];
    FileIdToName(row.file, name);
    ImageListEntry e;
    // The list asserts on an art file it cannot read: a data file missing
    // from the archive leaves the list empty instead (its tokens draw nothing).
    if (HGrTexture art = GrTextureLoad(name, 0x70)) {
      // The load only tests that the art can be read; the list is created from the name, so this
      // handle is dropped at once.
      HandleRelease(art);
      const GrDims image{l.imageW, l.imageH};
      // A single row's art is exactly one image, so the art takes the image's size; other rows use
      // the sheet size of their layout.
      const GrDims artDims = row.single ? image : GrDims{l.artW, l.artH};
      e.count = GmMapImageListCount(i);
      e.list  = FrameImageListCreateFromArt(row.format, row.op, LIST_FLAGS, image, artDims, name, e.count);
      if (!e.list)
        e.count = 0;
    } else {
      LogMsg(1, "World map: location image list %u: art file %u missing", i, row.file);
    }
    s_lists.Add(e);
  }
  ASSERTMSG(s_lists.Count() == GM_MAP_IMAGE_LISTS, "s_locationImageLists.Count() == LOCATION_IMAGE_LISTS");
}

// Clearing the array after the handles are released makes GmMapLocationImageListsReady false and
// lets the lists be created again.
void GmMapLocationImageListsRelease() {
  // The test reads i before the decrement, so the loop ends after index 0 and an empty array never
  // enters the body, although i is unsigned.
  for (uint32_t i = s_lists.Count(); i-- > 0;)
    if (s_lists[i].list)
      HandleRelease(s_lists[i].list);
  s_lists.Clear();
}

// The count reaches this value even when some art was missing, so a caller must still test the
// entry's own list.
bool GmMapLocationImageListsReady() { return s_lists.Count() == GM_MAP_IMAGE_LISTS; }

// A mission without a constant row returns early with chapter 6 and no faction; its completion
// fields keep the zeros of the initialiser.
GmMapTagState GmMapTagGatherState(uint32_t mission, bool hover, bool overview) {
  GmMapTagState s{};
  s.mission  = mission;
  s.hover    = hover;
  s.overview = overview;
  s.faction  = GM_MAP_NO_FACTION;
  const ConstMission* row = ConstMissionFind(mission);
  if (!row) {
    s.chapter = 6;  // the placeholder
    return s;
  }
  s.chapter = row->chapter;
  s.kind    = GmMissionGetLabelKind(mission);
  s.flags   = row->flags;
  s.mode    = PartyCliGetMissionMode();
  // s.mode must be set before this point: it picks the normal or the alternative record for the
  // completed, bonus and test values alike. The location bits below do not depend on it.
  s.completed   = TestBit(s.mode ? CharCliGetMissionsCompletedAlt() : CharCliGetMissionsCompleted(), mission);
  s.bonus       = TestBit(s.mode ? CharCliGetMissionsBonusAlt() : CharCliGetMissionsBonus(), mission);
  s.test        = s.mode ? CharCliTestMissionAlt(mission) : CharCliTestMission(mission);
  s.locationBit = TestBit(CharCliGetLocationBits(), mission);
  // Control is looked up for chapter 2 alone; other chapters keep GM_MAP_NO_FACTION.
  if (s.chapter == 2)
    s.faction = GmMapGetFactionControl(mission);
  return s;
}

// False means the token has no geometry. True with a null material means the geometry is valid but
// there is nothing to draw, as with a missing list, texture or guild holder.
bool GmMapTagResolveTexture(const GmMapImageToken& t, uint32_t mission, GmMapTokenImage* out) {
  *out = {};
  if (!GmMapTokenResolve(t, &out->geometry))
    return false;
  switch (t.type) {
    case GM_MAP_TOKEN_FILL_BACKGROUND: {
      const ImageListEntry* e = GmMapLocationImageListsReady() ? &s_lists[GM_MAP_FILL_LIST] : nullptr;
      if (!e || !e->list || t.image >= e->count)
        return true;
      ConstColorShift shift;
      // The tint goes from the mission to its controlling faction, to that faction's colour, to
      // the five fill values in the order listed below.
      ConstColorGetFillParams(GmMapFactionColorId(GmMapGetFactionControl(mission)), &shift);
      const float params[5] = {shift.brightness, shift.contrast, shift.hue, shift.saturation, shift.lightness};
      FramePoint  dims, pos;
      // The tint is filled into a texture created for this call, while the default case takes its
      // material straight from the list.
      HGrTexture  texture = FrameImageListCreateImageTexture(e->list, t.image, &dims, &pos);
      if (!texture)
        return true;
      GrTextureFill(texture, params);
      out->material = OneLayer(texture, LIST_FLAGS);
      HandleRelease(texture);
      // The texture is used whole: size 1 by 1, with the origin left at 0 by the reset of *out.
      out->uv[0] = out->uv[1] = 1;
      return true;
    }
    case GM_MAP_TOKEN_FILL_EMBLEM: {
      const GuildCliLocationHolder* holder = GuildCliFindLocationHolder(mission);
      if (!holder)
        return true;
      wchar_t name[3];
      FileIdToName(ConstGuildGetEmblem(holder->tabard.emblem), name);
      HGrTexture texture = GrTextureLoad(name, EMBLEM_LOAD);
      if (!texture)
        return true;
      // The graphics layer keeps a texture's last level (logged): a one-level
      // emblem stays whole.
      GrTextureRemoveLevel(texture, true);
      GrTextureUnpackAlpha(texture, 1);
      // Same order as the background's values. Only the brightness varies: 0.7 for image 0, 0.9
      // for any other.
      const float params[5] = {t.image ? 0.9f : 0.7f, 1, 0, 0, 1};
      GrTextureFill(texture, params);
      out->material = OneLayer(texture, EMBLEM_FLAGS);
      HandleRelease(texture);
      out->uv[0] = out->uv[1] = 1;
      // Static because out->layers keeps a pointer to it after the return. The matrix swaps the
      // two texture axes and negates one, a quarter turn.
      static const CtlImgTextureTransform kLayer = {0, {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}}};
      out->layerCount               = 1;
      out->layers                   = &kLayer;
      return true;
    }
    case GM_MAP_TOKEN_COLOR:
      out->material = GrMaterialCreateFromColorEx(t.image == 1 ? COLOR_HOVER : COLOR_NORMAL, MATERIAL_FLAGS, 0);
      out->uv[0] = out->uv[1] = 1;
      return true;
    default: {
      const ImageListEntry* e = GmMapLocationImageListsReady() ? &s_lists[t.list] : nullptr;
      if (!e || !e->list || t.image >= e->count)
        return true;
      FramePoint dims{0, 0}, pos{0, 0};
      out->material = FrameImageListGetImage(e->list, t.image, &dims, &pos);
      // Size first, then origin: the image is a part of a larger texture, unlike the two fill
      // cases.
      out->uv[0] = dims.x, out->uv[1] = dims.y, out->uv[2] = pos.x, out->uv[3] = pos.y;
      return true;
    }
  }
}
