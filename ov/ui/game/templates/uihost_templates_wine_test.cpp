// The template code window under Wine in the program's own start-up
// (uihost_run's "templates-code" case, testing/uihost_templates_run.cpp)
// against the realm's outpost world: a chat link's code whose secondary
// profession Bram lacks leaves apply off and save and link on; a code that
// fits, pasted with the system's keyboard, is applied (the realm gets the
// attributes, 14, and the skill bar, 91) and linked into the chat input;
// the player's own build shows its code, and the player's equipment the
// realm's record without its slot 7; an equipment code's summary.
#include <algorithm>

#include "net/realm/realm.h"
#include "net/realm/realmagent.h"
#include "ov/ui/testing/uihost_fixture.h"
#include "template_uihost.h"

namespace {

using namespace uihost;

std::string Narrow(const wchar_t* text) {
  std::string s;
  for (; *text; ++text)
    s += *text < 0x80 ? (char)*text : '?';
  return s;
}

class UiHostTemplates : public UiHostInWorldRealmLog {};

TEST_F(UiHostTemplates, PasteApplyLinkAndTheSummaries) {
  ASSERT_EQ(0, Run("templates-code", L"-windowed", 120000)) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: templates case done")) << s_log;
  // The lacking secondary profession: apply off, save and link on; the
  // equipment code (for a roleplaying character: apply off).
  EXPECT_EQ(2u, Count(s_log, "uihost: templates apply 0 save 1 link 1")) << s_log;
  EXPECT_EQ(Narrow(kUiHostSkill), Field("templates pasted ")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: templates apply 1 save 1 link 1")) << s_log;
  const std::vector<uint32_t> seen = RealmWorldSeenList();
  EXPECT_EQ(1, std::count(seen.begin(), seen.end(), 14u)) << s_log;
  EXPECT_EQ(1, std::count(seen.begin(), seen.end(), 91u)) << s_log;
  EXPECT_EQ(0, std::count(seen.begin(), seen.end(), 63u)) << s_log;  // the code uses no secondary profession
  EXPECT_EQ("[Duelist;" + Narrow(kUiHostSkill) + "]", Field("templates chat ")) << s_log;
  EXPECT_NE("(none)", Field("templates own ")) << s_log;
  // The realm's record of the player's equipment: its entry in slot 7 is
  // left out, the rest is the script's equipment code.
  EXPECT_EQ(Narrow(kUiHostEquip), Field("templates own equipment ")) << s_log;
  {
    const std::string realm = RealmLog();
    EXPECT_EQ(1u, Count(realm, "Realm: character message 14: 3 attributes for agent 100")) << realm;
    EXPECT_EQ(1u, Count(realm, "Realm: character message 91: a skill bar of 8 for agent 100")) << realm;
    EXPECT_EQ(1u, Count(realm, "Realm: item message 131: the equipment record of inventory 100")) << realm;
  }
  for (const char* name : {"templates-skill", "templates-summary", "templates-equip"})
    ExpectPicture(name, 3.0, 0.02, s_log);
}

}  // namespace

namespace {

using namespace uihost;

class UiHostTemplatesBrowse : public UiHostInWorldRealmLog {};

// The browser (uihost_run's "templates-browse" case): the player's skill
// build, with the secondary profession the realm gave him, saved as
// "Tests\Build one" with the system's keyboard (the file holds the script's
// code of the realm's build), loaded back with the mouse (the realm gets the
// secondary profession, 63, the attributes, 14, and the skill bar, 91),
// renamed in the manage window to "Build two" and deleted; the files follow.
TEST_F(UiHostTemplatesBrowse, SaveLoadRenameAndDelete) {
  ASSERT_EQ(0, Run("templates-browse", L"-windowed", 150000)) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: templates browse done")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: templates save button 1")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: templates save window 0")) << s_log;
  const std::vector<std::string> files = Lines(s_log, "uihost: templates file ");
  ASSERT_EQ(4u, files.size()) << s_log;
  // Saved, then renamed (the same code under the new name), then deleted.
  const std::string saved = "Build one exists 1 ";
  ASSERT_EQ(saved, files[0].substr(0, saved.size())) << s_log;
  // The code of the realm's build as the script computes it.
  const std::string code = files[0].substr(saved.size());
  EXPECT_EQ(Narrow(kUiHostRealmBuild), code) << s_log;
  EXPECT_EQ("Build one exists 0 (none)", files[1]) << s_log;
  EXPECT_EQ("Build two exists 1 " + code, files[2]) << s_log;
  EXPECT_EQ("Build two exists 0 (none)", files[3]) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: templates load button 1")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: templates load window 0")) << s_log;
  const std::vector<uint32_t> seen = RealmWorldSeenList();
  EXPECT_EQ(1, std::count(seen.begin(), seen.end(), 63u)) << s_log;
  EXPECT_EQ(1, std::count(seen.begin(), seen.end(), 14u)) << s_log;
  EXPECT_EQ(1, std::count(seen.begin(), seen.end(), 91u)) << s_log;
  {
    const std::string realm = RealmLog();
    EXPECT_EQ(1u, Count(realm, "Realm: agent 100 takes secondary profession 3 with attribute 14")) << realm;
    EXPECT_EQ(1u, Count(realm, "Realm: character message 63: agent 100 takes secondary profession 3")) << realm;
    EXPECT_EQ(1u, Count(realm, "Realm: character message 14: 1 attributes for agent 100")) << realm;
    EXPECT_EQ(1u, Count(realm, "Realm: character message 91: a skill bar of 8 for agent 100")) << realm;
  }
  for (const char* name : {"templates-save", "templates-load"})
    ExpectPicture(name, 3.0, 0.02, s_log);
}

}  // namespace
