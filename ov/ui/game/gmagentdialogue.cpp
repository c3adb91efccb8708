// The agent dialogue pane (GmSpeechProc, the items of the view's queues
// "NpcDialogue1" and "NpcDialogue2"): one spoken line with the speaker's
// name; it fades in, stays for a time that follows the line's length, fades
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
#include "ov/ui/game/gmagentbar.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/uiplace.h"

namespace {

enum : int32_t { kChildName = 0, kChildText = 1 };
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

void Start(DialogueRecord* rec) {
  if (rec->started || rec->display <= 0)
    return;
  rec->started = true;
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
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      FramePoint                m = {0, 0};
      float                     y = 0;
      if (FrameId name = FrameGetChild(hdr->frameId, kChildName)) {
        FrameMeasure(&m, name, FramePoint{a->clientWidth, a->clientHeight});
        FrameSetRectOrigin(name, FramePoint{0, 0}, FramePoint{a->clientWidth, m.y});
        y = m.y * 2;  // the name, then a line of space
      }
      if (FrameId text = FrameGetChild(hdr->frameId, kChildText))
        FrameSetRectOrigin(text, FramePoint{0, y}, FramePoint{a->clientWidth, a->clientHeight > y ? a->clientHeight - y : 0});
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
