// Performance counters with a one-second history of per-frame snapshots, and
// the graphs that the back end draws.

#include <cwchar>

#include "base/os/clock.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/gr/grint.h"

namespace {

// Counts events into running totals and copies those totals into a Snapshot at each frame
// boundary, so a figure for a frame or a period comes from subtracting one copy from another or
// from the live totals. The snapshots form a linked window, started on first use by StartWindow
// and trimmed by IGrPerfFrame, and dropped ones are recycled through a free list. Graphs are
// separate: the creator holds a handle, while queued samples and the description lookups name the
// graph by its id.
struct Snapshot {
  uint32_t  counter[GR_COUNTERS];
  uint64_t  timeMs;
  Snapshot* next;
};

// Frames never clear these totals, only StartWindow does. Differences are taken in unsigned
// arithmetic, so they stay right when a total wraps past 32 bits.
uint32_t  s_counter[GR_COUNTERS];
Snapshot* s_oldest;  // the window, oldest to newest
Snapshot* s_newest;
Snapshot* s_free;

// The platform's millisecond clock wraps at 32 bits: extend it.
uint64_t DefaultMs() {
  static uint32_t s_last = ExeTimeGetMs();
  static uint64_t s_total;
  uint32_t        now = ExeTimeGetMs();
  // The unsigned 32-bit subtraction survives a wrap: from 0xFFFFFFF0 to 0x10 it gives 32. It holds
  // only if calls are less than 2^32 ms apart, about 49 days.
  s_total += (uint32_t)(now - s_last);
  s_last = now;
  return s_total;
}
// One millisecond is 10000 units of 100 ns, so the resolution is still that of the millisecond
// clock.
uint64_t Default100ns() { return DefaultMs() * 10000; }

GrClockProc s_clockMs    = DefaultMs;
GrClockProc s_clock100ns = Default100ns;

// Takes a recycled snapshot if there is one, which must leave the free list before its next
// pointer is overwritten below. The caller links the result into the window.
Snapshot* NewSnapshot() {
  Snapshot* s = s_free;
  if (s)
    s_free = s->next;
  else
    s = new Snapshot;
  memcpy(s->counter, s_counter, sizeof(s_counter));
  s->timeMs = s_clockMs();
  s->next   = nullptr;
  return s;
}

// Does nothing once a window exists. Otherwise the first snapshot holds all zeros and is both ends
// of the list, so callers can use s_oldest and s_newest without a null check.
void StartWindow() {
  if (s_newest)
    return;
  memset(s_counter, 0, sizeof(s_counter));
  s_oldest = s_newest = NewSnapshot();
}

struct WindowCleanup {
  ~WindowCleanup() {
    // s_newest needs no entry of its own, being the tail of the list that starts at s_oldest.
    for (Snapshot* lists[2] = {s_oldest, s_free}; Snapshot* s : lists)
      while (s) {
        Snapshot* next = s->next;
        delete s;
        s = next;
      }
  }
} s_windowCleanup;

// The copy includes the terminator and belongs to the caller, who frees it with delete[].
wchar_t* CopyText(const wchar_t* text) {
  size_t   n    = wcslen(text) + 1;
  wchar_t* copy = new wchar_t[n];
  memcpy(copy, text, n * sizeof(wchar_t));
  return copy;
}

class CGrPerfGraph : public CIGrIdObject {
 public:
  ~CGrPerfGraph() override {
    ReleaseId();
    delete[] m_title;
    for (uint32_t i = 0; i < m_seriesCount; ++i)
      delete[] m_seriesNames[i];
    for (uint32_t i = 0; i < m_toggleCount; ++i)
      delete[] m_toggleNames[i];
    delete[] m_seriesNames;
    delete[] m_toggleNames;
    delete[] m_seriesColors;
    delete[] m_samples;
  }
  wchar_t*  m_title        = nullptr;
  uint32_t  m_seriesCount  = 0;
  wchar_t** m_seriesNames  = nullptr;
  uint32_t* m_seriesColors = nullptr;
  float     m_range[2]     = {};
  uint32_t  m_toggleCount  = 0;
  wchar_t** m_toggleNames  = nullptr;
  // One bit per toggle, all on until DdiPerfGraphSetToggles replaces the mask.
  uint32_t  m_toggleMask   = 0xFFFFFFFF;
  uint32_t* m_samples      = nullptr;
};

constexpr uint32_t KEY_GRAPH = HandleKey("grpg");

// Ids reach here from outside and may outlive their graph, so validity is checked before the
// lookup and a stale id yields null.
CGrPerfGraph* GraphById(uint32_t id) {
  if (!IdManagerIsValid(DDI_ID_PERF_GRAPH, id))
    return nullptr;
  return static_cast<CGrPerfGraph*>(IGrIdLookup(DDI_ID_PERF_GRAPH, id));
}

}  // namespace

// Null restores the default for that clock alone.
void IGrSetClocks(GrClockProc milliseconds, GrClockProc ticks100ns) {
  s_clockMs    = milliseconds ? milliseconds : DefaultMs;
  s_clock100ns = ticks100ns ? ticks100ns : Default100ns;
}
uint64_t IGrClockMs() { return s_clockMs(); }
uint64_t IGrClock100ns() { return s_clock100ns(); }

void IGrPerfResetForTest() {
  while (s_oldest) {
    Snapshot* next = s_oldest->next;
    s_oldest->next = s_free;
    s_free         = s_oldest;
    s_oldest       = next;
  }
  // StartWindow returns early while s_newest is set, so it must be cleared first for the totals to
  // be zeroed.
  s_newest = nullptr;
  StartWindow();
}

uint32_t GrPerfGetCounter(unsigned counter, unsigned period) {
  ASSERTMSG(counter < GR_COUNTERS, "counter < GR_COUNTERS");
  ASSERTMSG(period < GR_PERIODS, "period < GR_PERIODS");
  if (counter >= GR_COUNTERS || period >= GR_PERIODS)
    return 0;
  StartWindow();
  const Snapshot* oldest = s_oldest;
  const Snapshot* newest = s_newest;
  switch (period) {
    case GR_PERIOD_AVERAGE: {
      uint32_t frames = newest->counter[GR_COUNTER_FRAMES] - oldest->counter[GR_COUNTER_FRAMES];
      ASSERTMSG(frames, "frames");
      // Adding half the divisor rounds to nearest: 10 events over 4 frames give (10 + 2) / 4 = 3.
      // At least one frame must have ended since the window started, or the divisor is zero.
      return (newest->counter[counter] - oldest->counter[counter] + frames / 2) / frames;
    }
    case GR_PERIOD_CURRENT:
      // What has been added since the last frame boundary.
      return s_counter[counter] - newest->counter[counter];
    case GR_PERIOD_LAST_FRAME: {
      if (oldest == newest)
        return 0;
      // The list is linked forwards only, so the snapshot before the newest is found by walking
      // from the oldest.
      const Snapshot* before = oldest;
      while (before->next != newest)
        before = before->next;
      return newest->counter[counter] - before->counter[counter];
    }
    case GR_PERIOD_WINDOW:
      return newest->counter[counter] - oldest->counter[counter];
    default:
      // The total as of the last frame boundary; the frame in progress is not included.
      return newest->counter[counter];
  }
}

void IGrPerfAdd(uint32_t counter, uint32_t amount) {
  ASSERTMSG(counter < GR_COUNTERS, "counter < GR_COUNTERS");
  StartWindow();
  s_counter[counter] += amount;
}

void IGrPerfAddCounter(uint32_t counter, uint32_t amount) {
  ASSERTMSG((counter == GR_COUNTER_DRAW_CALLS) || (counter == GR_COUNTER_MATERIALS) ||
                (counter == GR_COUNTER_MATERIAL_PASSES) || (counter == GR_COUNTER_VERTICES_HARDWARE_TRANSFORM) ||
                (counter == GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM) || (counter == GR_COUNTER_VIDMEM_RESOURCES) ||
                (counter == GR_COUNTER_VIDMEM_TOTAL),
            "(counter == GR_COUNTER_DRAW_CALLS) || (counter == GR_COUNTER_MATERIALS) || (counter == "
            "GR_COUNTER_MATERIAL_PASSES) || (counter == GR_COUNTER_VERTICES_HARDWARE_TRANSFORM) || (counter == "
            "GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM) || (counter == GR_COUNTER_VIDMEM_RESOURCES) || (counter == "
            "GR_COUNTER_VIDMEM_TOTAL)");
  IGrPerfAdd(counter, amount);
}

void IGrPerfFrame() {
  StartWindow();
  // Counted before the snapshot is taken, so neighbouring snapshots differ by exactly one frame.
  // The assertion catches anyone else adding to this counter.
  ++s_counter[GR_COUNTER_FRAMES];
  ASSERTMSG(s_counter[GR_COUNTER_FRAMES] == s_newest->counter[GR_COUNTER_FRAMES] + 1,
            "counter[GR_COUNTER_FRAMES] == m_frameList.Tail()->counter[GR_COUNTER_FRAMES] + 1");
  Snapshot* s    = NewSnapshot();
  s_newest->next = s;
  s_newest       = s;
  // Keep the newest snapshot that is at least a second old as the oldest.
  while (s_oldest->next && s->timeMs - s_oldest->next->timeMs >= 1000) {
    // With snapshots at 0, 400 and 900 ms and a new one at 1500, the one at 0 goes because 400 is
    // already 1100 ms old, and 400 stays because 900 is only 600 ms old. The new snapshot is 0 ms
    // old and so is never dropped, which leaves at least two after every frame.
    Snapshot* drop = s_oldest;
    s_oldest       = drop->next;
    drop->next     = s_free;
    s_free         = drop;
  }
}

HGrPerfGraph GrPerfGraphCreate(const wchar_t* title, unsigned seriesCount, const wchar_t* const* seriesNames,
                               const uint32_t* seriesColors, const float range[2], unsigned toggleCount,
                               const wchar_t* const* toggleNames) {
  ASSERTMSG(title, "title");
  ASSERTMSG(seriesCount, "seriesCount");
  ASSERTMSG(seriesNames, "seriesName");
  ASSERTMSG(seriesColors, "seriesColor");
  // The toggle mask has 32 bits. Refusing here, before anything is allocated, leaves nothing to
  // free.
  if (toggleCount > 32) {
    LogMsg(2, "GrPerfGraphCreate: %u toggles, at most 32\n", toggleCount);
    return nullptr;
  }
  ASSERTMSG(!toggleCount || toggleNames, "toggleName");
  CGrPerfGraph* g  = new CGrPerfGraph;
  g->m_title       = CopyText(title);
  g->m_seriesCount = seriesCount;
  g->m_seriesNames = new wchar_t*[seriesCount];
  for (unsigned i = 0; i < seriesCount; ++i)
    g->m_seriesNames[i] = CopyText(seriesNames[i]);
  g->m_seriesColors = new uint32_t[seriesCount];
  memcpy(g->m_seriesColors, seriesColors, seriesCount * sizeof(uint32_t));
  // Without a range both limits stay 0.
  if (range) {
    g->m_range[0] = range[0];
    g->m_range[1] = range[1];
  }
  g->m_toggleCount = toggleCount;
  g->m_toggleNames = new wchar_t*[toggleCount ? toggleCount : 1];
  for (unsigned i = 0; i < toggleCount; ++i)
    g->m_toggleNames[i] = CopyText(toggleNames[i]);
  g->m_samples = new uint32_t[seriesCount]();
  g->TakeId(DDI_ID_PERF_GRAPH);
  return HandleCreate(g, "HGrPerfGraph", KEY_GRAPH);
}

void GrPerfGraphAddSample(HGrPerfGraph graph, const uint32_t* values) {
  CGrPerfGraph* g = HandleGet<CGrPerfGraph>(graph, KEY_GRAPH);
  ASSERTMSG(g, "ptr");
  // The caller must supply one value per series, in the order given at creation.
  memcpy(g->m_samples, values, g->m_seriesCount * sizeof(uint32_t));
  uint32_t device = IGrDeviceGetCurrentId();
  // With no current device the graph still keeps the values, but no record is queued.
  if (device == DDI_INVALID_ID)
    return;
  // The values travel inside the record: the graph may be gone before the
  // queue is flushed.
  uint32_t bytes = sizeof(DdiCmdGraphSample) + 4 * g->m_seriesCount;
  uint8_t* rec   = static_cast<uint8_t*>(IGrDeviceQueueAlloc(device, 2, bytes));
  // The record names the graph by id, not by pointer, so a late reader can find out that it is
  // gone. These three words fill bytes 4 to 15 and the values follow the DdiCmdGraphSample header.
  uint32_t head[3] = {DDI_CMD_GRAPH_SAMPLE, g->m_id, g->m_seriesCount};
  memcpy(rec + 4, head, sizeof(head));
  memcpy(rec + sizeof(DdiCmdGraphSample), values, 4 * g->m_seriesCount);
}

// The strings and arrays handed out still belong to the graph and are valid only while it lives.
void DdiPerfGraphGetDesc(uint32_t graphId, const wchar_t** title, uint32_t* seriesCount,
                         const wchar_t* const** seriesNames, const uint32_t** seriesColors, float* rangeMin,
                         float* rangeMax, uint32_t* toggleCount, const wchar_t* const** toggleNames,
                         uint32_t* toggleMask) {
  CGrPerfGraph* g = GraphById(graphId);
  // For an unknown id only the two counts are written, so callers must see a nonzero seriesCount
  // before using the other outputs.
  if (!g) {
    *seriesCount = 0;
    *toggleCount = 0;
    return;
  }
  *title        = g->m_title;
  *seriesCount  = g->m_seriesCount;
  *seriesNames  = g->m_seriesNames;
  *seriesColors = g->m_seriesColors;
  *rangeMin     = g->m_range[0];
  *rangeMax     = g->m_range[1];
  *toggleCount  = g->m_toggleCount;
  *toggleNames  = g->m_toggleNames;
  *toggleMask   = g->m_toggleMask;
}

// Replaces the whole mask; an unknown id is ignored.
void DdiPerfGraphSetToggles(uint32_t graphId, uint32_t mask) {
  if (CGrPerfGraph* g = GraphById(graphId))
    g->m_toggleMask = mask;
}
