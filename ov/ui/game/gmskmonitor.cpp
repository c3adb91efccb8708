// The skill monitor (a pane per agent that used a skill, the selected
// agent's shown) and the skill warm-up (the player's long activations as
// progress bars).
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charrequest.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmskmonitor.h"
#include "ov/ui/game/gmwindows.h"

namespace {

// Turns skill-use notifications into progress bars through three frame procedures. The monitor
// procedure keeps one pane per agent, made at a start or instant use when none exists, and shows
// the selected agent's pane by opacity. A pane creates a child for each start or instant use,
// passes the end notice to its current warm-up child and fades children by timer. The warm-up
// procedure does similar work for the controlled agent's activations alone. Each procedure keeps
// its object in the frame's parameter slot from create to destroy, and notifications go through
// ReadUse before use.
constexpr float kFade = 0.1f;
// Added to the activation when the timer is set: a 2 second skill starts fading after 7 seconds,
// an instant one after 5.
constexpr float kLinger = 5.0f;  // a child without an end notice fades this long after its activation

// A selected value of 0 means no agent. The layer only counts up, so the pane shown last gets the
// highest number.
struct Monitor {
  FrameId  frame;
  uint32_t selected;
  int32_t  layer;
};
// The warm-up code names the child that is still activating, or the code for the next one if no
// such child exists. The boost code is the one for the next instant use. Each cycles within its
// own range.
struct Pane {
  FrameId  frame;
  uint32_t agent;
  uint32_t warmupCode, boostCode;
  int32_t  layer;
};
struct Warmup {
  FrameId  frame;
  uint32_t code;
  int32_t  layer;
};

// The frame's parameter slot holds the object's address. It is 0 once the destroy handler has
// cleared it, so handlers have to test for null.
template <typename T>
T* Obj(const FrameMsgHdr* hdr) {
  return hdr->param ? reinterpret_cast<T*>(*hdr->param) : nullptr;
}

// A skill-use notification {agent, skill, seconds}: its agent and skill
// from the agent view; refused when they cannot be used (logged).
bool ReadUse(uint32_t msgId, const void* data, GmSkillUseMsg* out) {
  // A value below 0x10000 is taken as a number and not as an address, and is refused before it is
  // read.
  if (!data || reinterpret_cast<uintptr_t>(data) < 0x10000)
    return false;
  *out = *static_cast<const GmSkillUseMsg*>(data);
  // Only a start keeps its activation time. The others get 0, which makes CreateSkillChild mark an
  // instant skill as completed at once.
  if (msgId != GM_UI_MSG_SKILL_USE_START)
    out->activation = 0;
  // Agent 0 means none, and the upper limit keeps the pane code, first code plus agent, within the
  // agents' range. By now the output has been filled in, so callers must ignore it when the result
  // is false.
  if (!out->agent || out->agent >= GM_SKMON_AGENTS || !out->skill) {
    LogMsg(1, "Skill monitor: a skill use of agent %u, skill %u is refused", out->agent, out->skill);
    return false;
  }
  // Reads the time and writes the usable value back into the same field.
  if (!GmSkMonitorActivation(out->activation, &out->activation)) {
    LogMsg(1, "Skill monitor: an activation time that is no number is refused (skill %u)", out->skill);
    return false;
  }
  return true;
}

void CreateSkillChild(Pane* p, uint32_t code, const GmSkillUseMsg& use) {
  FrameId child = FrameCreate(p->frame, 0x100, int32_t(code), GmCtlSkProgressProc, 0, nullptr);
  if (!child)
    return;
  FrameSendMessage(child, GM_SK_PROGRESS_MSG_SET_SKILL, reinterpret_cast<void*>(uintptr_t(use.skill)), nullptr);
  if (use.activation != 0) {
    float seconds = use.activation;
    FrameSendMessage(child, GM_SK_PROGRESS_MSG_DURATION, &seconds, nullptr);
  } else {
    FrameSendMessage(child, GM_SK_PROGRESS_MSG_COMPLETED, nullptr, nullptr);
  }
  if (!FrameIsValid(child))
    return;
  FrameFadeOpacity(child, 0, 1, kFade, 4);
  // Codes come round again when their range is used up. A timer left over from the earlier child
  // with this code would fade the new one too soon.
  FrameKillTimer(p->frame, code);
  // The timer has the same number as the child, which is how the timer message finds the child to
  // fade.
  FrameSetTimer(p->frame, code, use.activation + kLinger);
  FrameSetLayer(child, p->layer++);
}

void PaneUse(Pane* p, uint32_t msgId, const GmSkillUseMsg& use) {
  switch (msgId) {
    case GM_UI_MSG_SKILL_USE_START:
      // A child still under this code belongs to an activation whose end was not reported, so the
      // new one takes the next code. Otherwise the code is free and is used as it is.
      if (FrameGetChild(p->frame, int32_t(p->warmupCode)))
        p->warmupCode = GmSkMonitorNextCode(p->warmupCode, GM_SKMON_CHILD_WARMUP_FIRST, GM_SKMON_CHILD_WARMUP_TERM);
      CreateSkillChild(p, p->warmupCode, use);
      break;
    case GM_UI_MSG_SKILL_USE_INSTANT:
      CreateSkillChild(p, p->boostCode, use);
      // Moves on at once, because an instant use has no later end notice that would have to find
      // this child.
      p->boostCode = GmSkMonitorNextCode(p->boostCode, GM_SKMON_CHILD_INSTANT_FIRST, GM_SKMON_CHILD_INSTANT_TERM);
      break;
    default:
      // Handles the done and interrupted notices. Without a current warm-up child nothing is sent
      // and the code stays.
      if (FrameId child = FrameGetChild(p->frame, int32_t(p->warmupCode))) {
        FrameSendMessage(child,
                         msgId == GM_UI_MSG_SKILL_USE_DONE ? GM_SK_PROGRESS_MSG_COMPLETED : GM_SK_PROGRESS_MSG_CANCELLED,
                         nullptr, nullptr);
        // Moving on detaches the finished child: it stays until its timer fades it, and a second
        // end notice cannot reach it.
        p->warmupCode = GmSkMonitorNextCode(p->warmupCode, GM_SKMON_CHILD_WARMUP_FIRST, GM_SKMON_CHILD_WARMUP_TERM);
      }
      break;
  }
  if (FrameIsValid(p->frame) && p->agent == AvGetTarget())
    HelpGuideAddSkill(use.skill);
}

// As an unsigned number a negative code becomes very large and falls outside both ranges. The end
// of each range is not part of it.
bool InRange(int32_t code) {
  const uint32_t c = uint32_t(code);
  return (c >= GM_SKMON_CHILD_INSTANT_FIRST && c < GM_SKMON_CHILD_INSTANT_TERM) ||
         (c >= GM_SKMON_CHILD_WARMUP_FIRST && c < GM_SKMON_CHILD_WARMUP_TERM);
}

}  // namespace

int GmSkillMonitorAgentProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Pane* p = Obj<Pane>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const auto* rec = static_cast<const FrameCreateRecord*>(data);
      // The agent's id arrives as the create parameter that GmSkillMonitorProc passes to
      // FrameCreate.
      const uint32_t agent = rec ? uint32_t(rec->createParam) : 0;
      ASSERTMSG(agent, "m_agentId");
      p = new Pane{hdr->frameId, agent, GM_SKMON_CHILD_WARMUP_FIRST, GM_SKMON_CHILD_INSTANT_FIRST, 0};
      *hdr->param = reinterpret_cast<uintptr_t>(p);
      FrameSetMouseFlags(p->frame, 0, ~0u);
      // Registers a whole run of ids, so the instant and interrupted messages must lie between
      // done and start in number.
      for (uint32_t msg = GM_UI_MSG_SKILL_USE_DONE; msg <= GM_UI_MSG_SKILL_USE_START; ++msg)
        FrameRegisterMessage(p->frame, msg);
      break;
    }
    case FRAME_MSG_DESTROY:
      delete p;
      *hdr->param = 0;
      break;
    case GM_UI_MSG_SKILL_USE_DONE:
    case GM_UI_MSG_SKILL_USE_INSTANT:
    case GM_UI_MSG_SKILL_USE_INTERRUPTED:
    case GM_UI_MSG_SKILL_USE_START: {
      GmSkillUseMsg use;
      // The broadcast reaches the panes of other agents too; each acts only on its own agent's
      // skills.
      if (p && ReadUse(hdr->msgId, data, &use) && use.agent == p->agent)
        PaneUse(p, hdr->msgId, use);
      break;
    }
    case FRAME_MSG_TIMER:
      if (p && data) {
        const int32_t code = int32_t(*static_cast<const uint32_t*>(data));
        // Stopped on its first tick, so the fade is started once per child.
        FrameKillTimer(p->frame, uint32_t(code));
        if (InRange(code))
          if (FrameId child = FrameGetChild(p->frame, code))
            FrameFadeOpacity(child, 1, 0, 1, 1);
      }
      return 1;
    case FRAME_MSG_CHILD_NOTIFY:
      if (p && data) {
        const auto* n = static_cast<const FrameNotifyRecord*>(data);
        // Acts on notice 7 when its data is absent or 0 and the announce key is held. The skill is
        // then asked from the child itself, as the pane keeps no list of skills.
        if (n->notifyId == 7 && (!n->data || *static_cast<const uint32_t*>(n->data) == 0) &&
            GmChatIsAnnounceKeyHeld()) {
          uint32_t skill = 0;
          FrameSendMessage(n->childId, GM_SK_PROGRESS_MSG_GET_SKILL, nullptr, &skill);
          CharCliSkillMonitorRequest(p->agent, skill);
        }
      }
      return 1;
    case FRAME_MSG_ARRANGE:
      if (p && data) {
        const auto* a = static_cast<const FrameArrangeRecord*>(data);
        for (FrameId c = FrameGetRelative(p->frame, FRAME_REL_CHILD_FIRST, 0); c;
             c = FrameGetRelative(p->frame, FRAME_REL_CHILD_NEXT, c)) {
          // The comparison tells instant children from warm-up ones, so the instant codes must
          // stay below the first warm-up code.
          const uint32_t code = uint32_t(FrameGetChildCode(c));
          float x, y;
          GmSkMonitorChildOrigin(code < GM_SKMON_CHILD_WARMUP_FIRST, a->clientWidth, a->clientHeight, &x, &y);
          FrameSetRectOrigin(c, FramePoint{x, y}, FramePoint{a->clientWidth, a->clientHeight});
        }
      }
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int GmSkillMonitorProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Monitor* m = Obj<Monitor>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      // Takes over a target chosen before the monitor existed, so that agent's pane is visible as
      // soon as it is made. An id out of range counts as none.
      uint32_t selected = AvGetManualTarget();
      if (selected >= GM_SKMON_AGENTS)
        selected = 0;
      m = new Monitor{hdr->frameId, selected, 0};
      *hdr->param = reinterpret_cast<uintptr_t>(m);
      FrameSetMouseFlags(m->frame, 0, ~0u);
      // The end notices are not needed here: they never create a pane, and existing panes listen
      // for them on their own.
      for (uint32_t msg : {uint32_t(AV_MSG_CHAR_REMOVED), uint32_t(AV_MSG_TARGET),
                           uint32_t(GM_UI_MSG_SKILL_USE_INSTANT), uint32_t(GM_UI_MSG_SKILL_USE_START)})
        FrameRegisterMessage(m->frame, msg);
      break;
    }
    case FRAME_MSG_DESTROY:
      delete m;
      *hdr->param = 0;
      break;
    case AV_MSG_CHAR_REMOVED:
      if (m) {
        // A value below 0x10000 is the agent itself.
        const uintptr_t v = reinterpret_cast<uintptr_t>(data);
        const uint32_t agent = v < 0x10000 ? uint32_t(v) : *static_cast<const uint32_t*>(data);
        if (agent && agent < GM_SKMON_AGENTS)
          if (FrameId pane = FrameGetChild(m->frame, int32_t(GM_SKMON_CHILD_AGENT_FIRST + agent)))
            FrameDestroy(pane);
      }
      break;
    case AV_MSG_TARGET:
      if (m && data) {
        // The manual target is the fifth word of the message.
        uint32_t manual = static_cast<const uint32_t*>(data)[4];
        if (manual >= GM_SKMON_AGENTS) {
          LogMsg(1, "Skill monitor: target %u beyond the agents is taken as none", manual);
          manual = 0;
        }
        if (m->selected)
          if (FrameId old = FrameGetChild(m->frame, int32_t(GM_SKMON_CHILD_AGENT_FIRST + m->selected)))
            FrameFadeOpacity(old, 1, 0, kFade, 0);
        // There may be no pane yet, if the agent has not used a skill. The selection is stored
        // below all the same, so a pane made later appears at once.
        if (manual)
          if (FrameId pane = FrameGetChild(m->frame, int32_t(GM_SKMON_CHILD_AGENT_FIRST + manual))) {
            FrameFadeOpacity(pane, 0, 1, kFade, 0);
            FrameSetLayer(pane, m->layer++);
          }
        m->selected = manual;
      }
      break;
    case GM_UI_MSG_SKILL_USE_INSTANT:
    case GM_UI_MSG_SKILL_USE_START: {
      GmSkillUseMsg use;
      if (!m || !ReadUse(hdr->msgId, data, &use))
        break;
      // The code is derived from the agent, so there is at most one pane for each and it can be
      // found without a table.
      const int32_t code = int32_t(GM_SKMON_CHILD_AGENT_FIRST + use.agent);
      if (FrameGetChild(m->frame, code))
        break;  // the pane takes the broadcast itself
      FrameId pane = FrameCreate(m->frame, 0x80, code, GmSkillMonitorAgentProc, use.agent, nullptr);
      if (!pane)
        break;
      // A pane made now does not hear the broadcast that made it.
      FrameSendMessage(pane, hdr->msgId, data, nullptr);
      if (!FrameIsValid(pane))
        break;
      // The pane of an unselected agent is hidden but goes on following its skills, so it can be
      // faded in with its current state.
      if (use.agent != m->selected)
        FrameSetOpacity(pane, 0);
      else
        FrameSetLayer(pane, m->layer++);
      break;
    }
    case FRAME_MSG_ARRANGE:
      if (m && data) {
        const auto* a = static_cast<const FrameArrangeRecord*>(data);
        // Panes all get the full client area and lie on top of each other; opacity and layer
        // decide what is seen.
        for (FrameId c = FrameGetRelative(m->frame, FRAME_REL_CHILD_FIRST, 0); c;
             c = FrameGetRelative(m->frame, FRAME_REL_CHILD_NEXT, c))
          FrameSetRectOrigin(c, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
      }
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int GmSkillWarmupProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Warmup* w = Obj<Warmup>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      w = new Warmup{hdr->frameId, GM_SKWARMUP_CHILD_FIRST, 0};
      *hdr->param = reinterpret_cast<uintptr_t>(w);
      FrameSetMouseFlags(w->frame, 0, ~0u);
      for (uint32_t msg : {uint32_t(GM_UI_MSG_SKILL_USE_DONE), uint32_t(GM_UI_MSG_SKILL_USE_INTERRUPTED),
                           uint32_t(GM_UI_MSG_SKILL_USE_START)})
        FrameRegisterMessage(w->frame, msg);
      break;
    case FRAME_MSG_DESTROY:
      delete w;
      *hdr->param = 0;
      break;
    case GM_UI_MSG_SKILL_USE_START: {
      GmSkillUseMsg use;
      // Bars are made only for the controlled agent, and only for activations that GmSkWarmupShows
      // accepts.
      if (!w || !ReadUse(hdr->msgId, data, &use) || use.agent != CharCliAgentGetControlled() ||
          !GmSkWarmupShows(use.activation))
        break;
      // Advanced before the child is made, so the code names the newest bar, which is the one an
      // end notice looks for.
      w->code = GmSkMonitorNextCode(w->code, GM_SKWARMUP_CHILD_FIRST, GM_SKWARMUP_CHILD_TERM);
      FrameId child = FrameCreate(w->frame, 0x1080, int32_t(w->code), GmCtlSkProgressProc, 0, nullptr);
      if (!child)
        break;
      FrameSendMessage(child, GM_SK_PROGRESS_MSG_SET_SKILL, reinterpret_cast<void*>(uintptr_t(use.skill)), nullptr);
      FrameSendMessage(child, GM_SK_PROGRESS_MSG_DURATION, &use.activation, nullptr);
      if (!FrameIsValid(child))
        break;
      FrameSetLayer(child, w->layer++);
      FrameFadeOpacity(child, 0, 1, 1, 4);
      break;
    }
    case GM_UI_MSG_SKILL_USE_DONE:
    case GM_UI_MSG_SKILL_USE_INTERRUPTED: {
      GmSkillUseMsg use;
      if (!w || !ReadUse(hdr->msgId, data, &use) || use.agent != CharCliAgentGetControlled())
        break;
      // The bar is found by its code and not by its skill, so the notice goes to the newest one.
      // If there is none, nothing happens.
      if (FrameId child = FrameGetChild(w->frame, int32_t(w->code))) {
        const bool done = hdr->msgId == GM_UI_MSG_SKILL_USE_DONE;
        FrameSendMessage(child, done ? GM_SK_PROGRESS_MSG_COMPLETED : GM_SK_PROGRESS_MSG_CANCELLED, nullptr, nullptr);
        // The message runs the child's own procedure, so the child is checked again before the
        // fade. A completed bar fades over 1, a cancelled one over 2.
        if (FrameIsValid(child))
          FrameFadeOpacity(child, 1, 0, done ? 1.0f : 2.0f, 5);
        // The next end notice then looks under a new code and does not touch the bar that is
        // fading.
        w->code = GmSkMonitorNextCode(w->code, GM_SKWARMUP_CHILD_FIRST, GM_SKWARMUP_CHILD_TERM);
      }
      break;
    }
    case FRAME_MSG_CHILD_NOTIFY:
      if (w && data) {
        const auto* n = static_cast<const FrameNotifyRecord*>(data);
        const uint32_t code = uint32_t(n->childCode);
        // Notice 6 fades out the bar that sent it; children with codes outside the bar range are
        // left alone.
        if (n->notifyId == 6 && code >= GM_SKWARMUP_CHILD_FIRST && code < GM_SKWARMUP_CHILD_TERM)
          FrameFadeOpacity(n->childId, 1, 0, 1, 5);
      }
      return 1;
    case FRAME_MSG_ARRANGE:
      if (w && data) {
        const auto* a = static_cast<const FrameArrangeRecord*>(data);
        for (FrameId c = FrameGetRelative(w->frame, FRAME_REL_CHILD_FIRST, 0); c;
             c = FrameGetRelative(w->frame, FRAME_REL_CHILD_NEXT, c))
          FrameSetRectOrigin(c, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
      }
      break;
    case FRAME_MSG_MEASURE:
      if (w && data) {
        // The next procedure runs first, so the size written afterwards is the one that stands.
        // Its result is returned directly, since going on to the end would call it a second time.
        const int rc = FrameCallNextProc(hdr, data, result);
        const auto* m = static_cast<const FrameMeasureRecord*>(data);
        m->size[0] = m->availWidth;
        m->size[1] = GmSkWarmupHeight(m->availWidth, m->availHeight);
        return rc;
      }
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
