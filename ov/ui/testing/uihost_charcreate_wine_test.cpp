// The character-creation window under Wine in the program's own start-up
// (uihost_run's "charcreate" cases, uihost_charcreate_run.cpp): opened by the
// mission client's message after the PvP page's Next, walked with Next and
// Back, left with Cancel; and a character created with the system's mouse
// and keyboard input, the servers played by the case and the realm, with a
// picture of every state.
#include "net/realm/realmauth.h"
#include "ov/ui/testing/uihost_fixture.h"
#include "ov/ui/testing/uihost_art.h"

namespace {

using namespace uihost;

// The world pack comes with the start-up download: the appearance pages'
// doll and the body and name pages show characters built from its
// composite catalogue and parts.
class UiHostCharCreate : public UiHost {
 public:
  static void SetUpTestSuite() {
    s_worldPack = OV_WORLDGEN_DIR "/world.pak";
    UiHost::SetUpTestSuite();
  }
  static void TearDownTestSuite() {
    UiHost::TearDownTestSuite();
    s_worldPack = nullptr;
  }
};

TEST_F(UiHostCharCreate, OpensAfterThePvpPageAndWalksTheStates) {
  SetPreferences({{L"Windowed", 1}});
  EXPECT_EQ(0, Run("charcreate", L"-windowed")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: create requested waiting")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: create state 4 window there")) << s_log;
  // Rows by child code: 3 chapter, 9 state bar, 10 cancel, 12 next and 14
  // title in state 0; the profession, sex, appearance (with the doll), body
  // (doll, body scale, colours) and name (doll, camera help, name, create)
  // pages after it, with Back from state 1 on.
  EXPECT_EQ((std::vector<std::string>{"5608"}), Lines(s_log, "uihost: create rows open ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"7280", "7300", "7211", "7232", "6a54"}), Lines(s_log, "uihost: create rows next "))
      << s_log;
  EXPECT_EQ((std::vector<std::string>{"7232", "7211", "7300", "7280", "5608"}), Lines(s_log, "uihost: create rows back "))
      << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: create cancelled 1")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: create has no child")) << s_log;
}

TEST_F(UiHostCharCreate, CreatesACharacterAndPlaysIt) {
  SetPreferences({{L"Windowed", 1}});
  // The game server creates the character while the client is logged in.
  RealmAcctAddCharacter("Nova Star");
  // On the steady clock the case's time passes as slowly as Wine draws.
  EXPECT_EQ(0, Run("charcreate-create", L"-windowed", 300000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: create card not confirmed")) << s_log;

  // States 0 to 2 by double clicks on their cards (chapter 1, a profession
  // the server is asked for and answers, a sex); the profession's rows show
  // after the chapter's, and so on.
  EXPECT_LE(1u, Count(s_log, "uihost: profession 3 asked in chapter 1")) << s_log;
  EXPECT_EQ("7280", Field("create rows chapter ")) << s_log;
  EXPECT_EQ("7300", Field("create rows profession ")) << s_log;
  EXPECT_EQ("7211", Field("create rows sex ")) << s_log;

  // The appearance page's pickers: the hair style's open at first, the
  // mouse over the hair colour's opens it with its selection frame faded
  // in; the right arrow takes the colour after the word's (a random
  // appearance of the catalogue's faces and hair, whose colour may be one
  // the picker does not list: then the first is selected and the arrow
  // takes the second; after the last, the first), a click on the fourth
  // portrait that one (the word's hair colour field, bits 10 to 14; the
  // picker lists colours 0 to 15).
  const std::vector<std::string> selections = Lines(s_log, "uihost: create selection ");
  ASSERT_EQ(3u, selections.size()) << s_log;
  EXPECT_EQ("first 1.00 0.00", selections[0]) << s_log;
  EXPECT_EQ("opened 0.00 1.00", selections[2]) << s_log;
  EXPECT_EQ("16", Field("create hair colours ")) << s_log;
  const std::vector<std::string> words = Lines(s_log, "uihost: scene appearance ");
  ASSERT_GE(words.size(), 3u) << s_log;
  const uint32_t before = std::stoul(words[words.size() - 3], nullptr, 16);
  const uint32_t arrow  = std::stoul(words[words.size() - 2], nullptr, 16);
  const uint32_t click  = std::stoul(words.back(), nullptr, 16);
  const uint32_t shown = before >> 10 & 31, next = shown < 16 ? (shown + 1) % 16 : 1;
  EXPECT_EQ((before & ~0x7C00u) | next << 10, arrow) << s_log;
  EXPECT_EQ((before & ~0x7C00u) | 3u << 10, click) << s_log;

  // The state bar's profession icon goes back to state 1; Next to the body
  // page, where a swatch of the head's colours ticks "ShowHead".
  EXPECT_EQ("7280", Field("create rows bar ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"7300", "7211", "7232"}), Lines(s_log, "uihost: create rows next ")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: create ShowHead before a swatch 0")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: create ShowHead after a swatch 1")) << s_log;

  // The name typed enables Create; its click sends message 137 with the
  // name and the appearance word the scene shows; a failure brings error
  // box 17, whose retry sends it again.
  EXPECT_EQ("6a54", Field("create rows name ")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: create button before the name disabled")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: create button after the name \"Nova Star\" enabled")) << s_log;
  char message[64];
  snprintf(message, sizeof(message), "Nova Star %08x 00000000", click);
  EXPECT_EQ((std::vector<std::string>{message, message}), Lines(s_log, "uihost: message 137 ")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: create button while asking disabled")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: create error box there, button enabled")) << s_log;

  // The server's answer: the network-cancel dialog while the play goes to
  // the realm, whose success has the window notify the game root 8, which
  // hands the mission client the name on entering the game.
  EXPECT_EQ(1u, Count(s_log, "uihost: create committing, net cancel there")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: mission name Nova Star")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "CharCreate: request unanswered")) << s_log;

  // The skin colour's dolls at framing 3, then the first two wheel notches
  // closer.
  for (const char* name : {"charcreate-state-0", "charcreate-state-1", "charcreate-state-2", "charcreate-state-3",
                           "charcreate-picker", "charcreate-dolls", "charcreate-dolls-zoomed", "charcreate-state-4",
                           "charcreate-state-5", "charcreate-failed"})
    ExpectPicture(name, 3.0, 0.02, s_log);
  // The state bar's strip is a grid of nine: its corners are drawn
  // unstretched at the screen's scale and show a texture drawn flipped,
  // turned or shifted (the buttons' art is stretched whole).
  const int bar[4] = {0, 0, 1100, 140};
  for (const char* name : {"charcreate-state-0-art", "charcreate-state-1-art", "charcreate-state-2-art",
                           "charcreate-state-3-art", "charcreate-state-4-art", "charcreate-state-5-art"})
    ExpectRunPictureArt(name, {{164426}}, bar);
}

}  // namespace
