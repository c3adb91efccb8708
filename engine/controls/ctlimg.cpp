// Picture controls: the image control shows a material stretched over the
// frame or fitted with its aspect kept, and maps points between the frame
// and the image; the image-list control shows one image of an image list.
#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "engine/controls/controls.h"

namespace {

// Draws a material into a frame, either stretched, cropped to cover it or fitted inside it, and
// converts points between frame and image. SetImage stores the material, its texture region and
// its natural size; Draw works out from them which rectangle the whole image covers and keeps it
// in drawn. The point messages read that rectangle, so their answers match the last drawing rather
// than a size or image set since. Mouse events go to Report first, which passes them on as
// notifications.
enum : uint32_t { LAYER_PICTURE = 5 };

struct CtlImg {
  // Drive the measured size and the aspect ratio; zero until an image is set.
  float                       naturalWidth = 0, naturalHeight = 0;
  // Where the whole image lies in frame coordinates. It reaches past the frame when the image is
  // cropped.
  MathRect                    drawn = {0, 0, 0, 0};
  // A duplicate owned by this control, closed on replacement and in the destructor.
  HGrMaterial                 material = nullptr;
  FramePoint                  uvSize = {0, 0};
  FramePoint                  uvOrigin = {0, 0};
  CArray<CtlImgTextureTransform> transforms{4};

  ~CtlImg() {
    if (material)
      HandleClose(material);
  }
};

// Reads through param unchecked, so it may only be called for messages that carry it.
CtlImg* Instance(const FrameMsgHdr* hdr) { return reinterpret_cast<CtlImg*>(*hdr->param); }

void SetImage(FrameId frameId, CtlImg* img, const CtlImgDescription* desc) {
  ASSERTMSG(desc, "prop");
  if (img->material)
    HandleClose(img->material);
  // Duplicating leaves the caller's handle the caller's to close. A null material empties the
  // control.
  img->material = desc->material ? HandleDuplicate(desc->material) : nullptr;
  img->uvSize = {desc->uvWidth, desc->uvHeight};
  img->uvOrigin = {desc->uvX, desc->uvY};
  img->naturalWidth = (float)desc->width;
  img->naturalHeight = (float)desc->height;
  FrameInvalidate(frameId);
  FrameInvalidateLayout(frameId);
}

void Draw(FrameId frameId, CtlImg* img, const FrameBuildRecord* build) {
  if (!img->material || !(build->layers & (1u << LAYER_PICTURE)))
    return;
  FrameInvalidateLayout(frameId);
  float W = build->clientWidth, H = build->clientHeight;
  // Nothing to show, and no aspect to keep, without area on either side.
  if (!(W > 0) || !(H > 0) || !(img->naturalWidth > 0) || !(img->naturalHeight > 0)) {
    img->drawn = {0, 0, 0, 0};
    return;
  }
  float      a = W / H, m = img->naturalWidth / img->naturalHeight;
  MathRect   quad = {0, 0, W, H};
  FramePoint uvSize = img->uvSize, uvOrigin = img->uvOrigin;
  img->drawn = quad;
  uint32_t styles = FrameTestStyles(frameId, 0xFFFFFFFF);
  if (styles & (CTL_IMG_STYLE_COVER_CENTERED | CTL_IMG_STYLE_COVER_ANCHORED)) {
    // sx and sy are the shares of the image left visible. A 200 by 100 image in a 100 by 100 frame
    // gives 0.5 and 1, so the whole image would be 200 by 100. Centred, drawn runs from -50 to 150
    // in x, and the texture region is halved and moved in by a quarter of its width. The quad
    // stays the full frame.
    float sx = m >= a ? a / m : 1, sy = m >= a ? 1 : m / a;
    float dw = W / sx, dh = H / sy;
    bool  anchored = (styles & CTL_IMG_STYLE_COVER_ANCHORED) != 0;
    img->drawn = anchored ? MathRect{0, 0, dw, dh} : MathRect{-(dw - W) / 2, -(dh - H) / 2, (dw + W) / 2, (dh + H) / 2};
    uvSize = {img->uvSize.x * sx, img->uvSize.y * sy};
    if (!anchored)
      uvOrigin = {img->uvOrigin.x + img->uvSize.x * (1 - sx) / 2, img->uvOrigin.y + img->uvSize.y * (1 - sy) / 2};
  } else if (styles & CTL_IMG_STYLE_CONTAIN) {
    // Here the quad shrinks and the texture region stays whole. The same 200 by 100 image in a 100
    // by 100 frame gets sy = 0.5 and lies between y 25 and 75.
    float sx = m >= a ? 1 : m / a, sy = m >= a ? a / m : 1;
    float x0 = W / 2 * (1 - sx), y0 = H / 2 * (1 - sy);
    img->drawn = {x0, y0, x0 + W * sx, y0 + H * sy};
    quad = img->drawn;
  }
  HGrModel model = nullptr;
  // The model handle is asked for only when there are transforms to put on it, and is closed after
  // the loop.
  FrameAddMaterial(frameId, quad, img->material, uvSize, uvOrigin, LAYER_PICTURE,
                   img->transforms.Count() ? &model : nullptr);
  if (!model)
    return;
  for (const CtlImgTextureTransform& t : img->transforms) {
    // Starting from identity each time keeps one entry's transform from building up on the next.
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    GrTransformMultiply(GR_TRANSFORM_TEXTURE, t.rows[0], t.rows[1], t.rows[2]);
    GrModelSetTextureTransform(model, t.slot);
  }
  HandleClose(model);
}

// Both controls report hovering, presses and ended drags.
bool Report(const FrameMsgHdr* hdr, void* data, int* ret) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_MOUSE_DOWN:
      FrameNotify(frameId, CTL_IMG_NOTIFY_PRESS, 0, data);
      break;
    case FRAME_MSG_MOUSE_HOVER:
      // The hover value travels in the pointer itself, so it is taken as a number, not read
      // through.
      FrameNotify(frameId, CTL_IMG_NOTIFY_HOVER, (uint32_t)reinterpret_cast<uintptr_t>(data), data);
      break;
    case FRAME_MSG_DRAG_END:
      FrameNotify(frameId, CTL_IMG_NOTIFY_DRAG_END, 0, data);
      break;
    default:
      return false;
  }
  *ret = 1;
  return !FrameIsValid(frameId);
}

}  // namespace

int CtlImgProc(const FrameMsgHdr* hdr, void* data, void*) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      CtlImg* img = new CtlImg;
      *hdr->param = reinterpret_cast<uintptr_t>(img);
      FrameSetMouseFlags(frameId, 0, 0xFFFFFFFF);
      // The description is optional; without one the control starts empty.
      if (const CtlImgDescription* desc =
              reinterpret_cast<const CtlImgDescription*>(static_cast<FrameCreateRecord*>(data)->createParam))
        SetImage(frameId, img, desc);
      return 0;
    }
    case FRAME_MSG_DESTROY:
      delete Instance(hdr);
      *hdr->param = 0;
      return 0;
    // Answered before the state is fetched below, so these messages need none.
    case FRAME_MSG_QUERY_BASE:
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    default:
      break;
  }
  CtlImg* img = Instance(hdr);
  int     ret = 0;
  if (Report(hdr, data, &ret))
    return ret;
  switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT:
      Draw(frameId, img, static_cast<const FrameBuildRecord*>(data));
      return 1;
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      float               w = img->naturalWidth, h = img->naturalHeight;
      // Only ever shrinks, keeping the aspect. For 400 by 300 in 200 by 100, the width step gives
      // 200 by 150 and the height step 133.3 by 100. The second step can only narrow the width, so
      // the first limit still holds.
      if (w > measure->availWidth) {
        h = h * measure->availWidth / w;
        w = measure->availWidth;
      }
      if (h > measure->availHeight) {
        w = w * measure->availHeight / h;
        h = measure->availHeight;
      }
      measure->size[0] = w;
      measure->size[1] = h;
      return 1;
    }
    case CTL_IMG_MSG_IMAGE_TO_FRAME: {
      CtlImgPointMap* map = static_cast<CtlImgPointMap*>(data);
      const MathRect& r = img->drawn;
      // Image points run from 0 to 1 with y downwards, while frame y grows upwards, hence the
      // flip. With drawn at {-50, 0, 150, 100}, the point (0.5, 0.25) maps to (50, 75).
      map->out = {r.x0 + map->in.x * (r.x1 - r.x0), r.y0 + (1 - map->in.y) * (r.y1 - r.y0)};
      return 1;
    }
    case CTL_IMG_MSG_FRAME_TO_IMAGE: {
      CtlImgPointMap* map = static_cast<CtlImgPointMap*>(data);
      const MathRect& r = img->drawn;
      float           w = r.x1 - r.x0, h = r.y1 - r.y0;
      // The inverse of the mapping above. An empty rectangle gives (0, 0) instead of a division by
      // zero; points outside the image give values below 0 or above 1.
      map->out = (w == 0 || h == 0) ? FramePoint{0, 0}
                                    : FramePoint{(map->in.x - r.x0) / w, 1 - (map->in.y - r.y0) / h};
      return 1;
    }
    case CTL_IMG_MSG_SET_IMAGE:
      SetImage(frameId, img, static_cast<const CtlImgDescription*>(data));
      return 1;
    case CTL_IMG_MSG_SET_TRANSFORMS: {
      const CtlImgTransforms* transforms = static_cast<const CtlImgTransforms*>(data);
      // The new list replaces the old one whole, so null or an empty list removes all transforms.
      // Size does not depend on them, so only the drawing is invalidated.
      img->transforms.SetCount(0);
      if (transforms && transforms->count)
        img->transforms.Add(transforms->count, transforms->entries);
      FrameInvalidate(frameId);
      return 1;
    }
    default:
      return 0;
  }
}

void CtlImgSetImage(FrameId frameId, const CtlImgDescription* desc) {
  // The cast is only to fit the message's untyped data pointer; the handler reads the description
  // as const.
  FrameSendMessage(frameId, CTL_IMG_MSG_SET_IMAGE, const_cast<CtlImgDescription*>(desc), nullptr);
}
