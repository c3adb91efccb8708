// The image-list control: one image of an image list at its natural size.
#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctlint.h"

namespace {

// Used both as a layer number when adding content and as a bit position, 1u << 5 = 32, in layer
// masks.
enum : uint32_t { LAYER_PICTURE = 5 };

// Owns its handle to the image list and closes it when destroyed. Index -1 means no image, even
// when a list is set.
struct CtlImageList {
  FrameId         frame = 0;
  HFrameImageList imageList = nullptr;
  uint32_t        imageIndex = (uint32_t)-1;

  ~CtlImageList() {
    if (imageList)
      HandleClose(imageList);
  }
};

CtlImageList* Instance(const FrameMsgHdr* hdr) { return reinterpret_cast<CtlImageList*>(*hdr->param); }

// Keeps a duplicate, so the caller still owns the handle passed in. The duplicate is made before
// the old handle is closed, because both may be the same handle, and closing first would leave
// nothing to duplicate.
void SetImage(FrameId frameId, CtlImageList* ctl, const CtlImageListImage* image) {
  ASSERTMSG(image && image->imageList, "image.imageList");
  HFrameImageList old = ctl->imageList;
  ctl->imageList = HandleDuplicate(image->imageList);
  if (old)
    HandleClose(old);
  ctl->imageIndex = image->index;
  FrameInvalidateLayers(frameId, 1u << LAYER_PICTURE);
}

// Drawing and measuring both ask this, so a control without an image draws nothing and measures 0
// by 0.
bool HasImage(const CtlImageList* ctl) { return ctl->imageList && ctl->imageIndex != (uint32_t)-1; }

}  // namespace

int CtlImageListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      CtlImageList* ctl = new CtlImageList;
      ctl->frame = frameId;
      *hdr->param = reinterpret_cast<uintptr_t>(ctl);
      FrameSetMouseFlags(frameId, 0, 0xFFFFFFFF);
      // The create parameter is optional; with 0 the control starts empty and can be given an
      // image later by message.
      if (const CtlImageListImage* image =
              reinterpret_cast<const CtlImageListImage*>(static_cast<FrameCreateRecord*>(data)->createParam))
        SetImage(frameId, ctl, image);
      return 0;
    }
    case FRAME_MSG_DESTROY:
      // The destructor closes the image list handle.
      delete Instance(hdr);
      *hdr->param = 0;
      return 0;
    case FRAME_MSG_QUERY_BASE:
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    default:
      break;
  }
  CtlImageList* ctl = Instance(hdr);
  bool          reported;
  // A message this call reports as handled goes no further.
  if (CtlImgReport(hdr, data, &reported))
    return 1;
  switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      // The image fills the client area, so it has its natural size only when the control is laid
      // out at the size it measures. The message then still goes on to the next procedure.
      if (HasImage(ctl) && (build->layers & (1u << LAYER_PICTURE)))
        FrameAddImageListImage(frameId, MathRect{0, 0, build->clientWidth, build->clientHeight}, ctl->imageList,
                               ctl->imageIndex, LAYER_PICTURE, nullptr);
      break;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      // The size belongs to the image list as a whole; the index does not affect it.
      FramePoint          dims = HasImage(ctl) ? FrameImageListGetImageDims(ctl->imageList) : FramePoint{0, 0};
      measure->size[0] = dims.x;
      measure->size[1] = dims.y;
      return 1;
    }
    case CTL_IMAGELIST_MSG_GET_IMAGE: {
      ASSERTMSG(result, "image");
      CtlImageListImage* out = static_cast<CtlImageListImage*>(result);
      // The receiver gets its own duplicate and must close it. With no list set, the handle is
      // null and the index is -1.
      out->imageList = ctl->imageList ? HandleDuplicate(ctl->imageList) : nullptr;
      out->index = ctl->imageIndex;
      return 1;
    }
    case CTL_IMAGELIST_MSG_GET_INDEX:
      ASSERTMSG(result, "imageIndex");
      *static_cast<uint32_t*>(result) = ctl->imageIndex;
      return 1;
    // Changes the image within the current list, so a list must have been set before. Index -1
    // blanks the control but keeps the list.
    case CTL_IMAGELIST_MSG_SET_INDEX:
      ASSERTMSG(ctl->imageList, "m_imageList");
      ctl->imageIndex = (uint32_t)reinterpret_cast<uintptr_t>(data);
      FrameInvalidateLayers(frameId, 1u << LAYER_PICTURE);
      return 1;
    case CTL_IMAGELIST_MSG_SET_IMAGE:
      SetImage(frameId, ctl, static_cast<const CtlImageListImage*>(data));
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The handle written to image is a duplicate that the caller must close when it is not null.
void CtlImageListGetImage(FrameId frameId, CtlImageListImage* image) {
  FrameSendMessage(frameId, CTL_IMAGELIST_MSG_GET_IMAGE, nullptr, image);
}

// The handle is only lent for the call; the control duplicates it, and the caller still closes its
// own.
void CtlImageListSetImage(FrameId frameId, HFrameImageList imageList, uint32_t index) {
  CtlImageListImage image = {imageList, index};
  FrameSendMessage(frameId, CTL_IMAGELIST_MSG_SET_IMAGE, &image, nullptr);
}
