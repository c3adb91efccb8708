#pragma once
// A cinematic script: the byte program the server streams, parsed once into
// statements by track; played tracks schedule camera keys and action events
// on the script's clock, advanced once a frame.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/sound/snd.h"

// Script flags.
enum : uint32_t {
  CINE_FLAG_TRACK1_STARTED = 0x01,
  CINE_FLAG_LOOKAT_MOVING  = 0x02,
  CINE_FLAG_LEVELS_CHANGED = 0x04,
  CINE_FLAG_PLAYING        = 0x08,
  CINE_FLAG_ENDING         = 0x10,
};

// Key flags.
enum : uint32_t {
  CINE_KEY_EASE_IN     = 0x01,
  CINE_KEY_DECREASING  = 0x02,
  CINE_KEY_INCREASING  = 0x04,
  CINE_KEY_EASE_OUT    = 0x08,
  CINE_KEY_FOLLOW      = 0x10,
  CINE_KEY_INTERPOLATE = 0x20,
  CINE_KEY_TRACKING    = 0x40,
};

constexpr float    CINE_DEFAULT_FOV           = 1.308997f;  // 75 degrees
constexpr uint32_t CINE_SOUND_CATEGORIES      = 4;
constexpr uint32_t CINE_SOUND_TYPES           = 5;
constexpr uint32_t CINE_MAX_EVENTS            = 4096;  // scheduled events per script
constexpr uint32_t CINE_SOUND_HANDLER         = 0x9F04894D;
constexpr uint32_t CINE_SOUND_VAR             = 808439821;
constexpr uint32_t CINE_TEXT_SPEAKER          = 754;

struct CineStatement {
  uint32_t code, group, track;
  float    time;
  uint32_t a, b, c, d;  // floats and angles as their bits
};

struct CineAngles {
  float distance, yaw, pitch, roll;
};

class CineScript {
 public:
  CineScript();
  ~CineScript();
  CineScript(const CineScript&)            = delete;
  CineScript& operator=(const CineScript&) = delete;

  // Parses the stream; bad data is logged and parsing stops there (what
  // was read stays). Registers the sound handler and the script variable.
  void Load(const uint8_t* data, uint32_t bytes);
  void Start();
  void PlayTrack(uint32_t track);
  void BindToken(uint32_t token, uint32_t agent, const wchar_t* name);
  void Advance(float seconds);
  // The camera: position, look-at point, field of view; out flag 2 while
  // the look-at point moves.
  void Camera(float position[3], float lookAt[3], float* fov, uint32_t* flags);
  void Skip();
  void Stop();

  uint32_t Flags() const { return m_flags; }
  void     SetEnding() { m_flags |= CINE_FLAG_ENDING; }
  bool     EventsPending() const { return !m_events.empty(); }
  uint32_t EventCount() const { return (uint32_t)m_events.size(); }
  float    Time() const { return m_time; }
  uint32_t StatementCount() const { return (uint32_t)m_statements.size(); }
  uint32_t TrackCount() const { return (uint32_t)m_tracks.size(); }
  const std::vector<CineStatement>& Statements() const { return m_statements; }
  uint32_t ScheduledEvents() const { return m_scheduled; }

 private:
  struct Track {
    uint32_t first = 0, count = 0;
  };
  struct Position {
    float p[3];
  };
  struct Token {
    uint32_t agent;
    uint32_t name;  // pool position
  };
  struct Event {
    float    time;
    uint32_t code, group, a, b, c;
  };
  struct AngleKey {
    float      time;
    uint32_t   code, flags;
    CineAngles v;
    bool       prepared;
  };
  struct FovKey {
    float    time;
    uint32_t code, flags;
    float    fov;
  };
  struct LookKey {
    float    time;
    uint32_t code, flags;
    uint32_t token, key, relToken;
    float    p[3];
    bool     resolved;
  };

  bool  ParseStatement(const uint8_t* data, uint32_t bytes, uint32_t* pos, bool group);
  void  Schedule(const CineStatement& s, float base);
  void  ScheduleEvent(const Event& e, bool repeat);
  void  Execute(const Event& e);
  void  Repeat(const Event& e);
  void  CaptureStart(bool fovToo);
  void  PutCurrentKeys();
  void  AdvanceAngles();
  void  AdvanceFov();
  void  AdvanceLook();
  void  ResolveAngle(AngleKey* k) const;
  bool  ResolveLook(LookKey* k, bool log);
  bool  TokenAgent(uint32_t token, uint32_t* agent) const;
  void  PlaySound(uint32_t fileId, uint32_t volume, uint32_t flags, const float* position, uint32_t attachAgent);
  const wchar_t* Pool(uint32_t at) const;
  const wchar_t* SpeakerText(uint32_t token, uint32_t string);
  static void    OnSoundHandler(void* user);

  std::vector<CineStatement> m_statements;
  std::vector<Track>         m_tracks;
  // Per group, the statements that its repeats schedule again.
  std::vector<std::vector<uint32_t>> m_groups;
  std::vector<wchar_t>       m_pool;
  std::map<uint32_t, Token>  m_tokens;
  std::map<uint32_t, Position> m_keys;
  std::vector<HSound>   m_sounds;
  std::vector<HSound>   m_attached;
  // A timeline: its current key and the keys to come by time (equal times
  // in scheduling order).
  template <class K>
  struct Timeline {
    bool                      has = false;
    K                         cur{};
    std::multimap<float, K>   next;
    void Clear() {
      has = false;
      next.clear();
    }
    void Add(const K& k) {
      next.emplace(k.time, k);
      if (!has) {
        Pop();
      }
    }
    void Pop() {
      cur = next.begin()->second;
      next.erase(next.begin());
      has = true;
    }
    // Makes the latest due key current; whether one was due.
    bool Due(float time) {
      bool any = false;
      while (!next.empty() && next.begin()->first <= time) {
        Pop();
        any = true;
      }
      return any;
    }
    K* Next() { return next.empty() ? nullptr : &next.begin()->second; }
  };
  Timeline<AngleKey>               m_angles;
  Timeline<FovKey>                 m_fovs;
  Timeline<LookKey>                m_looks;
  std::multimap<float, Event>      m_events;
  float                 m_time = 0;
  CineAngles            m_angle{}, m_startAngle{};
  float                 m_fov = CINE_DEFAULT_FOV, m_startFov = CINE_DEFAULT_FOV;
  float                 m_look[3] = {}, m_startLook[3] = {};
  float                 m_heightOffset = 0;
  float                 m_savedVolumes[CINE_SOUND_TYPES] = {};
  uint32_t              m_flags = 0;
  uint32_t              m_scheduled = 0;
  bool                  m_repeatsDropped = false;
  bool                  m_registered = false;
  std::vector<wchar_t>  m_handlerText;
};
