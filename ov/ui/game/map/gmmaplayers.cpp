// The map window's other layers: the continent view (the continent
// renderer cut to the visible rectangle), the mission's own image in
// 256-pixel DXT1 tiles, the party and hero flags, and while observing a dot
// for every agent.
#include <cmath>
#include <cstring>
#include <limits>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/gr/img/img.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charmap.h"
#include "ov/char/cli/charquest.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/game/gmselect.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/map/gmmap.h"
#include "ov/ui/game/map/gmmapwndint.h"
#include "ov/ui/uitip.h"

namespace {
// Implements the map window's drawing layers, which share one CGmMapWindowView for zoom, centre,
// coordinate conversion and transforms. The continent layer passes the visible rectangle to a
// CGmMapView, the image layer cuts its tiles once and then only renews its border, the flag layer
// moves its quads when a flag or the zoom changes, and the agent layer refills a vertex buffer on
// each Update. Positions go from world to map units through the view, and y is negated where
// models are placed. The layers keep using the view they were given, so it has to outlive them.
enum : uint32_t {
  FILE_FLAGS         = 256682,
  FILE_DOTS          = 50465,
  FILE_RING          = 50466,
  QUAD_VERTEX_FORMAT = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORDS(1),  // 265
  SORT_KEY           = 6,
  TILE_TEXTURE_FLAGS = 32,
  UI_EXPLORED        = 0x1000008E,
  UI_HERO_FLAG       = 0x1000009E,
  UI_PARTY_FLAG      = 0x1000009F,
  UI_ALLIANCE        = 0x100000CB,
  UI_FOCUS_AGENT     = 0x10000022,
  BORDER_SIZE        = 32,
};
constexpr float kInf = std::numeric_limits<float>::infinity();

const ConstMission* CurrentRow() {
  const uint32_t mission = MissionCliGetMissionId();
  return mission < MISSIONS ? ConstMissionGetClientData(mission) : nullptr;
}

MathRect RectOf(const GmMapRect& r) { return {(float)r.x0, (float)r.y0, (float)r.x1, (float)r.y1}; }

// ---------------------------------------------------------------------------
// The continent view.

class CGmMapWorldViewLayer : public CGmMapLayer {
 public:
  explicit CGmMapWorldViewLayer(CGmMapWindowView* view) : CGmMapLayer(view), m_map(view->world, 0) {
    const GmMapRect& o = view->origin;
    m_map.SetMissionRect((int32_t)o.x0, (int32_t)o.y0, (int32_t)o.x1, (int32_t)o.y1);
    m_map.SetWorldRect(RectOf(view->clamp));
    const ConstMission* row = CurrentRow();
    m_map.SetFootprintsEnabled(GmMapShowFootprints(MissionCliGetMap(), row ? row->flags : 0));
    m_map.SetAmount(1.0f);
    m_map.SetTransparency(1.0f);
    // Picks up a quest that is already active when the layer is made, since the messages report
    // only later changes.
    uint32_t  quest = 0;
    PathPoint marker{kInf, kInf, 0, 0};
    if (CharCliGetActiveQuestMarker(&quest, &marker, nullptr))
      SetQuestMarker(quest, marker);
  }

  // Frame size divided by zoom gives the visible size in map units: 800 pixels at zoom 2 show 400.
  // FitToClient may adjust size and centre, so it has to run before the rectangle is built.
  void Update(float elapsed) override {
    const float zoom = m_view->GetZoom();
    float       w = m_view->frameW / zoom, h = m_view->frameH / zoom;
    GmMapPoint  c = m_view->Center();
    m_view->FitToClient(&w, &h, &c.x, &c.y);
    const MathRect r{c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2};
    m_map.SetViewRect(r);
    m_map.SetRenderRect(r);
    m_map.SetPlayerPosition(m_view->follow.x, m_view->follow.y);
    m_map.Update(elapsed);
  }

  void OnUiMessage(uint32_t id, const void* data) override {
    switch (id) {
      case UI_EXPLORED: {
        // Only a square around the followed position is refreshed, not the whole map.
        const GmMapPoint f = m_view->follow;
        m_map.UpdateExploration(MathRect{f.x - GM_MAP_EXPLORE_HALF, f.y - GM_MAP_EXPLORE_HALF,
                                         f.x + GM_MAP_EXPLORE_HALF, f.y + GM_MAP_EXPLORE_HALF});
        break;
      }
      case UI_ALLIANCE:
        m_map.RebuildFrontiers();
        break;
      case CHAR_UI_QUEST_UPDATED:
      case CHAR_UI_QUEST_MARKER:
      case CHAR_UI_QUEST_ACTIVE:
      case CHAR_UI_QUEST_MOVED: {
        const CharCliQuestNote* note = static_cast<const CharCliQuestNote*>(data);
        uint32_t                active = 0;
        // A note about another quest is ignored while one is active, so it cannot move the marker.
        // With no active quest, any note is taken.
        if (note && (!CharCliGetActiveQuestMarker(&active, nullptr, nullptr) || note->questId == active))
          SetQuestMarker(note->questId, note->marker);
        break;
      }
      case CHAR_UI_QUEST_REMOVED:
        // Removing a quest other than the one marked leaves the marker alone.
        if (data && *static_cast<const uint32_t*>(data) == m_quest)
          m_map.ClearMarkers();
        break;
      case CHAR_UI_QUEST_CLEARED:
        m_map.ClearMarkers();
        break;
      default:
        break;
    }
  }

  void Render() override { m_map.Render(); }
  void Probe(GmMapWindowProbe* out) const override {
    out->parchment  = m_map.ParchmentModel();
    out->worldDrawn = m_map.LastDrawList().Count();
  }
  void RenderOverlay() override { m_map.RenderMarker(); }

 private:
  // A marker without a finite x has no place on the map: its target stays infinite instead of
  // being converted.
  void SetQuestMarker(uint32_t quest, const PathPoint& marker) {
    GmMapPoint target{kInf, kInf};
    if (std::isfinite(marker.x))
      target = m_view->WorldToMap(marker.x, marker.y);
    m_quest = quest;
    m_map.SetMarkers((int32_t)quest, kInf, kInf, target.x, target.y);
  }

  CGmMapView m_map;
  // The quest whose marker was set last, compared when a quest is removed.
  uint32_t   m_quest = 0;
};

// ---------------------------------------------------------------------------
// The mission's image.

class CGmMapImageLayer : public CGmMapLayer {
 public:
  // The first Update makes the border, so the layer can be drawn at once. Without an image m_grid
  // stays null and Render draws nothing.
  explicit CGmMapImageLayer(CGmMapWindowView* view) : CGmMapLayer(view) {
    BuildTiles();
    Update(0);
  }
  ~CGmMapImageLayer() override {
    if (m_border)
      HandleRelease(m_border);
    if (m_grid)
      HandleRelease(m_grid);
  }

  void Update(float) override {
    const float      zoom = m_view->GetZoom();
    const float      w = m_view->frameW / zoom, h = m_view->frameH / zoom;
    const GmMapPoint c = m_view->Center();
    const MathRect   visible{c.x - w / 2, -c.y - h / 2, c.x + w / 2, -c.y + h / 2};
    // The border is kept while the visible rectangle lies inside the one it was made for. With x
    // from 0 to 400 cached, a view from 100 to 300 changes nothing, while 150 to 450 renews the
    // border.
    if (m_border && visible.x0 >= m_cached.x0 && visible.y0 >= m_cached.y0 && visible.x1 <= m_cached.x1 &&
        visible.y1 <= m_cached.y1)
      return;
    m_cached                = visible;
    const GmMapRect& cl     = m_view->clamp;
    // Negating y swaps the ends: a clamp from 100 to 300 becomes -300 to -100, which keeps y0
    // below y1.
    const MathRect   outer{(float)cl.x0, -(float)cl.y1, (float)cl.x1, -(float)cl.y0};
    if (m_border)
      GmMapViewUpdateBorderModel(m_border, visible, BORDER_SIZE, outer);
    else
      m_border = GmMapViewCreateBorderModel(visible, BORDER_SIZE, outer);
  }

  void Render() override {
    if (!m_grid)
      return;
    m_view->PushTransforms();
    HGrModel models[2] = {m_grid, m_border};
    const uint32_t n   = m_border ? 2 : 1;
    GrModelArrayCaptureTransforms(n, models);
    GrDeviceRenderModels(nullptr, n, models, 0);
    m_view->PopTransforms();
  }

  void Probe(GmMapWindowProbe* out) const override { out->imageGrid = m_grid; }

 private:
  // Loads the current mission's image and cuts it into square tiles, each with its own texture and
  // material, joined in one grid model. If the image cannot be read or tiled, m_grid stays null.
  void BuildTiles() {
    const ConstMission* row = CurrentRow();
    if (!row || !row->imageFileId)
      return;
    wchar_t name[3];
    FileIdToName(row->imageFileId, name);
    void*    bits   = nullptr;
    unsigned format = 0, levels = 0;
    GrDims   dims{};
    if (!GrImageLoad(name, &bits, nullptr, &format, &dims, &levels) || !bits) {
      LogMsg(1, "Map: mission image %u unreadable: no picture", row->imageFileId);
      return;
    }
    // The loader holds every block of level 0 of a DXT1 image.
    GmMapImageTiles tiles;
    // DXT1 packs 4 by 4 pixels into 8 bytes and partial blocks count as whole ones: 1000 by 500
    // needs 250 * 125 * 8 = 250000 bytes. The first factor is widened so that the product is taken
    // in 64 bits.
    const uint64_t  need = (uint64_t)((dims.width + 3) / 4) * ((dims.height + 3) / 4) * 8;
    if (GmMapImageTiling(format, dims.width, dims.height, need, &tiles)) {
      // The loaded image starts with a table of level pointers; entry 0 is the full-size level.
      const uint8_t*      source = static_cast<const uint8_t*>(static_cast<void**>(bits)[0]);
      CArray<HGrMaterial> materials;
      // Tiles are made row by row, so the material of tile (tx, ty) has index ty * cols + tx.
      for (uint32_t ty = 0; ty < tiles.rows; ++ty)
        for (uint32_t tx = 0; tx < tiles.cols; ++tx) {
          uint32_t bytes = 0;
          void*    tile  = GrImageAlloc(GR_FORMAT_DXT1, GrDims{GM_MAP_TILE_SIDE, GM_MAP_TILE_SIDE}, 1, &bytes);
          GmMapImageCopyTile(source, dims.width, dims.height, tx, ty, static_cast<uint8_t*>(static_cast<void**>(tile)[0]));
          HGrTexture t = GrTextureCreate(tile, GR_FORMAT_DXT1, GrDims{GM_MAP_TILE_SIDE, GM_MAP_TILE_SIDE}, 1,
                                         TILE_TEXTURE_FLAGS);
          GrImageFree(tile);
          // Added even when it is null, so that the later materials keep the index of their tile.
          materials.Add(GmMapOneLayerMaterial(t, 7, 410, 0));
          if (t)
            HandleRelease(t);
        }
      const float side = (float)GM_MAP_TILE_SIDE;
      // The image's top left corner is the origin and rows run toward negative y: 4 columns and 3
      // rows of 256 span x 0 to 1024 and y -768 to 0.
      m_grid = GmMapViewCreateGridModel(MathRect{0, -(float)tiles.rows * side, (float)tiles.cols * side, 0},
                                        tiles.cols, tiles.rows, GM_MAP_TILE_SIDE, GM_MAP_TILE_SIDE, false,
                                        materials.Ptr());
      for (HGrMaterial m : materials)
        if (m)
          HandleRelease(m);
    }
    // Outside the tiling branch, so the loaded image is also freed when its tiling is refused.
    GrImageFree(bits);
  }

  HGrModel m_border = nullptr;
  // The visible rectangle at the last border update, with y already negated.
  MathRect m_cached{0, 0, 0, 0};
  HGrModel m_grid = nullptr;
};

// ---------------------------------------------------------------------------
// The party and hero flags.

class CGmMapFlagLayer : public CGmMapLayer {
 public:
  // Slot 0 is the party's flag and the following slots are the active heroes in the order they are
  // enumerated. Slots left over get an infinite position, which hides them.
  explicit CGmMapFlagLayer(CGmMapWindowView* view) : CGmMapLayer(view) {
    wchar_t name[3];
    FileIdToName(FILE_FLAGS, name);
    m_images = FrameImageListCreateFromArt(17, 7, 18, GrDims{32, 32}, GrDims{128, 64}, name, 8);
    for (uint32_t i = 0; i < GM_MAP_FLAG_SLOTS; ++i) {
      FramePoint  dims, pos;
      HGrMaterial m = m_images ? FrameImageListGetImage(m_images, i, &dims, &pos) : nullptr;
      HGrGeoset   g = Geoset(i, 0);
      // Stays null when the image or geoset is missing; the slot then still keeps its position but
      // is not drawn.
      m_slots[i].model = g && m ? GrModelCreateSimple(1, &g, &m, nullptr, nullptr) : nullptr;
      if (g)
        HandleClose(g);
      if (m)
        HandleRelease(m);
    }
    PathPoint party;
    // Flags are set only after the models exist, because SetFlag also changes the model's
    // visibility, geoset and place.
    CharCliGetServerPosition(&party);
    SetFlag(0, party.x, party.y);
    uint32_t index = 0, slot = 1;
    while (slot < GM_MAP_FLAG_SLOTS) {
      const CharCliActiveHero* hero = CharCliEnumActiveHeroes(&index);
      if (!hero)
        break;
      SetFlag(slot++, hero->movePoint.x, hero->movePoint.y);
    }
    for (; slot < GM_MAP_FLAG_SLOTS; ++slot)
      SetFlag(slot, kInf, kInf);
  }
  ~CGmMapFlagLayer() override {
    for (Slot& s : m_slots)
      if (s.model)
        HandleRelease(s.model);
    if (m_images)
      HandleRelease(m_images);
  }

  void OnUiMessage(uint32_t id, const void* data) override {
    if (id == UI_PARTY_FLAG) {
      // The broadcast carries nothing: the client holds the flag.
      PathPoint p;
      CharCliGetServerPosition(&p);
      SetFlag(0, p.x, p.y);
    } else if (id == UI_HERO_FLAG && data) {
      const CharCliHeroMovePointMsg* m = static_cast<const CharCliHeroMovePointMsg*>(data);
      uint32_t                       index = 0, n = 0;
      while (const CharCliActiveHero* hero = CharCliEnumActiveHeroes(&index)) {
        // n is raised before the comparison, so the first hero enumerated is slot 1, the same
        // numbering as in the constructor.
        if (++n >= GM_MAP_FLAG_SLOTS)
          break;
        if (hero->agent == m->agent) {
          SetFlag(n, m->x, m->y);
          break;
        }
      }
    }
  }

  // A flag's scale depends on the zoom, so the visible ones are placed again. Hidden ones have no
  // position to place.
  void OnZoomChanged() override {
    for (uint32_t i = 0; i < GM_MAP_FLAG_SLOTS; ++i)
      if (GmMapFlagShown(m_slots[i].x, m_slots[i].y))
        PlaceFlag(i);
  }

  void Render() override {
    HGrModel models[GM_MAP_FLAG_SLOTS];
    uint32_t n = 0;
    for (const Slot& s : m_slots)
      if (s.model)
        models[n++] = s.model;
    if (!n)
      return;
    m_view->PushTransforms();
    GrModelArrayCaptureTransforms(n, models);
    GrDeviceRenderModels(nullptr, n, models, 0);
    m_view->PopTransforms();
  }

  void Probe(GmMapWindowProbe* out) const override {
    for (uint32_t i = 0; i < GM_MAP_FLAG_SLOTS; ++i) {
      out->flagModels[i] = m_slots[i].model;
      out->flagRows[i]   = m_slots[i].row;
      out->flagShown[i]  = GmMapFlagShown(m_slots[i].x, m_slots[i].y);
    }
  }

 private:
  // x and y are world coordinates, infinite when there is no flag; row is the picture row last
  // chosen.
  struct Slot {
    HGrModel model = nullptr;
    float    x = kInf, y = kInf;
    uint32_t row = 0;
  };
  static HGrGeoset Geoset(uint32_t slot, uint32_t row) {
    // Two triangles, 0-1-2 and 2-1-3, share the edge between corners 1 and 2.
    static const uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
    GmMapQuadVertex       v[4];
    GmMapFlagQuad(slot, row, v);
    return GrGeosetCreate(4, QUAD_VERTEX_FORMAT, v, 6, kQuad, 0);
  }

  // Stores the position first, so it is known even for a slot without a model. A shown flag then
  // gets its picture row, a new geoset for that row, and its place.
  void SetFlag(uint32_t i, float x, float y) {
    Slot& s = m_slots[i];
    s.x     = x;
    s.y     = y;
    const bool shown = GmMapFlagShown(x, y);
    if (!s.model)
      return;
    GrModelSetAllSubmodelFlags(s.model, shown ? 1 : 0);
    if (!shown)
      return;
    // Row 1 near a marker the player may see.
    CArray<GmMapPoint> near;
    const bool         all   = GmMapAllMarkersVisible();
    uint32_t           index = 0;
    CharCliMarkerInfo  info;
    while (CharCliEnumMarkers(&index, &info)) {
      // The map position serves only the exploration test; the list keeps world coordinates,
      // because GmMapFlagRow compares them with the flag's own x and y.
      const GmMapPoint p = m_view->WorldToMap(info.position.x, info.position.y);
      // Bit 0 of the marker's value admits it even in a block not yet explored.
      if ((info.value & 1) || all || GmMapIsBlockExplored(p.x, p.y))
        near.Add(GmMapPoint{info.position.x, info.position.y});
    }
    s.row       = GmMapFlagRow(x, y, near.Ptr(), near.Count());
    HGrGeoset g = Geoset(i, s.row);
    // If no new geoset could be made, the model keeps the one it has.
    if (g) {
      GrModelSetGeoset(s.model, 0, g);
      HandleClose(g);
    }
    PlaceFlag(i);
  }

  // The scale of 1 / zoom cancels the view's zoom: at zoom 2 the flag is scaled by 0.5 and keeps
  // its size on screen.
  void PlaceFlag(uint32_t i) {
    const GmMapPoint p = m_view->WorldToMap(m_slots[i].x, m_slots[i].y);
    GmMapPlaceModel(m_slots[i].model, p.x, -p.y, 1.0f / m_view->GetZoom());
  }

  HFrameImageList m_images = nullptr;
  Slot            m_slots[GM_MAP_FLAG_SLOTS];
};

// ---------------------------------------------------------------------------
// The agents while observing.

bool AgentKnown(void*, uint32_t agent) { return AvValidate(agent); }

class CGmMapAgentLayer : public CGmMapLayer {
 public:
  explicit CGmMapAgentLayer(CGmMapWindowView* view) : CGmMapLayer(view) {
    m_dynaset = GrDynasetCreate(QUAD_VERTEX_FORMAT, 0);
    HGrTexture  t = GmMapLoadTexture(FILE_DOTS, 32);
    HGrMaterial m = GmMapOneLayerMaterial(t, 7, 482, 10);
    if (t)
      HandleRelease(t);
    // The dynamic vertex set serves as the model's geoset, so the model draws whatever Update
    // wrote last.
    const HGrGeoset g = reinterpret_cast<HGrGeoset>(m_dynaset);
    m_dots            = m_dynaset && m ? GrModelCreateSimple(1, &g, &m, nullptr, nullptr) : nullptr;
    if (m)
      HandleRelease(m);
    if (m_dots) {
      // The quads already hold map coordinates, so the model itself sits at the origin with scale
      // 1.
      GmMapPlaceModel(m_dots, 0, 0, 1);
      GrModelSetSortKey(m_dots, SORT_KEY);
    }
    t = GmMapLoadTexture(FILE_RING, 32);
    m = GmMapOneLayerMaterial(t, 4, 2458, 11);
    if (t)
      HandleRelease(t);
    // One unit wide and centred on the origin, so the position and scale from Update apply to it
    // directly.
    m_ring = m ? GrBuildQuad(MathRect{-0.5f, -0.5f, 0.5f, 0.5f}, 0, 1, m) : nullptr;
    if (m)
      HandleRelease(m);
    if (m_ring) {
      GrModelSetSortKey(m_ring, SORT_KEY);
      // Colour 0 keeps the ring invisible until an Update finds the focused agent among the dots.
      GrModelSetSubmodelColor(m_ring, 0);
    }
    FrameRegisterMessage(view->frame, UI_FOCUS_AGENT);
  }
  ~CGmMapAgentLayer() override {
    if (m_dots)
      HandleRelease(m_dots);
    if (m_dynaset)
      HandleRelease(m_dynaset);
    if (m_ring)
      HandleRelease(m_ring);
  }

  // Collects the agents afresh on each call, group by group, leaving out those without a position.
  // Then it fills the quads and places the ring around the focused agent.
  void Update(float) override {
    m_focus = AvGetFocusAgent();
    m_dotList.Clear();
    CArray<uint32_t> agents;
    for (const GmMapAgentGroup& g : kGmMapAgentGroups) {
      agents.Clear();
      AvEnumAgents(g.kindMask, &agents);
      for (uint32_t a : agents) {
        float pos[3];
        if (!AvGetPosition(pos, a))
          continue;
        const GmMapPoint p = m_view->WorldToMap(pos[0], pos[1]);
        m_dotList.Add(GmMapAgentDot{a, p.x, -p.y, AvGetNameColor(a), g.flags});
      }
    }
    // HitTest applies the same cap, so dots beyond it cannot be clicked. Each dot takes 4 vertices
    // and 6 indices.
    const uint32_t  n     = m_dotList.Count() < GM_MAP_AGENT_MAX ? m_dotList.Count() : GM_MAP_AGENT_MAX;
    const float     zoom  = m_view->GetZoom();
    CArray<uint16_t> idx;
    idx.SetCount(n * 6);
    GmMapAgentFill fill{};
    // An inverted infinite rectangle stands for no dots.
    fill.bounds = {kInf, kInf, -kInf, -kInf};
    if (m_dynaset) {
      void* v = GrDynasetLockVertices(m_dynaset, n * 4);
      // A null buffer is accepted only when there are no dots; if the lock fails with dots to
      // draw, fill keeps 0 quads.
      if (v || !n)
        fill = GmMapAgentFillQuads(m_dotList.Ptr(), m_dotList.Count(), zoom, m_focus,
                                   static_cast<GmMapQuadVertex*>(v), idx.Ptr());
      GrDynasetUnlockVertices(m_dynaset, GrPoint3{fill.bounds.x0, fill.bounds.y0, 0},
                              GrPoint3{fill.bounds.x1, fill.bounds.y1, 0});
      // The count comes from the quads really written, so leftover vertices of an earlier Update
      // are not drawn.
      GrDynasetSetIndices(m_dynaset, fill.quads * 6, idx.Ptr());
    }
    m_bounds     = fill.bounds;
    m_quads      = fill.quads;
    m_focusShown = fill.focus;
    if (m_ring) {
      GrModelSetSubmodelColor(m_ring, fill.focus ? 0xFFFFFF00 : 0);
      if (fill.focus) {
        GmMapPlaceModel(m_ring, fill.ringX, fill.ringY, fill.ringScale);
        GrTransformPush(GR_TRANSFORM_TEXTURE);
        GrTransformIdentity(GR_TRANSFORM_TEXTURE);
        // The ring shows half the texture's width and height, and ringU selects which part of its
        // width.
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, GrPoint3{fill.ringU, 0, 0});
        GrTransformScale(GR_TRANSFORM_TEXTURE, GrPoint3{0.5f, 0.5f, 1});
        GrModelSetTextureTransform(m_ring, 0);
        GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
      }
    }
  }

  // Returns false when no dot is hit, so the click is not taken by this layer.
  bool OnMouseDown(const FrameMouseMsg& msg) override {
    const uint32_t agent = HitTest(msg);
    if (!agent)
      return false;
    // Set before the broadcast, because the focus message it leads to may arrive while that call
    // is still running.
    m_selectedByMap = true;
    UiMsgGameSelect select{(msg.doubleClick & 1) ? (UiMsgGameSelect::FLAG_DUE_TO_CLICK | UiMsgGameSelect::FLAG_DBL_CLICK)
                                                 : (UiMsgGameSelect::FLAG_DUE_TO_CLICK | UiMsgGameSelect::FLAG_NO_INTERACT),
                           agent};
    FrameBroadcastMessage(UI_MSG_GAME_SELECT, &select, nullptr);
    return true;
  }

  void OnMouseMove(const FrameMouseMsg& msg) override {
    const uint32_t agent = HitTest(msg);
    // Staying on the same dot leaves the tip as it is instead of setting it again on each mouse
    // move.
    if (agent == m_hover)
      return;
    const wchar_t* name = agent ? CharCliGetCharacterName(agent) : nullptr;
    // m_hover changes only with a usable name. An agent without one removes the old tip, just as
    // empty ground does.
    if (name && *name && TextValidateCoded(name)) {
      m_hover = agent;
      FrameSetTip(m_view->frame, 0, UiTipTextProc, name, 0);
      MathRect r;
      FrameGetClientRect(&r, m_view->frame);
      // Mouse coordinates run from -1 to 1. In a client area of 800 by 600 the centre (0, 0)
      // becomes (400, 300), and the tip goes to (432, 268).
      FrameSetTipParams(m_view->frame, 10, 10,
                        FramePoint{(msg.x + 1) * 0.5f * (r.x1 - r.x0) + 32, (msg.y + 1) * 0.5f * (r.y1 - r.y0) - 32});
    } else if (m_hover) {
      m_hover = 0;
      FrameClearTip(m_view->frame);
    }
  }

  void OnUiMessage(uint32_t id, const void*) override {
    if (id != UI_FOCUS_AGENT)
      return;
    // A dot clicked here: the view stays where the player looks.
    if (m_selectedByMap) {
      // Used up by one focus message, so a later change of focus from elsewhere centres the view
      // again.
      m_selectedByMap = false;
      return;
    }
    m_view->SetCenter(m_view->follow, false);
  }

  void Probe(GmMapWindowProbe* out) const override {
    out->agentDots  = m_dots;
    out->agentRing  = m_ring;
    out->agentQuads = m_quads;
    out->agentFocus = m_focusShown;
  }

  void Render() override {
    HGrModel models[2];
    uint32_t n = 0;
    if (m_dots)
      models[n++] = m_dots;
    if (m_ring)
      models[n++] = m_ring;
    if (!n)
      return;
    m_view->PushTransforms();
    GrModelArrayCaptureTransforms(n, models);
    GrDeviceRenderModels(nullptr, n, models, 0);
    m_view->PopTransforms();
  }

 private:
  // Tests the dots of the last Update. AgentKnown goes along so that agents which have vanished
  // since then can be told apart.
  uint32_t HitTest(const FrameMouseMsg& msg) const {
    const uint32_t n = m_dotList.Count() < GM_MAP_AGENT_MAX ? m_dotList.Count() : GM_MAP_AGENT_MAX;
    return GmMapAgentHitTest(m_dotList.Ptr(), n, m_view->NormToMap(msg.x, msg.y), m_view->GetZoom(), AgentKnown,
                             nullptr);
  }

  HGrDynaset            m_dynaset = nullptr;
  HGrModel              m_dots = nullptr, m_ring = nullptr;
  uint32_t              m_focus = 0, m_hover = 0;
  // m_selectedByMap is set by a click on a dot and cleared by the next focus message.
  bool                  m_selectedByMap = false, m_focusShown = false;
  uint32_t              m_quads = 0;
  CArray<GmMapAgentDot> m_dotList;
  MathRect              m_bounds{kInf, kInf, -kInf, -kInf};
};
}  // namespace

// The four factories return a new layer, which whoever receives it has to delete.
CGmMapLayer* GmMapCreateWorldViewLayer(CGmMapWindowView* view) { return new CGmMapWorldViewLayer(view); }
CGmMapLayer* GmMapCreateImageLayer(CGmMapWindowView* view) { return new CGmMapImageLayer(view); }
CGmMapLayer* GmMapCreateFlagLayer(CGmMapWindowView* view) { return new CGmMapFlagLayer(view); }
CGmMapLayer* GmMapCreateAgentLayer(CGmMapWindowView* view) { return new CGmMapAgentLayer(view); }
