// The agent dialogue pane (GmSpeechProc, the items of the view's queues
// "NpcDialogue1" and "NpcDialogue2"): one spoken line with the speaker's
// portrait and name; it fades in, stays for a time that follows the line's length, fades
// out and copies the line into the chat log.
#include <string>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/time.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frame.h"
#include "engine/sound/snd.h"
#include "engine/text/text.h"
#include "ov/char/cli/charchat.h"
#include "ov/char/cli/charequip.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmdoll.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmagentbar.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/uiplace.h"

namespace {

enum : int32_t { kChildName = 0, kChildText = 1, kChildPortrait = 2 };
constexpr float kPortrait = 70, kPortraitGap = 4;
enum : uint32_t { kTimerShown = 0, kSoundLine = 175322, kChatLog = 0x1000007f, kCommDialogue = 11 };

struct DialogueRecord {
  FrameId      frame;
  uint32_t     start;
  uint32_t     agent;
  float        display;  // seconds; 0 until the line's text is decoded
  float        shown;    // seconds on screen once started
  bool         started;
  // Copies: the payload's texts live only while it is broadcast, and the
  // chat line is posted when the pane starts.
  std::wstring name, text;
};

DialogueRecord* Rec(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<DialogueRecord*>(*hdr->param) : nullptr; }

uint32_t AskQueue(FrameId frame, uint32_t notifyId) {
  uint32_t answer = 0;
  FrameNotify(frame, notifyId, 0, &answer);
  return answer;
}

void Finish(DialogueRecord* rec) {
  FrameKillTimer(rec->frame, kTimerShown);
  FrameFadeOpacity(rec->frame, 1, 0, 1, 1);
  FrameNotify(rec->frame, UI_QUEUE_NOTIFY_DEQUEUE, 0, nullptr);
}

void* Word(uint32_t v) { return reinterpret_cast<void*>(uintptr_t(v)); }

// The speaker's 3-D portrait, once: its own look when the character client
// knows its appearance, else the agent view's model. No model, no portrait.
void CreatePortrait(DialogueRecord* rec) {
  if (FrameGetChild(rec->frame, kChildPortrait))
    return;
  const HandleRec* model = AvGetModel(rec->agent);
  if (!model) {
    FrameUnregisterMessage(rec->frame, FRAME_MSG_TIME_ELAPSED);
    return;
  }
  const FrameId doll = FrameCreate(rec->frame, AvHasLinkedObject(rec->agent) ? 0x28000u : 0x8000u, kChildPortrait,
                                   GmDollProc, 0, nullptr);
  if (!doll)
    return;
  FrameSubclass(doll, UiCtlAnimSelectionProc, 1);
  uint32_t controls[3] = {0, 0, 14};
  FrameSendMessage(doll, DOLL_MSG_SET_CONTROLS, controls, nullptr);
  CharCliFixedAppearance fixed;
  if (CharCliGetAgentAppearance(rec->agent, &fixed)) {
    const HandleRec* none = nullptr;
    FrameSendMessage(doll, DOLL_MSG_SET_COMPOSITE, &none, nullptr);
    FrameSendMessage(doll, DOLL_MSG_SET_APPEARANCE, Word(fixed.appearance), nullptr);
    for (uint32_t slot = 0; slot < 5; ++slot) {
      const uint32_t visual = CharCliGetAgentVisual(rec->agent, slot);
      if (visual & 0xFFFF) {
        uint32_t item[3] = {visual & 0xFFFF, visual >> 16, CharCliGetAgentVisualParam(rec->agent, slot)};
        FrameSendMessage(doll, DOLL_MSG_SET_COMPONENT_ITEM, item, nullptr);
      }
    }
  } else {
    FrameSendMessage(doll, DOLL_MSG_SET_COMPOSITE, &model, nullptr);
  }
  uint32_t framing[2] = {3, 1};
  FrameSendMessage(doll, DOLL_MSG_SET_FRAMING, framing, nullptr);
  float opacity = FrameGetOpacity(rec->frame);
  FrameSendMessage(doll, DOLL_MSG_SET_FADE, &opacity, nullptr);
  FrameRegisterMessage(rec->frame, FRAME_MSG_TIME_ELAPSED);
}

void Start(DialogueRecord* rec) {
  if (rec->started || rec->display <= 0)
    return;
  rec->started = true;
  CreatePortrait(rec);
  FrameFadeOpacity(rec->frame, 0, 1, 1, 0);
  rec->shown = GmDialogueSecondsShown(rec->display, AskQueue(rec->frame, UI_QUEUE_NOTIFY_LATER_QUEUED) != 0);
  FrameKillTimer(rec->frame, kTimerShown);
  FrameSetTimer(rec->frame, kTimerShown, rec->shown);
  wchar_t sound[3];
  FileIdToName(kSoundLine, sound);
  SndPlay(sound, 0);
  CharCliChatNamedMsg chat = {kCommDialogue, rec->text.c_str(), rec->name.c_str(), rec->agent, 1};
  FrameBroadcastMessage(kChatLog, &chat, nullptr);
  rec->start = TimeGetMs();
}

void OnCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* c) {
  const auto* speech = c ? reinterpret_cast<const CharCliAgentSpeakMsg*>(c->createParam) : nullptr;
  ASSERTMSG(speech, "msg.createParam");
  DialogueRecord* rec = new DialogueRecord{hdr->frameId, 0, speech->agent, 0, 0, false, {}, {}};
  *hdr->param         = reinterpret_cast<uintptr_t>(rec);
  // Texts from the servers: invalid ones show as the empty text.
  rec->name = speech->name && TextValidateCoded(speech->name) ? speech->name : TextEncode(1);
  rec->text = speech->text && TextValidateCoded(speech->text) ? speech->text : TextEncode(1);
  if (FrameId name = FrameCreate(hdr->frameId, 0x300, kChildName, CtlTextMlProc, (uintptr_t)rec->name.c_str(), nullptr)) {
    FrameSetMouseFlags(name, 0, ~0u);
    FrameSetTextStyle(name, 8);
  }
  if (FrameId text = FrameCreate(hdr->frameId, 0x300, kChildText, CtlTextMlProc, (uintptr_t)rec->text.c_str(), nullptr)) {
    FrameSetMouseFlags(text, 0, ~0u);
    FrameSetTextStyle(text, 7);
  }
  FrameSetOpacity(hdr->frameId, 0);
  CreatePortrait(rec);
}

}  // namespace

int GmSpeechProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      OnCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      break;
    case FRAME_MSG_DESTROY:
      delete Rec(hdr);
      *hdr->param = 0;
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n   = static_cast<const FrameNotifyRecord*>(data);
      DialogueRecord*          rec = Rec(hdr);
      if (rec && n && n->childCode == kChildText && n->notifyId == CTL_TEXTML_NOTIFY_DECODED && rec->display == 0) {
        CArray<wchar_t> decoded;
        FrameSendMessage(n->childId, CTL_TEXTML_MSG_GET_DECODED_TEXT, nullptr, &decoded);
        if (!decoded.Count())
          decoded.Add(0);
        rec->display = GmTextDisplaySeconds(decoded.Ptr());
        if (AskQueue(rec->frame, UI_QUEUE_NOTIFY_IS_ACTIVE))
          Start(rec);
      }
      return 1;
    }
    case FRAME_MSG_TIME_ELAPSED:
      // The portrait follows the pane's fades.
      if (FrameId doll = FrameGetChild(hdr->frameId, kChildPortrait)) {
        float opacity = FrameGetOpacity(hdr->frameId);
        FrameSendMessage(doll, DOLL_MSG_SET_FADE, &opacity, nullptr);
      }
      break;
    case UI_QUEUE_CHILD_ACTIVATED:
      if (DialogueRecord* rec = Rec(hdr))
        Start(rec);
      return 1;
    case UI_QUEUE_CHILD_MAY_HIDE:
      // Stop: fade out instead of vanishing.
      if (DialogueRecord* rec = Rec(hdr)) {
        if (result)
          *static_cast<uint32_t*>(result) = 0;
        FrameKillTimer(rec->frame, kTimerShown);
        FrameFadeOpacity(rec->frame, FrameGetOpacity(rec->frame), 0, 1, 1);
      }
      return 1;
    case UI_QUEUE_CHILD_WAITING: {
      DialogueRecord* rec = Rec(hdr);
      if (!rec || !rec->started || !AskQueue(rec->frame, UI_QUEUE_NOTIFY_IS_ACTIVE))
        return 1;
      float restart = -1;
      if (GmDialogueOnNewerLine((float)(TimeGetMs() - rec->start) / 1000.0f, rec->shown, &restart)) {
        Finish(rec);
      } else if (restart >= 0) {
        FrameKillTimer(rec->frame, kTimerShown);
        FrameSetTimer(rec->frame, kTimerShown, restart);
      }
      return 1;
    }
    case FRAME_MSG_TIMER:
      if (DialogueRecord* rec = Rec(hdr))
        Finish(rec);
      return 1;
    case FRAME_MSG_MOUSE_DOWN: {
      const FrameMouseMsg* m = static_cast<const FrameMouseMsg*>(data);
      if (m && m->button == 0 && m->doubleClick) {
        // The queue is told first: it would otherwise wait on a gone item.
        FrameNotify(hdr->frameId, UI_QUEUE_NOTIFY_DEQUEUE, 0, nullptr);
        FrameDestroy(hdr->frameId);
        return 1;
      }
      break;
    }
    case FRAME_MSG_MEASURE: {
      // The portrait's width and 4 units, then the wider text; the height of
      // the portrait or of the name, a line and the text, whichever is taller.
      const FrameMeasureRecord* m = static_cast<const FrameMeasureRecord*>(data);
      if (!m || !m->size)
        return 1;
      const bool  portrait = FrameGetChild(hdr->frameId, kChildPortrait) != 0;
      const float side = portrait ? kPortrait + kPortraitGap : 0;
      const float room = m->availWidth > side ? m->availWidth - side : 0;
      FramePoint  name = {0, 0}, text = {0, 0};
      if (FrameId c = FrameGetChild(hdr->frameId, kChildName))
        FrameMeasure(&name, c, FramePoint{room, m->availHeight});
      if (FrameId c = FrameGetChild(hdr->frameId, kChildText))
        FrameMeasure(&text, c, FramePoint{room, m->availHeight});
      const float texts = 2 * name.y + text.y;
      m->size[0]        = side + (name.x > text.x ? name.x : text.x);
      m->size[1]        = portrait && kPortrait > texts ? kPortrait : texts;
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      FramePoint                m = {0, 0};
      float                     y = 0, x = 0, w = a->clientWidth;
      // The portrait at the left (at the right with style 0x1000), 4 units
      // from the texts.
      if (FrameId doll = FrameGetChild(hdr->frameId, kChildPortrait)) {
        const float side = kPortrait < w ? kPortrait : w;
        const bool  right = FrameTestStyles(hdr->frameId, 0x1000) != 0;
        FrameSetRectOrigin(doll, FramePoint{right ? w - side : 0, a->clientHeight - side}, FramePoint{side, side});
        const float used = side + kPortraitGap < w ? side + kPortraitGap : w;
        x = right ? 0 : used;
        w -= used;
      }
      // Frame coordinates grow upward: the name across the top, a line of
      // space, the text below.
      if (FrameId name = FrameGetChild(hdr->frameId, kChildName)) {
        FrameMeasure(&m, name, FramePoint{w, a->clientHeight});
        FrameSetRectOrigin(name, FramePoint{x, a->clientHeight - m.y}, FramePoint{w, m.y});
        y = m.y * 2;
      }
      if (FrameId text = FrameGetChild(hdr->frameId, kChildText))
        FrameSetRectOrigin(text, FramePoint{x, 0}, FramePoint{w, a->clientHeight > y ? a->clientHeight - y : 0});
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
