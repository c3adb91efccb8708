// Selection: the manual, automatic and hovered agents, their markers and
// flags, the server's message 191 and the automatic target's search.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avghost.h"
#include "ov/agentview/avint.h"
#include "ov/char/charsend.h"

namespace {

constexpr uint32_t SELECT_ART    = 3;
// An agent of a class with this flag is not selected again as the manual target, neither when its
// view returns nor when a suspension ends.
constexpr uint32_t CLASS_NO_KEEP = 0x10000;

// All of the selection state. Agent id 0 means none, and a manual target is shown in preference to
// the automatic one.
struct Select {
  uint32_t   autoTarget = 0, manual = 0, remembered = 0, hover = 0;
  uint32_t   savedManual = 0, savedHover = 0;
  // Time left in which a rival needs a clearly better score; set to 0.2 at each change of the
  // automatic target and counted down to 0.
  float      hysteresis = 0;
  uint32_t   updates    = 0;
  bool       byScore = false, byNearness = false;
  // The selection code only tests these for null and never dereferences them.
  void*      options[2] = {};
  HGrTexture texSelect = nullptr, texDashed = nullptr;
  CGhost*    targetCursor = nullptr;
};
Select s_s;

bool IsEnemy(uint32_t agent) {
  auto allegiance = AvCharRowsGet().allegiance;
  return ManagerFindKind(agent, AV_KIND_CHAR) && allegiance && allegiance(agent) == 3;
}

// Needs a view to exist at the moment of the call. Views of other kinds, and all views while no
// classFlag callback is set, count as keeping the target.
bool KeepsTarget(uint32_t agent) {
  if (!ManagerFindAgent(agent))
    return false;
  auto classFlag = AvCharRowsGet().classFlag;
  return !(ManagerFindKind(agent, AV_KIND_CHAR) && classFlag && classFlag(agent, CLASS_NO_KEEP));
}

// The automatic target is reported as hidden only while a manual target that is no enemy covers
// it. Manual 5 (a friend) over automatic 100 gives 100; with an enemy as manual target, or the
// same agent in both roles, the result is 0.
uint32_t HiddenAuto(uint32_t manual, uint32_t automatic) {
  if (!manual || manual == automatic || IsEnemy(manual))
    return 0;
  return automatic;
}

// Agents whose view is not found are skipped, so callers can pass 0 or an agent just removed.
void Marked(uint32_t agent, void (AvAgentView::*op)(bool), bool on) {
  if (AvAgentView* v = ManagerFindAgent(agent))
    (v->*op)(on);
}

// A target or hover for an agent without a view (the party list, the
// server's target messages, or a view removed between pick and message)
// is ignored, logged.
bool CheckView(uint32_t agent, const char* what) {
  if (!agent || ManagerFindAgent(agent))
    return true;
  LogMsg(2, "Agent view: %s %u has no view; ignored", what, agent);
  return false;
}

HGrTexture LoadById(uint32_t id) {
  wchar_t name[3];
  FileIdToName(id, name);
  return GrTextureLoad(name, 32);
}

}  // namespace

// The shutdown comes first so that a repeated call releases the old textures; it also clears every
// selection.
void AvSelectInit() {
  AvSelectShutdown();
  s_s.texSelect = LoadById(9089);
  s_s.texDashed = LoadById(9091);
}

// Resets the state without unmarking views or sending messages.
void AvSelectShutdown() {
  HandleRelease(s_s.texSelect);
  HandleRelease(s_s.texDashed);
  s_s = {};
}

// Art 0 is one dashed layer, 1 two layers of the same texture with separate parameters, 2 one
// plain layer. Parameters are set only on an overlay that was created; the result is null when
// creation failed.
HMapOverlay AvSelectCreateMarker(float radius, uint32_t art) {
  ASSERTMSG(art < SELECT_ART, "art < SELECT_ART");
  HMapOverlay o = nullptr;
  if (art == 0) {
    uint32_t flags = 18;
    o              = MapOverlayCreate(radius, 1, &s_s.texDashed, &flags);
    MapOverlayParam p{0, 6, 0.7853982f};
    if (o)
      MapOverlaySetParam(o, 1, &p);
  } else if (art == 1) {
    HGrTexture      tex[2]   = {s_s.texSelect, s_s.texSelect};
    uint32_t        flags[2] = {6, 6};
    MapOverlayParam p[5]     = {{0, 3, 0.25f}, {0, 5, 0.33333334f}, {1, 3, 0.25f}, {1, 5, 0.33333334f}, {1, 4, 1.5f}};
    o                        = MapOverlayCreate(radius, 2, tex, flags);
    if (o)
      MapOverlaySetParam(o, 5, p);
  } else {
    uint32_t flags = 2;
    o              = MapOverlayCreate(radius, 1, &s_s.texSelect, &flags);
  }
  return o;
}

// The one place that changes targets while the manager is active. The pair is taken or refused as
// a whole: if either agent lacks a view, neither changes. Marks and message 191 go out before the
// new pair is stored, the broadcast after.
void AvSetTarget(uint32_t manual, uint32_t automatic) {
  if (!CheckView(manual, "target") || !CheckView(automatic, "automatic target"))
    return;
  // Choosing a manual target drops the remembered one, even when the call then ends early because
  // nothing changed.
  if (manual)
    s_s.remembered = 0;
  if (!ManagerIsActive() || (manual == s_s.manual && automatic == s_s.autoTarget))
    return;
  uint32_t oldShown = s_s.manual ? s_s.manual : s_s.autoTarget;
  uint32_t shown    = manual ? manual : automatic;
  bool     shownChanged = oldShown != shown;
  if (shownChanged) {
    Marked(oldShown, &AvAgentView::SetTarget, false);
    Marked(shown, &AvAgentView::SetTarget, true);
  }
  // Both values come from the same rule, so a change of the manual target alone can hide or
  // uncover the automatic one.
  uint32_t oldHidden = HiddenAuto(s_s.manual, s_s.autoTarget);
  uint32_t hidden    = HiddenAuto(manual, automatic);
  if (oldHidden != hidden) {
    Marked(oldHidden, &AvAgentView::SetHiddenAutoTarget, false);
    Marked(hidden, &AvAgentView::SetHiddenAutoTarget, true);
    // One message covers both changes. Going from (0, 100) to manual friend 5 sends shown 5 and
    // hidden 100.
    CharMsgSend191(shown, hidden);
  } else if (shownChanged) {
    CharMsgSend191(shown, hidden);
  }
  // Each agent is followed by its changed flag. The flags compare with the old state, so this must
  // be filled before the two assignments below.
  uint32_t msg[6] = {shown, shownChanged, automatic, automatic != s_s.autoTarget, manual, manual != s_s.manual};
  s_s.manual      = manual;
  s_s.autoTarget  = automatic;
  FrameBroadcastMessage(AV_MSG_TARGET, msg, nullptr);
}

void AvSetManualTarget(uint32_t agent) { AvSetTarget(agent, s_s.autoTarget); }

void AvSetHoverAgent(uint32_t agent) {
  if (!CheckView(agent, "hovered agent"))
    return;
  if (!ManagerIsActive() || agent == s_s.hover)
    return;
  Marked(s_s.hover, &AvAgentView::SetHover, false);
  s_s.hover = agent;
  Marked(agent, &AvAgentView::SetHover, true);
}

// Blends a short-range score with a long-range one by how far the agent lies ahead; v must have
// unit length for c to be a cosine. Below 0.5 (more than 60 degrees off) only nearness within 168
// units counts. Directly behind at 84 units, near is 0.5 and f is 0: (0.75 * 0.2 + 0.5) / 1.2 =
// 0.54.
float AvSelectScore(const GrPoint3& p, const GrPoint2& v, float x, float y) {
  float dx = x - p.x, dy = y - p.y;
  float d  = std::sqrt(dx * dx + dy * dy);
  // Avoids the division by zero below, and the negated test also catches NaN.
  if (!(d > 0))
    return 0;
  float near = std::max(0.0f, (168.0f - d) / 168.0f);
  float far  = std::max(0.0f, (12499.997f - d) / 12499.997f);
  float c    = (dx * v.x + dy * v.y) / d;
  float f    = 0;
  if (c > 0.5f) {
    float k = (c - 0.5f) * 2;
    f       = k * k * k;
  }
  return ((1 - (1 - near) * (1 - near)) * 0.2f + near + (far - near) * f) / 1.2f;
}

void AvSelectUpdate(float seconds) {
  // Counted down before the early return, so that skipped updates still use up the time.
  s_s.hysteresis = std::max(0.0f, s_s.hysteresis - seconds);
  if (++s_s.updates & 1)
    return;
  uint32_t candidate = 0;
  GrPoint3 p;
  bool     focus = ManagerGetFocusPosition(&p);
  // Without a focus position, or with neither mode set, the candidate stays 0 and the automatic
  // target is cleared. Score mode wins when both are set.
  if (!ManagerIsActive() || !focus) {
    candidate = 0;
  } else if (s_s.byScore) {
    CArray<uint32_t> agents;
    ManagerEnumAgents(0x1F808, &agents);
    // The factor is 1.1 right after a change and falls evenly to 1: with 0.1 left it is 1.05.
    float h         = 1 + (s_s.hysteresis / 0.2f) * 0.100000024f;
    float bestScore = 0;
    for (uint32_t a : agents) {
      AvAgentView* v = ManagerFindAgent(a);
      float        dx = v->Position().x - p.x, dy = v->Position().y - p.y;
      // 1562500 is 1250 squared; height is ignored here.
      if (dx * dx + dy * dy > 1562500.0f || a == ManagerGetFocusAgent())
        continue;
      float score = AvSelectScore(p, AvCameraDirection2d(), v->Position().x, v->Position().y);
      if (!(score > 0))
        continue;
      // The current target gets the advantage whichever way round the two are listed: its rival's
      // score is divided by h when the target is tested second, its own is multiplied when it is
      // tested first. At h 1.1 a target scoring 0.84 loses only to more than 0.924. bestScore
      // itself stays unscaled.
      float best = bestScore;
      if (a == s_s.autoTarget)
        best /= h;
      else if (candidate && candidate == s_s.autoTarget)
        best *= h;
      if (best < score) {
        candidate = a;
        bestScore = score;
      }
    }
    ASSERTMSG((!candidate && !bestScore) || (candidate && bestScore),
              "(!bestAgentId && !bestScore) || (bestAgentId && bestScore)");
  } else if (s_s.byNearness) {
    CArray<uint32_t> agents;
    ManagerEnumAgents(0x3020080, &agents);
    // The square of 200 units, this time with height included. An agent at exactly that distance
    // still qualifies, and of equally near ones the last listed wins.
    float best = 40000.0f;
    for (uint32_t a : agents) {
      AvAgentView* v = ManagerFindAgent(a);
      if (a == ManagerGetFocusAgent())
        continue;
      float dx = v->Position().x - p.x, dy = v->Position().y - p.y, dz = v->Position().z - p.z;
      float d2 = dx * dx + dy * dy + dz * dz;
      if (d2 <= best) {
        best      = d2;
        candidate = a;
      }
    }
  }
  if (candidate == s_s.autoTarget)
    return;
  // Restarted only on a change, also on a change to none.
  s_s.hysteresis = 0.2f;
  AvSetTarget(s_s.manual, candidate);
}

// The view must already be findable through the manager, or both KeepsTarget and AvSetTarget
// refuse it.
void AvSelectOnViewCreated(uint32_t agent) {
  if (agent && agent == s_s.remembered && AvMapGetKind() != AV_MAP_OUTPOST && AvMapGetKind() != AV_MAP_NONE &&
      KeepsTarget(agent))
    AvSetTarget(agent, s_s.autoTarget);
}

void AvSelectOnViewRemoved(uint32_t agent, bool isCharacter) {
  if (!agent)
    return;
  if (agent == s_s.autoTarget || agent == s_s.manual) {
    bool wasManual = agent == s_s.manual;
    uint32_t manual = wasManual ? 0 : s_s.manual, automatic = agent == s_s.autoTarget ? 0 : s_s.autoTarget;
    if (ManagerIsActive()) {
      // Clearing the manual target passes 0, which leaves the remembered agent alone; it is set
      // only afterwards.
      AvSetTarget(manual, automatic);
    } else {
      // AvSetTarget does nothing while the manager is inactive, so the fields are cleared
      // directly, or the removed agent would stay selected.
      s_s.manual     = manual;
      s_s.autoTarget = automatic;
    }
    if (wasManual && isCharacter)
      s_s.remembered = agent;
  }
  // During a suspension the manual target is 0 and the real one sits in savedManual, so it has to
  // be remembered from there.
  if (agent == s_s.savedManual && isCharacter)
    s_s.remembered = agent;
  if (agent == s_s.hover) {
    Marked(agent, &AvAgentView::SetHover, false);
    s_s.hover = 0;
  }
}

// Takes the agent out of each role it holds and puts it back, which repeats the marks and
// messages. The ids are copied first because AvSetTarget overwrites the fields.
void AvSelectRefresh(uint32_t agent) {
  if (!agent)
    return;
  uint32_t manual = s_s.manual, automatic = s_s.autoTarget;
  if (agent == automatic) {
    AvSetTarget(manual, 0);
    AvSetTarget(manual, automatic);
  }
  if (agent == manual) {
    AvSetTarget(0, automatic);
    AvSetTarget(manual, automatic);
  }
  if (agent == s_s.hover) {
    AvSetHoverAgent(0);
    AvSetHoverAgent(agent);
  }
}

// Suspend while the manager is still active and resume once it is active again, as the setters
// ignore calls in between. The automatic target is not saved; the search finds one anew.
void AvSelectSuspend(bool suspend) {
  if (suspend) {
    s_s.savedManual = s_s.manual;
    s_s.savedHover  = s_s.hover;
    AvSetTarget(0, 0);
    AvSetHoverAgent(0);
    return;
  }
  bool game = AvMapGetKind() == AV_MAP_GAME;
  if (game && s_s.savedManual && KeepsTarget(s_s.savedManual))
    AvSetTarget(s_s.savedManual, 0);
  if (game && s_s.savedHover && ManagerFindAgent(s_s.savedHover))
    AvSetHoverAgent(s_s.savedHover);
  // Dropped even when not restored, so a selection does not carry over past a map of another kind.
  s_s.savedManual = s_s.savedHover = 0;
}

uint32_t AvSelectGetAuto() { return s_s.autoTarget; }
uint32_t AvSelectGetManual() { return s_s.manual; }
uint32_t AvSelectGetHover() { return s_s.hover; }
uint32_t AvSelectGetRemembered() { return s_s.remembered; }
// Takes effect at the next search; switching both off clears the automatic target there.
void     AvSelectSetModes(bool byScore, bool byNearness) {
  s_s.byScore    = byScore;
  s_s.byNearness = byNearness;
}

// Only a change between null and not null reapplies the targets, by clearing and setting the pair
// again.
void AvSelectSetOption(uint32_t index, void* value) {
  ASSERT(index < 2);
  bool changed = (s_s.options[index] != nullptr) != (value != nullptr);
  s_s.options[index] = value;
  if (changed) {
    uint32_t manual = s_s.manual, automatic = s_s.autoTarget;
    AvSetTarget(0, 0);
    AvSetTarget(manual, automatic);
  }
}

void    AvSelectSetTargetCursor(CGhost* ghost) { s_s.targetCursor = ghost; }
CGhost* AvSelectGetTargetCursor() { return s_s.targetCursor; }
// Must be called when a ghost ends, so that the getter does not hand out its pointer any longer.
void    AvSelectOnGhostEnded(CGhost* ghost) {
  if (ghost == s_s.targetCursor)
    s_s.targetCursor = nullptr;
}
