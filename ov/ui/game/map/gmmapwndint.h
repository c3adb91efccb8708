#pragma once
// The map window's objects (gmmapwindow.cpp, gmmapmarkers.cpp,
// gmmaplayers.cpp): the view that follows, pans and zooms, and the layers
// drawn over one another in it.

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/math.h"
#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "ov/ui/game/map/gmmapview.h"
#include "ov/ui/game/map/gmmapwindow.h"
#include "ov/ui/uispring.h"

// The view of the window: its centre, clamp and origin rectangles, in map
// units. The embedded variant (the world map screen's) never zooms and
// always shows the whole mission area.
class CGmMapWindowView {
 public:
  CGmMapWindowView(FrameId frame, bool embedded);

  // The visible size and centre fitted to the frame's client rectangle
  // (embedded variant; the floating one is left as it is).
  void       FitToClient(float* w, float* h, float* cx, float* cy) const;
  float      GetZoom() const;
  bool       IsFloating() const { return !m_embedded; }
  void       SetCenter(GmMapPoint p, bool immediate);
  void       SetZoom(float zoom);
  void       Step(float elapsed) { MathSpringStep2(&m_spring, elapsed); }
  // Pushes the orthographic projection and the view's translation; Pop
  // takes them off again.
  void       PushTransforms() const;
  void       PopTransforms() const;
  GmMapPoint NormToMap(float nx, float ny) const;
  GmMapPoint WorldToMap(float wx, float wy) const;
  GmMapPoint MapToWorld(GmMapPoint p) const;
  // The visible rectangle around the current centre, in map units.
  MathRect   VisibleRect() const;
  GmMapPoint Center() const { return {m_spring.value[0], m_spring.value[1]}; }
  GmMapPoint Target() const { return {m_spring.target[0], m_spring.target[1]}; }

  FrameId    frame;
  float      frameW = 0, frameH = 0;
  GmMapRect  clamp{}, origin{};
  uint32_t   world    = 0;
  bool       imageMap = false;
  GmMapPoint follow{0, 0};

 private:
  MathSpring2 m_spring{};
  bool        m_embedded;
};

class CGmMapLayer {
 public:
  explicit CGmMapLayer(CGmMapWindowView* view) : m_view(view) {}
  virtual ~CGmMapLayer() = default;
  CGmMapLayer(const CGmMapLayer&)            = delete;
  CGmMapLayer& operator=(const CGmMapLayer&) = delete;

  virtual void Update(float) {}
  virtual bool OnMouseDown(const FrameMouseMsg&) { return false; }
  virtual void OnMouseMove(const FrameMouseMsg&) {}
  virtual void OnUiMessage(uint32_t, const void*) {}
  virtual void OnZoomChanged() {}
  virtual void Render() {}
  virtual void RenderOverlay() {}
  // What the window's tests read of the layer.
  virtual void Probe(struct GmMapWindowProbe*) const {}

 protected:
  CGmMapWindowView* m_view;
};

// The layers (created in this order; the window owns them).
CGmMapLayer* GmMapCreateWorldViewLayer(CGmMapWindowView* view);
CGmMapLayer* GmMapCreateImageLayer(CGmMapWindowView* view);
CGmMapLayer* GmMapCreateFlagLayer(CGmMapWindowView* view);
CGmMapLayer* GmMapCreateMarkerLayer(CGmMapWindowView* view);
CGmMapLayer* GmMapCreateAgentLayer(CGmMapWindowView* view);

// What the window's tests read of a window.
struct GmMapWindowProbe {
  const CGmMapWindowView*           view;
  const CArray<CGmMapLayer*>*       layers;
  HGrModel                          arrow;
  GmMapPoint                        arrowDirection;
  float                             hold;
  bool                              dragging;
  MathRect                          calloutAnchor;
  // Of the layers.
  HGrModel                          markerModel, markerRing;
  bool                              ringShown;
  uint32_t                          markers, markerPages;
  HGrModel                          flagModels[GM_MAP_FLAG_SLOTS];
  uint32_t                          flagRows[GM_MAP_FLAG_SLOTS];
  bool                              flagShown[GM_MAP_FLAG_SLOTS];
  HGrModel                          agentDots, agentRing;
  uint32_t                          agentQuads;
  bool                              agentFocus;
  HGrModel                          imageGrid;
  HGrModel                          parchment;   // the continent view's
  uint32_t                          worldDrawn;  // models its last render drew
};
enum : uint32_t { GM_MAP_MSG_PROBE = 0x4D50 };  // data: GmMapWindowProbe*
bool GmMapWindowGetProbe(FrameId frame, GmMapWindowProbe* out);

// Loads a texture by file id.
HGrTexture  GmMapLoadTexture(uint32_t fileId, uint32_t flags);
// A flat map's rendering in a frame's viewport: cleared by the flags (1
// colour to black, 2 depth), no haze (the second call restores the haze).
void        GmMapBeginFlatRender(const MathRect* viewport, uint32_t clearFlags);
void        GmMapEndFlatRender();
HGrMaterial GmMapOneLayerMaterial(HGrTexture texture, unsigned op, uint32_t flags, uint32_t materialFlags);
void        GmMapPlaceModel(HGrModel model, float x, float y, float scale);
