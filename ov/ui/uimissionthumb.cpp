// The mission thumbnail control.
#include "ov/ui/uimissionthumb.h"

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/gr/gr.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/download/dnapi.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"

namespace {

// Shows the picture of one mission in a square frame, with an image child and, unless a style
// forbids it, a line of text. UiMissionThumbProc takes the set-mission message itself and leaves
// the rest to the shared control instance code. Both creation and that message end in Show, which
// goes from mission id to file id to material and hands the material to the image child.
constexpr uint32_t PICTURE_STYLES = 128, PICTURE_LAYER = 1, PICTURE_SIZE = 256;
constexpr uint32_t TEXT_STYLES = 0xA4080, TEXT_STYLE = 8, TEXT_ID = 691, TEXT_COLOR = 0xFFE6E6E6;
constexpr uint32_t DOWNLOAD_FLAGS = 16, LAYER_OP = 7, LAYER_FLAGS = 402, MATERIAL_FLAGS = 992;

HGrMaterial PictureMaterial(uint32_t fileId) {
  if (!fileId) {
    const uint32_t color = UI_THUMB_NONE_COLOR;
    return GrBuildSpriteColored(&color, MATERIAL_FLAGS, 0);
  }
  // Requested before the load, so that a picture not on disk is on its way; the load may still
  // find nothing, and the caller then gets a null material.
  DownloadRequestFiles(1, &fileId, DOWNLOAD_FLAGS);
  wchar_t name[3];
  FileIdToName(fileId, name);
  HGrTexture texture = GrTextureLoad(name, 0);
  if (!texture)
    return nullptr;
  const unsigned op       = LAYER_OP;
  const uint32_t flags    = LAYER_FLAGS;
  HGrMaterial    material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, MATERIAL_FLAGS, 0);
  // Only the material leaves this function; the caller releases it, as Show does.
  HandleClose(texture);
  return material;
}

class CUiMissionThumb : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    FrameId picture = FrameCreate(m_frame, PICTURE_STYLES, UI_THUMB_CHILD_PICTURE, CtlImgProc, 0, nullptr);
    FrameSetLayer(picture, PICTURE_LAYER);
    if (!FrameTestStyles(m_frame, UI_THUMB_STYLE_NO_HIGHLIGHT))
      FrameSubclass(picture, UiCtlSelectionHighlightProc, 0);
    if (!FrameTestStyles(m_frame, UI_THUMB_STYLE_NO_TEXT)) {
      FrameId text = FrameCreate(m_frame, TEXT_STYLES, UI_THUMB_CHILD_TEXT, CtlTextProc, (uintptr_t)TextEncode(TEXT_ID),
                                 nullptr);
      FrameSetTextStyle(text, TEXT_STYLE);
      CtlTextSetColor(text, &TEXT_COLOR);
    }
    const uintptr_t missionId = create ? create->createParam : 0;
    // MISSIONS itself asks for no picture; a larger id still goes to Show, which logs it.
    if (missionId != MISSIONS)
      Show(missionId);
    FrameSetMouseFlags(m_frame, 0, 0xFFFFFFFF);
  }

  void OnMeasure(FrameMeasureRecord* measure) override {
    // The smaller side wins so that the square fits: 200 by 150 gives 150 by 150.
    const float side = measure->availWidth < measure->availHeight ? measure->availWidth : measure->availHeight;
    measure->size[0] = measure->size[1] = side;
  }

  // Mission ids come from server-fed windows: one out of the table shows
  // nothing.
  void Show(uintptr_t missionId) {
    HGrMaterial material = nullptr;
    if (missionId < MISSIONS)
      material = PictureMaterial(UiMissionThumbFile((uint32_t)missionId));
    else if (missionId > MISSIONS)
      LogMsg(2, "MissionThumb: no mission %llu", (unsigned long long)missionId);
    const CtlImgDescription picture = {material, 1.0f, 1.0f, 0.0f, 0.0f, PICTURE_SIZE, PICTURE_SIZE};
    CtlImgSetImage(FrameGetChild(m_frame, UI_THUMB_CHILD_PICTURE), &picture);
    HandleRelease(material);
  }
};

}  // namespace

int UiMissionThumbProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // A zero slot means there is no instance yet to call Show on, so the message takes the general
  // path below.
  if (hdr->msgId == UI_THUMB_MSG_SET_MISSION && hdr->param && *hdr->param) {
    static_cast<CUiMissionThumb*>(UiCtlInstanceGet(hdr))->Show((uintptr_t)data);
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CUiMissionThumb>);
}

uint32_t UiMissionThumbFile(uint32_t missionId) {
  return missionId ? ConstMissionGetClientData(missionId)->mapFileId : UI_THUMB_MISSION0_FILE;
}
