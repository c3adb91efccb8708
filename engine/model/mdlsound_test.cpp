// Model sounds and particles: sound keys at loop seams against the rules
// worked out in testdata/gen_mdlsound.py (through the recording sound
// double), sound modes, variables, following and ended sounds, a path index
// past the table; clouds every 500 ticks, cloth modes by level of detail,
// particle life with and without hiding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/testing/logcapture.h"
#include "engine/gr/grcloth.h"
#include "engine/gr/grcloud.h"
#include "engine/gr/grlightning.h"
#include "engine/gr/grstreak.h"
#include "engine/gr/grtest.h"
#include "engine/model/mdlpose.h"
#include "engine/model/mdlsound.h"
#include "engine/model/mdltex.h"
#include "engine/sound/testing/snddouble.h"

namespace {

#include "mdlsound.inc"

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
std::wstring SoundPath() { return Wide(std::string(OV_MODEL_SOUND_DIR) + "/sound.mdl"); }
std::wstring SinkPath() { return Wide(std::string(OV_MODELGEN_DIR) + "/models/sink.mdl"); }

std::vector<SndDouble::Call> CallsOf(const std::string& what) {
  std::vector<SndDouble::Call> out;
  for (const SndDouble::Call& c : SndDouble::Calls())
    if (c.what == what)
      out.push_back(c);
  return out;
}

bool EndsWith(const std::wstring& s, const std::wstring& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class ModelSounds : public GrFixture {
 protected:
  std::vector<HModel> models;
  CArray<HGrModel>    queue;
  void SetUp() override {
    GrFixture::SetUp();
    Create();
    SndDouble::Reset();
    ModelSetKeepRecords(0);
    MdlSetClock(1000);
    ModelPushViewCopy();
    ModelSetView(GrPoint3{0, 0, 0}, GrPoint3{0, 1, 0});
  }
  void TearDown() override {
    for (size_t i = models.size(); i-- > 0;)
      HandleClose(models[i]);
    ModelPopView();
    ModelShutdown();
    SndDouble::Reset();
    GrFixture::TearDown();
  }
  HModel Make(const std::wstring& name, uint32_t flags = 0) {
    HModel m = ModelCreate(name.c_str(), GrPoint3{0, 0, 0}, flags, nullptr);
    models.push_back(m);
    return m;
  }
  // A model of sound.mdl placed as the generator's, playing the sequence
  // from its start.
  HModel MakeSound(uint32_t sequence, uint32_t flags = 0) {
    HModel m = Make(SoundPath(), flags);
    EXPECT_TRUE(ModelIsValid(m));
    ModelSetPosition(m, GrPoint3{kSoundPosition[0], kSoundPosition[1], kSoundPosition[2]},
                     GrPoint3{kSoundForward[0], kSoundForward[1], kSoundForward[2]},
                     GrPoint3{kSoundUp[0], kSoundUp[1], kSoundUp[2]});
    CModel* c = ModelGet(m);
    c->sequenceSlots[0] = {0, c->m_skel->sequences[sequence].start, sequence};
    return m;
  }
  void Frame(HModel m, int32_t ticks) {
    queue.Clear();
    ModelAnimate(m, (float)ticks / MDL_TICKS_PER_SECOND, &queue, 0);
  }
};

// Each frame starts exactly the sounds the rules give: a key at a seam once
// per pass (twice in a frame spanning two passes), none at the end, the key
// whose path index is past the table skipped (logged once), at the offset
// taken to the world with the key's volume and the file joined to the
// model's folder.
TEST_F(ModelSounds, KeysAtLoopSeamsFireOncePerPass) {
  LogCapture log;
  for (const SoundScript& s : kSoundScripts) {
    HModel   m    = MakeSound(s.sequence);
    unsigned next = 0;
    for (uint32_t f = 0; f < s.frameCount; ++f) {
      SndDouble::Calls().clear();
      Frame(m, s.frames[f]);
      std::vector<SndDouble::Call> plays = CallsOf("play3d");
      std::vector<const SoundPlay*> want;
      for (uint32_t i = 0; i < s.playCount; ++i)
        if (s.plays[i].frame == f)
          want.push_back(&s.plays[i]);
      ASSERT_EQ(want.size(), plays.size()) << "sequence " << s.sequence << " frame " << f;
      for (size_t i = 0; i < want.size(); ++i) {
        const SoundPlay& w = *want[i];
        EXPECT_TRUE(EndsWith(plays[i].name, std::wstring(L"/") + kSoundFiles[w.file]) ||
                    EndsWith(plays[i].name, std::wstring(L"\\") + kSoundFiles[w.file]))
            << std::string(plays[i].name.begin(), plays[i].name.end());
        EXPECT_NE(std::wstring::npos, plays[i].name.find(L"modelsound"));
        EXPECT_EQ(0x801u, plays[i].flags);
        EXPECT_EQ(w.volume, plays[i].distance);
        for (int k = 0; k < 3; ++k)
          EXPECT_NEAR(w.at[k], plays[i].position[k], 1e-3f) << k;
        ++next;
      }
    }
  }
  EXPECT_EQ(1, log.Count(L"names path 5 of 2; skipped"));
}

// Creation flag 0x8 plays with 0x2801; flag 0x4 plays no key (nor ambient)
// sound.
TEST_F(ModelSounds, SoundModeFlagsAndSilentModels) {
  HModel loud = MakeSound(0, MODEL_CREATE_SOUND_MODE);
  SndDouble::Calls().clear();
  Frame(loud, 25000);
  std::vector<SndDouble::Call> plays = CallsOf("play3d");
  ASSERT_EQ(1u, plays.size());
  EXPECT_EQ(0x2801u, plays[0].flags);

  SndDouble::Calls().clear();
  HModel silent = MakeSound(0, MODEL_CREATE_NO_SOUNDS);
  for (int i = 0; i < 8; ++i)
    Frame(silent, 25000);
  EXPECT_TRUE(CallsOf("play3d").empty());
}

// A variable set twice to one value touches the playing sounds once; new
// sounds take every variable at their start; sounds follow the model and an
// ended one is closed and removed.
TEST_F(ModelSounds, VariablesFollowingAndEndedSounds) {
  HModel  m = MakeSound(0);
  CModel* c = ModelGet(m);
  ModelSetSoundVar(m, 9, -4);
  SndDouble::Calls().clear();  // the ambient sound started with the model
  Frame(m, 25000);  // the key at 0
  ASSERT_EQ(1u, c->animSounds.size());
  const unsigned ambient = (unsigned)c->ambient.size();
  std::vector<SndDouble::Call> calls = SndDouble::Calls();
  // The play, then its variable.
  size_t p = 0;
  while (p < calls.size() && calls[p].what != "play3d")
    ++p;
  ASSERT_LT(p + 1, calls.size());
  EXPECT_EQ("var", calls[p + 1].what);
  EXPECT_EQ(9u, calls[p + 1].flags);
  EXPECT_EQ((uint32_t)-4, calls[p + 1].value);
  const unsigned first = calls[p].sound;

  SndDouble::Calls().clear();
  ModelSetSoundVar(m, 5, 7);
  ModelSetSoundVar(m, 5, 7);
  EXPECT_EQ(1u + ambient, CallsOf("var").size());
  ASSERT_EQ(2u, c->soundVars.size());
  EXPECT_EQ(5u, c->soundVars[0].first);  // kept in key order

  // Following: every sound moved each update while any plays.
  SndDouble::Calls().clear();
  Frame(m, 25000);  // the key at 40000 starts a second sound
  ASSERT_EQ(2u, c->animSounds.size());
  EXPECT_EQ(1u + ambient, CallsOf("position").size());
  EXPECT_TRUE(c->flags & MDLI_SOUNDS_STARTED);
  SndDouble::End(first);
  SndDouble::Calls().clear();
  Frame(m, 100);
  std::vector<SndDouble::Call> closes = CallsOf("close");
  ASSERT_EQ(1u, closes.size());
  EXPECT_EQ(first, closes[0].sound);
  ASSERT_EQ(1u, c->animSounds.size());
  EXPECT_EQ(ambient, (unsigned)c->ambient.size());
}

// Clouds gather frames below 500 ticks and stay active meanwhile; cloth
// switches to its reduced mode at levels 2 and 4 (not with render flag
// 0x2), a rigidness outside 1..31 logged once and stepped with 1.
TEST_F(ModelSounds, CloudsEveryFiveHundredTicksAndClothByLevel) {
  LogCapture log;
  HModel     m = Make(SinkPath());
  ASSERT_TRUE(ModelIsValid(m));
  CModel* c = ModelGet(m);
  ASSERT_FALSE(c->clouds.empty());
  ASSERT_FALSE(c->cloths.empty());
  Frame(m, 300);
  EXPECT_EQ(300, c->cloudTicks);
  EXPECT_TRUE(c->flags & 0x10000000);
  Frame(m, 300);
  EXPECT_EQ(0, c->cloudTicks);
  Frame(m, 300);
  EXPECT_EQ(300, c->cloudTicks);

  CIGrCloth* cloth = IGrClothGet(c->cloths[0]);
  EXPECT_EQ(0u, cloth->m_lodLevel);
  EXPECT_FALSE(c->detailFlags & 0x8);
  // Render flag 0x2 keeps the level and the cloth mode.
  c->detailFlags = (c->detailFlags & ~0x7u) | 2;
  queue.Clear();
  ModelAnimate(m, 0.001f, &queue, 0x2);
  EXPECT_EQ(2u, c->detailFlags & 0x7);
  EXPECT_EQ(0u, cloth->m_lodLevel);
  ModelSetView(GrPoint3{0, 100000, 0}, GrPoint3{0, -1, 0});
  Frame(m, 100);
  EXPECT_EQ(4u, c->detailFlags & 0x7);
  EXPECT_EQ(1u, cloth->m_lodLevel);
  EXPECT_TRUE(c->detailFlags & 0x8);
  ModelSetView(GrPoint3{0, 0, 0}, GrPoint3{0, 1, 0});
  Frame(m, 100);
  EXPECT_EQ(1u, c->detailFlags & 0x7);
  EXPECT_EQ(0u, cloth->m_lodLevel);
  EXPECT_FALSE(c->detailFlags & 0x8);
  EXPECT_EQ(1, log.Count(L"has rigidness 0"));
}

// The particle life of the clouds (model and children): without hiding the
// emitters stay; with it the model is hidden and its emitters dropped.
TEST_F(ModelSounds, ParticleLifeWithAndWithoutHiding) {
  HModel  m = Make(SinkPath());
  CModel* c = ModelGet(m);
  EXPECT_EQ(0.0f, ModelGetSoundTime(m, 1));
  CIGrCloud* cloud = IGrCloudGet(c->clouds[0]);
  CloudParticle p{};
  p.lifetime = 2.0f;
  p.age      = 0.5f;
  cloud->m_particleArray.Add(p);
  const unsigned emitters = cloud->m_emitters.Count();
  ASSERT_GT(emitters, 0u);
  EXPECT_FLOAT_EQ(1.5f, ModelGetSoundTime(m, 1));
  EXPECT_EQ(0.0f, ModelGetSoundTime(m, 0));
  EXPECT_FLOAT_EQ(1.5f, ModelGetParticleLife(m, 0));
  EXPECT_EQ(emitters, cloud->m_emitters.Count());
  EXPECT_FALSE(c->flags & 0x100000);
  EXPECT_FLOAT_EQ(1.5f, ModelGetParticleLife(m, 1));
  EXPECT_TRUE(c->flags & 0x100000);
  EXPECT_EQ(0u, cloud->m_emitters.Count());
}

// The sound time: the longest time left of the sounds the keys started
// (the sound double answers what each is given; an ended one answers 0),
// or the particle life when that is longer.
TEST_F(ModelSounds, SoundTimeIsTheLongestSoundOrParticleTimeLeft) {
  const SoundScript& s = kSoundScripts[0];
  HModel             m = MakeSound(s.sequence);
  EXPECT_EQ(0.0f, ModelGetSoundTime(m, 1));
  for (uint32_t f = 0; f < s.frameCount; ++f)
    Frame(m, s.frames[f]);
  std::vector<SndDouble::Call> plays = CallsOf("play3d");
  ASSERT_GE(plays.size(), 2u);
  for (size_t i = 0; i < plays.size(); ++i)
    SndDouble::SetTimeLeft(plays[i].sound, 0.5f + (float)i);
  EXPECT_FLOAT_EQ(0.5f + (float)(plays.size() - 1), ModelGetSoundTime(m, 1));
  EXPECT_EQ(0.0f, ModelGetSoundTime(m, 0));
  SndDouble::End(plays.back().sound);
  EXPECT_FLOAT_EQ(0.5f + (float)(plays.size() - 2), ModelGetSoundTime(m, 1));
  // Beside a cloud's particles (1.5 s left): the longer of the two.
  HModel  sink = Make(SinkPath());
  CModel* c    = ModelGet(sink);
  CloudParticle p{};
  p.lifetime = 2.0f;
  p.age      = 0.5f;
  IGrCloudGet(c->clouds[0])->m_particleArray.Add(p);
  const float at[3] = {0, 0, 0};
  c->animSounds.push_back({SndPlay3d(L"x.wav", 0x801, at, 1.0f), 0, 0, 0});
  const unsigned number = CallsOf("play3d").back().sound;
  SndDouble::SetTimeLeft(number, 2.5f);
  EXPECT_FLOAT_EQ(2.5f, ModelGetSoundTime(sink, 1));
  SndDouble::SetTimeLeft(number, 1.0f);
  EXPECT_FLOAT_EQ(1.5f, ModelGetSoundTime(sink, 1));
}

}  // namespace

namespace {

// Lightning: sources and targets at their action points' posed positions,
// on while their slots are enabled; a disabled slot's bit is clear and no
// bolt is born from it.
TEST_F(ModelSounds, LightningMasksFollowTheSlots) {
  HModel m = Make(SinkPath());
  ASSERT_TRUE(ModelIsValid(m));
  CModel* c = ModelGet(m);
  ASSERT_EQ(1u, c->lightnings.size());
  ASSERT_EQ(1u, c->m_actionPoints.size());
  CIGrLightning* l = static_cast<CIGrLightning*>(IGrDynamicGet(c->lightnings[0]));
  // The sink's bones take no action point: its slot is never posed and
  // the ends stay where the build put them.
  LogCapture log;
  Frame(m, 5000);
  ASSERT_GE(l->m_sources.Count(), 1u);
  EXPECT_EQ(-100.0f, l->m_sources[0].position.x);
  EXPECT_EQ(0, log.Count(L"ightning"));
  float* posed = c->m_actionPoints[0].posed;
  posed[0] = 1, posed[1] = 2, posed[2] = 3;
  for (int i = 0; i < 10; ++i)
    Frame(m, 5000);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(posed[k], (&l->m_sources[0].position.x)[k], 1e-4f) << k;
  EXPECT_GT(l->m_bolts.Count(), 0u);
  c->m_actionPoints[0].enable = 0;
  for (int i = 0; i < 40; ++i)
    Frame(m, 5000);
  EXPECT_EQ(0u, l->m_bolts.Count());
}

}  // namespace

namespace {

// Streak colours follow the emitter's colour curve (on the clock, or on the
// primary slot time with flag bit 3), the alpha scaled by the opacity; an
// emitter without a curve keeps its colour.
TEST_F(ModelSounds, StreakColoursFollowTheirCurves) {
  HModel m = Make(SinkPath());
  ASSERT_TRUE(ModelIsValid(m));
  CModel* c = ModelGet(m);
  ASSERT_EQ(2u, c->streakCurves.size());
  ASSERT_EQ(1u, c->streakCurves[0]);
  ASSERT_EQ(0u, c->streakCurves[1]);  // its hash names no curve
  ASSERT_TRUE(c->m_geom->streakEmitters[1].flags & 0x8);
  Frame(m, 1);
  CIGrStreak*    s = static_cast<CIGrStreak*>(IGrDynamicGet(c->streaks[0]));
  ASSERT_EQ(2u, c->streakSlots.size());
  const uint32_t e[2] = {c->streakSlots[0], c->streakSlots[1]};
  EXPECT_EQ(0u, e[0]);  // both in streak 0, in order
  EXPECT_EQ(1u, e[1]);
  EXPECT_EQ(0xFFFFFFFFu, s->m_emitters[e[1]]->color);
  c->streakCurves[1] = 1;  // now on the slot time
  for (const StreakColourCase& k : kStreakColours) {
    MdlSetClock(k.clock);
    c->sequenceSlots[0].time = (uint32_t)k.slotTime;
    c->opacityCurrent        = k.opacity;
    MdlParticlesStep(c, 0, 0);
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(k.colour[i], s->m_emitters[e[i]]->color) << std::hex << k.clock << " emitter " << i;
  }
}

}  // namespace
