// The item image: one item (an item id, a PvP item index or an unlock id)
// as a square of quads: the rarity-tinted background, the icon, the state
// frame, the extra overlays, the key label and the stack digits. While the
// icon's file downloads a loader child shows a waiting image.
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "ov/composite/composite.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/uiicon.h"

namespace {

// The ART values are file ids that ArtName turns into names for drawing. The anonymous enum lets
// ids, blend modes and flags pass as plain uint32_t arguments without casts.
enum : uint32_t {
  ART_BACKGROUND = 108152,
  ART_KEY_LABEL  = 143031,
  ART_BLANK_ICON = 197730,
  ART_FRAME      = 108154,
  ART_OVERLAY_A  = 107278,  // also the digits' atlas
  ART_OVERLAY_B  = 337391,
  ART_LOADER     = 257172,
  BLEND_OPAQUE   = 410,
  BLEND_ATLAS    = 2458,
  TEXTURE_OP     = 7,
  PREF_FLAG_RARITY_COLORS = 88,
  ITEM_NAME_FLAGS = 255,
  TIP_STYLE       = 4096,
  LOADER_STYLE    = 128,
  LOADER_TIMER    = 0,
};
// kScale makes the drawn square larger than the frame: a client height of 54 gives a side of 60.
// The two loader times are in seconds.
constexpr float kScale = 10.0f / 9.0f, kLoaderPoll = 0.1f, kLoaderFade = 0.75f;

// Layers of the parts.
enum : uint32_t { LAYER_BACKGROUND = 1, LAYER_ICON = 2, LAYER_FRAME = 4, LAYER_TOP = 5 };

// State of one image, owned through the frame's param slot from CREATE to DESTROY. Messages change
// the fields and invalidate the frame, and Draw later turns them into quads. Item 0 means empty.
// Only Show writes item, kind and type, so it alone keeps them consistent. The key code and count
// override survive a change of item.
struct ItemImage {
  FrameId    frame = 0;
  uint32_t   style = 0;
  uint32_t   keyCode = 0;
  uint32_t   item = 0;
  FramePoint size = {1, 1};
  uint32_t   kind = 0;
  // All bits set means no override, so that 0 stays usable as a real count.
  uint32_t   countOverride = (uint32_t)-1;
  uint32_t   type = GM_CTL_ITEM_TYPE_NONE;
};

// Needs a non-null hdr->param, and gives null while the slot is still 0.
ItemImage* Get(const FrameMsgHdr* hdr) { return reinterpret_cast<ItemImage*>(*hdr->param); }

// Returns the caller's buffer so that the call can sit inside an argument list. The buffer must
// live as long as the name is used.
wchar_t* ArtName(uint32_t fileId, wchar_t name[3]) {
  FileIdToName(fileId, name);
  return name;
}

// The file whose presence tells that the icon can be drawn: the model file,
// or the composite's geometry for composite ids (0: none).
uint32_t IconFile(uint32_t fileId, uint32_t itemFlags) {
  // File 0 is answered first, so the composite lookup never sees it. A composite without geometry
  // also yields 0, which callers treat as having no file.
  if (!fileId)
    return 0;
  return (itemFlags & ITEM_FLAG_COMPOSITE) ? CompositeGetGeometry(fileId) : fileId;
}

// The flag word that tints the background (0 for unlocks and unknown ids).
uint32_t ItemFlags(const ItemImage* img) {
  if (!img->item)
    return 0;
  // The id is validated before its data is fetched, because the server's items may not include it.
  if (img->type == 0)
    return ItemCliValidate(img->item) ? ItemCliGetData(img->item)->flags : 0;
  if (img->type == 1)
    if (const ConstItemPvpItem* row = ConstItemPvpFindItem(img->item))
      return row->packed;
  return 0;
}

// An override wins for every item type, even an override of 0. Without one, only a known item of
// type 0 has a quantity. The others give 0, which draws no digits.
uint32_t Quantity(const ItemImage* img) {
  if (img->countOverride != (uint32_t)-1)
    return img->countOverride;
  if (!img->item || img->type != 0 || !ItemCliValidate(img->item))
    return 0;
  return ItemCliGetQuantity(img->item);
}

// Returns the tint as ARGB, with white meaning no tint. Only cell 0, the plain background, is
// tinted. The tests run in priority order and the first match wins: flags 0x420010 hold all three
// bits and give green, while 0x420000 gives violet. Bit 0x10000000 matters only together with
// 0x10, where it turns green to red.
uint32_t BackgroundColor(const ItemImage* img, uint32_t cell) {
  if (!img->item || cell != 0 || !PrefGetFlag(PREF_FLAG_RARITY_COLORS))
    return 0xFFFFFFFF;
  uint32_t flags = ItemFlags(img);
  if (flags & 0x10)
    return (flags & 0x10000000) ? 0xFFED1C24 : 0xFF00FF00;
  if (flags & 0x400000)
    return 0xFFAF78FF;
  if (flags & 0x20000)
    return 0xFFFFD232;
  return 0xFFFFFFFF;
}

// A cell of an atlas, drawn over rect; colour 0 leaves the model's own.
void AddCell(FrameId frame, const MathRect& rect, uint32_t art, float artW, float artH, float cellW, float cellH,
             uint32_t cell, uint32_t blend, uint32_t layer, uint32_t color) {
  wchar_t  name[3];
  // The division is cut to whole cells, since an atlas may have a remainder at its right edge: 128
  // / 52 gives 2 per row, 128 / 24 gives 5 and 128 / 20 gives 6. Cell 3 of the 52 x 64 atlas
  // therefore starts at (52, 64).
  uint32_t perRow = (uint32_t)(artW / cellW);
  HGrModel model  = nullptr;
  FrameAddArt(frame, rect, ArtName(art, name), FramePoint{artW, artH},
              FramePoint{(float)(cell % perRow) * cellW, (float)(cell / perRow) * cellH}, FramePoint{cellW, cellH},
              TEXTURE_OP, blend, layer, &model);
  if (model && color)
    GrModelSetSubmodelColor(model, color);
  // The model was fetched only to set its colour, so this function's reference is given back here.
  HandleRelease(model);
}

// A new reference to the item's icon texture, or none.
HGrTexture IconTexture(const ItemImage* img) {
  // Kind matters only for PvP items. Type NONE falls to the default and has no texture.
  switch (img->type) {
    case 0: return UiIconGetItemTexture(img->item);
    case 1: return UiIconGetPvpItemTexture(img->item, img->kind);
    case 2: return UiIconGetUnlockTexture(img->item);
    default: return nullptr;
  }
}

void AddIcon(FrameId frame, const ItemImage* img, const MathRect& rect, uint32_t color) {
  // The blank style skips the lookup altogether and takes the same path as an item without an
  // icon.
  HGrTexture texture = (img->style & GM_ITEM_IMAGE_STYLE_BLANK) ? nullptr : IconTexture(img);
  if (!texture) {
    // Unknown items and indices past the tables have no icon (the icon
    // caches log them): the blank icon stands in.
    AddCell(frame, rect, ART_BLANK_ICON, 64, 64, 64, 64, 0, BLEND_OPAQUE, LAYER_ICON, color);
    return;
  }
  const unsigned op    = TEXTURE_OP;
  const uint32_t blend = BLEND_OPAQUE;
  // The material is built from one texture with one operation and one blend mode, hence the
  // addresses of single values.
  HGrMaterial material = GrMaterialCreate(1, &texture, &op, &blend, nullptr, nullptr, 0, 0);
  // IconTexture handed over a reference, which is dropped once the material has been made from the
  // texture. The material and model below are released in the same way after their last use here.
  HandleRelease(texture);
  HGrModel model = nullptr;
  FrameAddMaterial(frame, rect, material, FramePoint{1, 1}, FramePoint{0, 0}, LAYER_ICON, &model);
  HandleRelease(material);
  if (model)
    GrModelSetSubmodelColor(model, color);
  HandleRelease(model);
}

// Maps a key code to a cell of the key label atlas, or to -1 for no label. Codes 49 to 57 give
// cells 0 to 8, 48 and 95 give 9, 32 to 43 give 10 to 21, and 96 to 104 share cells 0 to 8. The
// initial key code 0 falls outside these ranges, so a new image has no label.
int32_t KeyCell(uint32_t key) {
  if (key >= 49 && key <= 57)
    return (int32_t)(key - 49);
  if (key == 48 || key == 95)
    return 9;
  if (key >= 32 && key <= 43)
    return (int32_t)(key - 32 + 10);
  if (key >= 96 && key <= 104)
    return (int32_t)(key - 96);
  return -1;
}

// Builds the quads for the layers requested in build->layers, then starts a loader if the icon's
// file is absent. Positions are fractions of a square whose side comes from the client height
// alone; the width plays no part. The frame and the key label are drawn even for an empty image,
// while the icon, overlays and digits need an item.
void Draw(ItemImage* img, const FrameBuildRecord* build) {
  const FrameId frame = img->frame;
  const float   s     = build->clientHeight * kScale;
  auto          quad  = [s](float x0, float y0, float x1, float y1) { return MathRect{x0 * s, y0 * s, x1 * s, y1 * s}; };
  const MathRect whole = quad(0, 0, 1, 1);
  auto           want  = [build](uint32_t layer) { return (build->layers & (1u << layer)) != 0; };

  if (want(LAYER_BACKGROUND) && !(img->style & GM_ITEM_IMAGE_STYLE_NO_BACKGROUND)) {
    // The alternative background wins over the selected one when both bits are set.
    uint32_t cell = (img->style & GM_ITEM_IMAGE_STYLE_ALT_BACKGROUND) ? 2
                    : (img->style & GM_ITEM_IMAGE_STYLE_SELECTED)     ? 3
                                                                        : 0;
    AddCell(frame, whole, ART_BACKGROUND, 128, 128, 52, 64, cell, BLEND_ATLAS, LAYER_BACKGROUND,
            BackgroundColor(img, cell));
  }
  if (want(LAYER_FRAME)) {
    // Selected wins over disabled, and disabled over equipped. The icon's fading below tests the
    // disabled bit by itself, so a selected and disabled image gets the selected frame with a
    // faded icon.
    uint32_t cell = (img->style & GM_ITEM_IMAGE_STYLE_SELECTED)   ? 3
                    : (img->style & GM_ITEM_IMAGE_STYLE_DISABLED) ? 2
                    : (img->style & GM_ITEM_IMAGE_STYLE_EQUIPPED) ? 1
                                                                  : 0;
    AddCell(frame, whole, ART_FRAME, 128, 128, 52, 64, cell, BLEND_ATLAS, LAYER_FRAME, 0);
  }
  if (img->item && want(LAYER_ICON))
    AddIcon(frame, img, whole, (img->style & GM_ITEM_IMAGE_STYLE_DISABLED) ? 0xC0FFFFFF : 0xFFFFFFFF);
  if (want(LAYER_TOP)) {
    if (img->item) {
      if (img->style & GM_ITEM_IMAGE_STYLE_OVERLAY_B)
        AddCell(frame, whole, ART_OVERLAY_B, 64, 64, 64, 64, 0, BLEND_OPAQUE, LAYER_TOP, 0);
      else if (img->style & GM_ITEM_IMAGE_STYLE_OVERLAY_A)
        AddCell(frame, whole, ART_OVERLAY_A, 128, 64, 128, 64, 0, BLEND_OPAQUE, LAYER_TOP, 0);
    }
    int32_t key = KeyCell(img->keyCode);
    if (key >= 0)
      AddCell(frame, quad(0, 0.625f, 0.375f, 1), ART_KEY_LABEL, 128, 128, 24, 24, (uint32_t)key, BLEND_ATLAS,
              LAYER_TOP, 0);
    if ((img->style & GM_ITEM_IMAGE_STYLE_STACK) && img->item) {
      // Digits run from the left edge, 12/64 apart and 20/64 wide, so neighbouring quads overlap
      // by 8/64. The fourth digit spans 36/64 to 56/64 and still fits in the square.
      uint32_t digits[GM_ITEM_COUNT_DIGITS];
      uint32_t n = GmCtlItemImageDigits(Quantity(img), digits);
      for (uint32_t i = 0; i < n; ++i) {
        float x = (float)(12 * i) / 64;
        AddCell(frame, quad(x, 0.625f, x + 20.0f / 64, 0.9375f), ART_OVERLAY_A, 128, 64, 20, 20, digits[i],
                BLEND_ATLAS, LAYER_TOP, 0);
      }
    }
  }
  // The icon's file still downloads: the loader waits for it.
  if (img->item && !(img->style & GM_ITEM_IMAGE_STYLE_BLANK) && !FrameGetChild(frame, 0) &&
      !GmCtlItemImageIconReady(img->item, img->type)) {
    // The array lives on this stack frame, which is enough because the loader copies both words
    // while handling its CREATE. The check for child 0 above keeps repeated builds from adding a
    // second loader, also while the first one fades.
    const uint32_t param[2] = {img->item, img->type};
    FrameId        loader   = FrameCreate(frame, LOADER_STYLE, 0, GmCtlItemImageLoaderProc, (uintptr_t)param, nullptr);
    if (loader) {
      FrameSetLayer(loader, 1);
      FrameSetMouseFlags(loader, 0, 0xFFFFFFFF);
    }
  }
}

void Redraw(const ItemImage* img) { FrameInvalidate(img->frame); }

// A waiting loader holds its own copy of the old item and would go on polling for it, so it is
// removed when the item changes.
void DestroyLoader(const ItemImage* img) {
  if (FrameId loader = FrameGetChild(img->frame, 0))
    FrameDestroy(loader);
}

// Chooses the tooltip procedure from the type and the count override. It must run after each
// change to the item, the override or the style, since the choice and its parameters are fixed
// when the tip is set.
void RefreshTip(const ItemImage* img) {
  FrameId frame = img->frame;
  if (img->style & GM_ITEM_IMAGE_STYLE_NO_TIP)
    return;
  if (!img->item || img->type >= GM_CTL_ITEM_TYPES) {
    FrameClearTip(frame);
    return;
  }
  // Only type 0 has a tooltip procedure that takes a count, so an override on a PvP item or unlock
  // does not affect its tooltip.
  if (img->type == 0 && img->countOverride != (uint32_t)-1) {
    const uint32_t param[3] = {img->item, img->countOverride, ITEM_NAME_FLAGS};
    FrameSetTip(frame, TIP_STYLE, GmTipItemExProc, param, sizeof(param));
  } else {
    const uint32_t param[2] = {img->item, ITEM_NAME_FLAGS};
    FrameProc      proc     = img->type == 0 ? GmTipItemProc : img->type == 1 ? GmTipItemPvpProc : GmTipItemUnlockProc;
    FrameSetTip(frame, TIP_STYLE, proc, param, sizeof(param));
  }
  if (img->style & GM_ITEM_IMAGE_STYLE_TIP_ALT)
    FrameSetTipParams(frame, 10, 5, FramePoint{0, 0});
  else
    FrameSetTipParams(frame, 12, 3, FramePoint{0, 0});
}

// A PvP item whose icon names no file shows as empty.
bool PvpItemShown(uint32_t index) {
  const ConstItemPvpItem* row = ConstItemPvpFindItem(index);
  return row && IconFile(row->item, row->packed) != 0;
}

// Takes three words: kind, item, type. The fields are settled first, so that the redraw, the
// loader and the tooltip all see the final item. A refused type becomes NONE, and NONE clears the
// item. An unknown item of type 0 keeps its id and draws the blank icon, whereas a PvP item
// without a file becomes empty.
void Show(ItemImage* img, const uint32_t* words) {
  img->kind = words[0];
  img->item = words[1];
  img->type = words[2];
  if (img->type > GM_CTL_ITEM_TYPE_NONE) {
    LogMsg(1, "Item image: item type %u refused", img->type);
    img->type = GM_CTL_ITEM_TYPE_NONE;
  }
  if (img->type == GM_CTL_ITEM_TYPE_NONE)
    img->item = 0;
  if (img->type == 1 && img->item && !PvpItemShown(img->item))
    img->item = 0;
  Redraw(img);
  // If the new item needs a loader, the next Draw creates it.
  DestroyLoader(img);
  RefreshTip(img);
}

}  // namespace

// Writes the digits from the highest place down and returns how many there are. Counts 0 and 1
// give none, so single items carry no number. Each threshold tests the whole count and not the
// digit, which keeps inner and trailing zeros: 250 gives 2, 5, 0 and 1000 gives 1, 0, 0, 0.
uint32_t GmCtlItemImageDigits(uint32_t count, uint32_t out[GM_ITEM_COUNT_DIGITS]) {
  // Server quantities of 10,000 or more show the largest four-digit count.
  if (count > GM_ITEM_COUNT_SHOWN_MAX)
    count = GM_ITEM_COUNT_SHOWN_MAX;
  uint32_t n = 0;
  if (count >= 1000)
    out[n++] = count / 1000 % 10;
  if (count >= 100)
    out[n++] = count / 100 % 10;
  if (count > 9)
    out[n++] = count / 10 % 10;
  if (count > 1)
    out[n++] = count % 10;
  return n;
}

// Tells whether waiting is over, which is not the same as having an icon: unknown ids and
// composites without geometry also count as ready, or a loader would wait for them without end.
// Draw uses it to decide on a loader, and the loader uses it on each poll. The item must be
// non-zero.
bool GmCtlItemImageIconReady(uint32_t item, uint32_t type) {
  ASSERTMSG(item && type < GM_CTL_ITEM_TYPES, "itemId && type < GM_CTL_ITEM_TYPES");
  uint32_t file = 0;
  if (type == 0) {
    if (ItemCliValidate(item)) {
      const ItemCliData* data = ItemCliGetData(item);
      file                    = IconFile(data->modelFileId, data->flags);
    }
  } else if (type == 1) {
    if (const ConstItemPvpItem* row = ConstItemPvpFindItem(item))
      file = IconFile(row->item, row->packed);
  } else if (const ConstItemPvpUnlock* row = ConstItemPvpFindUnlock(item)) {
    file = IconFile(row->item, row->packed);
  }
  // Nothing to wait for without a file: the blank icon shows.
  return !file || FileExists(nullptr, file, 0);
}

// The frame procedure. Except for MEASURE, which chains by itself, handled messages also go on to
// the next procedure at the end.
int GmCtlItemImageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!*hdr->param, "!*hdr.param");
      ItemImage* img = new ItemImage;
      img->frame     = hdr->frameId;
      *hdr->param    = reinterpret_cast<uintptr_t>(img);
      // The create parameter is optional; without it the image starts empty. Its first word is the
      // style and the other three are the words that Show takes. The style is set first because
      // Show's tooltip step reads it.
      if (const uint32_t* words = reinterpret_cast<const uint32_t*>(static_cast<FrameCreateRecord*>(data)->createParam)) {
        img->style = words[0];
        const uint32_t show[3] = {words[1], words[2], words[3]};
        Show(img, show);
      }
      break;
    }
    case FRAME_MSG_DESTROY:
      if (ItemImage* img = Get(hdr)) {
        delete img;
        *hdr->param = 0;
      }
      break;
    default: {
      // Without a param slot or an image in it there is no state to work on, so the message just
      // passes on.
      ItemImage* img = hdr->param ? Get(hdr) : nullptr;
      if (!img)
        break;
      switch (hdr->msgId) {
        case FRAME_MSG_BUILD_CONTENT:
          Draw(img, static_cast<const FrameBuildRecord*>(data));
          break;
        case FRAME_MSG_CHILD_NOTIFY:
          // The loader reports that the file is present, and the rebuilt quads can now use the
          // real icon.
          if (static_cast<const FrameNotifyRecord*>(data)->notifyId == GM_ITEM_IMAGE_NOTIFY_LOADED)
            Redraw(img);
          break;
        case FRAME_MSG_MEASURE: {
          const FrameMeasureRecord* m = static_cast<const FrameMeasureRecord*>(data);
          // The next procedure runs first so that its answer is overwritten by the image's own
          // size. Returning here keeps it from running a second time below.
          int rc = FrameCallNextProc(hdr, data, result);
          m->size[0] = img->size.x;
          m->size[1] = img->size.y;
          return rc;
        }
        case GM_ITEM_IMAGE_MSG_GET_ITEM:
          *static_cast<uint32_t*>(result) = img->item;
          break;
        case GM_ITEM_IMAGE_MSG_GET_COUNT:
          *static_cast<uint32_t*>(result) = Quantity(img);
          break;
        case GM_ITEM_IMAGE_MSG_SET_COUNT: {
          // The count travels in the data pointer itself, not behind it. The same holds for the
          // style and the key code.
          uint32_t count = (uint32_t)(uintptr_t)data;
          ASSERTMSG(count <= ITEM_STACK_SIZE_MAX || count == (uint32_t)-1,
                    "m_stackCountOverride <= ITEM_STACK_SIZE_MAX || m_stackCountOverride == (unsigned)-1");
          img->countOverride = count;
          Redraw(img);
          // Setting or removing an override can switch between the two item tooltip procedures.
          RefreshTip(img);
          break;
        }
        case GM_ITEM_IMAGE_MSG_SET_STYLE:
          // Replaces the whole style word, so a sender must include the bits it wants to keep.
          img->style = (uint32_t)(uintptr_t)data;
          Redraw(img);
          RefreshTip(img);
          break;
        case GM_ITEM_IMAGE_MSG_SET_KEY:
          img->keyCode = (uint32_t)(uintptr_t)data;
          Redraw(img);
          break;
        case GM_ITEM_IMAGE_MSG_SHOW:
          ASSERTMSG(data, "data");
          Show(img, static_cast<const uint32_t*>(data));
          break;
        case GM_ITEM_IMAGE_MSG_SET_SIZE: {
          ASSERTMSG(data, "data");
          const float* size = static_cast<const float*>(data);
          img->size         = FramePoint{size[0], size[1]};
          // The size is only an answer to MEASURE, so the frame has to be measured again; Draw
          // does not read it.
          FrameInvalidateSize(img->frame);
          break;
        }
        default:
          break;
      }
    }
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The loader: the waiting image until the icon's file is present.

namespace {
// One image list shared by all loaders, created at CLASS_INIT and released at CLASS_SHUTDOWN.
HFrameImageList s_loaderImages;

// What one loader waits for, copied at creation and not changed afterwards.
struct Loader {
  uint32_t item = 0, type = 0;
};
}  // namespace

// Polls for the icon's file every 0.1 s. Once the file is ready it starts its own fade, which ends
// in its destruction, and notifies the parent, which redraws under the fading image.
int GmCtlItemImageLoaderProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT: {
      ASSERTMSG(!s_loaderImages, "!sm_imageList");
      wchar_t name[3];
      s_loaderImages = FrameImageListCreateFromArt(19, TEXTURE_OP, BLEND_OPAQUE, GrDims{56, 56}, GrDims{64, 64},
                                                   ArtName(ART_LOADER, name), 1);
      break;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      ASSERTMSG(s_loaderImages, "sm_imageList");
      HandleRelease(s_loaderImages);
      s_loaderImages = nullptr;
      break;
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!*hdr->param, "!*hdr.param");
      // Two words, item and type, from the parent's Draw. Both must already satisfy what
      // GmCtlItemImageIconReady asserts, since each poll passes them on.
      const uint32_t* words = reinterpret_cast<const uint32_t*>(static_cast<FrameCreateRecord*>(data)->createParam);
      ASSERTMSG(words && words[0], "m_itemId");
      ASSERTMSG(words[1] < GM_CTL_ITEM_TYPES, "m_type < GM_CTL_ITEM_TYPES");
      Loader* l   = new Loader;
      l->item     = words[0];
      l->type     = words[1];
      *hdr->param = reinterpret_cast<uintptr_t>(l);
      FrameKillTimer(hdr->frameId, LOADER_TIMER);
      FrameSetTimer(hdr->frameId, LOADER_TIMER, kLoaderPoll);
      break;
    }
    case FRAME_MSG_DESTROY:
      if (Loader* l = reinterpret_cast<Loader*>(*hdr->param)) {
        delete l;
        *hdr->param = 0;
      }
      break;
    case FRAME_MSG_TIMER: {
      Loader* l = hdr->param ? reinterpret_cast<Loader*>(*hdr->param) : nullptr;
      if (!l || static_cast<const FrameTimerMsg*>(data)->timerId != LOADER_TIMER)
        break;
      if (GmCtlItemImageIconReady(l->item, l->type)) {
        FrameId frame = hdr->frameId;
        FrameFadeOpacity(frame, 1, 0, kLoaderFade, FRAME_FADE_DESTROY);
        FrameNotify(frame, GM_ITEM_IMAGE_NOTIFY_LOADED, 0, nullptr);
        // The parent handles the notification before this line, and its handler may destroy this
        // frame. The next procedure must not be called for a frame that is gone.
        if (!FrameIsValid(frame))
          return 0;
      } else {
        FrameKillTimer(hdr->frameId, LOADER_TIMER);
        FrameSetTimer(hdr->frameId, LOADER_TIMER, kLoaderPoll);
      }
      break;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      // Bit 0 stands for layer 0, the only one the loader draws on.
      if (s_loaderImages && (build->layers & 1u))
        FrameAddImageListImage(hdr->frameId, build->clientRect, s_loaderImages, 0, 0, nullptr);
      break;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
