// Agent sounds over the sound system's recording double and the model
// double: footsteps, armour rattles by detail, the whoosh, hits by group and
// bit with their fall-backs, the crowd of a busy fight, and the refused
// input. Expected lengths and window totals from testdata/gen_aveffects.py.
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/sound/testing/snddouble.h"
#include "ov/agentview/avsound.h"
#include "ov/agentview/avtrigger.h"
#include "ov/agentview/testing/avtestview.h"

using namespace avdouble;

namespace {

uint32_t s_next = 0;
uint32_t Scripted() { return s_next; }

std::wstring Name(uint32_t id) {
  wchar_t name[3];
  FileIdToName(id, name);
  return name;
}

struct AvSoundTest : AvFixture {
  std::vector<HModel> models;
  void SetUp() override {
    AvFixture::SetUp();
    AvTriggerClockReset();
    AvSoundInit();
    SndDouble::Reset();
    SndDouble::Quality() = 2;
    s_next = 0;
    AvSoundSetRandom(Scripted);
  }
  void TearDown() override {
    AvSoundSetRandom(nullptr);
    for (HModel m : models)
      HandleClose(m);
    SndDouble::Quality() = 2;
    AvFixture::TearDown();
  }
  HModel Make(std::map<uint32_t, std::vector<std::wstring>> sounds = {}) {
    NextModel().sounds = std::move(sounds);
    HModel m           = ModelCreate(L"sounding", {0, 0, 0}, 2, nullptr);
    NextModel().sounds.clear();
    models.push_back(m);
    return m;
  }
  // The files played in 3-D, in order.
  static std::vector<std::wstring> Played() {
    std::vector<std::wstring> out;
    for (auto& c : SndDouble::Calls())
      if (c.what == "play3d")
        out.push_back(c.name);
    return out;
  }
  static const SndDouble::Call* Find(const char* what, uint32_t key = 0) {
    for (auto& c : SndDouble::Calls())
      if (c.what == what && (!key || c.flags == key))
        return &c;
    return nullptr;
  }
};

// Foot type 0 sounds as foot type 2; every row, type and foot has a sound
// of its own except row 12, which sounds as row 2. Row 0 and rows, types or
// feet past the table play nothing.
TEST_F(AvSoundTest, Footsteps) {
  // A model that answers every id of the footstep table's range with a file
  // named by the id, so that the ids asked for can be compared.
  std::map<uint32_t, std::vector<std::wstring>> all;
  for (uint32_t id = 0x46540000; id < 0x46541000; ++id)
    all[id] = {std::to_wstring(id)};
  HModel m = Make(std::move(all));
  std::map<std::tuple<uint32_t, uint32_t, uint32_t>, std::wstring> byStep;
  for (uint32_t row = 1; row <= 12; ++row)
    for (uint32_t type = 1; type <= 10; ++type)
      for (uint32_t foot = 0; foot <= 1; ++foot) {
        SndDouble::Reset();
        AvSoundFootstep(m, foot, type, row, {1, 2, 3}, row == 5);
        ASSERT_EQ(Played().size(), 1u) << row << " " << type;
        const SndDouble::Call* c = Find("play3d");
        EXPECT_EQ(c->flags, row == 5 ? 0x2041u : 0x41u);
        EXPECT_EQ(c->position[2], 3.0f);
        byStep[{row, type, foot}] = c->name;
      }
  std::map<std::wstring, int> distinct;
  for (auto& [k, name] : byStep)
    if (std::get<0>(k) != 12)
      ++distinct[name];
  EXPECT_EQ(distinct.size(), 220u);
  for (uint32_t type = 1; type <= 10; ++type)
    for (uint32_t foot = 0; foot <= 1; ++foot)
      EXPECT_EQ((byStep[{12, type, foot}]), (byStep[{2, type, foot}]));
  // Foot type 0 as 2.
  for (uint32_t row : {1u, 7u}) {
    SndDouble::Reset();
    AvSoundFootstep(m, 1, 0, row, {0, 0, 0}, false);
    ASSERT_EQ(Played().size(), 1u);
    EXPECT_EQ(Played()[0], (byStep[{row, 2, 1}]));
  }
  // Refused: row 0 and 13, type 11, foot 2; a model without the sound.
  struct Step {
    uint32_t row, type, foot;
  };
  SndDouble::Reset();
  for (Step s : {Step{0, 1, 0}, Step{13, 1, 0}, Step{1, 11, 0}, Step{1, 1, 2}})
    AvSoundFootstep(m, s.foot, s.type, s.row, {0, 0, 0}, true);
  AvSoundFootstep(Make(), 1, 3, 3, {0, 0, 0}, true);
  AvSoundFootstep(nullptr, 0, 1, 1, {0, 0, 0}, true);
  EXPECT_TRUE(Played().empty());
}

// An armour rattle needs detail 2 for an unimportant agent, 1 for an
// important one; the first flag of 0x20, 0x2, 0x200, 0x40 picks the file.
TEST_F(AvSoundTest, Armour) {
  struct Case {
    uint32_t detail;
    bool     important;
    bool     plays;
  } cases[] = {{0, true, false}, {1, false, false}, {1, true, true}, {2, false, true}, {3, false, true}};
  for (const Case& c : cases) {
    SndDouble::Reset();
    SndDouble::Quality() = c.detail;
    AvSoundArmour(1, 0x20, {0, 0, 0}, c.important);
    EXPECT_EQ(Played().size(), c.plays ? 1u : 0u) << c.detail << " " << c.important;
  }
  SndDouble::Quality() = 2;
  struct File {
    uint32_t kind, flags, file;
  } files[] = {{1, 0x20 | 0x2, 230128}, {0, 0x20, 230139}, {1, 0x2 | 0x40, 230029}, {0, 0x200 | 0x40, 230106},
               {1, 0x40, 230062},       {0, 0x40 | 0x1, 230073}};
  for (const File& f : files) {
    SndDouble::Reset();
    AvSoundArmour(f.kind, f.flags, {0, 0, 0}, false);
    ASSERT_EQ(Played().size(), 1u);
    EXPECT_EQ(Played()[0], Name(f.file)) << f.flags;
    EXPECT_EQ(Find("play3d")->flags, 0x41u);
  }
  SndDouble::Reset();
  AvSoundArmour(2, 0x20, {0, 0, 0}, true);
  AvSoundArmour(0, 0x1, {0, 0, 0}, true);
  EXPECT_TRUE(Played().empty());
}

// The whoosh plays 0.9 of the way with its length in milliseconds (100 at
// least), then starts and is let go.
TEST_F(AvSoundTest, Whoosh) {
  struct Case {
    float    flight;
    uint32_t ms;  // gen_aveffects.py
  } cases[] = {{0.25f, 100}, {1.0f, 780}};
  for (const Case& c : cases) {
    SndDouble::Reset();
    AvSoundWhoosh(c.flight, {0, 0, 0}, {100, 200, -50}, true);
    const SndDouble::Call* p = Find("play3d");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name, Name(301114));
    EXPECT_EQ(p->flags, 0x2001u);
    EXPECT_FLOAT_EQ(p->position[0], 90.0f);
    EXPECT_FLOAT_EQ(p->position[1], 180.0f);
    EXPECT_FLOAT_EQ(p->position[2], -45.0f);
    const SndDouble::Call* v = Find("var", 0xF604410C);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->value, c.ms);
    EXPECT_TRUE(Find("start"));
    EXPECT_TRUE(Find("close"));
  }
  EXPECT_EQ(SndDouble::Live(), 0u);
}

// Hits: the table's file of (group, bit), bit 512 as bit 64, group 2's bit
// 32 as bit 2; other groups their default; group 0 the model's material
// sounds, then the fall-back id, then group 3's file. Heavy and killing
// set their variables.
TEST_F(AvSoundTest, Hits) {
  struct Case {
    uint32_t group, bit, file;
  } cases[] = {{1, 1, 79815},    {1, 512, 79839},   {2, 32, 111855},  {2, 2, 111855}, {4, 16, 175272},
               {7, 256, 175320}, {6, 512, 205701},  {8, 4, 111858},   {14, 1, 111860}, {11, 2, 107738},
               {0, 4, 78981},    {0, 512, 79008}};
  HModel bare = Make();
  for (const Case& c : cases) {
    SndDouble::Reset();
    AvSoundHitModel(bare, c.group, c.bit, {5, 6, 7}, 2000, false, false, false);
    ASSERT_EQ(Played().size(), 1u) << c.group << " " << c.bit;
    EXPECT_EQ(Played()[0], Name(c.file)) << c.group << " " << c.bit;
    EXPECT_EQ(Find("play3d")->flags, 0x1u);
    EXPECT_EQ(Find("play3d")->distance, 2000.0f);
  }
  // Groups with neither a row nor a default: nothing.
  for (uint32_t group : {15u, 0x10003u}) {
    SndDouble::Reset();
    AvSoundHitModel(bare, group, 1, {0, 0, 0}, 0, false, false, false);
    EXPECT_TRUE(Played().empty()) << group;
  }
  // Group 0 on bit 8: the first material id, then the second, then the
  // fall-back.
  struct Material {
    std::map<uint32_t, std::vector<std::wstring>> sounds;
    const wchar_t*                                 file;
  } materials[] = {{{{0x32F8E42D, {L"first"}}, {0x4C0EC2AB, {L"second"}}}, L"first"},
                   {{{0x4C0EC2AB, {L"second"}}, {0x371374D6, {L"fallback"}}}, L"second"},
                   {{{0x371374D6, {L"fallback"}}}, L"fallback"}};
  for (const Material& m : materials) {
    SndDouble::Reset();
    HModel model = Make(m.sounds);
    AvSoundHitModel(model, 0, 8, {0, 0, 0}, 0, true, true, true);
    ASSERT_EQ(Played().size(), 1u);
    EXPECT_EQ(Played()[0], m.file);
    EXPECT_EQ(Find("play3d")->flags, 0x2001u);
    ASSERT_TRUE(Find("var", 0xD2064289));
    ASSERT_TRUE(Find("var", 0xD204D98E));
    EXPECT_TRUE(Find("start"));
  }
  // One of several bits, by the random number.
  s_next = 2;
  SndDouble::Reset();
  AvSoundHitModel(bare, 3, 1 | 8 | 64, {0, 0, 0}, 0, false, false, false);
  ASSERT_EQ(Played().size(), 1u);
  EXPECT_EQ(Played()[0], Name(79008));
  EXPECT_EQ(SndDouble::Live(), 0u);
}

// A hit without target bits (server armour data) plays nothing instead of
// stopping the program.
TEST_F(AvSoundTest, HitWithoutTargetsPlaysNothing) {
  HModel bare = Make();
  for (uint32_t group : {0u, 3u, 9u}) {
    AvSoundHitModel(bare, group, 0, {0, 0, 0}, 0, true, true, false);
    AvSoundHitModel(bare, group, 0x400, {0, 0, 0}, 0, true, true, false);
  }
  EXPECT_TRUE(Played().empty());
}

// The 16th hit within 6 s may add the crowd (one time in six); 12 hits a
// window never do. Totals from gen_aveffects.py.
TEST_F(AvSoundTest, CrowdInABusyFight) {
  HModel bare = Make();
  auto   crowd = [] {
    size_t n = 0;
    for (auto& w : Played())
      n += w == Name(78952);
    return n;
  };
  AvTriggerUpdate(0.1f);
  for (int i = 1; i <= 16; ++i) {
    SndDouble::Reset();
    AvSoundHitModel(bare, 2, 1, {0, 0, 0}, 0, false, false, false);
    EXPECT_EQ(crowd(), i == 16 ? 1u : 0u) << i;
    AvTriggerUpdate(0.35f);
  }
  // The random number decides: not 0 modulo 6, no crowd.
  s_next = 5;
  SndDouble::Reset();
  AvSoundHitModel(bare, 2, 1, {0, 0, 0}, 0, false, false, false);
  EXPECT_EQ(crowd(), 0u);
  s_next = 0;
  // A group without a crowd sound (1) cheers never.
  SndDouble::Reset();
  AvSoundHitModel(bare, 1, 1, {0, 0, 0}, 0, false, false, false);
  EXPECT_EQ(Played().size(), 1u);
  // Slow fighting: at most 12 in a window.
  AvTriggerClockReset();
  AvSoundInit();
  SndDouble::Reset();
  for (int i = 0; i < 40; ++i) {
    AvTriggerUpdate(0.5f);
    AvSoundHitModel(bare, 2, 1, {0, 0, 0}, 0, false, false, false);
  }
  EXPECT_EQ(crowd(), 0u);
}

// The trigger clock set back behind the window's start restarts the window
// (no slot before its head is counted).
TEST_F(AvSoundTest, ClockResetRestartsTheWindow) {
  HModel bare = Make();
  AvTriggerUpdate(0.1f);
  for (int i = 0; i < 30; ++i) {
    AvSoundHitModel(bare, 2, 1, {0, 0, 0}, 0, false, false, false);
    AvTriggerUpdate(0.35f);
  }
  AvTriggerClockReset();
  AvTriggerUpdate(0.05f);
  SndDouble::Reset();
  AvSoundHitModel(bare, 2, 1, {0, 0, 0}, 0, false, false, false);
  EXPECT_EQ(Played().size(), 1u);  // the total is 1 again: no crowd
}

// The character views' forms: the interrupt's fixed file, pain and swing
// sounds of the view's model, the reaction's strike with its variables, and
// the weapon groups.
TEST_F(AvSoundTest, CharacterForms) {
  AvSoundInterrupt({1, 1, 1});
  ASSERT_EQ(Played().size(), 1u);
  EXPECT_EQ(Played()[0], Name(230194));
  SndDouble::Reset();
  AvSoundPlayEffect(1, {0, 0, 0}, false);
  EXPECT_TRUE(Played().empty());
  SndDouble::Reset();
  AvSoundReaction(3, 9, 0x40 | 0x4, 2, {0, 0, 0}, true);
  ASSERT_EQ(Played().size(), 1u);
  EXPECT_EQ(Played()[0], Name(276806));
  EXPECT_EQ(Find("var", 0x590BA63D)->value, 9u);
  EXPECT_EQ(Find("var", 0x590BC47E)->value, 2u);
  EXPECT_EQ(Find("var", 0x590BC668)->value, 6u);
  NextModel().sounds = {{0x9D240AA8, {L"pain2"}}, {0x7F99CF5D, {L"pain4"}}, {0x3282286F, {L"swing"}}};
  Add(40, 10, 20);
  NextModel().sounds.clear();
  SndDouble::Reset();
  AvSoundPain(40, 2, false);
  AvSoundPain(40, 4, true);
  AvSoundPain(40, 5, true);
  AvSoundPain(41, 2, true);
  AvSoundWeapon(40, 0);
  EXPECT_EQ(Played(), (std::vector<std::wstring>{L"pain2", L"pain4", L"swing"}));
  EXPECT_EQ(SndDouble::Calls()[0].position[0], 10.0f);
  struct Group {
    uint32_t type, group;
  } groups[] = {{3, 9}, {4, 12}, {5, 13}, {6, 8}, {7, 10}, {8, 14}, {11, 11}, {13, 10}, {0, 3}, {12, 3}, {99, 3}};
  for (const Group& g : groups)
    EXPECT_EQ(AvSoundClassOf(g.type), g.group) << g.type;
}

}  // namespace
