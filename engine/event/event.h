#pragma once
// Event system: event contexts ticked by the scheduler, their handlers,
// posted records, one-shot timers and the input state seen by the game.
//
// An event is a small id and a payload of 32-bit little-endian words. The
// interactive context runs on one worker thread (the game thread); any thread
// may post records into it with EventPost.

#include <cstddef>
#include <cstdint>

enum EventId : uint32_t {
  EVENT_ACTIVATE = 0,
  EVENT_UPDATE = 1,
  EVENT_FRAME = 2,
  EVENT_CHAR = 3,
  EVENT_START = 4,
  EVENT_CURSOR = 5,
  EVENT_QUIT = 6,
  EVENT_FRAME_MISMATCH = 7,
  EVENT_DEVICE_LOST = 8,
  EVENT_DEVICE_RESET = 9,
  EVENT_IME_CANDIDATE_CHANGE = 15,
  EVENT_IME_CANDIDATE_CLOSE = 16,
  EVENT_IME_CANDIDATE_OPEN = 17,
  EVENT_IME_CHAR = 18,
  EVENT_IME_STATE = 19,
  EVENT_IME_READING = 20,
  EVENT_IME_READING_END = 21,
  EVENT_IME_SELECTION = 22,
  EVENT_IME_COMPOSITION = 23,
  EVENT_KEY_DOWN = 25,
  EVENT_KEY_UP = 26,
  EVENT_FOCUS_LOST = 27,
  EVENT_MOUSE_LOOK_MOVE = 28,
  EVENT_MOUSE_DOWN = 29,
  EVENT_MOUSE_LEAVE = 30,
  EVENT_MOUSE_MOVE = 31,
  EVENT_MOUSE_UP = 32,
  EVENT_MOUSE_WHEEL = 33,
  EVENT_WINDOW_MOVE = 34,
  EVENT_APP = 35,
  EVENT_FOCUS_GAINED = 36,
  EVENT_SIZE = 37,
  EVENT_TIMER = 39,
  EVENTS = 40,  // ids below this can have handlers
  // Internal ids: only queued and recorded.
  EVENT_SIGNAL = 40,
  EVENT_FRAME_SAMPLE = 41,
  EVENT_IDS = 42,
};

// Payload size by id; -1 marks a variable size.
extern const int32_t s_sizeof[EVENT_IDS];

// Largest byte count of an EVENT_APP record: the record's 16-bit size holds
// the 12-byte head {code, key, count} and the bytes.
constexpr uint32_t EVENT_APP_MAX_BYTES = 0xFFFF - 12;

// Mode bits of EventHdr::flags.
enum : uint32_t {
  EVENT_FLAG_REPLAYED = 1,  // read back from a recording by a playback context
  EVENT_FLAG_SOURCE = 2,    // produced live by this program
};

struct EventHdr {
  uint32_t flags;
  uint32_t id;
  uint32_t bytes;
  int* stop;          // set *stop non-zero to stop the dispatch; none for timers
  void* extra;  // EVENT_FRAME: the frame sample (2 words); else none
};

typedef void (*EventHandler)(const EventHdr* hdr, const void* data);

struct EventContext;

// Payloads.
struct EventStart {  // followed by the create data
  uint64_t fileTime;
  uint32_t ms;
  uint32_t bytes;
};
struct EventKey {  // EVENT_KEY_DOWN, EVENT_KEY_UP
  uint32_t key;
  uint32_t repeat;  // 0x4000 when the key was already down
  uint32_t modifiers;
};
struct EventChar {  // EVENT_CHAR, EVENT_IME_CHAR
  uint16_t ch;
  uint16_t pad;
  uint32_t repeat;
  uint32_t modifiers;
};
struct EventMouse {  // events 28, 29, 31, 32, 33
  uint32_t button;  // or the wheel delta (signed) for EVENT_MOUSE_WHEEL
  uint32_t doubleClick;
  float x;
  float y;
  uint32_t buttons;
  uint32_t modifiers;
};
struct EventTimer {
  uint32_t tag;
  float seconds;
};
struct EventAppHead {  // EVENT_APP, followed by the bytes
  uint32_t code;
  uint32_t key;
  uint32_t bytes;
};

enum : uint32_t {
  MODIFIER_ALT = 1,
  MODIFIER_CTRL = 2,
  MODIFIER_SHIFT = 4,
};

// Contexts and the scheduler.
typedef uint32_t (*EventIdleProcType)(uint32_t now, uint32_t workerNumber);
EventContext* EventContextCreate(EventHandler createHandler, uint32_t createBytes, const void* createData,
                                 const wchar_t* recordFilename);
// A context replaying an event log file: none, logged, when the file cannot
// be read, is not an event log, comes from another build or exceeds 64 MiB;
// the caller then ends with a non-zero status.
EventContext* EventContextCreatePlayback(EventHandler createHandler, const wchar_t* playbackFilename);
EventContext* EventContextGetActive();
bool          EventIsPlayback();
void          EventSetMapId(uint32_t mapId);
void          EventSetMaxFps(uint32_t fps);
void          EventContextClose();
void          EventQuit();
void          EventContextWake(EventContext* context);
void          EventSetCloseHook(void (*proc)());
uint32_t      EventIdleProc(uint32_t now, uint32_t workerNumber);
int           EventContextTick(EventContext* context, uint32_t now);
void          EventContextDiscard(EventContext* context);

// Posting from any thread.
int EventPost(EventContext* context, uint32_t code, uint32_t key, const void* data, uint32_t bytes);
void EventSignal(EventContext* context, uint32_t value);

// Handlers and timers of the current context.
void EventSetHandler(uint32_t id, EventHandler handler, int32_t priority);
void EventRemoveHandler(uint32_t id, EventHandler handler);
void EventDispatch(EventContext* context, uint32_t id, uint32_t bytes, const void* data, bool replayed,
                   bool source);
void EventDispatchQueued(EventContext* context);
void EventSetTimer(float seconds, EventHandler handler, uint32_t tag);
void EventKillTimer(EventHandler handler, uint32_t tag);

// Input state as seen by the events dispatched so far.
bool EventIsKeyDown(uint32_t key);
bool EventIsKeyToggled(uint32_t key);
bool EventIsButtonDown(uint32_t button);
void EventGetClientSize(uint32_t* width, uint32_t* height);
void EventBeginMouseLook(uint32_t button);
uint32_t EventGetImeStatus();
uint32_t EventGetImeState();
struct OsInputRecord;
void EventSetImeState(const OsInputRecord* record);
