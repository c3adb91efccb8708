#pragma once
// The base object of every shown agent: its place on the ground, facing and
// turning, model, fade with distance, view flags, selection marker and the
// name tag that the agent-text floaters show. Character, gadget and item
// views derive from it.

#include <cmath>
#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/gr.h"
#include "engine/map/map.h"
#include "engine/map/path.h"
#include "engine/model/model.h"
#include "engine/services/partition.h"

// View kinds (masks).
enum : uint32_t {
  AV_KIND_CHAR   = 219,
  AV_KIND_GADGET = 512,
  AV_KIND_ITEM   = 1024,
};

// View flags.
enum : uint32_t {
  AV_VIEW_NO_GROUND          = 0x1,
  AV_VIEW_PRECISE            = 0x2,
  AV_VIEW_OWN_ALPHA          = 0x4,
  AV_VIEW_UNDER_CURSOR       = 0x8,
  AV_VIEW_HOVER              = 0x10,
  AV_VIEW_NEAR               = 0x20,
  AV_VIEW_GROUND_ALIGN       = 0x40,
  AV_VIEW_TARGET             = 0x80,
  AV_VIEW_HIDDEN_AUTO_TARGET = 0x100,
  AV_VIEW_INACTIVE           = 0x200,
  AV_VIEW_NAME_ALWAYS        = 0x400,
  AV_VIEW_NAME_SUPPRESSED    = 0x800,
  AV_VIEW_NAME_NEAR          = 0x1000,
  AV_VIEW_TURNING_POSITIVE   = 0x2000,
  AV_VIEW_TURNING_NEGATIVE   = 0x4000,
};

// UI messages of the views.
enum : uint32_t {
  AV_MSG_TEXT_FLOATER   = 0x1000000D,
  AV_MSG_FLOATER        = 0x1000000F,
  AV_MSG_EFFECT_FLOATER = 0x10000011,
  AV_MSG_NAME_SHOW      = 0x10000019,
  AV_MSG_NAME_WITHDRAW  = 0x1000001A,
  AV_MSG_NAME_UPDATE    = 0x1000001B,
};

struct AvMarkerStyle {
  uint32_t color;  // ARGB
  uint32_t art;    // 0..2
};

struct AvNameTag {
  const wchar_t* text;  // coded
  uint32_t       full;
  uint32_t       color;
  uint32_t       compactColor;
  uint32_t       extra;
};

// Payload of AV_MSG_NAME_SHOW and AV_MSG_NAME_UPDATE.
struct AvNameTagMsg {
  uint32_t       agent;
  uint32_t       full1, full2;
  const wchar_t* text;
  int32_t        priority;
  uint32_t       color;
  uint32_t       extra;
  uint32_t       hover;  // AV_VIEW_HOVER << 8
  const wchar_t* text2;
  uint32_t       color2;
  uint32_t       extra2;
};

// Payload of AV_MSG_TEXT_FLOATER.
struct AvTextFloaterMsg {
  uint32_t       agent, kind;
  const wchar_t* text;
  uint32_t       color, style, value;
};
// Payload of AV_MSG_FLOATER and AV_MSG_EFFECT_FLOATER (unset words are 0).
struct AvFloaterMsg {
  uint32_t       agent, value;
  const wchar_t* text;
  uint32_t       words[8];
};

namespace IAgentView {
struct CTrigger;
}

class AvAgentView;
// The view's slot in the manager's spatial partition.
struct AvPartitionEntry : IPartitionEntry {
  AvAgentView* view = nullptr;
  float        filed[3] = {NAN, NAN, NAN};  // x, y, radius as last filed
};

struct AvLink {
  AvAgentView* prev   = nullptr;
  AvAgentView* next   = nullptr;
  bool         linked = false;
  bool         IsLinked() const { return linked; }
};

class AvAgentView {
 public:
  AvAgentView(uint32_t agent, uint32_t kind);
  virtual ~AvAgentView();
  AvAgentView(const AvAgentView&)            = delete;
  AvAgentView& operator=(const AvAgentView&) = delete;

  // The nine operations (the destructor is the third).
  virtual uint32_t GetMarkerStyle(bool highlighted, AvMarkerStyle* style);
  virtual bool     GetNameTag(AvNameTag* first, AvNameTag* second);
  virtual void     Update(float seconds);
  virtual void     Flush() {}
  virtual bool     RayTest(const GrPoint3& origin, const GrPoint3& direction, float* distance);
  virtual bool     Render(bool notVisible, float seconds, CArray<HGrModel>* renderList) = 0;
  virtual bool     MatchKind(uint32_t mask, float* weight);
  virtual void     OnTrigger(IAgentView::CTrigger* trigger) { (void)trigger; }

  void  AttachModel(HModel model);
  void  DetachModel();
  void  SetScale(float scale, bool applyToModel);
  void  SetMaxAlpha(uint8_t alpha) { m_maxAlpha = alpha; }
  void  SetOwnAlpha(bool on);
  void  SetGroundAligned(bool on);
  void  SetHover(bool on);
  void  SetTarget(bool on);
  void  SetHiddenAutoTarget(bool on);
  void  SetFlag(uint32_t bits, bool on);
  void  RefreshNameTag(uint32_t oldFlags, uint32_t newFlags, bool force);
  bool  HasNameTag() const;
  float QueryGround(const PathPoint& point, GrPoint3* normal);
  void  GetVelocity(GrPoint3* out);
  void  GetActionPoint(uint32_t key, GrPoint3* out);
  bool  ConeTest(const GrPoint3& origin, const GrPoint3& direction, float maxDistance, float spread) const;
  bool  ModelRayTest(HGrModel grModel, const GrPoint3& origin, const GrPoint3& direction, float* distance) const;
  // The distance fade; derived views call it from Render.
  void  Fade(float cameraDistance);

  // Floaters for the agent-text windows.
  void ShowTextFloater(uint32_t kind, const wchar_t* text, const uint32_t* color, uint32_t style, uint32_t value);
  void ShowFloater(uint32_t amount, uint32_t sourceAgent, uint32_t value);
  void ShowSkillFloater(uint32_t skill, uint32_t amount, uint32_t sourceAgent, uint32_t value);
  void ShowEffectFloater(const wchar_t* text, uint32_t color, uint32_t value1, uint32_t value2);

  uint32_t        Agent() const { return m_agent; }
  uint32_t        Kind() const { return m_kind; }
  uint32_t        Flags() const { return m_flags; }
  HModel          Model() const { return m_model; }
  const GrPoint3& Position() const { return m_position; }
  uint32_t        Plane() const { return m_plane; }
  float           Radius() const { return m_bounds[1][0]; }
  float           Height() const { return m_bounds[1][1]; }
  float           Scale() const { return m_scale; }
  float           FacingAngle() const { return m_facingAngle; }
  const GrPoint2& Facing() const { return m_facing; }
  uint8_t         Alpha() const { return m_alpha; }
  uint8_t         MaxAlpha() const { return m_maxAlpha; }
  HMapOverlay     Marker() const { return m_marker; }
  float           GroundAltitude() const { return m_groundAltitude; }
  const GrPoint3& GroundNormal() const { return m_normal; }
  const GrPoint3& Forward() const { return m_forward; }
  const GrPoint3& Up() const { return m_up; }

  // Bookkeeping of the view manager.
  AvPartitionEntry m_entry;
  AvLink           m_passLink;
  AvLink           m_selectLink;
  uint16_t         m_renderCount = 0;
  uint16_t         m_renderFirst = 0;

 protected:
  bool Turn(float seconds);
  void Orient();
  void Place();
  void CreateMarker(bool highlight);
  void CloseMarker();

  uint32_t    m_agent;
  float       m_groundAltitude = 0;
  float       m_bounds[3][2]   = {};  // radius and span of the three bound records, scaled
  float       m_facingAngle    = 0;
  GrPoint2    m_facing{1, 0};
  uint32_t    m_flags = 0;
  uint32_t    m_plane = 0;
  HModel      m_model = nullptr;
  GrPoint3    m_normal{0, 0, -1};
  uint8_t     m_alpha    = 255;
  uint8_t     m_maxAlpha = 255;
  PathPoint   m_cacheKey{};
  GrPoint3    m_position{};
  float       m_scale  = 1.0f;
  HMapOverlay m_marker = nullptr;
  uint32_t    m_kind;
  GrPoint3    m_velocity{};
  GrPoint3    m_forward{1, 0, 0};
  GrPoint3    m_up{0, 0, -1};
};

// Orientation of a model on the ground: forward from the facing, up from
// the normal when aligned (fully, or only along the facing).
void AvOrient(const GrPoint2& facing, const GrPoint3& normal, bool full, GrPoint3* forward, GrPoint3* up);
