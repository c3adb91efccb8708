// The account unlocks under Wine in the program's own start-up (uihost_run's
// "vendor-unlock" case, testing/uihost_vnunlock_run.cpp) against the realm's
// outpost world and its unlocker: with the system's mouse a hero is
// unlocked (message 57 with 0x0E000000), a component of type 22 (75 of
// kind 15) and the elite skill (57 with 0x10000000 + the skill); the realm
// logs each request.

#include <string>

#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostVnUnlock : public UiHostInWorldRealmLog {};

TEST_F(UiHostVnUnlock, HeroComponentAndSkillUnlocked) {
  ASSERT_EQ(0, Run("vendor-unlock", L"-windowed", 150000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: vnunlock nothing to click")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"3"}), Lines(s_log, "uihost: vnunlock pages ")) << s_log;
  const std::string realm = RealmLog();
  // Hero 2: Unlock on with 20,000 points; the line grey once unlocked.
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: vnunlock hero ")) << s_log;
  EXPECT_EQ(1u, Count(realm, "Realm: unlock request 57: 0x0E000002")) << realm;
  EXPECT_EQ(1u, Count(realm, "Realm: hero 2 unlocked")) << realm;
  EXPECT_EQ((std::vector<std::string>{"FFA0A0A0"}), Lines(s_log, "uihost: vnunlock hero-done ")) << s_log;
  // The type-22 components asked for; 711 unlocked (75 of kind 15) and
  // replaced in place by its unlocked record, still selected.
  EXPECT_EQ(1u, Count(realm, "Realm: unlock request 57: 0x0F000016")) << realm;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: vnunlock item ")) << s_log;
  EXPECT_EQ(1u, Count(realm, "Realm: unlock item 75 of kind 15: component 711")) << realm;
  EXPECT_EQ((std::vector<std::string>{"1511"}), Lines(s_log, "uihost: vnunlock item-done ")) << s_log;
  // The elite skill 253 (3,000 points) unlocked, listed again as unlocked.
  EXPECT_EQ((std::vector<std::string>{"1 253"}), Lines(s_log, "uihost: vnunlock skill ")) << s_log;
  EXPECT_EQ(1u, Count(realm, "Realm: unlock request 57: 0x100000FD")) << realm;
  EXPECT_EQ(1u, Count(realm, "Realm: skill 253 unlocked")) << realm;
  EXPECT_EQ((std::vector<std::string>{"1 0"}), Lines(s_log, "uihost: vnunlock skill-done ")) << s_log;
  EXPECT_EQ(0u, Count(realm, "Realm: unlock transaction")) << realm;
  ExpectPicture("vnunlock-hero", 3.0, 0.02, s_log);
  ExpectPicture("vnunlock-item", 3.0, 0.02, s_log);
  ExpectPicture("vnunlock-skill", 3.0, 0.02, s_log);
}

}  // namespace
