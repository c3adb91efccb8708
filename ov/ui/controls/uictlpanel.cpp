// Framed surfaces that are not windows: panel backgrounds, the tip frame of
// tooltips and menus, the banner label, the tip-framed button, the hint box
// and the separator line. None keeps per-frame objects: a tip frame's
// highlight colour lives in its class parameter word.
#include "ov/ui/controls/uictlpanel.h"

#include <cmath>
#include <initializer_list>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "ov/ui/controls/uictl.h"

namespace UiCtlLooks {

// Art is drawn by file name, so the id is first turned into a name that fits in three wide
// characters. outModel may be null when the caller has no use for the model; a model that is
// handed out has to be released by the caller.
void ArtGrid(FrameId frameId, const MathRect& rect, uint32_t artId, float artWidth, float artHeight,
             unsigned textureOp, uint32_t textureFlags, uint32_t layer, HGrModel* outModel) {
  wchar_t name[3];
  FileIdToName(artId, name);
  FrameAddArtGrid(frameId, rect, name, FramePoint{artWidth, artHeight}, textureOp, textureFlags, layer, outModel);
}

// Unlike ArtGrid this draws one piece of the art: artDims is the size of the whole image, artPos
// and artSize pick the part. The separator takes 32 by 1 out of a 32 by 4 image this way.
void Art(FrameId frameId, const MathRect& rect, uint32_t artId, const FramePoint& artDims, const FramePoint& artPos,
         const FramePoint& artSize, unsigned textureOp, uint32_t textureFlags, uint32_t layer, HGrModel* outModel) {
  wchar_t name[3];
  FileIdToName(artId, name);
  FrameAddArt(frameId, rect, name, artDims, artPos, artSize, textureOp, textureFlags, layer, outModel);
}

// Stretches the whole 32 by 32 glow art over the rectangle. The caller chooses how far the glow
// stays inside its control.
void HoverGlow(FrameId frameId, const MathRect& rect, uint32_t layer) {
  Art(frameId, rect, 134700, FramePoint{32, 32}, FramePoint{0, 0}, FramePoint{32, 32}, 14, 0x100000, layer,
      nullptr);
}

// Unpacks the engine's text message: words[0] holds the layout bits, words[1] the font bits, and
// the two pointers the text parameters and the array for the models. The look's bits are or-ed in,
// so a look can add bits but not take away those of the engine. The text goes on layer 6.
void Text(FrameId frameId, const FrameTextMessage* text, uint32_t layoutBits, uint32_t fontBits, uint32_t argb) {
  FrameAddText(frameId, text->text, text->length, text->rect, text->words[0] | layoutBits, FRAME_TEXT_STYLE_DEFAULT,
               text->words[1] | fontBits, argb, static_cast<const FrameTextParams*>(text->ptrs[0]),
               static_cast<CArray<HGrModel>*>(text->ptrs[1]), 6);
}

HFrameImageList ImageList(uint32_t artId, uint32_t artWidth, uint32_t artHeight, uint32_t imageWidth,
                          uint32_t imageHeight, uint32_t count, unsigned format, unsigned textureOp,
                          uint32_t textureFlags) {
  wchar_t name[3];
  FileIdToName(artId, name);
  return FrameImageListCreateFromArt(format, textureOp, textureFlags, GrDims{imageWidth, imageHeight},
                                     GrDims{artWidth, artHeight}, name, count);
}

// Returns the index of the close image: 0 when the mouse is not on the box, 1 when it is, 2 when
// the box is pressed as well. A press that has been dragged off the box shows 0 again, because
// tracking is tested first. The 2 compared here is the element code ELEMENT_CLOSE.
uint32_t CloseBoxState(const FrameBuildRecord* build) {
  if (build->nonclientTrack != 2)
    return 0;
  return build->nonclientClick == 2 ? 2 : 1;
}

}  // namespace UiCtlLooks

using namespace UiCtlLooks;

namespace {

// ELEMENT_CLOSE ties three places together: the hit test writes it, the build record reports it as
// tracked or clicked, and the nonclient message carries it as the bit 1 << 2. Each LAYER_MASK_n is
// 1 << n.
enum : uint32_t { ELEMENT_CLOSE = 2, LAYER_MASK_0 = 1, LAYER_MASK_1 = 2, LAYER_MASK_2 = 4, LAYER_MASK_9 = 0x200 };

// These lists are shared by every frame of their class. They are made on the class's init message
// and released on its shutdown message, so content must be drawn between the two.
HFrameImageList s_closeImgList;          // tip frame
HFrameImageList s_closeStandardImgList;  // hint box
HFrameImageList s_closeAlternateImgList;
HFrameImageList s_closeWarningImgList;

// The list must be empty on entry, or the handle it holds would be overwritten without being
// released. Cells are 16 by 16, so art 64 wide has room for four images, of which the tip frame
// takes three, and art 32 wide holds exactly two.
void CreateList(HFrameImageList* list, const char* text, uint32_t artId, uint32_t artWidth, uint32_t count) {
  ASSERTMSG(!*list, text);
  *list = ImageList(artId, artWidth, 16, 16, 16, count, 0, 7, 18);
}

void ReleaseList(HFrameImageList* list) {
  // Clearing the handle after the release lets CreateList pass its check when the class is set up
  // again.
  HandleRelease(*list);
  *list = nullptr;
}

// All four distances are measured from the frame's right and top edges, whatever the parameter
// names suggest. For 4, 4, 20, 20 in a frame of 200 by 100, x must lie in 180 to 196 and y in 80
// to 96. The lower limits belong to the box and the upper ones do not, so x = 196 is outside.
bool InBox(const FrameHitTestMsg* hit, float right, float bottom, float left, float top) {
  float w = hit->size.x, h = hit->size.y, x = hit->point.x, y = hit->point.y;
  return w - left <= x && x < w - right && h - top <= y && y < h - bottom;
}

// ---------------------------------------------------------------------------
// Panel background

struct PanelArt {
  uint32_t flag, artId;
  unsigned textureOp;
};
// The order is the priority: PanelContent takes the first row whose flag is set, so a panel that
// is both framed and dark gets the framed art.
const PanelArt kPanelArt[] = {
    {UI_PANEL_OVERLAY, 144524, 7}, {UI_PANEL_FRAMED, 156340, 4}, {UI_PANEL_BRIGHT, 134696, 7},
    {UI_PANEL_DARK, 134697, 7},    {UI_PANEL_PLAIN, 191395, 7},
};

void PanelContent(FrameId frameId, uint32_t flags, const FrameBuildRecord* build) {
  // The art of a panel with none of the flags in the table; its flag of 0 also keeps it off the
  // overlay layer.
  PanelArt art = {0, 134698, 7};
  for (const PanelArt& row : kPanelArt)
    if (flags & row.flag) {
      art = row;
      break;
    }
  // Overlay art goes on layer 9 and the rest on layer 0. Nothing is added unless that layer is
  // among those being built, for layer 9 the bit 0x200.
  uint32_t layer = art.flag == UI_PANEL_OVERLAY ? 9 : 0;
  if (!(build->layers & (1u << layer)))
    return;
  HGrModel model = nullptr;
  ArtGrid(frameId, build->frameRect, art.artId, 32, 32, art.textureOp, 0, layer, &model);
  if (!model)
    return;
  // Works with any of the arts. The alpha of 0x80 is 128 of 255, about half, and the white leaves
  // the art's colours as they are.
  if (flags & UI_PANEL_TRANSLUCENT)
    GrModelSetSubmodelColor(model, 0x80FFFFFF);
  // ArtGrid handed out a reference of its own, which is given back only after the colour is set.
  HandleRelease(model);
}

// ---------------------------------------------------------------------------
// Tip frame

void TipContent(FrameId frameId, uint32_t flags, uint32_t argb, const FrameBuildRecord* build) {
  const MathRect& r = build->frameRect;
  // Only the alpha byte decides: 0x00FF0000 counts as no highlight, 0x80FF0000 as one. A parameter
  // word of 0 therefore gives the plain tip.
  bool            colored = (argb >> 24) != 0;
  // The highlight fills layer 0, beneath the frame art on layer 1, and stays 2 units inside the
  // edge. The frame art changes as well when there is a highlight.
  if ((build->layers & LAYER_MASK_0) && colored) {
    HGrMaterial sprite = GrBuildSpriteColored(&argb, 992, 18);
    FrameAddMaterial(frameId, MathRect{r.x0 + 2, r.y0 + 2, r.x1 - 2, r.y1 - 2}, sprite, FramePoint{1, 1},
                     FramePoint{0, 0}, 0, nullptr);
    HandleRelease(sprite);
  }
  if (build->layers & LAYER_MASK_1)
    ArtGrid(frameId, r, colored ? 284000 : 143005, 32, 32, 7, 0, 1, nullptr);
  // The box is 16 by 16 and ends 4 units from the right and top edges. UiCtlTipProc's hit test
  // repeats these distances, so the two have to be changed together.
  if ((build->layers & LAYER_MASK_2) && (flags & UI_TIP_CLOSE_BOX))
    FrameAddImageListImage(frameId, MathRect{r.x1 - 20, r.y1 - 20, r.x1 - 4, r.y1 - 4}, s_closeImgList,
                           CloseBoxState(build), 2, nullptr);
}

// ---------------------------------------------------------------------------
// Separator

void SeparatorContent(FrameId frameId, uint32_t styles, const FrameBuildRecord* build) {
  // The check below is a negated comparison on purpose: comparing with a NaN is false, so a
  // rectangle with a NaN corner is refused too. One of zero width or height passes.
  MathRect r = build->frameRect;
  // Layout may hand over a rectangle that is not one: nothing is drawn.
  if (!(r.x0 <= r.x1 && r.y0 <= r.y1)) {
    // One flag serves all separators, so the message is logged once per run and later bad
    // rectangles are skipped silently.
    static bool s_logged;
    if (!s_logged) {
      s_logged = true;
      LogMsg(2, "UiCtlSeparator: invalid rectangle %g %g %g %g, not drawn", r.x0, r.y0, r.x1, r.y1);
    }
    return;
  }
  // A vertical line is laid out as a horizontal one with x and y exchanged and turned back at the
  // end, so the art code needs only one direction: {10, 0, 11, 200} is drawn as {0, 10, 200, 11}.
  bool vertical = (styles & UI_SEPARATOR_STYLE_VERTICAL) != 0;
  if (vertical)
    r = MathRect{r.y0, r.x0, r.y1, r.x1};
  HGrModel model = nullptr;
  // The framed line is drawn 7 units longer at its start and 8 at its end than the layout
  // rectangle.
  if (styles & UI_SEPARATOR_STYLE_FRAMED) {
    wchar_t name[3];
    FileIdToName(294789, name);
    FrameAddArtGridEx(frameId, MathRect{r.x0 - 7, r.y0, r.x1 + 8, r.y1}, MathRect{5, 0, 5, 0}, name,
                      FramePoint{32, 16}, 7, 0, 0, &model);
  }
  else
    Art(frameId, r, (styles & UI_SEPARATOR_STYLE_BRIGHT) ? 329728 : 143760, FramePoint{32, 4}, FramePoint{0, 0},
        FramePoint{32, 1}, 7, 0, 0, &model);
  if (!model)
    return;
  if (vertical) {
    // Exchanging x and y stands the laid-out line upright.
    const float row0[4] = {0, 1, 0, 0.5f}, row1[4] = {1, 0, 0, 0.5f}, row2[4] = {0, 0, 1, 0};
    // Each row gives one output coordinate, with the shift in its last column: x becomes y + 0.5
    // and y becomes x + 0.5, so the laid-out point (200, 10) ends at (10.5, 200.5).
    GrMatrix    swap;
    GrMatrixSetRows(&swap, row0, row1, row2);
    // The world transform is shared, so the matrix is loaded between a push and a pop; what is
    // drawn afterwards finds the old one.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadMatrix(GR_TRANSFORM_WORLD, swap);
    GrModelSetTransform(model, 2);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
  }
  HandleRelease(model);
}

}  // namespace

int UiCtlPanelProc(const FrameMsgHdr* hdr, void* data, void* result) {
  uint32_t flags = hdr->classFlags;
  switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT:
      PanelContent(hdr->frameId, flags, static_cast<const FrameBuildRecord*>(data));
      break;
    case FRAME_MSG_GET_INSETS:
      // An overlay panel leaves the insets to the next procedure. Overlay is tested before framed,
      // the same priority as in the art table.
      if (flags & UI_PANEL_OVERLAY)
        break;
      if (flags & UI_PANEL_FRAMED)
        SetInsets(result, 4, 9, 4, 10);
      else
        SetInsets(result, 6, 4, 6, 4);
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlTipProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId  frameId = hdr->frameId;
  uint32_t flags   = hdr->classFlags;
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
      CreateList(&s_closeImgList, "!s_closeImgList", 134733, 64, 3);
      return 0;
    case FRAME_MSG_CLASS_SHUTDOWN:
      ReleaseList(&s_closeImgList);
      return 0;
    case FRAME_MSG_BUILD_CONTENT:
      // The highlight colour is kept in the class parameter word itself, so there is nothing to
      // allocate or free for it.
      TipContent(frameId, flags, (uint32_t)*hdr->param, static_cast<const FrameBuildRecord*>(data));
      break;
    case FRAME_MSG_GET_INSETS:
      // With a close box the top inset grows from 9 to 20, the distance of the box's lower edge
      // from the top, so the content starts beneath the box.
      SetInsets(result, 7, 9, 7, (flags & UI_TIP_CLOSE_BOX) ? 20 : 9);
      return 1;
    case FRAME_MSG_HIT_TEST: {
      if (!(flags & UI_TIP_CLOSE_BOX))
        break;
      const FrameHitTestMsg* hit = static_cast<const FrameHitTestMsg*>(data);
      // Outside the box the code is left as the caller set it, yet the message still counts as
      // answered. Without a close box the next procedure decides.
      if (InBox(hit, 4, 4, 20, 20))
        *hit->code = ELEMENT_CLOSE;
      return 1;
    }
    // When the close box's tracked or pressed state changes, only layer 2, which holds its image,
    // is rebuilt.
    case FRAME_MSG_NONCLIENT:
      if (static_cast<const FrameNonclientMsg*>(data)->changed & (1u << ELEMENT_CLOSE))
        FrameInvalidateLayers(frameId, LAYER_MASK_2);
      break;
    case UI_CTL_MSG_SET_COLOR: {
      // data points to the colour. Setting the same colour again costs no redraw; a new one
      // invalidates the whole frame, because the fill on layer 0 and the art on layer 1 both
      // depend on it.
      uint32_t argb = *static_cast<const uint32_t*>(data);
      if (argb != (uint32_t)*hdr->param) {
        *hdr->param = argb;
        FrameInvalidate(frameId);
      }
      break;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlTipTextProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ClassMessage(hdr, data, CtlTextProc))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      uint32_t white = 0xFFFFFFFF;
      CtlTextSetColor(frameId, &white);
      CtlSendValue(frameId, CTLTEXT_MSG_SET_EFFECTS, 16);
      FrameSetTextStyle(frameId, 8);
      return 0;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      // The banner art lies on layer 2, below the text that the looks put on layer 6.
      if (build->layers & LAYER_MASK_2)
        Art(frameId, build->frameRect, 164469, FramePoint{512, 32}, FramePoint{0, 0}, FramePoint{512, 32}, 7, 0, 2,
            nullptr);
      break;
    }
    case FRAME_MSG_GET_INSETS:
      SetInsets(result, 12, 8, 12, 8);
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlTipBtnProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  // The real button is child 0, looked up anew for each message. It is 0 until the create message
  // has made it, so the cases below check it before use.
  FrameId button  = frameId ? FrameGetChild(frameId, 0) : 0;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      // Naming UiCtlTipProc as the base gives the frame its art and its colour message; this
      // procedure adds the button inside.
      FrameBaseQuery* query = static_cast<FrameBaseQuery*>(data);
      *query->baseProc      = UiCtlTipProc;
      *query->baseParam     = 0;
      return 1;
    }
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    case FRAME_MSG_CREATE: {
      const wchar_t* caption = reinterpret_cast<const wchar_t*>(static_cast<FrameCreateRecord*>(data)->createParam);
      // Keeps the caller's style bits from 0x1000 up and replaces the lower twelve: 0x12345
      // becomes 0x12280.
      uint32_t       styles  = (hdr->styles & ~0xFFFu) | 0x280;
      FrameId        created = FrameCreate(frameId, styles, 0, UiCtlBtnProc, (uintptr_t)caption, nullptr);
      if (created && FrameIsValid(created))
        FrameSetClassFlags(created, UiCtlBtnProc, 0x01, 0);
      return 0;
    }
    case FRAME_MSG_ENABLE: {
      // The pointer itself is the flag: non-null means enable.
      bool enabled = data != nullptr;
      if (button)
        FrameEnable(button, enabled);
      // The frame and its button change together. Enabling leaves exactly the mouse flags 0x11 on
      // each, disabling leaves none.
      for (FrameId id : {frameId, button})
        if (id && FrameIsValid(id))
          FrameSetMouseFlags(id, enabled ? 0x11u : 0u, enabled ? ~0x11u : ~0u);
      return 1;
    }
    case FRAME_MSG_GET_INSETS: {
      // Asks the rest of the chain for the tip frame's insets and takes 2 off each side, so the
      // button sits closer to the edge: 7, 9, 7, 9 becomes 5, 7, 5, 7.
      MathRect insets = {0, 0, 0, 0};
      FrameCallNextProc(hdr, data, &insets);
      SetInsets(result, insets.x0 - 2, insets.y0 - 2, insets.x1 - 2, insets.y1 - 2);
      return 1;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      // Passes on the button's notices with an id above 5 as the frame's own, so the owner can
      // listen to this frame alone. Ids up to 5, and notices from other children, end here.
      if (button && note->childId == button && note->notifyId > 5)
        FrameNotify(frameId, note->notifyId, note->value, note->data);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      const FrameMeasureRecord* measure = static_cast<const FrameMeasureRecord*>(data);
      // Without a button the size stays as the caller set it; otherwise the frame takes the
      // button's measure for the same available space.
      if (!button)
        return 1;
      FramePoint size;
      FrameMeasure(&size, button, FramePoint{measure->availWidth, measure->availHeight});
      measure->size[0] = size.x;
      measure->size[1] = size.y;
      return 1;
    }
    default:
      // Messages from FRAME_MSG_EX up go to the button, so callers can treat this frame as if it
      // were the button. The colour message is kept back, because the tip frame in the base chain
      // handles it.
      if (hdr->msgId >= FRAME_MSG_EX && hdr->msgId != UI_CTL_MSG_SET_COLOR)
        return button ? FrameSendMessage(button, hdr->msgId, data, result) : 0;
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlHintProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId  frameId = hdr->frameId;
  uint32_t flags   = hdr->classFlags;
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
      CreateList(&s_closeStandardImgList, "!s_closeStandardImgList", 151818, 32, 2);
      CreateList(&s_closeAlternateImgList, "!s_closeAlternateImgList", 151820, 32, 2);
      CreateList(&s_closeWarningImgList, "!s_closeWarningImgList", 151820, 32, 2);
      return 0;
    case FRAME_MSG_CLASS_SHUTDOWN:
      ReleaseList(&s_closeStandardImgList);
      ReleaseList(&s_closeAlternateImgList);
      ReleaseList(&s_closeWarningImgList);
      return 0;
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      const MathRect&         r     = build->frameRect;
      if (build->layers & LAYER_MASK_1) {
        // Warning wins over alternate, here and in the choice of the close images below.
        uint32_t artId = (flags & UI_HINT_WARNING) ? 151819 : (flags & UI_HINT_ALTERNATE) ? 344369 : 151817;
        ArtGrid(frameId, r, artId, 32, 32, 7, 0, 1, nullptr);
      }
      if ((build->layers & LAYER_MASK_2) && (flags & UI_HINT_CLOSE_BOX)) {
        HFrameImageList list  = (flags & UI_HINT_WARNING)     ? s_closeWarningImgList
                                : (flags & UI_HINT_ALTERNATE) ? s_closeAlternateImgList
                                                              : s_closeStandardImgList;
        // The hint's lists hold two images, so the state is only lit or not, and index 2 from
        // CloseBoxState would not exist. A pressed box stays lit even when the mouse has left it.
        bool            lit   = build->nonclientTrack == ELEMENT_CLOSE || build->nonclientClick == ELEMENT_CLOSE;
        FrameAddImageListImage(frameId, MathRect{r.x1 - 18, r.y1 - 26, r.x1 - 2, r.y1 - 10}, list, lit ? 1 : 0, 2,
                               nullptr);
      }
      break;
    }
    case FRAME_MSG_GET_INSETS:
      SetInsets(result, 10, 12, 10, (flags & UI_HINT_CLOSE_BOX) ? 26 : 12);
      return 1;
    case FRAME_MSG_HIT_TEST: {
      if (!(flags & UI_HINT_CLOSE_BOX))
        break;
      const FrameHitTestMsg* hit = static_cast<const FrameHitTestMsg*>(data);
      // These distances match the rectangle the close image is drawn in: 2 to 18 from the right
      // edge and 10 to 26 from the top. The top inset of 26 ends where the box does.
      if (InBox(hit, 2, 10, 18, 26))
        *hit->code = ELEMENT_CLOSE;
      return 1;
    }
    case FRAME_MSG_NONCLIENT:
      if (static_cast<const FrameNonclientMsg*>(data)->changed & (1u << ELEMENT_CLOSE))
        FrameInvalidateLayers(frameId, LAYER_MASK_2);
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlSeparatorProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  // The separator scales its own insets and thickness, so both grow with the interface.
  float   s       = FrameGetUiScale();
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      // Clears every mouse flag, so the line takes no mouse input.
      FrameSetMouseFlags(frameId, 0, ~0u);
      break;
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      if (build->layers & LAYER_MASK_0)
        SeparatorContent(frameId, hdr->styles, build);
      break;
    }
    case FRAME_MSG_GET_INSETS:
      // A framed line has no margins. The others keep space across their direction only: at scale
      // 2 a plain horizontal line gets 6 below and 8 above.
      if (hdr->styles & UI_SEPARATOR_STYLE_FRAMED)
        SetInsets(result, 0, 0, 0, 0);
      else if (hdr->styles & UI_SEPARATOR_STYLE_VERTICAL)
        SetInsets(result, 3 * s, 0, 3 * s, 0);
      else
        SetInsets(result, 0, 3 * s, 0, 4 * s);
      break;
    case FRAME_MSG_MEASURE: {
      const FrameMeasureRecord* measure   = static_cast<const FrameMeasureRecord*>(data);
      float                     thickness = (hdr->styles & UI_SEPARATOR_STYLE_FRAMED) ? 12 * s : s;
      // Sets only the size across the line, the width of a vertical one and the height of a
      // horizontal one; its length is left as the caller had it. At scale 2 the thickness is 24
      // when framed and 2 otherwise.
      measure->size[(hdr->styles & UI_SEPARATOR_STYLE_VERTICAL) ? 0 : 1] = thickness;
      break;
    }
    default:
      break;
  }
  // Nothing is handed to the next procedure: the separator stands alone and answers 0 to each
  // message.
  return 0;
}
