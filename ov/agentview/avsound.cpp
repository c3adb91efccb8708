// Agent sounds: the footstep table, the armour, hit, crowd and default
// sound files, the group-0 material sounds, and the hit-rate window that
// lets a crowd cheer in a busy fight.
#include "ov/agentview/avsound.h"

#include <cmath>
#include <unordered_map>

#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "ov/agentview/avint.h"
#include "ov/agentview/avtrigger.h"

namespace {

// Turns agent events into 3-D sounds. Each request settles on a sound name, either one of the
// model's own files or one made from a fixed file id, and reaches the sound system through Play.
// The handle that comes back is returned to the caller, closed at once, or given script variables
// and then started and closed. AvSoundInit has to run before hits are played, because it fills the
// table they are looked up in. The hit window, the scratch file list and the random state are
// shared module state without locks.
constexpr uint32_t FLAGS_ORDINARY  = 0x41;
// Goes with the sounds that end in StartAndClose, which set script variables before starting;
// FLAGS_ORDINARY sounds are just played and their handle closed.
constexpr uint32_t FLAGS_HIT       = 0x1;
constexpr uint32_t FLAG_IMPORTANT  = 0x2000;
constexpr uint32_t FILE_WHOOSH     = 301114;
constexpr uint32_t FILE_STRIKE     = 276806;
constexpr uint32_t FILE_INTERRUPT  = 230194;
constexpr uint32_t VAR_WHOOSH_MS   = 0xF604410C;
constexpr uint32_t VAR_STRIKE_CLASS = 0x590BA63D;
constexpr uint32_t VAR_STRIKE_EXTRA = 0x590BC47E;
constexpr uint32_t VAR_STRIKE_ARMOUR = 0x590BC668;
constexpr uint32_t VAR_HIT_HEAVY   = 0xD2064289;
constexpr uint32_t VAR_HIT_KILLING = 0xD204D98E;
constexpr uint32_t FALLBACK_MATERIAL_SOUND = 0x371374D6;

// Indexed by AvSoundPlayModelSound; AvSoundPain passes its size 2..4 straight in as the index, and
// AvSoundWeapon uses 5, so the order matters.
constexpr uint32_t kModelSounds[6] = {0x300F0AA8, 0xC0933155, 0x9D240AA8, 0x4FA575C2, 0x7F99CF5D, 0x3282286F};

// Armour files by the first flag present, for kinds 1 and 0.
struct ArmourRow {
  uint32_t flag, kind1, kind0;
};
// Row order is precedence: AvSoundArmour stops at the first match, so flags 0x22 with kind 1 give
// 230128, not 230029.
constexpr ArmourRow kArmour[4] = {
    {0x20, 230128, 230139}, {0x2, 230029, 230040}, {0x200, 230095, 230106}, {0x40, 230062, 230073}};

// Hit files by group 1..7 and target bit index 0..9.
constexpr uint32_t kHitFiles[7][10] = {
    {79815, 87269, 79822, 79828, 175198, 89729, 79839, 79840, 175204, 79839},
    {78310, 111855, 78332, 78343, 175210, 111855, 78354, 78522, 175214, 78354},
    {78959, 78970, 78981, 78986, 175220, 111856, 79008, 79019, 175221, 79008},
    {175238, 175249, 175260, 175271, 175272, 175283, 175294, 175300, 175311, 175294},
    {205556, 205567, 205578, 205589, 205590, 205601, 205612, 205623, 205634, 205612},
    {205645, 205656, 205667, 205678, 205679, 205690, 205701, 205712, 205723, 205701},
    {80405, 79041, 79050, 79504, 175316, 111857, 79085, 79096, 175320, 79085},
};
// Crowd files by group 0..7 (0: none).
constexpr uint32_t kCrowd[8] = {0, 0, 78952, 78953, 175227, 205545, 0, 35027};
// Default files of groups 8..14.
constexpr uint32_t kDefault[7] = {111858, 107746, 111859, 107738, 111861, 107742, 111860};
// Group 0: the two material sound ids of each target bit.
constexpr uint32_t kMaterial[10][2] = {
    {0x301369CE, 0x314AC299}, {0x34BCBF43, 0x33D97C67}, {0x3002959E, 0x314AC299}, {0x32F8E42D, 0x4C0EC2AB},
    {0x3732DB6D, 0x32F8E42D}, {0x33D97C67, 0x34BCBF43}, {0x4C0EC2AB, 0x32F8E42D}, {0x314AC299, 0x301369CE},
    {0x300F55E9, 0x314AC299}, {0x4C0EC2AB, 0x32F8E42D}};

// Four slots of 1.5 s make a 6 s window.
constexpr float    WINDOW_SLOT  = 1.5f;
constexpr uint32_t WINDOW_SLOTS = 4;

// A ring of slots: head is the oldest slot and start is the time at which that slot begins. total
// must stay equal to the sum of counts.
struct HitWindow {
  float    start = 0;
  uint32_t head  = 0;
  uint32_t total = 0;
  uint32_t counts[WINDOW_SLOTS]{};
};

// Bits go up to 0x200 and so fit below the group: group 3 with bit 4 has key 0x30004.
std::unordered_map<uint32_t, uint32_t> s_hitTable;  // (group << 16 | bit) -> file
HitWindow                              s_window;
// Scratch list for AvSoundPickModelSound, left empty between calls.
CArray<const wchar_t*>                 s_files;
uint32_t                               s_seed = 0x2545F491u;
uint32_t (*s_random)()                 = nullptr;

uint32_t Random() {
  if (s_random)
    return s_random();
  // The product wraps modulo 2^32 by design. The low bits of such a generator repeat quickly, so
  // they are shifted out before callers take a small modulus.
  s_seed = s_seed * 1664525u + 1013904223u;
  return s_seed >> 8;
}

// The footstep sound id of tile row 1..12, foot type 1..10 and foot 0..1:
// one id per row, type and foot; row 12 sounds as row 2.
uint32_t FootstepId(uint32_t row, uint32_t type, uint32_t foot) {
  if (row == 12)
    row = 2;
  // Row 5, type 3, foot 1 gives 0x46540505. Type must be at least 1, or the subtraction wraps;
  // type 10 reaches only 19, so the fields do not overlap.
  return 0x46540000u | (row << 8) | ((type - 1) << 1) | foot;
}

uint32_t Flags(uint32_t base, bool important) { return base | (important ? FLAG_IMPORTANT : 0); }

HSound Play(const wchar_t* name, uint32_t flags, const GrPoint3& position, float value) {
  float p[3] = {position.x, position.y, position.z};
  return SndPlay3d(name, flags, p, value);
}

HSound PlayId(uint32_t fileId, uint32_t flags, const GrPoint3& position, float value) {
  wchar_t name[3];
  FileIdToName(fileId, name);
  return Play(name, flags, position, value);
}

// Accepts null, so a play call can be wrapped directly even when it yields no sound.
void Close(HSound sound) {
  if (sound)
    HandleClose(sound);
}

// Starts a prepared sound and lets it go.
void StartAndClose(HSound sound) {
  if (!sound)
    return;
  SndStart(sound);
  HandleClose(sound);
}

// Expects a single set bit: 8 gives 3. Zero gives 0, the same as bit 1.
uint32_t BitIndex(uint32_t bit) {
  uint32_t i = 0;
  while (bit > 1) {
    bit >>= 1;
    ++i;
  }
  return i;
}

// Counts the hit in the window; true when a crowd may cheer.
void CountHit() {
  float now = (float)AvTriggerClock();
  float age = now - s_window.start;
  // A clock that went back (its reset) restarts the window, as a long pause does.
  if (!(age >= 0) || age >= WINDOW_SLOT * 8) {
    // Restarting from 12 s on also bounds the loop below: k is at most 7, so at most four slots
    // are dropped, which is the whole ring.
    s_window       = HitWindow{};
    s_window.start = now;
    age            = 0;
  }
  // Slot number counted from head. An age of 7 s gives 4, one past the ring, so one old slot is
  // dropped and the hit lands in the newest.
  uint32_t k = (uint32_t)std::floor(age / WINDOW_SLOT);
  if (k >= WINDOW_SLOTS) {
    for (uint32_t i = 0; i < k - (WINDOW_SLOTS - 1); ++i) {
      // Taken off the total before the slot is zeroed; the other order would leave the old hits in
      // the total for good.
      s_window.total -= s_window.counts[s_window.head];
      s_window.counts[s_window.head] = 0;
      s_window.start += WINDOW_SLOT;
      s_window.head = (s_window.head + 1) % WINDOW_SLOTS;
    }
    k = WINDOW_SLOTS - 1;
  }
  ++s_window.counts[(s_window.head + k) % WINDOW_SLOTS];
  ++s_window.total;
}

// Without a view the position stays as the caller set it and the model is null.
HModel ViewModel(uint32_t agent, GrPoint3* position) {
  AvAgentView* view = ManagerFindAgent(agent);
  if (!view)
    return nullptr;
  *position = view->Position();
  return view->Model();
}

}  // namespace

void AvSoundInit() {
  s_hitTable.clear();
  // Row g holds group g + 1; group 0 has no row because its sounds come from the model.
  for (uint32_t g = 0; g < 7; ++g)
    for (uint32_t b = 0; b < 10; ++b)
      s_hitTable[(g + 1) << 16 | (1u << b)] = kHitFiles[g][b];
  s_window = HitWindow{};
}

void AvSoundShutdown() {
  s_hitTable.clear();
  s_files.Clear();
}

void AvSoundSetRandom(uint32_t (*random)()) { s_random = random; }

const wchar_t* AvSoundPickModelSound(HModel model, uint32_t soundId) {
  if (!model)
    return nullptr;
  s_files.SetCount(0);
  ModelGetFiles(model, soundId, &s_files);
  const wchar_t* name = nullptr;
  // A single file is taken without drawing a random number.
  if (s_files.Count() == 1)
    name = s_files[0];
  else if (s_files.Count() > 1)
    name = s_files[Random() % s_files.Count()];
  // Drops the pointers to the model's names so that none outlive the model here; name keeps its
  // own copy of the chosen pointer.
  s_files.SetCount(0);
  return name;
}

HSound AvSoundPlayModelSound(HModel model, uint32_t index, const GrPoint3& position, bool important) {
  if (!model || index >= 6)
    return nullptr;
  const wchar_t* name = AvSoundPickModelSound(model, kModelSounds[index]);
  return name ? Play(name, Flags(FLAGS_ORDINARY, important), position, 0) : nullptr;
}

HSound AvSoundPlayFile(uint32_t fileId, const GrPoint3& position, bool important) {
  return PlayId(fileId, Flags(FLAGS_ORDINARY, important), position, 0);
}

void AvSoundPlayEffect(uint32_t effect, const GrPoint3& position, bool important) {
  if (effect != 0) {
    LogMsg(2, "Agent sounds: effect %u is not a sound effect", effect);
    return;
  }
  Close(AvSoundPlayFile(FILE_INTERRUPT, position, important));
}

void AvSoundFootstep(HModel model, uint32_t foot, uint32_t footType, uint32_t tileRow, const GrPoint3& position,
                     bool important) {
  // Must come before the range check, which does not test for type 0, and before FootstepId, which
  // subtracts 1.
  if (footType == 0)
    footType = 2;
  if (tileRow < 1 || tileRow > 12 || footType > 10 || foot > 1) {
    LogMsg(2, "Agent sounds: no footstep for row %u, foot type %u, foot %u", tileRow, footType, foot);
    return;
  }
  const wchar_t* name = AvSoundPickModelSound(model, FootstepId(tileRow, footType, foot));
  if (name)
    Close(Play(name, Flags(FLAGS_ORDINARY, important), position, 0));
}

void AvSoundArmour(uint32_t kind, uint32_t equipmentFlags, const GrPoint3& position, bool important) {
  int32_t detail = (int32_t)SndGetQuality();
  if (detail <= 0 || (!important && detail < 2) || kind > 1)
    return;
  for (const ArmourRow& row : kArmour)
    if (equipmentFlags & row.flag) {
      Close(AvSoundPlayFile(kind ? row.kind1 : row.kind0, position, important));
      return;
    }
}

void AvSoundWhoosh(float flightTime, const GrPoint3& from, const GrPoint3& to, bool important) {
  // One NaN or infinite coordinate makes the whole sum non-finite, so a single test covers all
  // six.
  if (!std::isfinite(flightTime) || !std::isfinite(from.x + from.y + from.z + to.x + to.y + to.z))
    return;
  GrPoint3 at{from.x + 0.9f * (to.x - from.x), from.y + 0.9f * (to.y - from.y), from.z + 0.9f * (to.z - from.z)};
  HSound   s = PlayId(FILE_WHOOSH, Flags(FLAGS_HIT, important), at, 0);
  if (!s)
    return;
  // A flight of 1 s gives 780; one of 0.25 s would give 30 and is raised to 100.
  float ms = std::fmax(100.0f, (flightTime - 0.22f) * 1000.0f);
  // Converting a float beyond the uint32_t range is undefined, so very long flights are capped
  // first.
  SndSetScriptVar(s, VAR_WHOOSH_MS, ms >= 4.0e9f ? 0xFFFFFFFFu : (uint32_t)ms);
  StartAndClose(s);
}

void AvSoundHitModel(HModel model, uint32_t group, uint32_t targets, const GrPoint3& position, float value,
                     bool heavy, bool killing, bool important) {
  // Counted before the target bits are checked, so a hit that plays nothing itself still adds to
  // the window and can bring a cheer.
  CountHit();
  // The total already includes this hit, so the 16th is the first that can cheer. The group test
  // guards the array index, and the random number is drawn last, only when a crowd is possible.
  if (s_window.total > 15 && group < 8 && kCrowd[group] && Random() % 6 == 0)
    Close(PlayId(kCrowd[group], FLAGS_ORDINARY, position, value));
  // The bits come from the server's armour data: none plays nothing.
  targets &= 0x3FF;
  // Also keeps count above zero for the modulo below.
  if (!targets) {
    LogMsg(2, "Agent sounds: a hit of group %u on no armour bits", group);
    return;
  }
  uint32_t count = 0;
  for (uint32_t b = targets; b; b &= b - 1)
    ++count;
  // Picks the set bit by rank: targets 0x49 has three bits, and a random 2 skips 1 and 8 and takes
  // 64. The loop needs no end test because pick is below count.
  uint32_t pick = Random() % count, bit = 0;
  for (uint32_t b = targets;; b &= b - 1)
    if (pick-- == 0) {
      // Isolates the lowest set bit: 0x48 gives 8.
      bit = b & (~b + 1);
      break;
    }
  uint32_t       index = BitIndex(bit);
  const wchar_t* name  = nullptr;
  uint32_t       file  = 0;
  if (group == 0) {
    // Tries both material ids of the bit, then the common fallback id, and last group 3's file
    // from the table, so a null model still gets a sound.
    name = AvSoundPickModelSound(model, kMaterial[index][0]);
    if (!name)
      name = AvSoundPickModelSound(model, kMaterial[index][1]);
    if (!name)
      name = AvSoundPickModelSound(model, FALLBACK_MATERIAL_SOUND);
    if (!name) {
      auto it = s_hitTable.find(3u << 16 | bit);
      file    = it == s_hitTable.end() ? 0 : it->second;
    }
  } else {
    // A larger group would lose its high bits in the shift: 0x10003 would pass for group 3.
    auto it = group < 0x10000 ? s_hitTable.find(group << 16 | bit) : s_hitTable.end();
    if (it != s_hitTable.end())
      file = it->second;
    else if (group >= 8 && group <= 14)
      file = kDefault[group - 8];
  }
  HSound s = nullptr;
  if (name)
    s = Play(name, Flags(FLAGS_HIT, important), position, value);
  else if (file)
    s = PlayId(file, Flags(FLAGS_HIT, important), position, value);
  if (!s)
    return;
  // Variables are set before StartAndClose, since the handle is gone afterwards.
  if (heavy)
    SndSetScriptVar(s, VAR_HIT_HEAVY, 1);
  if (killing)
    SndSetScriptVar(s, VAR_HIT_KILLING, 1);
  StartAndClose(s);
}

void AvSoundStrike(uint32_t weaponClass, uint32_t equipmentFlags, uint32_t extra, const GrPoint3& position,
                   bool important) {
  HSound s = PlayId(FILE_STRIKE, Flags(FLAGS_HIT, important), position, 0);
  if (!s)
    return;
  SndSetScriptVar(s, VAR_STRIKE_CLASS, weaponClass);
  SndSetScriptVar(s, VAR_STRIKE_EXTRA, extra);
  // Number of the highest set flag: 0x44 gives 6. Zero is handled apart because __builtin_clz is
  // undefined for it.
  SndSetScriptVar(s, VAR_STRIKE_ARMOUR, equipmentFlags ? 31 - (uint32_t)__builtin_clz(equipmentFlags) : 0);
  StartAndClose(s);
}

// ---- the character views' forms ----
void AvSoundWeapon(uint32_t agent, uint32_t) {
  GrPoint3 position{};
  HModel   model = ViewModel(agent, &position);
  // An agent without a view gives a null model, which plays nothing.
  Close(AvSoundPlayModelSound(model, 5, position, agent == ManagerGetFocusAgent()));
}

void AvSoundInterrupt(const GrPoint3& position) { AvSoundPlayEffect(0, position, false); }

void AvSoundPain(uint32_t agent, uint32_t size, bool focus) {
  GrPoint3 position{};
  HModel   model = ViewModel(agent, &position);
  if (size < 2 || size > 4) {
    LogMsg(2, "Agent sounds: no pain sound of size %u", size);
    return;
  }
  Close(AvSoundPlayModelSound(model, size, position, focus));
}

void AvSoundHit(uint32_t attacker, uint32_t soundClass, uint32_t material, const GrPoint3& position, float distanceHint,
                bool heavy, bool killing, bool focus) {
  GrPoint3 at{};
  // Only the model is used; the sound plays at the position passed in, not at the attacker.
  // Without a view, table and default files still play.
  HModel   model = ViewModel(attacker, &at);
  AvSoundHitModel(model, soundClass, material, position, distanceHint, heavy, killing, focus);
}

void AvSoundReaction(uint32_t, uint32_t soundClass, uint32_t material, uint32_t kind, const GrPoint3& position,
                     bool focus) {
  // The material bits go in as equipment flags and the kind as the extra variable; the attacker is
  // not used.
  AvSoundStrike(soundClass, material, kind, position, focus);
}

// Results are 3, which has a row in the hit table, or 8..14, which use the default files; 7 and 13
// share group 10.
uint32_t AvSoundClassOf(uint32_t value) {
  switch (value) {
    case 3: return 9;
    case 4: return 12;
    case 5: return 13;
    case 6: return 8;
    case 7: return 10;
    case 8: return 14;
    case 11: return 11;
    case 13: return 10;
    default: return 3;
  }
}
