// The controls every book kind shares (the host frame, the half-page
// background, the page image, the book's scroll bar and view, the close,
// contents and icon buttons, the page corner) and the two content halves
// of a page of the two-page book.
#include <algorithm>
#include <new>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/gr/gr.h"
#include "engine/text/text.h"
#include "ov/composite/composite.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/book/bookctl.h"
#include "ov/ui/game/book/bookint.h"
#include "ov/ui/uiart.h"

namespace {

using namespace bookctl;

// The page picture's material and the buttons' shared art are made with the same flags, sort value
// and operation; the scroll bar's track uses only the operation.
constexpr uint32_t kLayerFlags = 402, kSort = 992, kOp = 7;
constexpr uint32_t kNoneTitle = 100298;


// A child that was never created counts as not shown, so layout code can ask for it without a test
// of its own.
bool Shown(FrameId parent, int32_t child) {
  const FrameId f = FrameGetChild(parent, child);
  return f && FrameIsShown(f);
}
// Shows or hides a child if it exists. `changed` is only ever set, never cleared, so one flag can
// gather the outcome of several calls; it may be null.
void ShowChild(FrameId parent, int32_t child, bool show, bool* changed) {
  if (FrameId f = FrameGetChild(parent, child)) {
    // The old state has to be compared before FrameShow overwrites it.
    if (FrameIsShown(f) != show && changed)
      *changed = true;
    FrameShow(f, show);
  }
}

// ---- the host frame: one child made on request, messages passed down and
// notifications passed up.
int HostProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    // The host gives up its mouse flags, leaving mouse input to the frames around and inside it.
    case FRAME_MSG_CREATE: FrameSetMouseFlags(frame, 0, ~0u); break;
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      // Child 0 fills the whole client area, whatever size the host was given.
      if (a)
        Place(frame, 0, 0, 0, a->clientWidth, a->clientHeight);
      break;
    }
    case FRAME_MSG_MEASURE: MeasureFixed(data, kBookHalfWidth, kBookHeight); return 1;
    // Only child 0's notifications above FRAME_NOTIFY_CLICK are repeated to the parent, with id,
    // value and data unchanged. The others stop here, as the answer is 1 either way.
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      if (n && n->childCode == 0 && n->notifyId > FRAME_NOTIFY_CLICK)
        FrameNotify(frame, n->notifyId, n->value, n->data);
      return 1;
    }
    case BOOK_HOST_MSG_CREATE: {
      const auto* c = static_cast<const BookHostChild*>(data);
      // The new child takes code 0 as well, so the old one has to go first. Null data or a null
      // procedure therefore just empties the host.
      if (const FrameId old = FrameGetChild(frame, 0))
        FrameDestroy(old);
      if (c && c->proc)
        FrameCreate(frame, c->style, 0, c->proc, c->createParam, nullptr);
      FrameInvalidateLayout(frame);
      return 1;
    }
    default:
      // Control messages, from FRAME_MSG_EX up, go to the child and its answer is returned, so a
      // sender can treat the host as if it were the child. Without a child they take the normal
      // path below.
      if (hdr->msgId >= FRAME_MSG_EX && hdr->msgId != BOOK_HOST_MSG_CREATE)
        if (const FrameId child = FrameGetChild(frame, 0))
          return FrameSendMessage(child, hdr->msgId, data, result);
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- the half-page background
struct Half {
  // Matters only to a left half outside a cipher book, where it picks art 4 instead of 3.
  uint32_t noImage = 0;
  // Starts at 2, so no background is drawn until BOOK_HALF_MSG_SIDE names a side.
  uint32_t side    = 2;
};

// False without a reader, so the halves then use the two-page book's art and insets.
bool IsCipherBook() {
  const BookContext* c = BookGetContext();
  return c && c->bookDef.bookType == BOOK_TYPE_CIPHER;
}

int HalfProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Read before the switch, so during FRAME_MSG_CREATE it does not yet point to the Half made
  // there. The other cases test it for null.
  Half* h = Inst<Half>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      Make(hdr, Half{});
      // A press on a page falls through to the book (a turn); its buttons take their own.
      FrameSetMouseFlags(hdr->frameId, 0, FRAME_MOUSE_LEFT);
      break;
    case FRAME_MSG_DESTROY: Free<Half>(hdr); break;
    case FRAME_MSG_MEASURE: MeasureFixed(data, kBookHalfWidth, kBookHeight); return 1;
    case FRAME_MSG_GET_INSETS: {
      auto* r = static_cast<MathRect*>(result);
      if (r && h) {
        // A left page has 20 at its outer edge and 8 at the spine, a right page the reverse; a
        // cipher page has one set of insets for both sides. Side 2 gets the right page's values.
        if (IsCipherBook())
          *r = MathRect{8, 12, 16, 24};
        else if (h->side == 0)
          *r = MathRect{20, 12, 8, 24};
        else
          *r = MathRect{8, 20, 20, 24};
        return 1;
      }
      break;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      const auto* b = static_cast<const FrameBuildRecord*>(data);
      // Side 2 leaves here, before any art is looked up, and this holds for a cipher book too.
      if (!h || !b || !(b->layers & 1) || h->side > 1)
        break;
      // The cipher book comes first and uses art 0 for both sides. Otherwise the right page is art
      // 6, and the left is 4 without a picture and 3 with one.
      const uint32_t art = IsCipherBook() ? 0 : h->side == 1 ? 6 : h->noImage ? 4 : 3;
      uint32_t       w = 0, hh = 0;
      HGrMaterial    m = BookArtGetMaterial(art);
      // Only the top left 256 x 450 texels hold the page, so the texture extent is scaled by the
      // file's size: a 512 x 512 file would give 0.5 x 0.879.
      if (m && BookArtGetSize(art, &w, &hh))
        FrameAddMaterial(hdr->frameId, b->frameRect, m, FramePoint{256.0f / w, 450.0f / hh}, FramePoint{0, 0}, 0,
                         nullptr);
      // BookArtGetMaterial hands out a duplicated handle, so it is released here whether or not
      // anything was drawn.
      HandleRelease(m);
      break;
    }
    // The right content half's BOOK_HALF_MSG_MISSING has the same number, 70, and is passed down
    // to this case. With side 1 the art is 6 either way, so there it causes a redraw at most.
    case BOOK_HALF_MSG_NO_IMAGE:
      if (h && h->noImage != (Word(data) ? 1u : 0u)) {
        h->noImage = Word(data) ? 1 : 0;
        FrameInvalidate(hdr->frameId);
      }
      return FrameCallNextProc(hdr, data, result);
    case BOOK_HALF_MSG_SIDE:
      if (h && h->side != Word(data)) {
        // A value beyond 2 is stored as 2, which draws nothing.
        h->side = Word(data) <= 2 ? Word(data) : 2;
        FrameInvalidate(hdr->frameId);
        // The insets depend on the side, so the size has to be worked out again as well as the
        // picture.
        FrameInvalidateSize(hdr->frameId);
      }
      return 1;
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- the page image
struct Image {
  // Owned by the image: released when a new picture is set and when the frame is destroyed. Null
  // means nothing is drawn.
  HGrMaterial material = nullptr;
  FramePoint  size{64, 64};
  // The part of the texture that is shown, counted from its top left corner; 1 is the full width
  // or height.
  FramePoint  uv{1, 1};
};

// Makes a material for the picture, which the caller then owns. Null when the texture can't be
// loaded.
HGrMaterial PageMaterial(const BookImageMsg& msg) {
  HGrTexture texture = nullptr;
  if (msg.fromFile) {
    wchar_t name[3];
    FileIdToName(msg.id, name);
    // A grey picture is loaded with other flags, because the colour change below needs a texture
    // it may alter.
    texture = GrTextureLoad(name, msg.grey ? 112 : 48);
  } else {
    // `grey` has no effect on this path: a composite texture keeps its colours.
    texture = CompositeLoadUiTexture(msg.id, 0);
  }
  if (!texture)
    return nullptr;
  // Only a texture loaded modifiable (an art file's) can be greyed.
  if (msg.grey && msg.fromFile)
    GrTextureAdjustColor(texture, 0, 1, 0, 0.3f, 0.8f);
  const unsigned op = kOp;
  const uint32_t flags = kLayerFlags;
  HGrMaterial    m = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, kSort, 0);
  // Gives up this function's own texture handle, which is no longer needed once the material call
  // is done, whether or not it succeeded.
  HandleRelease(texture);
  return m;
}

int ImageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Image* im = Inst<Image>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      Make(hdr, Image{});
      FrameSetMouseFlags(hdr->frameId, 0, ~0u);
      break;
    case FRAME_MSG_DESTROY:
      // Has to come before Free, which takes away the structure that holds the handle.
      if (im && im->material)
        HandleRelease(im->material);
      Free<Image>(hdr);
      break;
    case FRAME_MSG_MEASURE: {
      auto* m = static_cast<FrameMeasureRecord*>(data);
      if (m && m->size && im) {
        m->size[0] = im->size.x;
        m->size[1] = im->size.y;
      }
      return 1;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      const auto* b = static_cast<const FrameBuildRecord*>(data);
      if (im && im->material && b && (b->layers & 1))
        FrameAddMaterial(hdr->frameId, b->clientRect, im->material, im->uv, FramePoint{0, 0}, 0, nullptr);
      break;
    }
    case BOOK_IMAGE_MSG_SET: {
      const auto* msg = static_cast<const BookImageMsg*>(data);
      if (!im || !msg)
        return 1;
      // The old material goes even if the new one fails to load, so a failed load shows no picture
      // rather than the previous page's.
      if (im->material)
        HandleRelease(im->material);
      im->material = PageMaterial(*msg);
      // Any other kind keeps the size and texture part set before.
      if (msg->sizeKind == 0) {
        im->size = FramePoint{64, 64};
        im->uv   = FramePoint{1, 1};
      } else if (msg->sizeKind == 1) {
        im->size = FramePoint{240, 330};
        // The picture fills 240 x 330 of a 256 x 512 texture: 240 / 256 = 0.9375 and 330 / 512 =
        // 0.64453125.
        im->uv   = FramePoint{0.9375f, 0.64453125f};
      }
      FrameInvalidate(hdr->frameId);
      // The parent reads the new size through FRAME_MSG_MEASURE, so a redraw alone would leave the
      // old layout in place.
      FrameInvalidateSize(hdr->frameId);
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- the book's scroll bar and view
int ScrollBarProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // CtlScrollProc is the base of this control. What SetBase handles ends here; what the switch
  // does not answer goes on through FrameCallNextProc.
  if (SetBase(hdr, data, CtlScrollProc))
    return 1;
  switch (hdr->msgId) {
    case CTL_SCROLL_MSG_GET_SIZES: {
      auto* sizes = static_cast<float*>(data);
      if (sizes) {
        sizes[0] = 16;
        sizes[1] = 16;
      }
      return 1;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      const auto* b = static_cast<const FrameBuildRecord*>(data);
      // Leaves by `break`, not `return`, so the base still builds its own parts when this layer is
      // not asked for.
      if (!b || !(b->layers & 1))
        break;
      // The track under the base's arrows and thumb.
      wchar_t name[3];
      FileIdToName(329772, name);
      FrameAddArtGridEx(hdr->frameId, b->clientRect, MathRect{16, 16, 16, 16}, name, FramePoint{64, 64}, kOp, 0, 0,
                        nullptr);
      break;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int ViewProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (SetBase(hdr, data, CtlViewProc))
    return 1;
  // Names the book's bar as the one the view should use. Answering 1 keeps the base from giving
  // its own.
  if (hdr->msgId == CTL_VIEW_MSG_GET_BAR_PROC) {
    if (result)
      *static_cast<FrameProc*>(result) = BookScrollBarProc;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The buttons' art (the close and contents buttons' three images of 64 x
// 36 in 64 x 128, the icon buttons' 15 of 32 x 32 in 256 x 64): loaded with
// the first button of its kind, released with the last.
struct ButtonArt {
  uint32_t    fileId;
  // Null while there are no users, and also with users if the load failed.
  HGrMaterial material;
  // The number of living buttons that use this art.
  uint32_t    users;
};
enum : uint32_t { ART_CLOSE = 0, ART_CONTENTS = 1, ART_ICONS = 2 };
// Indexed by the ART_ values, so the rows have to stay in that order.
ButtonArt s_buttonArt[3] = {{329767, nullptr, 0}, {332772, nullptr, 0}, {329741, nullptr, 0}};

// Only the step from 0 to 1 loads. With two buttons the count goes 0, 1, 2 with one load, then 1,
// 0 with one release. A failed load is not tried again until the count has been back at 0.
void ButtonArtAcquire(uint32_t i) {
  if (!s_buttonArt[i].users++)
    s_buttonArt[i].material = UiArtLoadMaterial(s_buttonArt[i].fileId, 48, kOp, kLayerFlags, kSort);
}
void ButtonArtRelease(uint32_t i) {
  // A release at 0 is ignored; counting down from there would wrap the unsigned count. Otherwise
  // only the last user goes on to free the material.
  if (!s_buttonArt[i].users || --s_buttonArt[i].users)
    return;
  if (s_buttonArt[i].material)
    HandleRelease(s_buttonArt[i].material);
  s_buttonArt[i].material = nullptr;
}
// The cell of `image` of the art, `cols` across and `rows` down.
void DrawCell(FrameId frame, const MathRect& r, uint32_t art, uint32_t image, float cols, float rows, float usedRows) {
  // Borrowed from the shared table and so not released here, unlike the handles of
  // BookArtGetMaterial.
  HGrMaterial m = s_buttonArt[art].material;
  if (!m)
    return;
  // Images run left to right, then down. Icon image 13 with 8 columns and 2 rows is column 5, row
  // 1: offset 0.625, 0.5 and extent 0.125, 0.5. `cols` has to be at least 1, as it is a divisor.
  const float col = (float)(image % (uint32_t)cols), row = (float)(image / (uint32_t)cols);
  FrameAddMaterial(frame, r, m, FramePoint{1 / cols, usedRows / rows}, FramePoint{col / cols, row * usedRows / rows}, 0,
                   nullptr);
}

// The image of a button's state: 2 disabled or held down, 1 under the
// mouse, else 0.
uint32_t ButtonState(FrameId frame) {
  // Stays 0, not held down, if the message leaves it unwritten.
  uint32_t pushed = 0;
  FrameSendMessage(frame, CTL_BTN_MSG_GET_PUSHED, nullptr, &pushed);
  // The disabled and held states are tested first, so they win over the mouse being on the button.
  return !FrameIsEnabledRecursive(frame) || pushed ? 2 : FrameIsMouseOver(frame) ? 1 : 0;
}

// ---- the close and contents buttons (64 x 36 of a 64 x 128 art) and the
// icon button (15 images of 32 x 32 of a 256 x 64 art)
int ButtonProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (SetBase(hdr, data, CtlBtnProc))
    return 1;
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_MEASURE: MeasureFixed(data, 64, 36); return 1;
    case FRAME_MSG_BUILD_CONTENT: {
      const auto* b = static_cast<const FrameBuildRecord*>(data);
      // Both ways out return 1, so the base never adds its own button look to this one.
      if (!b || !(b->layers & 1))
        return 1;
      // Three images of 36 rows of the art's 128.
      DrawCell(frame, b->clientRect, (hdr->styles & BOOK_STYLE_CLOSE) ? ART_CLOSE : ART_CONTENTS, ButtonState(frame), 1,
               128.0f / 36, 1);
      return 1;
    }
    // The style bit picks the art here and again in FRAME_MSG_DESTROY. It has to stay the same
    // during the button's life, or the two use counts no longer balance.
    case FRAME_MSG_CREATE: ButtonArtAcquire((hdr->styles & BOOK_STYLE_CLOSE) ? ART_CLOSE : ART_CONTENTS); break;
    case FRAME_MSG_DESTROY: ButtonArtRelease((hdr->styles & BOOK_STYLE_CLOSE) ? ART_CLOSE : ART_CONTENTS); break;
    // Each of these can change the result of ButtonState, which is only read while drawing. The
    // message still goes on to the base, which does the button's work.
    case FRAME_MSG_MOUSE_HOVER:
    case FRAME_MSG_ENABLE:
    case FRAME_MSG_MOUSE_DOWN:
    case FRAME_MSG_MOUSE_UP: FrameInvalidate(frame); break;
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

struct Icon {
  // State 3 follows the mouse and the enabled state. Style 5 draws nothing, so a new icon button
  // stays blank until BOOK_ICON_MSG_STYLE is sent.
  uint32_t state = 3, style = 5;
};

int IconProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (SetBase(hdr, data, CtlBtnProc))
    return 1;
  const FrameId frame = hdr->frameId;
  Icon*         ic    = Inst<Icon>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      Make(hdr, Icon{});
      ButtonArtAcquire(ART_ICONS);
      break;
    case FRAME_MSG_DESTROY:
      Free<Icon>(hdr);
      ButtonArtRelease(ART_ICONS);
      break;
    case FRAME_MSG_MEASURE: MeasureFixed(data, 22, 22); return 1;
    case FRAME_MSG_BUILD_CONTENT: {
      const auto* b = static_cast<const FrameBuildRecord*>(data);
      if (!b || !(b->layers & 1) || !ic)
        return 1;
      uint32_t state = ic->state;
      if (state == 3)
        state = ButtonState(frame);
      // Three images per style: style 4 held down is 2 + 3 * 4 = 14, the last one. Style 5 starts
      // at 15 and is turned away by the next test.
      const uint32_t image = state + 3 * ic->style;
      if (image > 14)
        return 1;
      const MathRect& c = b->clientRect;
      // The image is drawn past the client rectangle on all four sides, so its border takes no
      // room in the layout.
      DrawCell(frame, MathRect{c.x0 - 5, c.y0 - 5, c.x1 + 6, c.y1 + 6}, ART_ICONS, image, 8, 2, 1);
      return 1;
    }
    case BOOK_ICON_MSG_STATE:
      // A value out of range is ignored and the old state kept, while the half page's side is
      // limited to 2 instead.
      if (ic && Word(data) <= 3) {
        ic->state = Word(data);
        FrameInvalidate(frame);
      }
      return 1;
    case BOOK_ICON_MSG_STYLE:
      if (ic && Word(data) <= 5) {
        ic->style = Word(data);
        FrameInvalidate(frame);
      }
      return 1;
    case FRAME_MSG_MOUSE_HOVER:
    case FRAME_MSG_ENABLE:
    case FRAME_MSG_MOUSE_DOWN:
    case FRAME_MSG_MOUSE_UP: FrameInvalidate(frame); break;
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- the left content half: the picture, the book's name, remove and use
enum : int32_t { LEFT_REMOVE = 0, LEFT_USE = 1, LEFT_SEP = 2, LEFT_IMAGE = 3, LEFT_CAPTION = 4 };
struct PageHalf {
  int32_t page = -1;
};

// Makes a one-line text that takes no mouse input, so a press on it can still turn the page. The
// text itself is set by the caller.
FrameId CaptionText(FrameId parent, int32_t code, uint32_t style) {
  const FrameId t = FrameCreate(parent, CTLTEXT_STYLE_ONE_LINE, code, CtlTextProc, 0, nullptr);
  if (t) {
    FrameSetTextStyle(t, style);
    FrameSetMouseFlags(t, 0, ~0u);
  }
  return t;
}

// Brings the left half up to date with a page: first the children's contents, then which of them
// are shown, and last the layout if that changed.
void LeftRefresh(FrameId frame, PageHalf* h, uint32_t page) {
  h->page                   = (int32_t)page;
  const BookPageInfo  info  = BookGetPageInfo(page);
  const BookContext*  c     = BookGetContext();
  BookSetText(FrameGetChild(frame, LEFT_CAPTION), BookGetItemName());
  BookImageMsg img{};
  // An absent page has no picture here. The size kind passed is only a placeholder, replaced just
  // below.
  const bool   withImage = info.present && BookPageImageOf(page, false, 0, &img);
  if (withImage) {
    // `info.def` can be read without a test, because BookPageImageOf returns false for a page
    // without a definition.
    img.sizeKind = (info.def->kind & BOOK_PAGE_SMALL) ? 0 : 1;
    if (FrameId i = FrameGetChild(frame, LEFT_IMAGE))
      FrameSendMessage(i, BOOK_IMAGE_MSG_SET, &img, nullptr);
  }
  bool changed = false;
  ShowChild(frame, LEFT_IMAGE, withImage, &changed);
  // Sent to this same frame: LeftProc has no case for it, so it reaches HalfProc, which changes
  // the page background.
  FrameSendMessage(frame, BOOK_HALF_MSG_NO_IMAGE, Ptr(withImage ? 0 : 1), nullptr);
  ShowChild(frame, LEFT_REMOVE, info.present && info.def && (info.def->kind & BOOK_PAGE_REMOVABLE), &changed);
  const bool use = c && (c->bookDef.flags & 2u);
  ShowChild(frame, LEFT_USE, use, &changed);
  if (FrameId u = FrameGetChild(frame, LEFT_USE))
    FrameEnable(u, MissionCliGetMap() == MISSION_MAP_OUTPOST);
  // A new picture size needs no help here, since the image frame reports that itself on
  // BOOK_IMAGE_MSG_SET.
  if (changed)
    FrameInvalidateLayout(frame);
}

int LeftProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (SetBase(hdr, data, BookHalfPageProc))
    return 1;
  const FrameId frame = hdr->frameId;
  PageHalf*     h     = Inst<PageHalf>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      Make(hdr, PageHalf{});
      // Has no case in LeftProc and so goes down to HalfProc, the base that holds the side.
      FrameSendMessage(frame, BOOK_HALF_MSG_SIDE, Ptr(0), nullptr);
      FrameCreate(frame, 0, LEFT_REMOVE, UiCtlBtnProc, (uintptr_t)TextEncode(69950), nullptr);
      FrameCreate(frame, 0, LEFT_USE, UiCtlBtnProc, (uintptr_t)TextEncode(31437), nullptr);
      if (FrameId sep = FrameCreate(frame, 0, LEFT_SEP, UiCtlSeparatorProc, 0, nullptr))
        FrameSetMouseFlags(sep, 0, ~0u);
      FrameCreate(frame, 0, LEFT_IMAGE, BookPageImageProc, 0, nullptr);
      CaptionText(frame, LEFT_CAPTION, 13);
      break;
    }
    case FRAME_MSG_DESTROY: Free<PageHalf>(hdr); break;
    case BOOK_HALF_MSG_PAGE:
      if (h)
        LeftRefresh(frame, h, Word(data));
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      // Clicks go up as this half's own notifications, 8 for remove and 7 for use. The value is 0,
      // so the page number is not passed along.
      if (n && n->notifyId == CTL_BTN_NOTIFY_CLICK) {
        if (n->childCode == LEFT_REMOVE)
          FrameNotify(frame, 8, 0, nullptr);
        else if (n->childCode == LEFT_USE)
          FrameNotify(frame, 7, 0, nullptr);
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      if (!a)
        break;
      // `y` is the upper limit of the room left under the caption and separator; heights count up
      // from the bottom edge.
      const float y = PlaceTop(frame, LEFT_CAPTION, LEFT_SEP, a->clientWidth, a->clientHeight);
      float bottom = 0, x = 0;
      // Only shown buttons take room. With both, use is at 0 and remove at 104; with remove alone,
      // it moves to 0. `bottom` is the button height of 28 and a gap of 4.
      for (int32_t b : {LEFT_USE, LEFT_REMOVE})
        if (Shown(frame, b)) {
          Place(frame, b, x, 0, 100, 28);
          x += 104;
          bottom = 32;
        }
      // The picture centred in the rest.
      FramePoint size{0, 0};
      if (FrameId i = FrameGetChild(frame, LEFT_IMAGE))
        FrameMeasureUnbounded(&size, i);
      // With y = 400, bottom = 32 and a picture 330 high, cy is 32 + (400 - 32 - 330) / 2 = 51,
      // which leaves 19 above and below.
      const float cx = (a->clientWidth - size.x) / 2, cy = bottom + (y - bottom - size.y) / 2;
      Place(frame, LEFT_IMAGE, cx, cy, size.x, size.y);
      return 1;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      // The base adds the page background first; its result is kept and returned after the corner
      // is added.
      const int r = FrameCallNextProc(hdr, data, result);
      const auto* b = static_cast<const FrameBuildRecord*>(data);
      if (b && (b->layers & 2))
        BookArtDrawCorner(frame, 1, b->frameRect);
      return r;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- the right content half: caption, body and number, or the missing
// page's placeholder with its insert button
enum : int32_t {
  RIGHT_INSERT = 0, RIGHT_SEP = 1, RIGHT_PLACEHOLDER = 2, RIGHT_BODY = 3, RIGHT_INSERT_LABEL = 4, RIGHT_CAPTION = 5,
  RIGHT_MISSING = 6, RIGHT_NUMBER = 7,
};

struct RightHalf {
  int32_t page    = -1;
  // Chooses between the two arrangements in FRAME_MSG_ARRANGE.
  bool    missing = false;
};

void RightMissing(FrameId frame, RightHalf* h, bool missing) {
  h->missing       = missing;
  // Page 0 is the contents and can't be inserted. For other pages the button appears only if a
  // matching item is in the inventory.
  const bool insert = missing && h->page > 0 && BookGetPageItem((uint32_t)h->page) != 0;
  bool       changed = false;
  ShowChild(frame, RIGHT_INSERT, insert, &changed);
  ShowChild(frame, RIGHT_INSERT_LABEL, insert, &changed);
  ShowChild(frame, RIGHT_MISSING, missing, &changed);
  ShowChild(frame, RIGHT_PLACEHOLDER, missing, &changed);
  ShowChild(frame, RIGHT_SEP, !missing, &changed);
  // These two are only hidden here, never shown again. Showing them is left to BookBodySet and
  // BookSetText in RightRefresh, which therefore have to run before this.
  if (missing) {
    ShowChild(frame, RIGHT_BODY, false, &changed);
    ShowChild(frame, RIGHT_CAPTION, false, &changed);
  }
  // Done on every call, because RightRefresh may have shown or hidden the caption without
  // `changed` knowing.
  FrameInvalidateLayout(frame);
}

void RightRefresh(FrameId frame, RightHalf* h, uint32_t page) {
  // Compared before the page is stored. A refresh of the same page keeps the reader's scroll
  // position, while another page starts at the top.
  const bool         toTop = h->page != (int32_t)page;
  h->page                  = (int32_t)page;
  const BookPageInfo info  = BookGetPageInfo(page);
  BookBodySet(FrameGetChild(frame, RIGHT_BODY), info.body, toTop);
  BookSetText(FrameGetChild(frame, RIGHT_NUMBER), TextEncodeF(4, TEXT_PARAM_NUM1, page, 0));
  BookSetText(FrameGetChild(frame, RIGHT_CAPTION), BookGetPageCaption(info));
  // Has to come last: it hides the body and caption of a missing page, which the lines above may
  // just have shown.
  FrameSendMessage(frame, BOOK_HALF_MSG_MISSING, Ptr(info.present ? 0 : 1), nullptr);
}

int RightProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (SetBase(hdr, data, BookHalfPageProc))
    return 1;
  const FrameId frame = hdr->frameId;
  RightHalf*    h     = Inst<RightHalf>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      Make(hdr, RightHalf{});
      FrameSendMessage(frame, BOOK_HALF_MSG_SIDE, Ptr(1), nullptr);
      if (FrameId b = FrameCreate(frame, 0, RIGHT_INSERT, BookIconButtonProc, 0, nullptr))
        FrameSendMessage(b, BOOK_ICON_MSG_STYLE, Ptr(4), nullptr);
      if (FrameId sep = FrameCreate(frame, 0, RIGHT_SEP, UiCtlSeparatorProc, 0, nullptr))
        FrameSetMouseFlags(sep, 0, ~0u);
      FrameCreate(frame, 0, RIGHT_PLACEHOLDER, CtlImgProc, 0, nullptr);
      if (FrameId p = FrameGetChild(frame, RIGHT_PLACEHOLDER)) {
        CtlImgDescription d{};
        d.material = BookArtGetMaterial(5);
        // The placeholder covers 101 x 103 texels of a 128 x 128 texture and is shown at that same
        // size.
        d.uvWidth = 101.0f / 128, d.uvHeight = 103.0f / 128, d.width = 101, d.height = 103;
        if (d.material) {
          CtlImgSetImage(p, &d);
          // The duplicated handle is this code's to release, once the control has been given the
          // image.
          HandleRelease(d.material);
        }
        FrameSetMouseFlags(p, 0, ~0u);
      }
      BookBodyCreate(frame, RIGHT_BODY);
      if (FrameId l = CaptionText(frame, RIGHT_INSERT_LABEL, 12))
        CtlTextSetCodedText(l, TextEncode(69948));
      CaptionText(frame, RIGHT_CAPTION, 13);
      if (FrameId m = CaptionText(frame, RIGHT_MISSING, 13))
        CtlTextSetCodedText(m, TextEncode(69949));
      CaptionText(frame, RIGHT_NUMBER, 14);
      break;
    }
    case FRAME_MSG_DESTROY: Free<RightHalf>(hdr); break;
    case BOOK_HALF_MSG_PAGE:
      if (h)
        RightRefresh(frame, h, Word(data));
      return 1;
    case BOOK_HALF_MSG_MISSING:
      if (h)
        RightMissing(frame, h, Word(data) != 0);
      // Passed on although it was handled: the base reads the same number as
      // BOOK_HALF_MSG_NO_IMAGE.
      return FrameCallNextProc(hdr, data, result);
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      // Unlike the left half, this sends the page along as the value, and the test for a page
      // above 0 keeps the cast to unsigned valid.
      if (n && h && n->childCode == RIGHT_INSERT && n->notifyId == CTL_BTN_NOTIFY_CLICK && h->page > 0)
        FrameNotify(frame, 6, (uint32_t)h->page, nullptr);
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      if (!a || !h)
        break;
      const float W = a->clientWidth, H = a->clientHeight;
      // The page number sits at the bottom in both arrangements, and its height is kept free below
      // the body.
      const float nh = MeasuredHeight(frame, RIGHT_NUMBER, W);
      Place(frame, RIGHT_NUMBER, 0, 0, W, nh);
      if (!h->missing) {
        float y = H;
        if (Shown(frame, RIGHT_CAPTION))
          y = PlaceTop(frame, RIGHT_CAPTION, RIGHT_SEP, W, H);
        else
          Place(frame, RIGHT_SEP, 0, H - 4, W, 4);
        // With a caption, the body fills the room between number and separator, with a gap of 4
        // above the number: nh = 16 and y = 400 give a start of 20 and a height of 380.
        Place(frame, RIGHT_BODY, 0, nh + 4, W, y - nh - 4);
      } else {
        // The lower edge of the placeholder, whose upper edge is 100 below the top. With H = 450
        // this is 247.
        const float top = H - 100 - 103;
        Place(frame, RIGHT_PLACEHOLDER, (W - 101) / 2, top, 101, 103);
        const float mh = MeasuredHeight(frame, RIGHT_MISSING, W);
        Place(frame, RIGHT_MISSING, 0, top - 20 - mh, W, mh);
        FramePoint label{0, 0};
        if (FrameId l = FrameGetChild(frame, RIGHT_INSERT_LABEL))
          FrameMeasureUnbounded(&label, l);
        // The button, a gap of 10 and the label are centred as one row, 20 below the message. With
        // top = 247 and mh = 16 the message starts at 211 and the row at 169, its upper edge being
        // 191.
        const float row = 22 + 10 + label.x, x = (W - row) / 2, y = top - 40 - mh - 22;
        Place(frame, RIGHT_INSERT, x, y, 22, 22);
        // Starts after the button's 22 and the gap of 10, and is centred on the button's height.
        Place(frame, RIGHT_INSERT_LABEL, x + 32, y + (22 - label.y) / 2, label.x, label.y);
      }
      return 1;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      const int   r = FrameCallNextProc(hdr, data, result);
      const auto* b = static_cast<const FrameBuildRecord*>(data);
      const BookContext* c = BookGetContext();
      // The corner is drawn only when another page follows: in a book of 10, page 8 has it and
      // page 9 does not. The cast keeps the comparison signed, as `page` can be -1.
      if (b && h && (b->layers & 2) && c && h->page + 1 < (int32_t)c->bookDef.pageCount)
        BookArtDrawCorner(frame, 0, b->frameRect);
      return r;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

}  // namespace

FrameId BookViewPage(FrameId view) {
  // Stays 0 when there is no view or the view does not fill it in.
  FrameId page = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}

FrameId BookBodyCreate(FrameId parent, int32_t code) {
  // Lives only until this function returns, so the view has to read it while it is being created.
  const CtlViewChildParam page = {0, CtlTextMlProc, 0};
  const FrameId v = FrameCreate(parent, CTL_VIEW_STYLE_SCROLL_ON_RIGHT, code, BookViewProc, (uintptr_t)&page, nullptr);
  if (v) {
    // The view gives up only the left button, the text inside it all mouse input, so a press on
    // either can reach the book.
    FrameSetMouseFlags(v, 0, FRAME_MOUSE_LEFT);
    if (const FrameId p = BookViewPage(v)) {
      FrameSetTextStyle(p, 12);
      FrameSetMouseFlags(p, 0, ~0u);
    }
  }
  return v;
}

void BookBodySet(FrameId view, const wchar_t* body, bool toTop) {
  if (!view)
    return;
  const FrameId p = BookViewPage(view);
  // Without a body the old text stays in the frame, but the view is hidden below.
  if (p && body)
    CtlTextMlSetCodedText(p, body);
  FrameShow(view, body != nullptr);
  // Works on a hidden view too, so a page without a body does not pass its scroll position on to
  // the next one.
  if (toTop)
    FrameSendMessage(view, CTL_VIEW_MSG_SET_VSCROLL_POS, Ptr(0), nullptr);
}

void BookSetText(FrameId text, const wchar_t* coded) {
  if (!text)
    return;
  // A null text leaves the old one in place and only hides the frame, so a later call with a text
  // shows it again.
  if (coded)
    CtlTextSetCodedText(text, coded);
  FrameShow(text, coded != nullptr);
}

void BookArtDrawCorner(FrameId frame, uint32_t side, const MathRect& rect) {
  HGrMaterial m = BookArtGetMaterial(10);
  if (!m)
    return;
  // The quad runs from x0 to x1 of the corner; side 1 runs right to left, a mirror.
  const MathRect r = side == 0 ? MathRect{rect.x1 - 64, rect.y0 + 2, rect.x1, rect.y0 + 66}
                               : MathRect{rect.x0 - 4, rect.y0 + 2, rect.x0 + 60, rect.y0 + 66};
  // Side 1 starts at u = 1 with an extent of -1, so the texture runs from 1 back to 0 and one
  // image serves both corners.
  if (side == 0)
    FrameAddMaterial(frame, r, m, FramePoint{1, 1}, FramePoint{0, 0}, 1, nullptr);
  else
    FrameAddMaterial(frame, r, m, FramePoint{-1, 1}, FramePoint{1, 0}, 1, nullptr);
  HandleRelease(m);
}

// These give the procedures above, which are local to this file, the outside names used as bases
// and child procedures. The content halves name BookHalfPageProc as their base in the same way.
int BookHostProc(const FrameMsgHdr* hdr, void* data, void* result) { return HostProc(hdr, data, result); }
int BookHalfPageProc(const FrameMsgHdr* hdr, void* data, void* result) { return HalfProc(hdr, data, result); }
int BookPageImageProc(const FrameMsgHdr* hdr, void* data, void* result) { return ImageProc(hdr, data, result); }
int BookScrollBarProc(const FrameMsgHdr* hdr, void* data, void* result) { return ScrollBarProc(hdr, data, result); }
int BookViewProc(const FrameMsgHdr* hdr, void* data, void* result) { return ViewProc(hdr, data, result); }
int BookButtonProc(const FrameMsgHdr* hdr, void* data, void* result) { return ButtonProc(hdr, data, result); }
int BookIconButtonProc(const FrameMsgHdr* hdr, void* data, void* result) { return IconProc(hdr, data, result); }
int BookPageLeftProc(const FrameMsgHdr* hdr, void* data, void* result) { return LeftProc(hdr, data, result); }
int BookPageRightProc(const FrameMsgHdr* hdr, void* data, void* result) { return RightProc(hdr, data, result); }
