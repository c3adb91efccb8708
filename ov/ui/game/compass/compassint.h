#pragma once
// The compass window's parts (compass.cpp, compassmap.cpp, compasstarget.cpp,
// compassmarkers.cpp, compasscanvas.cpp): each keeps its models, is laid
// out with the compass rectangle and updated every render step with the
// centre and direction.

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "ov/ui/game/compass/compassbuffer.h"
#include "ov/ui/game/compass/compassrules.h"
#include "ov/ui/game/compass/compassstroke.h"

// Content layers of the parts.
enum : uint32_t {
  COMPASS_LAYER_DISC    = 4,  // map disc, drawings, dots, target ring
  COMPASS_LAYER_FACE    = 5,
  COMPASS_LAYER_OVER    = 8,  // pings, flags, quest marker, arrow
  COMPASS_LAYER_MARKERS = 9,
  COMPASS_SORT_KEY      = 6,
};

// Shared helpers (compassmap.cpp).
HGrTexture  CompassLoadTexture(uint32_t fileId, uint32_t flags);
// One layer: texture, operation, per-layer flags ("second op"), material
// flags, sort order; whether the layer reads the model's texture transform 0.
HGrMaterial CompassMaterial(HGrTexture texture, unsigned op, uint32_t layerFlags, uint32_t materialFlags,
                            unsigned sortOrder, bool textureTransform = false);
// A quad of the material: (0, 0)-(1, 1), or centred on the origin.
HGrModel    CompassQuad(HGrMaterial material, bool centred, unsigned mapping);
// World transform slot 0: translation, uniform scale, rotation about (0, 0, -1).
void        CompassPlaceModel(HGrModel model, float x, float y, float scale, float angle);
// Texture transform slot: the rows (x, y) of a 2-D affine map, post-scaled.
void        CompassTexTransform(HGrModel model, unsigned slot, const float row0[4], const float row1[4],
                                float scale);
void        CompassRelease(void* handle);
void        CompassReleaseModel(HGrModel* model);
float       CompassMinSide(const MathRect& r);

class CCompassFace {
 public:
  CCompassFace();
  ~CCompassFace();
  void     Layout(const MathRect& rect);
  void     Update(const CompassView& view);
  HGrModel Model() const { return m_model; }

 private:
  HGrModel m_model = nullptr;
  MathRect m_rect{0, 0, 0, 0};
};

class CCompassMapPart {
 public:
  CCompassMapPart();
  ~CCompassMapPart();
  void     Layout(const MathRect& rect);
  void     Update(const CompassView& view);
  HGrModel Model() const { return m_disc; }
  const CCompassMapBuffer& Buffer() const { return m_buffer; }

 private:
  HGrModel          m_disc = nullptr;
  HGrTexture        m_texture = nullptr;
  CCompassMapBuffer m_buffer;
  bool              m_setup = false;
  MathRect          m_map{0, 0, 0, 0};
  uint32_t          m_world = 0;
  MathRect          m_rect{0, 0, 0, 0};
};

class CCompassTarget {
 public:
  CCompassTarget(FrameId compass, const MathRect& rect);
  ~CCompassTarget();
  void Layout(const MathRect& rect);
  void Update(const CompassView& view, float seconds);
  void Models(std::vector<HGrModel>* disc, std::vector<HGrModel>* over) const;
  // Quest marker messages (UI messages 0x10000149, 0x1000014b..0x1000014f).
  void OnQuestMessage(uint32_t msg, const void* data);
  void SetQuestMarker(uint32_t questId, float x, float y, bool play);
  void ClearQuestMarker();
  bool QuestShown() const { return std::isfinite(m_questX); }
  uint32_t DotCount() const { return (uint32_t)m_agents.size(); }
  const std::vector<uint32_t>& DotAgents() const { return m_agents; }

 private:
  FrameId               m_frame;
  std::vector<uint32_t> m_agents;
  HGrDynaset            m_dots = nullptr;
  HGrModel              m_dotModel = nullptr;
  MathRect              m_rect;
  uint32_t              m_questId = 0;
  float                 m_questX = INFINITY, m_questY = INFINITY;
  float                 m_phase = 0;
  HGrModel              m_quest = nullptr;
  HGrModel              m_ring = nullptr;
  HGrModel              m_arrow = nullptr;
  bool                  m_ringShown = false, m_arrowShown = false, m_questVisible = false;
};

class CCompassMarkers {
 public:
  explicit CCompassMarkers(const MathRect& rect);
  ~CCompassMarkers();
  void     Layout(const MathRect& rect) { m_rect = rect; }
  void     AddOrUpdate(uint32_t markerId);
  void     Refresh();
  void     Update(const CompassView& view);
  void     Models(std::vector<HGrModel>* out) const;
  // The nearest drawn marker under a frame point (0: none).
  uint32_t Pick(float x, float y) const;
  // A drawn marker's frame point; false when it is not drawn.
  bool     Point(uint32_t markerId, float* x, float* y) const;
  void     SetHovered(uint32_t id) { m_hovered = id; }
  uint32_t Hovered() const { return m_hovered; }
  uint32_t AtlasCount() const { return (uint32_t)m_atlases.size(); }
  bool     Visible(uint32_t markerId) const;
  int32_t  Cell(uint32_t markerId) const;

 private:
  struct Record {
    bool    visible = false;
    int32_t cell = -1;
    float   x = INFINITY, y = INFINITY;  // frame point while drawn
  };
  struct Atlas {
    HGrTexture                       texture = nullptr;
    HGrDynaset                       dynaset = nullptr;
    HGrModel                         model = nullptr;
    std::vector<CompassRibbonVertex> quads;
  };
  bool ComputeVisible(uint32_t markerId) const;

  MathRect                             m_rect;
  CompassPlace                         m_place{0, 0, 0, 0};
  MathRect                             m_map{0, 0, 0, 0};
  std::unordered_map<uint32_t, Record> m_records;
  std::vector<Atlas>                   m_atlases;
  uint32_t                             m_nextCell = 0;
  uint32_t                             m_hovered = 0;
  bool                                 m_loggedFull = false;
};

class CCompassCanvas {
 public:
  explicit CCompassCanvas(const MathRect& rect);
  ~CCompassCanvas();
  void Layout(const MathRect& rect) { m_rect = rect; }
  void Update(const CompassView& view, uint32_t nowMs);
  void Models(std::vector<HGrModel>* disc, std::vector<HGrModel>* over) const;
  CCompassCanvasState& State() { return m_state; }
  // A flag changed (server) or at creation: its model made or released;
  // onMarker picks the marker's flag image. True when the slot changed.
  bool SetFlag(uint32_t slot, float x, float y, uint32_t plane, HFrameImageList flags, bool onMarker);
  HGrModel FlagModel(uint32_t slot) const { return slot < COMPASS_COMMANDS ? m_flagModels[slot] : nullptr; }

 private:
  HGrModel m_flagModels[COMPASS_COMMANDS] = {};
  struct PingModels {
    uint32_t serial = 0;
    HGrModel marker = nullptr, ring = nullptr;
  };
  static void Send(void* context, uint32_t strokeId, uint32_t count, const int32_t* points);
  static bool AgentPosition(void* context, uint32_t agent, float* x, float* y);
  static void PingAdded(void* context);

  MathRect                m_rect;
  CCompassCanvasState     m_state;
  HGrDynaset              m_lines = nullptr;
  HGrModel                m_lineModel = nullptr;
  std::vector<PingModels> m_pingModels;  // one per live ping, in order (by serial)
};

// The hero flag commands: the command control's models and hover
// (compassai.cpp), and the commands' rules over the character client.
class CCompassAi {
 public:
  CCompassAi();
  ~CCompassAi();
  // The compass frame's size; buttons are placed and picked by its width.
  void     Layout(float width, float height);
  float    Side() const { return m_side; }
  HGrModel Ring() const { return m_ring; }
  uint32_t Hovered() const { return m_hovered; }  // 0..3, COMPASS_BUTTON_CLEAR, COMPASS_BUTTON_NONE
  // True when the hover changed.
  bool     SetHovered(uint32_t button);
  // The buttons' images (content layers 5 and 2) for the armed command.
  void     AddImages(FrameId frame, uint32_t layers, HFrameImageList images, uint32_t armed) const;

 private:
  HGrModel m_ring = nullptr;
  float    m_side = 0;
  uint32_t m_hovered = COMPASS_BUTTON_NONE;
};
bool     CompassCommandAvailable(uint32_t command);
uint32_t CompassCommandHero(uint32_t command);  // the agent; 0 when none (command 0 too)
bool     CompassFlagPlaced(uint32_t command);
bool     CompassAnyFlagPlaced(bool buttonsOnly);
// Sends the flag's position (infinite: cleared); COMPASS_COMMAND_NONE
// clears every placed flag. Nothing for a hero that is gone.
void     CompassSendFlag(uint32_t command, float x, float y, uint32_t plane);
// The button under a frame point, as hovering picks it: unavailable
// commands and the clear button without a placed flag are none.
uint32_t CompassPickCommand(const CCompassAi* ai, float x, float y);

// The parts of a compass frame, for its tests; false when the frame is not
// a compass.
struct CompassParts {
  CompassView            view;
  MathRect               rect;
  uint32_t               armed, pending;
  const CCompassAi*      ai;
  const CCompassMapPart* map;
  CCompassTarget*        target;
  CCompassMarkers*       markers;
  CCompassCanvas*        canvas;
};
bool CompassGetParts(FrameId frame, CompassParts* out);
