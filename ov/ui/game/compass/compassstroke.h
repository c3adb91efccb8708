#pragma once
// The compass canvas's state without frames or devices: the strokes (the
// player's own lines, other players' lines replayed 25 ms a point, the
// game's path) with their ageing and fading, the pings, the own drawing
// gesture and its outgoing queue of points (22-bit steps of 96 world units,
// sent every 250 ms), and the ribbon each stroke is drawn as.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ov/ui/game/compass/compassrules.h"

enum : uint32_t {
  COMPASS_PINGS            = 8,
  COMPASS_STROKES          = 64,    // strokes of others kept at most
  COMPASS_STROKE_POINTS    = 1024,  // points a stroke holds at most
  COMPASS_OWN_STROKE_IDS   = 8,
  COMPASS_SEND_MS          = 250,
  COMPASS_SAMPLE_MS        = 25,
  COMPASS_REPLAY_MS        = 25,
  COMPASS_SEND_BATCH       = 16,    // points a message carries at most
  COMPASS_COLOR_STROKE     = 0xFFFFFFFF,
  COMPASS_COLOR_PATH       = 0xFFFFFF20,
  COMPASS_COLOR_PING       = 0xFFFF0000,
};
constexpr float kCompassStrokeLife = 5.0f;  // seconds
constexpr float kCompassPingLife   = 3.0f;
constexpr float kCompassRibbonHalf = 1.92f;  // frame units either side

struct CompassStrokePoint {
  uint32_t timestamp;  // ms; a replayed point shows from then on
  float    age;        // seconds
  float    x, y;       // world
};
struct CompassStroke {
  int32_t  key, id;  // (0, own id), (sender, id), (-1, -1) for the game's path
  uint32_t color;
  std::vector<CompassStrokePoint> points;
};
struct CompassPing {
  uint32_t serial;  // 1, 2, ... in order of adding
  float    age;
  uint32_t agent;  // followed agent, 0: none
  uint32_t color;
  float    x, y;
};
// A ping's look at its age: the ring's alpha factor and texture scale, the
// marker's alpha factor.
struct CompassPingLook {
  float ringAlpha, ringScale, markerAlpha;
};
CompassPingLook CompassPingGetLook(float age, bool follows);

// A world coordinate in the queue's steps (96 units, 22-bit signed, nearest,
// clamped) and back.
int32_t CompassStepOf(float world);

// A ribbon along knots (frame points) with an intensity (0..1) each: 4
// uniform Catmull-Rom samples per segment and the last knot, two vertices
// per sample 1.92 units to either side, two triangles per pair of samples.
struct CompassRibbonVertex {
  float    x, y, u, v;
  uint32_t color;
};
// False, adding nothing, when the vertices would pass 16-bit indices.
bool CompassBuildRibbon(const float* knots, const float* intensities, uint32_t knotCount, uint32_t color,
                        std::vector<CompassRibbonVertex>* vertices, std::vector<uint16_t>* indices);

// The hero flags: slot 0 for all heroes, k for the k-th active hero.
struct CompassFlagSlot {
  bool     placed = false;  // shown in the world
  bool     onDisc = false;  // shown on the compass (a finite position)
  float    x = 0, y = 0;
  uint32_t plane = 0;
};
enum CompassFlagChange { COMPASS_FLAG_UNCHANGED, COMPASS_FLAG_SET, COMPASS_FLAG_CLEARED };
// The slot of a hero's flag message: its index (1..7) among the active
// heroes' agents; COMPASS_COMMAND_NONE for an agent that is not an active
// hero, or one beyond the seventh.
uint32_t CompassFlagSlotOf(const uint32_t* activeAgents, uint32_t count, uint32_t agent);

class CCompassCanvasState {
 public:
  // Callbacks: send a batch of the queue; an agent's validity and position.
  struct Hooks {
    void* context = nullptr;
    void (*send)(void* context, uint32_t strokeId, uint32_t count, const int32_t* points) = nullptr;
    bool (*agentPosition)(void* context, uint32_t agent, float* x, float* y) = nullptr;
    void (*pingAdded)(void* context) = nullptr;
  };
  explicit CCompassCanvasState(const Hooks& hooks);

  // The own gesture (world points). Start is refused while own points wait
  // to be sent.
  bool Start(float x, float y, uint32_t nowMs);
  void Move(float x, float y, uint32_t nowMs);
  // True when the gesture was a click (a ping was added).
  bool Finish(float x, float y, uint32_t nowMs);
  bool Drawing() const { return m_drawing; }

  // Others: a stroke's points in 96-unit steps; a ping in steps; a ping
  // following an agent; the game's path (world points).
  void OnNetStroke(int32_t key, int32_t id, uint32_t count, const int32_t* points, uint32_t nowMs);
  void OnNetPing(int32_t x, int32_t y, uint32_t color);
  void OnAgentPing(uint32_t agent);
  void SetPath(uint32_t count, const float* points, uint32_t nowMs);
  bool AddPing(float x, float y, uint32_t color, uint32_t agent);

  // A flag from the server: a finite position places it; an infinite one
  // with a non-zero plane places it in the world only (nothing to draw on
  // the disc); otherwise it is removed.
  CompassFlagChange      SetFlag(uint32_t slot, float x, float y, uint32_t plane);
  const CompassFlagSlot& Flag(uint32_t slot) const { return m_flags[slot < COMPASS_COMMANDS ? slot : 0]; }

  // The render step: ages pings and strokes, sends the queue when due.
  void Step(uint32_t nowMs);

  // A stroke's intensity (0..1) of point i at now.
  static float Intensity(const CompassStroke& s, const CompassStrokePoint& p, uint32_t nowMs);

  const std::vector<CompassPing>& Pings() const { return m_pings; }
  std::vector<const CompassStroke*> Strokes() const;
  const CompassStroke* Find(int32_t key, int32_t id) const;
  uint32_t             QueueCount() const { return (uint32_t)m_queue.size() / 2; }
  const int32_t*       Queue() const { return m_queue.data(); }
  uint32_t             DrawingId() const { return m_strokeId; }

 private:
  static uint64_t Key(int32_t key, int32_t id) { return (uint64_t)(uint32_t)key << 32 | (uint32_t)id; }
  CompassStroke*  Own();
  void            Enqueue(float x, float y);
  void            ReleaseId(int32_t id);
  void            SendQueue();

  Hooks                                       m_hooks;
  CompassFlagSlot                             m_flags[COMPASS_COMMANDS];
  std::unordered_map<uint64_t, CompassStroke> m_strokes;
  std::vector<CompassPing>                    m_pings;
  std::vector<int32_t>                        m_pool;  // free own ids, taken from the back
  int32_t                                     m_nextId = COMPASS_OWN_STROKE_IDS;
  uint32_t                                    m_pingSerial = 0;
  bool                                        m_drawing = false;
  int32_t                                     m_strokeId = 0;
  uint32_t                                    m_sampleMs = 0;
  std::vector<int32_t>                        m_queue;  // x, y pairs
  int32_t                                     m_queueId = 0;  // the stroke the queue belongs to
  uint32_t                                    m_countdownMs = COMPASS_SEND_MS;
  uint32_t                                    m_lastMs = 0;
  bool                                        m_started = false;
};
