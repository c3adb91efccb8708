// The options dialog under Wine in the program's own start-up (uihost_run's
// options cases, uihost_options_run.cpp): the options key, the pages'
// pictures against committed ones (ov/ui/testing/testdata, see
// ExpectPicture for the command that writes them), the full-screen
// countdown, the fault proxy's rejected mode, and a key bound anew.
#include "ov/ui/testing/uihost_fixture.h"
#include "ov/ui/testing/uihost_art.h"

namespace {

using namespace uihost;

class UiHostOptions : public UiHost {};

// F11 opens the dialog (compact at the pregame: general, graphics, sound),
// each page shows and looks as committed, F11 closes it, and F5 bound to the
// options action opens it as F11 does.
TEST_F(UiHostOptions, KeyOpensTheDialogAndEveryPageLooksAsCommitted) {
  SetPreferences({{L"Windowed", 1}});
  EXPECT_EQ(0, Run("options", L"-windowed")) << s_log;
  const std::vector<std::string> shown = Lines(s_log, "uihost: options ");
  ASSERT_EQ(3u, shown.size()) << s_log;
  EXPECT_EQ("after the key shown", shown[0]);
  EXPECT_EQ("after the key none", shown[1]);
  EXPECT_EQ("after F5 shown", shown[2]);
  for (const char* page : {"0", "1", "2"})
    EXPECT_EQ("shown", Field(std::string("page ") + page + " ")) << page << "\n" << s_log;
  for (const char* name : {"options-general", "options-graphics", "options-sound"})
    ExpectPicture(name, 3.0, 0.01, s_log);
  // The sliders' thumbs keep their corners at the screen's scale: their
  // corners show a texture drawn flipped, turned or shifted.
  ExpectRunPictureArt("options-general-art", {{134730}});
}

}  // namespace

namespace {

using namespace uihost;

// Full screen 1024 x 768 chosen on the graphics page from a window (where
// the display offers no such mode, as Xvfb, its own size): the mode changes
// and its countdown shows; run out, it reverts to the window; confirmed,
// the mode stays. With the device's reset refused once (the fault proxy)
// the page reverts at once and shows its notice instead.
TEST_F(UiHostOptions, FullScreenCountsDownRevertsOrStays) {
  for (const char* name : {"options-expire", "options-keep"}) {
    SetPreferences({{L"Windowed", 1}});
    EXPECT_EQ(0, Run(name, L"-windowed")) << s_log;
    const std::string size = Field("full screen ");
    EXPECT_EQ("0 " + size, Field("mode chosen ")) << name << "\n" << s_log;
    EXPECT_EQ("shown", Lines(s_log, "uihost: countdown ").front()) << name << "\n" << s_log;
    const std::string later = Field("mode later ");
    if (!strcmp(name, "options-expire"))
      EXPECT_EQ("2 ", later.substr(0, 2)) << s_log;
    else
      EXPECT_EQ("0 " + size, later) << s_log;
    EXPECT_EQ("none", Field("countdown later ")) << name << "\n" << s_log;
  }
  SetPreferences({{L"Windowed", 1}});
  EXPECT_EQ(0, Run("options-reject", L"-windowed")) << s_log;
  EXPECT_EQ("shown", Field("notice ")) << s_log;
  EXPECT_EQ("none", Lines(s_log, "uihost: countdown ").front()) << s_log;
  EXPECT_EQ("2 ", Field("mode chosen ").substr(0, 2)) << s_log;
}

// With "-mute" the engine runs on the silent device: the UI's button sound
// (0.15 s) loads from the data set, gets its voice and is reaped once its
// length has played.
TEST_F(UiHostOptions, UiSoundPlaysOnTheSilentDeviceAndIsReaped) {
  SetPreferences({{L"Windowed", 1}});
  EXPECT_EQ(0, Run("options-uisound", L"-windowed -mute")) << s_log;
  EXPECT_NE(std::string::npos, s_log.find("Sound: started on the silent device")) << s_log;
  EXPECT_EQ("3", Field("sound device ")) << s_log;
  // Times on the sound clock: the update that gave the voice, and the one
  // that reaped the sound: its 150 ms played first. How much later it is
  // reaped depends on the frame times (over a second on a loaded machine);
  // that it was reaped at all, not held until the case's limit, is "ended".
  unsigned voiced = 0, reaped = 0, wasVoiced = 0, position = 0;
  char     why[16] = {};
  ASSERT_EQ(1, sscanf(Field("ui sound voiced ").c_str(), "%u", &voiced)) << s_log;
  ASSERT_EQ(4, sscanf(Field("ui sound reaped ").c_str(), "%u voiced %u position %u %15s", &reaped, &wasVoiced,
                      &position, why))
      << s_log;
  EXPECT_EQ(1u, wasVoiced);
  EXPECT_STREQ("ended", why) << s_log;
  EXPECT_GE(reaped - voiced, 150u) << s_log;
}

}  // namespace
