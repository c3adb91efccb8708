#pragma once
// The control looks' test fixture: the controls' fixture, plus what the
// looks drew: the art file of each model on a layer and its corners.
#include <cfloat>

#include "base/rtl/exe/file.h"
#include "base/rtl/propctx.h"
#include "engine/controls/ctltest.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictllooks_cases.inc"
#include "ov/ui/testing/ctllooks_doubles.h"

class LooksTest : public CtlFixture {
 protected:
  // A property context of its own: the looks encode texts.
  void SetUp() override {
    m_prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(m_prop);
    CtlFixture::SetUp();
    CtlLooksDoubles::Highlights().clear();
  }
  void TearDown() override {
    CtlFixture::TearDown();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
  }
  PropContext* m_prop = nullptr;
  // The archive art id of a model's first texture; 0 for none.
  static uint32_t ArtOf(HGrModel model) {
    GrDouble::ModelInfo& info = GrDouble::Model(model);
    if (info.materials.empty())
      return 0;
    GrDouble::MaterialInfo& material = GrDouble::Material(info.materials[0]);
    if (material.textures.empty())
      return 0;
    return ExtractArchiveFileId(GrDouble::Texture(material.textures[0]).file.c_str());
  }
  // The models of the layer drawn from the art file.
  static std::vector<HGrModel> WithArt(FrameId frameId, uint32_t layer, uint32_t art) {
    std::vector<HGrModel> found;
    CArray<HGrModel>&     models = Layer(frameId, layer);
    for (uint32_t i = 0; i < models.Count(); ++i)
      if (ArtOf(models[i]) == art)
        found.push_back(models[i]);
    return found;
  }
  // Every art id on the layer.
  static std::vector<uint32_t> Arts(FrameId frameId, uint32_t layer) {
    std::vector<uint32_t> arts;
    CArray<HGrModel>&     models = Layer(frameId, layer);
    for (uint32_t i = 0; i < models.Count(); ++i)
      if (uint32_t art = ArtOf(models[i]))
        arts.push_back(art);
    return arts;
  }
  // The model's vertices: {x, y} and {u, v} corners of their bounds.
  static MathRect Bounds(HGrModel model, bool uv = false) {
    MathRect r = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (HGrGeoset geoset : GrDouble::Model(model).geosets) {
      const std::vector<float>& v = GrDouble::Geoset(geoset).vertices;
      for (size_t i = 0; i + 5 <= v.size(); i += 5) {
        float x = v[i + (uv ? 3 : 0)], y = v[i + (uv ? 4 : 1)];
        r = {std::min(r.x0, x), std::min(r.y0, y), std::max(r.x1, x), std::max(r.y1, y)};
      }
    }
    return r;
  }
  // The colours of the text models on the text layer.
  static std::vector<uint32_t> TextColours(FrameId frameId) {
    std::vector<uint32_t> colours;
    CArray<HGrModel>&     models = Layer(frameId, 6);
    for (uint32_t i = 0; i < models.Count(); ++i)
      if (!GrDouble::Model(models[i]).text.empty())
        colours.push_back(GrDouble::Model(models[i]).argb);
    return colours;
  }
  static MathRect Insets(FrameId frameId) {
    MathRect insets = {-1, -1, -1, -1};
    Send(frameId, FRAME_MSG_GET_INSETS, nullptr, &insets);
    return insets;
  }
  // A frame that carries nothing but the look subclassed onto it.
  static int BareProc(const FrameMsgHdr* hdr, void* data, void* result) {
    return FrameCallNextProc(hdr, data, result);
  }
  FrameId Bare(FrameId parent, uint32_t styles, FrameProc look, uint32_t flags, FramePoint size = {200, 100}) {
    FrameId frameId = FrameCreate(parent, styles, 1, BareProc, 0, nullptr);
    FrameSubclass(frameId, look, flags);
    FrameSetRectOrigin(frameId, FramePoint{100, 100}, size);
    return frameId;
  }
  // Calls a look directly with a message that it answers itself.
  static int Call(FrameProc proc, uint32_t msgId, void* data, void* result) {
    uintptr_t   param = 0;
    FrameMsgHdr hdr   = {0, msgId, &param, 0, 0, 0};
    return proc(&hdr, data, result);
  }
};

inline bool operator==(const MathRect& a, const MathRect& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}
inline std::ostream& operator<<(std::ostream& os, const MathRect& r) {
  return os << "{" << r.x0 << ", " << r.y0 << ", " << r.x1 << ", " << r.y1 << "}";
}
inline MathRect Rect4(const float v[4]) { return MathRect{v[0], v[1], v[2], v[3]}; }
