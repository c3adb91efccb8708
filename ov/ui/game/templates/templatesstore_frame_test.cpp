// The browser over the account's own template store on a temporary user
// data folder: template files of the script's codes (valid, invalid, two
// folders deep, item9 and item10) listed, folders walked, a template saved
// into the folder shown, renamed and deleted on disk, and a template of
// another folder kept out of the list.
#include <filesystem>
#include <fstream>
#include <random>
#include <list>
#include <string>
#include <vector>

#include "base/rtl/testing/logcapture.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/account/cli/acctint.h"
#include "ov/account/cli/accttemplate.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/templates/templates.h"
#include "ov/ui/game/templates/templatesapply.h"
#include "ov/ui/game/templates/templatessummary.h"
#include "ov/ui/game/templates/testing/templates_doubles.h"
#include "ov/ui/game/templates/testing/templates_frame_doubles.h"
#include "template_codes.inc"

namespace fs = std::filesystem;

namespace {
// Set anew by each SetUp and read by InGetUserDataPath, which is how the store is led to the
// temporary folder.
fs::path g_root;
}  // namespace

// The account client's context holds the store; the user data folder is the
// temporary one.
AccountCliContext* AccountCliGetContext() {
  // One context for the whole run; SetUp and TearDown exchange the store inside it, so no
  // templates carry over between tests.
  static AccountCliContext context;
  return &context;
}
void InGetUserDataPath(wchar_t* path, unsigned chars) {
  const std::wstring root = g_root.wstring();
  // wcsncpy writes no terminator when the path fills the buffer, so the last character is set by
  // hand. chars must be at least 1.
  wcsncpy(path, root.c_str(), chars);
  path[chars - 1] = 0;
}

namespace {
using namespace tpldouble;

constexpr uint32_t kPlayer = 10;

// Gives each test an empty folder on disk, a new store and one controlled agent. The helpers below
// drive the panes by the messages and notices a user's actions would cause.
class TemplatesStore : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    Reset();
    ResetFrames();
    static std::random_device random;
    // create_directory returns false for a folder that already exists, so the loop draws another
    // number until the folder is really new. A real failure throws and does not loop.
    do
      g_root = fs::temp_directory_path() / ("ov_templatesbrowse_" + std::to_string(random()));
    while (!fs::create_directory(g_root));
    AccountCliGetContext()->templates = AccountTemplateStoreCreate();
    g_controlled = kPlayer;
    Agent player;
    // The save test builds its expected code from this same profession, 5, so the two must change
    // together.
    player.primary = 5;
    player.professions = {5};
    player.bag = 100;
    player.name = Named(L"Mira");
    g_agents[kPlayer] = player;
  }
  void TearDown() override {
    // The store goes before its folder is removed, and the pointer is cleared so that the context
    // does not keep a destroyed store.
    AccountTemplateStoreDestroy(AccountCliGetContext()->templates);
    AccountCliGetContext()->templates = nullptr;
    fs::remove_all(g_root);
    UiCtlEventFixture::TearDown();
  }
  const wchar_t* Named(const wchar_t* name) {
    names.push_back(TextEncodeF(8, TEXT_PARAM_STR1, name, 0));
    return names.back().c_str();
  }
  static fs::path Skills() { return g_root / "Templates" / "Skills"; }
  // Makes the missing parent folders first. Binary mode keeps the bytes as given, and the
  // temporary stream closes at the end of the statement, so the file is complete on return.
  static void Write(const fs::path& relative, const std::string& text) {
    const fs::path p = Skills() / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  static std::string Read(const fs::path& relative) {
    // A file that cannot be opened reads as an empty string, so a comparison fails instead of the
    // test breaking off.
    std::ifstream in(Skills() / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Skill codes of the script.
  static std::vector<std::string> SkillCodes() {
    std::vector<std::string> codes;
    for (const TemplateCodeCase& c : kTemplateCodes)
      if (!c.equip)
        codes.push_back(c.code);
    return codes;
  }
  // The target is set before the type. Type 0 is the skill type here, matching the folder that
  // Skills() returns.
  FrameId Pane(uint32_t target) {
    const FrameId p = FrameCreate(parent, 0, 3, TemplatesListProc, 0, nullptr);
    FrameSetRectOrigin(p, FramePoint{0, 0}, FramePoint{400, 300});
    FrameSendMessage(p, TEMPLATES_LIST_MSG_TARGET, (void*)(uintptr_t)target, nullptr);
    FrameSendMessage(p, TEMPLATES_LIST_MSG_TYPE, (void*)(uintptr_t)0, nullptr);
    return p;
  }
  // The entries' names in their order.
  static std::vector<std::wstring> Names(FrameId pane) {
    FrameId page = 0;
    FrameSendMessage(FrameGetChild(pane, 0), CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    std::vector<std::wstring> names;
    for (FrameId e = FrameGetRelative(page, FRAME_REL_CHILD_FIRST, 0); e; e = FrameGetRelative(page, FRAME_REL_CHILD_NEXT, e)) {
      // The child code carries both kind and id: odd is a template, even a folder, and half of it
      // the id. Code 7 is template 3, code 6 is folder 3, and code 0 is the entry that leads up.
      const int32_t code = FrameGetChildCode(e);
      if (code & 1)
        names.push_back(AccountCliTemplateGetName((uint32_t)code / 2));
      else
        names.push_back(code ? L"[" + std::wstring(AccountCliTemplateGetDirName((uint32_t)code / 2)) + L"]" : L"[..]");
    }
    return names;
  }
  // A folder's id by its relative path, found in its parent's filter.
  static uint32_t DirId(const wchar_t* filter, const wchar_t* path) {
    // The call moves id on to the next folder until none is left. Not found gives 0, which Open
    // would take as the way up.
    for (uint32_t id = 0; AccountCliTemplateFindDir(0, filter, &id);)
      if (std::wstring(AccountCliTemplateGetDirName(id)) == path)
        return id;
    return 0;
  }
  static void Open(FrameId pane, uint32_t dir) {
    // The second word tells the kind: 0 for a folder, 1 for a template, as in the manage part
    // below. Folder 0 goes one level up.
    const TemplatesListSelection sel = {dir, 0};
    FrameSendMessage(pane, TEMPLATES_LIST_MSG_SELECT, (void*)&sel, nullptr);
    FrameSendMessage(pane, TEMPLATES_LIST_MSG_OPEN, nullptr, nullptr);
  }
  static std::wstring Path(FrameId pane) {
    wchar_t path[260] = {};
    FrameSendMessage(pane, TEMPLATES_LIST_MSG_GET_PATH, path, nullptr);
    return path;
  }
  // Setting the text is followed by an explicit change notice, so the window learns of the new
  // text as it would from typing.
  static void Type(FrameId window, int32_t child, const wchar_t* text) {
    const FrameId edit = FrameGetChild(window, child);
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)text, nullptr);
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
  }
  // Raises the click notice, number 6, straight from the button, without any mouse input.
  static void Click(FrameId window, int32_t child) { FrameNotify(FrameGetChild(window, child), 6, 0, nullptr); }

  std::list<std::wstring> names;  // stable: the agents keep pointers to them
};

TEST_F(TemplatesStore, FilesOfTheDiskListedAndWalked) {
  const std::vector<std::string> codes = SkillCodes();
  ASSERT_GE(codes.size(), 3u);
  Write("item10.txt", codes[0]);
  Write("item9.txt", codes[1]);
  Write("Bad.txt", kTemplateInvalidCodes[0].code);
  Write("A/B/deep.txt", codes[2]);
  const FrameId p = Pane(0);
  // Folders come before templates, and numbers in names count as numbers: item9 stands before
  // item10. deep is missing because only the folder shown is listed, not what lies below it.
  EXPECT_EQ(Names(p), (std::vector<std::wstring>{L"[A]", L"Bad", L"item9", L"item10"}));
  // Judged for the player, the file that holds no valid code goes last.
  FrameSendMessage(p, TEMPLATES_LIST_MSG_TARGET, (void*)(uintptr_t)kPlayer, nullptr);
  EXPECT_EQ(Names(p).back(), L"Bad");
  Open(p, DirId(L"", L"A"));
  EXPECT_EQ(Path(p), L"\\A\\");
  // A subfolder is listed by its path from the base, not by its last part alone. The empty folder
  // A still offers the way up.
  EXPECT_EQ(Names(p), (std::vector<std::wstring>{L"[..]", L"[A\\B]"}));
  Open(p, DirId(L"A\\", L"A\\B"));
  EXPECT_EQ(Path(p), L"\\A\\B\\");
  EXPECT_EQ(Names(p), (std::vector<std::wstring>{L"[..]", L"deep"}));
  Open(p, 0);
  Open(p, 0);
  EXPECT_EQ(Path(p), L"\\");
  FrameDestroy(p);
}

TEST_F(TemplatesStore, SavedRenamedAndDeletedOnDisk) {
  Write("A/old.txt", SkillCodes()[0]);
  const FrameId base = Pane(0);
  // The save window shows folder A; the player's build saved there.
  const TemplatesSaveOpen param = {0, kPlayer, {}};
  FrameId w = FrameCreate(parent, 0, 4, GmTempltSaveProc, (uintptr_t)&param, nullptr);
  FrameSetRectOrigin(w, FramePoint{0, 0}, FramePoint{500, 500});
  const FrameId list = FrameGetChild(w, 5);
  Open(list, DirId(L"", L"A"));
  ASSERT_EQ(Path(list), L"\\A\\");
  Type(w, 4, L"New");
  Click(w, 2);
  // A successful save closes the window by itself, so w must not be used again until it is
  // assigned anew.
  EXPECT_FALSE(FrameIsValid(w));
  ASSERT_TRUE(fs::exists(Skills() / "A" / "New.txt"));
  CArray<wchar_t> expected;
  AccountTemplateDataSkill build = {};
  // Only the primary profession is filled in, since the player of the fixture has no skills or
  // points set.
  build.profPrimary = 5;
  ASSERT_TRUE(AcctTemplateSkillsToCode(build, &expected));
  const std::string written = Read("A/New.txt");
  // The file holds plain characters, so each byte is widened to compare it with the wide code.
  EXPECT_EQ(std::wstring(expected.Ptr()), std::wstring(written.begin(), written.end()));
  // The pane at the base does not take the new template of folder A.
  EXPECT_EQ(Names(base), (std::vector<std::wstring>{L"[A]"}));
  // The manage window renames it within folder A, then deletes it.
  uint32_t initial = 0;
  w = FrameCreate(parent, 0, 5, GmTempltManageProc, (uintptr_t)&initial, nullptr);
  FrameSetRectOrigin(w, FramePoint{0, 0}, FramePoint{500, 500});
  FrameId page = 0;
  FrameSendMessage(FrameGetChild(w, 0), CTL_PAGE_MSG_GET_PAGE_FRAME, (void*)(uintptr_t)0, &page);
  // In the manage window the list is a child of page 0, not of the window itself.
  const FrameId manage = FrameGetChild(page, 5);
  Open(manage, DirId(L"", L"A"));
  EXPECT_EQ(Names(manage), (std::vector<std::wstring>{L"[..]", L"New", L"old"}));
  uint32_t id = 0;
  // The walk stops with id at the template named New; the loop body has nothing to do.
  while (AccountCliTemplateFindInDir(0, L"A\\", &id) && std::wstring(AccountCliTemplateGetName(id)) != L"New") {
  }
  ASSERT_NE(id, 0u);
  TemplatesListSelection sel = {id, 1};
  FrameSendMessage(manage, TEMPLATES_LIST_MSG_SELECT, &sel, nullptr);
  // Button 4 starts the renaming in child 6 of the page, where child 2 takes the new name and
  // child 1 confirms it.
  Click(page, 4);
  Type(FrameGetChild(page, 6), 2, L"Renamed");
  Click(FrameGetChild(page, 6), 1);
  EXPECT_FALSE(fs::exists(Skills() / "A" / "New.txt"));
  EXPECT_TRUE(fs::exists(Skills() / "A" / "Renamed.txt"));
  EXPECT_EQ(Names(manage), (std::vector<std::wstring>{L"[..]", L"Renamed", L"old"}));  // by character code
  // Renaming onto an existing file fails: both stay.
  id = 0;
  while (AccountCliTemplateFindInDir(0, L"A\\", &id) && std::wstring(AccountCliTemplateGetName(id)) != L"Renamed") {
  }
  sel = {id, 1};
  FrameSendMessage(manage, TEMPLATES_LIST_MSG_SELECT, &sel, nullptr);
  Click(page, 4);
  Type(FrameGetChild(page, 6), 2, L"old");
  Click(FrameGetChild(page, 6), 1);
  EXPECT_TRUE(fs::exists(Skills() / "A" / "Renamed.txt"));
  EXPECT_TRUE(fs::exists(Skills() / "A" / "old.txt"));
  FrameSendMessage(manage, TEMPLATES_LIST_MSG_SELECT, &sel, nullptr);
  // Counted just before the deletion, so that the check below sees only the message the deletion
  // posts.
  const size_t posts = g_posts.size();
  Click(page, 1);
  EXPECT_FALSE(fs::exists(Skills() / "A" / "Renamed.txt"));
  EXPECT_EQ(Names(manage), (std::vector<std::wstring>{L"[..]", L"old"}));
  EXPECT_EQ(g_posts.size(), posts + 1);
  const std::wstring type = TemplatesTypeText(0, 0);
  EXPECT_EQ(g_posts.back(), std::wstring(TextEncodeF(54102, TEXT_PARAM_SEG1, type.c_str(), TEXT_PARAM_STR1 + 1,
                                                     L"Renamed", 0)));
  FrameDestroy(w);
  FrameDestroy(base);
}

}  // namespace
