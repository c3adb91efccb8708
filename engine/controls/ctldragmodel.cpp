// The drag model: one graphics model on a content layer, the picture that
// follows the pointer during a drag.
#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "engine/controls/controls.h"

namespace {

enum : uint32_t { LAYER_MODEL = 4 };

struct CtlDragModel {
  HGrModel model = nullptr;
  ~CtlDragModel() { HandleRelease(model); }
};

CtlDragModel* Instance(const FrameMsgHdr* hdr) {
  ASSERTMSG(*hdr->param, "prop");
  return reinterpret_cast<CtlDragModel*>(*hdr->param);
}

void SetModel(FrameId frameId, CtlDragModel* ctl, const HGrModel* model) {
  ASSERTMSG(model, "model");
  HGrModel old = ctl->model;
  ctl->model = *model ? HandleDuplicate(*model) : nullptr;
  HandleRelease(old);
  FrameInvalidate(frameId);
}

}  // namespace

int CtlDragModelProc(const FrameMsgHdr* hdr, void* data, void*) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      CtlDragModel* ctl = new CtlDragModel;
      *hdr->param = reinterpret_cast<uintptr_t>(ctl);
      FrameSetMouseFlags(frameId, 0, 0xFFFFFFFF);
      if (const HGrModel* model = reinterpret_cast<const HGrModel*>(static_cast<FrameCreateRecord*>(data)->createParam))
        SetModel(frameId, ctl, model);
      return 0;
    }
    case FRAME_MSG_DESTROY:
      delete Instance(hdr);
      *hdr->param = 0;
      return 0;
    case FRAME_MSG_BUILD_CONTENT: {
      // The layer the model goes to is the one rebuilt, so the model it
      // replaces was released.
      CtlDragModel* ctl = Instance(hdr);
      if (ctl->model && (static_cast<const FrameBuildRecord*>(data)->layers & (1u << LAYER_MODEL)))
        FrameSetLayerModels(frameId, 1, &ctl->model, LAYER_MODEL);
      return 1;
    }
    case CTL_DRAGMODEL_MSG_SET_MODEL:
      SetModel(frameId, Instance(hdr), static_cast<const HGrModel*>(data));
      return 1;
    default:
      return 0;
  }
}

void CtlDragModelSetModel(FrameId frameId, HGrModel model) {
  FrameSendMessage(frameId, CTL_DRAGMODEL_MSG_SET_MODEL, &model, nullptr);
}
