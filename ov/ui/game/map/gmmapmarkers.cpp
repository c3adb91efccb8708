// The map window's marker layer: every marker the servers place, its image
// copied once into a cell of a shared 128 x 128 page (16 cells), each page
// drawn as one geoset; the followed marker's ring, the tips on hover, and
// while observing a click picks the marker to follow.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/gr/img/img.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/cli/charmap.h"
#include "ov/char/cli/charrequest.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/game/map/gmmap.h"
#include "ov/ui/game/map/gmmapwndint.h"
#include "ov/ui/uitip.h"

namespace {
// Keeps a textured quad for each marker and draws them page by page, with a ring under the
// followed one. Server changes, and the first walk over the existing markers, go through
// MarkerChanged, which assigns a cell, copies the image and drops the page's geoset if its quads
// are stale. A null geoset is the request to rebuild: Update makes the missing ones, then creates
// the model or swaps the geoset into it. Render draws what the last Update prepared. Hover and
// clicks share one hit test that works on the table, not on the geosets.
enum : uint32_t {
  FILE_HIGHLIGHT       = 191421,
  PAGE_TEXTURE_FLAGS   = 112,
  IMAGE_LOAD_FLAGS     = 112,
  HIGHLIGHT_LOAD_FLAGS = 32,
  QUAD_VERTEX_FORMAT   = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORDS(1),  // 265
  SORT_KEY             = 6,
  UI_EXPLORED          = 0x1000008E,
  UI_MARKER            = 0x1000008F,
};

// A page's index in m_pages is its cells' number divided by the cells per page, so pages are
// appended in order and stay until the layer is destroyed. A null geoset marks the page for
// Update.
struct Page {
  HGrGeoset   geoset;
  HGrMaterial material;
  HGrTexture  texture;
};

// The position callback for the table functions. ctx must be the CGmMapWindowView, and p is left
// untouched when the client has no such marker.
bool MarkerPosition(void* ctx, uint32_t id, GmMapPoint* p) {
  CharCliMarkerInfo info;
  if (!CharCliGetMarker(id, &info))
    return false;
  *p = static_cast<const CGmMapWindowView*>(ctx)->WorldToMap(info.position.x, info.position.y);
  return true;
}

class CGmMapMarkerLayer : public CGmMapLayer {
 public:
  explicit CGmMapMarkerLayer(CGmMapWindowView* view);
  ~CGmMapMarkerLayer() override;

  void Update(float elapsed) override;
  bool OnMouseDown(const FrameMouseMsg& msg) override;
  void OnMouseMove(const FrameMouseMsg& msg) override;
  void OnUiMessage(uint32_t id, const void* data) override;
  void OnZoomChanged() override;
  void Render() override;
  void Probe(GmMapWindowProbe* out) const override {
    out->markerModel = m_model;
    out->markerRing  = m_highlight;
    out->ringShown   = m_ringShown;
    out->markers     = m_table.Count();
    out->markerPages = m_pages.Count();
  }

 private:
  void     MarkerChanged(uint32_t id);
  void     ReleaseGeoset(uint32_t page);
  uint32_t HitTest(const FrameMouseMsg& msg) const;

  CGmMapMarkerTable m_table;
  CArray<Page>      m_pages;
  // Holds one geoset and one material per page, in page order, so a page index is also the model's
  // geoset index.
  HGrModel          m_model     = nullptr;
  // Set when a page is added: the model then has too few geosets and must be created anew, not
  // patched.
  bool              m_dirty     = false;
  HGrModel          m_highlight = nullptr;
  bool              m_ringShown = false;
  // The marker whose tip is showing, 0 for none. A marker without a usable tip is not recorded
  // here.
  uint32_t          m_hover     = 0;
  bool              m_badTipLogged = false;
};

CGmMapMarkerLayer::CGmMapMarkerLayer(CGmMapWindowView* view) : CGmMapLayer(view) {
  HGrTexture  t = GmMapLoadTexture(FILE_HIGHLIGHT, HIGHLIGHT_LOAD_FLAGS);
  HGrMaterial m = GmMapOneLayerMaterial(t, 4, 0, 0);
  // The texture and material references are released once the next object is built from them; the
  // layer keeps just the model.
  if (t)
    HandleRelease(t);
  m_highlight = m ? GrBuildQuad(MathRect{-0.5f, -0.5f, 0.5f, 0.5f}, 0, 1, m) : nullptr;
  if (m)
    HandleRelease(m);
  if (m_highlight)
    GrModelSetSortKey(m_highlight, SORT_KEY);
  FrameRegisterMessage(view->frame, UI_MARKER);
  uint32_t          index = 0;
  CharCliMarkerInfo info;
  // Takes in the markers the client already holds; later changes arrive as UI_MARKER.
  while (CharCliEnumMarkers(&index, &info)) {
    MarkerChanged(info.markerId);
  }
}

CGmMapMarkerLayer::~CGmMapMarkerLayer() {
  if (m_highlight)
    HandleRelease(m_highlight);
  if (m_model)
    HandleRelease(m_model);
  // A page may hold null handles, because it is added even if its texture could not be created.
  for (Page& p : m_pages) {
    if (p.geoset)
      HandleClose(p.geoset);
    if (p.material)
      HandleRelease(p.material);
    if (p.texture)
      HandleRelease(p.texture);
  }
}

void CGmMapMarkerLayer::ReleaseGeoset(uint32_t page) {
  if (page < m_pages.Count() && m_pages[page].geoset) {
    HandleClose(m_pages[page].geoset);
    m_pages[page].geoset = nullptr;
  }
}

// Handles a new, changed or vanished marker alike by asking the client for its current record, so
// it can be called again for the same id.
void CGmMapMarkerLayer::MarkerChanged(uint32_t id) {
  CharCliMarkerInfo info;
  if (!CharCliGetMarker(id, &info)) {
    const GmMapMarkerChange c = m_table.Remove(id);
    // Removing an unknown id gives a change that is not dirty, so its zero cell is not taken for
    // the first page's.
    if (c.dirty)
      ReleaseGeoset(c.cell / GM_MAP_MARKER_PAGE_CELLS);
    return;
  }
  // The record: kind the tint colour id, value the flags, value2 the image.
  const GmMapPoint        p       = m_view->WorldToMap(info.position.x, info.position.y);
  const bool              visible = GmMapMarkerVisible(info.value, GmMapAllMarkersVisible(), GmMapIsBlockExplored(p.x, p.y));
  const GmMapMarkerChange c       = m_table.Set(id, visible);
  if (!c.ok)
    return;
  // The table reports a new page on its first cell, so cell 16 arrives when one page exists and
  // the added page gets index 1. It is added even without a texture, or later cells would land on
  // the wrong index.
  if (c.newPage) {
    Page page{};
    page.texture  = GrTextureCreateEmpty(GR_FORMAT_ARGB_8888, GrDims{GM_MAP_MARKER_PAGE_SIDE, GM_MAP_MARKER_PAGE_SIDE},
                                         0, PAGE_TEXTURE_FLAGS);
    page.material = GmMapOneLayerMaterial(page.texture, 7, 66, 0);
    m_pages.Add(page);
    m_dirty = true;
  }
  const uint32_t page = c.cell / GM_MAP_MARKER_PAGE_CELLS;
  // Quads depend on visibility, not on the image's pixels, so an unchanged visibility keeps the
  // geoset and the copy below still refreshes the picture.
  if (c.dirty)
    ReleaseGeoset(page);
  if (page >= m_pages.Count() || !m_pages[page].texture)
    return;
  HGrTexture image = info.value2 ? GmMapLoadTexture(info.value2, IMAGE_LOAD_FLAGS) : nullptr;
  if (!image)
    return;
  // The tint must come before the copy, so that the page receives the coloured pixels.
  if (info.kind) {
    ConstColorShift shift;
    ConstColorGetFillParams(info.kind, &shift);
    const float params[5] = {shift.brightness, shift.contrast, shift.hue, shift.saturation, shift.lightness};
    GrTextureFill(image, params);
  }
  // At most the cell: a larger image would overwrite its neighbours.
  uint32_t x, y;
  GmMapMarkerCellPixel(c.cell, &x, &y);
  GrTextureBlt(m_pages[page].texture, GrPoint2{(float)x, (float)y}, image,
               MathRect{0, 0, (float)GM_MAP_MARKER_CELL, (float)GM_MAP_MARKER_CELL}, 0, 0);
  HandleRelease(image);
}

// Runs in three steps that need this order: missing geosets, then the model that uses them, then
// the ring.
void CGmMapMarkerLayer::Update(float) {
  const float              zoom = m_view->GetZoom();
  CArray<GmMapMarkerEntry> sorted;
  for (uint32_t i = m_pages.Count(); i-- > 0;) {
    if (m_pages[i].geoset)
      continue;
    // The sorted list is made when the first page needs it and reused for the others, so an update
    // with nothing to rebuild does no sorting.
    if (sorted.IsEmpty())
      m_table.Sorted(&sorted);
    CArray<GmMapQuadVertex> v;
    CArray<uint16_t>        idx;
    if (!GmMapMarkerPageQuads(sorted, i, zoom, MarkerPosition, m_view, &v, &idx))
      continue;
    m_pages[i].geoset = GrGeosetCreate(v.Count(), QUAD_VERTEX_FORMAT, v.Ptr(), idx.Count(), idx.Ptr(), 0);
    // With m_dirty set the swap is skipped: the old model may have no entry for this index, and
    // the rebuild below picks up every page anyway.
    if (m_model && !m_dirty && m_pages[i].geoset)
      GrModelSetGeoset(m_model, i, m_pages[i].geoset);
  }
  if (m_dirty) {
    bool complete = true;
    CArray<HGrGeoset>   geosets;
    CArray<HGrMaterial> materials;
    for (const Page& p : m_pages) {
      complete = complete && p.geoset && p.material;
      geosets.Add(p.geoset);
      materials.Add(p.material);
    }
    // If a page still lacks its geoset or material, m_dirty stays set and the next update tries
    // again, while the old model goes on being drawn.
    if (complete) {
      if (m_model)
        HandleRelease(m_model);
      m_model = GrModelCreateSimple(geosets.Count(), geosets.Ptr(), materials.Ptr(), nullptr, nullptr);
      if (m_model) {
        GmMapPlaceModel(m_model, 0, 0, 1);
        GrModelSetSortKey(m_model, SORT_KEY);
      }
      m_dirty = false;
    }
  }
  // The followed marker's ring; none for a marker the client no longer has.
  float x, y, scale;
  // x, y and scale are written just when this is true, so the model is placed only then.
  m_ringShown = m_highlight && GmMapMarkerHighlight(m_table, AvGetFocusMarker(), zoom, MarkerPosition, m_view, &x,
                                                    &y, &scale);
  if (m_ringShown)
    GmMapPlaceModel(m_highlight, x, y, scale);
}

uint32_t CGmMapMarkerLayer::HitTest(const FrameMouseMsg& msg) const {
  return GmMapMarkerHitTest(m_table, m_view->NormToMap(msg.x, msg.y), m_view->GetZoom(), MarkerPosition, m_view);
}

bool CGmMapMarkerLayer::OnMouseDown(const FrameMouseMsg& msg) {
  const uint32_t id = HitTest(msg);
  if (!id)
    return false;
  // Outside observer mode the click selects nothing, yet it is still reported as handled because
  // it hit a marker.
  if (MissionCliIsObserver())
    CharCliSelectMarker(id);
  return true;
}

void CGmMapMarkerLayer::OnMouseMove(const FrameMouseMsg& msg) {
  const uint32_t id = HitTest(msg);
  if (id == m_hover)
    return;
  CharCliMarkerInfo info;
  // The order matters: info is filled by CharCliGetMarker, so its text may be read only after that
  // call succeeds.
  const bool        text = id && CharCliGetMarker(id, &info) && info.text && *info.text;
  // The tip is the server's coded text: one that is not well formed is not
  // shown.
  if (text && !TextValidateCoded(info.text) && !m_badTipLogged) {
    m_badTipLogged = true;
    LogMsg(1, "Map: marker %u's tip is not a coded text: no tip", id);
  }
  if (text && TextValidateCoded(info.text)) {
    m_hover = id;
    FrameSetTip(m_view->frame, 0, UiTipTextProc, info.text, 0);
    MathRect r;
    FrameGetClientRect(&r, m_view->frame);
    // Mouse coordinates from -1 to 1 become client pixels, offset by 32 each way: the centre of an
    // 800 x 600 client area gives 432, 268.
    FrameSetTipParams(m_view->frame, 10, 10,
                      FramePoint{(msg.x + 1) * 0.5f * (r.x1 - r.x0) + 32, (msg.y + 1) * 0.5f * (r.y1 - r.y0) - 32});
  } else if (m_hover) {
    m_hover = 0;
    FrameClearTip(m_view->frame);
  }
}

void CGmMapMarkerLayer::OnUiMessage(uint32_t id, const void* data) {
  // Exploring can change the visibility of any marker, so each one is evaluated again.
  if (id == UI_EXPLORED) {
    uint32_t          index = 0;
    CharCliMarkerInfo info;
    while (CharCliEnumMarkers(&index, &info)) {
      MarkerChanged(info.markerId);
    }
  } else if (id == UI_MARKER) {
    // The message carries the marker id in the pointer value itself; data must not be
    // dereferenced.
    MarkerChanged((uint32_t)reinterpret_cast<uintptr_t>(data));
  }
}

void CGmMapMarkerLayer::OnZoomChanged() {
  // Quads are sized by the zoom: every page is built again.
  for (uint32_t i = 0; i < m_pages.Count(); ++i)
    ReleaseGeoset(i);
}

// The ring goes first so that the markers are drawn over it. The early return comes before
// PushTransforms, which keeps push and pop paired.
void CGmMapMarkerLayer::Render() {
  if (!m_model && !m_ringShown)
    return;
  m_view->PushTransforms();
  if (m_ringShown) {
    GrModelCaptureTransforms(m_highlight);
    GrDeviceRenderModels(nullptr, 1, &m_highlight, 0);
  }
  if (m_model) {
    GrModelCaptureTransforms(m_model);
    GrDeviceRenderModels(nullptr, 1, &m_model, 0);
  }
  m_view->PopTransforms();
}
}  // namespace

CGmMapLayer* GmMapCreateMarkerLayer(CGmMapWindowView* view) { return new CGmMapMarkerLayer(view); }
