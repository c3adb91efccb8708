// The guild cape control and the rendering of registry records.
#include "ov/ui/uitabard.h"

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "ov/const/const.h"
#include "ov/guild/guildcli.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/uitabardint.h"

namespace {

// Composes a cape's material once and draws it centred in a frame. UiTabardProc offers a control's
// own messages to Control and passes on what that does not handle. Set turns a request into a
// description, acquires its registry id and asks for a redraw. Drawing and UiTabardRender both go
// through RenderId, which keeps the material, or the fact that it failed, in the shared record. A
// control holds at most one id and changes it only through Hold, which keeps the reference counts
// right.
constexpr uint32_t OVERLAY_FILE = 107270, OVERLAY_TEXTURE_FLAGS = 16;
constexpr uint32_t STAGE_FLAGS = 2048, MATERIAL_FLAGS = 992;
constexpr uint32_t LAYER_CAPE = 5;
constexpr float    MAX_WIDTH = 64;

// The second texture over the cape in one pass, when the device can draw it.
// The device answers only between its frame's drawing steps: content is
// rebuilt while a frame is drawn, so what is queued goes out first.
HGrMaterial TwoTexturePass(HGrTexture cape, HGrTexture overlay) {
  if (!GrDeviceFlush(nullptr))
    return nullptr;
  const unsigned   bufferOp = 7, stageCount = 2;
  const HGrTexture textures[2] = {cape, overlay};
  const uint32_t   args[2] = {3, 3}, flags[2] = {STAGE_FLAGS, STAGE_FLAGS};
  const unsigned   colorOps[2] = {0, 13}, alphaOps[2] = {0, 13};
  HGrMaterial material = GrMaterialCreatePasses(1, &bufferOp, &stageCount, 2, textures, args, colorOps, alphaOps,
                                                flags, nullptr, nullptr, MATERIAL_FLAGS, 0);
  // A device may refuse two stages in one pass; the null result sends Compose to its layered
  // material instead.
  if (material && !GrDeviceValidateMaterial(nullptr, material)) {
    HandleRelease(material);
    material = nullptr;
  }
  return material;
}

HGrMaterial Compose(const UiTabardDesc& desc) {
  const uint32_t flags      = desc.words[1];
  // Resolution 0 is the 256 x 128 texture, 1 the 128 x 64 one.
  const uint32_t resolution = (flags & UI_TABARD_FULL_RES) ? 0 : 1;
  HGrTexture     cape       = CompositeCreateTabardTexture(resolution);
  if (!cape)
    return nullptr;
  // Without a design the seven words are zeros that only fill the key, so null is passed in their
  // place.
  CompositeDrawTabard(cape, resolution, (flags & UI_TABARD_NO_DESIGN) ? nullptr : &desc.words[2],
                               desc.words[0]);
  GrTextureUnpackAlpha(cape, 1);
  HGrTexture  overlay  = nullptr;
  HGrMaterial material = nullptr;
  if (flags & UI_TABARD_SECOND_LAYER) {
    wchar_t name[3];
    FileIdToName(OVERLAY_FILE, name);
    overlay  = GrTextureLoad(name, OVERLAY_TEXTURE_FLAGS);
    material = TwoTexturePass(cape, overlay);
  }
  // Reached without a second layer and also when the single pass was refused. With a count of 1
  // the second entry of each array goes unused.
  if (!material) {
    const HGrTexture textures[2] = {cape, overlay};
    const unsigned   ops[2]      = {7, 13};
    const uint32_t   layerFlags[2] = {STAGE_FLAGS, STAGE_FLAGS};
    material = GrMaterialCreate(overlay ? 2 : 1, textures, ops, layerFlags, nullptr, nullptr, MATERIAL_FLAGS, 0);
  }
  HandleRelease(overlay);
  HandleRelease(cape);
  return material;
}

HGrMaterial RenderId(uint32_t tabardId) {
  ASSERTMSG(tabardId, "m_tabardId");
  UiTabardRecord* record = UiTabardRecordOf(tabardId);
  if (!record->material && !record->failed) {
    record->material = Compose(record->desc);
    // A cape the composite layer or the device refuses draws nothing.
    if (!record->material) {
      // Stops later content passes from composing and logging again. The mark goes with the
      // record: once the last holder releases it, a new record for the same cape tries afresh.
      record->failed = true;
      LogMsg(2, "Tabard: cape %u (colour %u, flags %u) could not be drawn", tabardId, record->desc.words[0],
             record->desc.words[1]);
    }
  }
  // The record keeps its own reference for the other controls; the caller must release the
  // duplicate.
  return record->material ? HandleDuplicate(record->material) : nullptr;
}

class CUiTabard : public CUiCtlInstance {
 public:
  // After OnDestroy the id is already 0, so this second Hold(0) releases nothing.
  ~CUiTabard() override { Hold(0); }

  void OnCreate(FrameCreateRecord* create) override {
    if (FrameTestStyles(m_frame, UI_TABARD_STYLE_OWN_GUILD)) {
      // The message reports later changes only, so a design that is already known is fetched right
      // after. This style takes precedence over a create parameter.
      FrameRegisterMessage(m_frame, UI_MSG_GUILD_UPDATE);
      ShowOwnGuild();
    } else if (create && create->createParam) {
      // The request is read only during this call, as Set copies the design into the description.
      Set(*reinterpret_cast<const UiTabardRequest*>(create->createParam));
    }
    FrameSetMouseFlags(m_frame, 0, 0xFFFFFFFF);
  }

  void OnDestroy() override { Hold(0); }

  void OnContent(FrameBuildRecord* build) override {
    if (!(build->layers & (1u << LAYER_CAPE)) || !m_tabardId)
      return;
    const float w = build->clientWidth, h = build->clientHeight;
    // Comes before the division by h and before RenderId, so a frame without room costs no
    // composing. Written as a negation, the test also catches NaN.
    if (!(w > 0 && h > 0)) {
      LogMsg(2, "Tabard: no room for cape %u (%g x %g)", m_tabardId, (double)w, (double)h);
      return;
    }
    HGrMaterial material = RenderId(m_tabardId);
    if (!material)
      return;
    // The cape keeps a height of twice its width.
    const float r  = w / h;
    // For 300 x 40, r is 7.5 and the width becomes 300 * (0.5 / 7.5) = 20, starting at x = 140.
    // For 40 x 300 the height becomes 80.
    const float cw = r > 0.5f ? w * (0.5f / r) : w;
    const float ch = r > 0.5f ? h : h * (2 * r);
    const float x0 = build->clientRect.x0 + (w - cw) / 2, y0 = build->clientRect.y0 + (h - ch) / 2;
    HGrModel model = nullptr;
    FrameAddMaterial(m_frame, MathRect{x0, y0, x0 + cw, y0 + ch}, material, FramePoint{1, 1}, FramePoint{0, 0},
                     LAYER_CAPE, &model);
    HandleRelease(material);
    if (model) {
      // The texture lies on its side: turn it by a quarter.
      const float rows[3][4] = {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}};
      GrMatrix    turn;
      GrMatrixSetRows(&turn, rows[0], rows[1], rows[2]);
      // The model call below takes no matrix, so the turn is handed over on the texture transform
      // stack; the pop puts back what was there for other drawing.
      GrTransformPush(GR_TRANSFORM_TEXTURE);
      GrTransformLoadMatrix(GR_TRANSFORM_TEXTURE, turn);
      GrModelSetTextureTransform(model, 0);
      GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
      HandleRelease(model);
    }
  }

  void OnMeasure(FrameMeasureRecord* measure) override {
    const FramePoint size = UiTabardMeasure(measure->availWidth, measure->availHeight);
    measure->size[0]      = size.x;
    measure->size[1]      = size.y;
  }

  // A null request or result is ignored but still counts as handled, so the message goes no
  // further.
  bool Control(uint32_t msgId, void* data, void* result) {
    switch (msgId) {
      case UI_TABARD_MSG_SET:
        if (data)
          Set(*static_cast<const UiTabardRequest*>(data));
        return true;
      case UI_TABARD_MSG_GET_ID:
        if (result)
          *static_cast<uint32_t*>(result) = m_tabardId;
        return true;
      case UI_MSG_GUILD_UPDATE: ShowOwnGuild(); return true;
      default: return false;
    }
  }

 private:
  void ShowOwnGuild() {
    // With colour 0 the key equals that of a plain request for this design with the same style
    // flags, so the two share a record.
    if (const ConstTabard* design = GuildCliGetGuildTabard(0))
      Set(UiTabardRequest{0, design});
  }

  void Set(const UiTabardRequest& request) {
    UiTabardDesc desc;
    // A request naming no cape leaves the control empty.
    Hold(UiTabardDescribe(request, FrameTestStyles(m_frame, 0xFFFFFFFF), &desc) ? UiTabardAcquire(desc) : 0);
    FrameInvalidate(m_frame);
  }

  // Takes an acquired id (or none), then releases the previous one: a shared
  // record is never freed in between.
  void Hold(uint32_t tabardId) {
    const uint32_t previous = m_tabardId;
    // When the same cape is set again its count goes 1, 2, 1 and the material survives. Releasing
    // first would take it to 0 and force a new composing.
    m_tabardId              = tabardId;
    if (previous)
      UiTabardRelease(previous);
  }

  uint32_t m_tabardId = 0;
};

}  // namespace

int UiTabardProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Control needs an instance: without one, the message goes to the general procedure.
  if ((hdr->msgId >= FRAME_MSG_EX) && hdr->param && *hdr->param &&
      static_cast<CUiTabard*>(UiCtlInstanceGet(hdr))->Control(hdr->msgId, data, result))
    return 1;
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CUiTabard>);
}

HGrMaterial UiTabardRender(FrameId frameId) {
  const uint32_t tabardId = UiTabardGetId(frameId);
  // RenderId asserts a nonzero id, so an empty control is answered here.
  return tabardId ? RenderId(tabardId) : nullptr;
}

uint32_t UiTabardGetId(FrameId frameId) {
  // Stays 0 when the frame does not answer the message.
  uint32_t tabardId = 0;
  FrameSendMessage(frameId, UI_TABARD_MSG_GET_ID, nullptr, &tabardId);
  return tabardId;
}
