// Recording a context's events and replaying a recorded file, one frame per
// tick. Every replayed record is checked before any handler sees it.
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/event/evtcontext.h"

void EvtRecord(EventContext* context, uint32_t id, uint32_t bytes, const void* data, bool source) {
  EvtRecorder* recorder = context->recorder;
  if (!recorder || recorder->stopped)
    return;
  switch (EventLogAppend(recorder, id, bytes, data, source)) {
    case EVENT_LOG_FULL:
      // The recorded prefix is kept and written when the context ends.
      LogMsg(2, "Event log: recording stopped at %llu bytes, its limit", (unsigned long long)recorder->total);
      recorder->stopped = true;
      break;
    case EVENT_LOG_TOO_BIG:
      LogMsg(2, "Event log: recording stopped: event %u of %u bytes cannot be recorded", (unsigned)id,
             (unsigned)bytes);
      recorder->stopped = true;
      break;
    default:
      break;
  }
}

void EvtPlayerDestroy(EventContext* context) {
  if (EvtPlayer* player = context->player) {
    MemFree(player->data);
    delete player;
    context->player = nullptr;
  }
}

// Dispatches a replayed record from an aligned copy of its payload.
static void DispatchReplayed(EventContext* context, uint32_t id, uint32_t bytes, const uint8_t* payload,
                             bool source) {
  CArray<uint32_t>& scratch = context->player->scratch;
  scratch.SetCount(bytes / 4 + 1);
  if (bytes)
    memcpy(scratch.Ptr(), payload, bytes);
  EventDispatch(context, id, bytes, scratch.Ptr(), true, source);
}

bool EvtPlaybackStep(EventContext* context) {
  EvtPlayer* player = context->player;
  if (!player)
    return false;
  for (;;) {
    // A handler may have ended the context or the playback.
    if ((context->flags & CONTEXT_QUITTING) || context->player != player)
      return true;
    const uint8_t* at = player->curr;
    uint32_t       id = 0, bytes = 0;
    bool           source  = false;
    const uint8_t* payload = nullptr;
    EventLogRead   read    = EventLogReadRecord(&player->curr, player->term, &id, &bytes, &source, &payload);
    if (read != EVENT_LOG_RECORD) {
      if (read == EVENT_LOG_INCOMPLETE && at != player->term)
        LogMsg(2, "Event log: playback file ends inside a record; %llu bytes ignored",
               (unsigned long long)(player->term - at));
      EvtPlayerDestroy(context);
      return true;
    }
    if (const char* why = EventLogCheckRecord(id, bytes, payload, player->first)) {
      LogMsg(2, "Event log: playback ends at record offset %llu (event %u): %s",
             (unsigned long long)(at - player->data + 8), (unsigned)id, why);
      EvtPlayerDestroy(context);
      return true;
    }
    player->first = false;
    switch (id) {
      case EVENT_FRAME:
        EventDispatchQueued(context);
        if (context->flags & CONTEXT_QUITTING) {
          player->curr = at;
          return true;
        }
        if (context->player != player)
          return true;
        DispatchReplayed(context, id, bytes, payload, source);
        return true;  // one frame per tick
      case EVENT_QUIT:
      case 24:
      case 38:
        break;
      case EVENT_SIGNAL: {
        uint32_t value;
        memcpy(&value, payload, sizeof(value));
        if (!EventWaitSatisfied(context, value)) {
          player->curr = at;  // tried again when the value is signalled
          return true;
        }
        DispatchReplayed(context, id, bytes, payload, source);
        break;
      }
      default:
        DispatchReplayed(context, id, bytes, payload, source);
        break;
    }
  }
}
