// The template store on a temporary user data folder: names, overwrites,
// renames, id reuse, folders, lazy reads, and the files a player may drop
// into the folder by hand.
#include "ov/account/cli/accttemplate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/rtl/propctx.h"
#include "ov/account/cli/testing/acct_doubles.h"
#include "ov/const/const.h"

using acct_doubles::S;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty user data folder, so the store's files can be checked and planted
// directly. Tests go through the public calls and then compare three things: the records found,
// the files on disk and the broadcasts kept by the doubles.
class Templates : public ::testing::Test {
 protected:
  void SetUp() override {
    acct_doubles::Reset();
    // A fresh folder under the system's temporary folder (host and Wine).
    static std::random_device random;
    // create_directory returns false for a folder that already exists, so the loop goes on until
    // the name is a new one.
    do
      m_root = fs::temp_directory_path() / ("ov_templates_" + std::to_string(random()));
    while (!fs::create_directory(m_root));
    S().userData = m_root.wstring();
    m_prop       = PropContextCreate(0);
    PropContextSet(m_prop);
  }
  void TearDown() override {
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
    fs::remove_all(m_root);
  }
  // Spells the folder names out instead of asking the store, so a change to the layout on disk
  // shows up as a failure.
  fs::path Folder(uint32_t type) const {
    return m_root / "Templates" / (type ? "Equipment" : "Skills");
  }
  // Goes around the store, as a player copying files would. Binary mode keeps the bytes exactly as
  // given.
  void WriteFile(uint32_t type, const std::string& relative, const std::string& text) {
    fs::path p = Folder(type) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  // A missing file reads as an empty string, so a comparison with a code fails instead of
  // throwing.
  std::string ReadFile(uint32_t type, const std::string& relative) {
    std::ifstream in(Folder(type) / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The smallest build that counts as cached: a primary profession that is not 0.
  static AccountTemplateDataSkill Build(uint32_t primary) {
    AccountTemplateDataSkill d{};
    d.profPrimary = primary;
    return d;
  }
  static std::string CodeOf(const AccountTemplateDataSkill& d) {
    CArray<wchar_t> code;
    EXPECT_TRUE(AcctTemplateSkillsToCode(d, &code));
    // The wide code ends with a null, which end() - 1 leaves out; the file holds none either.
    return std::string(code.begin(), code.end() - 1);
  }
  // Walks the filter's matches from id 0. Since 0 is never a template's id, it can stand for not
  // found.
  static uint32_t FindByName(uint32_t type, const wchar_t* filter, const std::wstring& name) {
    uint32_t id = 0;
    while (AccountCliTemplateFindInDir(type, filter, &id)) {
      if (AccountCliTemplateGetName(id) == name)
        return id;
    }
    return 0;
  }
  fs::path     m_root;
  PropContext* m_prop = nullptr;
};

TEST_F(Templates, NamesAreSanitised) {
  // Starts at 99 so that the check below proves the save itself cleared the word.
  uint32_t error = 99;
  // The blanks and then the dots go from the front, and the question mark is filtered out, which
  // leaves My Build.
  ASSERT_TRUE(AccountCliTemplateSaveSkills(0, L"  ..My Build?", Build(2), &error));
  EXPECT_EQ((uint32_t)ACCOUNT_TEMPLATE_ERROR_NONE, error);
  EXPECT_TRUE(fs::exists(Folder(0) / "My Build.txt"));
  ASSERT_EQ(1u, S().broadcasts.size());
  EXPECT_EQ(UI_MSG_ACCOUNT_TEMPLATE_ADDED, S().broadcasts[0].id);
  uint32_t id = FindByName(0, L"", L"My Build");
  ASSERT_NE(0u, id);
  EXPECT_EQ(CodeOf(Build(2)), ReadFile(0, "My Build.txt"));
  for (const wchar_t* bad : {L"...", L"???", L"  ", L""}) {
    EXPECT_FALSE(AccountCliTemplateSaveSkills(0, bad, Build(2), &error));
    EXPECT_EQ((uint32_t)ACCOUNT_TEMPLATE_ERROR_INVALID_NAME, error);
  }
  wchar_t out[ACCOUNT_TEMPLATE_NAME_CHARS];
  // The first blank goes, the nine characters between the letters a to j are dropped, the
  // backslash stays, and the tab and blank at the end disappear.
  ASSERT_TRUE(AccountCliTemplateSanitize(L" a.b*c:d/e<f>g|h\"i?j\\k \t", out));
  EXPECT_EQ(std::wstring(L"abcdefghij\\k"), out);
}

TEST_F(Templates, SavingAgainOverwrites) {
  uint32_t error;
  ASSERT_TRUE(AccountCliTemplateSaveSkills(0, L"Build", Build(1), &error));
  ASSERT_TRUE(AccountCliTemplateSaveSkills(0, L"Build", Build(3), &error));
  ASSERT_EQ(2u, S().broadcasts.size());
  EXPECT_EQ(UI_MSG_ACCOUNT_TEMPLATE_OVERWRITTEN, S().broadcasts[1].id);
  // other starts at the record found, so the next search continues behind it and must come back
  // empty.
  uint32_t id = FindByName(0, L"", L"Build"), other = id;
  EXPECT_FALSE(AccountCliTemplateFindInDir(0, L"", &other));  // one record
  AccountTemplateDataSkill d;
  ASSERT_TRUE(AccountCliTemplateGetSkills(id, &d, &error));
  EXPECT_EQ(3u, d.profPrimary);
  EXPECT_EQ(CodeOf(Build(3)), ReadFile(0, "Build.txt"));
}

TEST_F(Templates, RenameOntoAnExistingFileFails) {
  uint32_t error;
  ASSERT_TRUE(AccountCliTemplateSaveSkills(0, L"A", Build(1), &error));
  ASSERT_TRUE(AccountCliTemplateSaveSkills(0, L"B", Build(2), &error));
  uint32_t a = FindByName(0, L"", L"A");
  // B.txt exists and a rename does not overwrite, so nothing may change: not the id of A, not its
  // file, not the contents of B.
  EXPECT_FALSE(AccountCliTemplateRename(a, L"B", &error));
  EXPECT_EQ((uint32_t)ACCOUNT_TEMPLATE_ERROR_FILE, error);
  EXPECT_EQ(a, FindByName(0, L"", L"A"));
  EXPECT_TRUE(fs::exists(Folder(0) / "A.txt"));
  EXPECT_EQ(CodeOf(Build(2)), ReadFile(0, "B.txt"));
  // The same id still works, which shows that the refused rename left the record alive.
  ASSERT_TRUE(AccountCliTemplateRename(a, L"C", &error));
  EXPECT_FALSE(fs::exists(Folder(0) / "A.txt"));
  EXPECT_EQ(CodeOf(Build(1)), ReadFile(0, "C.txt"));
  EXPECT_EQ(0u, FindByName(0, L"", L"A"));
}

TEST_F(Templates, DeletedIdsAreReused) {
  uint32_t error;
  ASSERT_TRUE(AccountCliTemplateSaveSkills(0, L"A", Build(1), &error));
  ASSERT_TRUE(AccountCliTemplateSaveSkills(0, L"B", Build(1), &error));
  uint32_t a = FindByName(0, L"", L"A");
  ASSERT_TRUE(AccountCliTemplateDelete(a, &error));
  EXPECT_FALSE(fs::exists(Folder(0) / "A.txt"));
  EXPECT_EQ(UI_MSG_ACCOUNT_TEMPLATE_REMOVED, S().broadcasts.back().id);
  ASSERT_TRUE(AccountCliTemplateSaveEquip(0, L"E", AccountTemplateDataEquip{}, &error));
  // Equipment takes over the id freed by a skill template, because both types draw on one table.
  EXPECT_EQ(a, FindByName(1, L"", L"E"));
  // A file gone behind the store's back cannot be deleted: the record stays.
  uint32_t b = FindByName(0, L"", L"B");
  fs::remove(Folder(0) / "B.txt");
  EXPECT_FALSE(AccountCliTemplateDelete(b, &error));
  EXPECT_EQ((uint32_t)ACCOUNT_TEMPLATE_ERROR_FILE, error);
  EXPECT_EQ(b, FindByName(0, L"", L"B"));
}

TEST_F(Templates, SubFoldersAreListed) {
  uint32_t error;
  ASSERT_TRUE(AccountCliTemplateSaveSkills(0, L"Sub\\Build", Build(4), &error));
  EXPECT_TRUE(fs::exists(Folder(0) / "Sub" / "Build.txt"));
  // The save made a record but no folder entry. Unloading drops the record, so what the load finds
  // comes from the disk alone.
  AccountCliTemplateUnload(0);
  AccountCliTemplateLoad(0);
  EXPECT_TRUE(AccountCliTemplateIsReady(0));
  EXPECT_FALSE(AccountCliTemplateIsReady(1));
  EXPECT_EQ(UI_MSG_ACCOUNT_TEMPLATE_LOADED, S().broadcasts.back().id);
  uint32_t dir = 0;
  ASSERT_TRUE(AccountCliTemplateFindDir(0, L"", &dir));
  EXPECT_EQ(std::wstring(L"Sub"), AccountCliTemplateGetDirName(dir));
  // No second folder exists, so the walk ends and sets the id back to 0.
  EXPECT_FALSE(AccountCliTemplateFindDir(0, L"", &dir));
  EXPECT_EQ(0u, dir);
  uint32_t id = 0;
  ASSERT_TRUE(AccountCliTemplateFindInDir(0, L"Sub\\", &id));
  EXPECT_EQ(std::wstring(L"Build"), AccountCliTemplateGetName(id));
  AccountTemplateDataSkill d;
  // Records made by a scan hold no build yet, so this read goes to the file.
  ASSERT_TRUE(AccountCliTemplateGetSkills(id, &d, &error));
  EXPECT_EQ(4u, d.profPrimary);
  id = 0;
  EXPECT_FALSE(AccountCliTemplateFindInDir(0, L"", &id));
  // Without its backslash the filter leaves \Build, which counts as lying deeper.
  EXPECT_FALSE(AccountCliTemplateFindInDir(0, L"Sub", &id));
}

TEST_F(Templates, AnEmptyEquipmentSetIsReadEveryTime) {
  uint32_t error;
  ASSERT_TRUE(AccountCliTemplateSaveEquip(0, L"Naked", AccountTemplateDataEquip{}, &error));
  uint32_t id = FindByName(1, L"", L"Naked");
  AccountTemplateDataEquip e;
  ASSERT_TRUE(AccountCliTemplateGetEquip(id, &e, &error));
  // Changed behind the store's back: a cached set would still be returned, so the failure below
  // proves a new read.
  WriteFile(1, "Naked.txt", "garbage");
  EXPECT_FALSE(AccountCliTemplateGetEquip(id, &e, &error));  // read again: the cache never counts as filled
  EXPECT_EQ((uint32_t)ACCOUNT_TEMPLATE_ERROR_INVALID_DATA, error);
}

TEST_F(Templates, FilesDroppedIntoTheFolder) {
  AccountTemplateDataSkill withSkill = Build(1);
  // Picks a skill that ReadRecord keeps, as it zeroes those whose skillKind is not 1; otherwise
  // the comparison of the whole struct below would fail.
  for (uint32_t s = 1; s < SKILLS; ++s) {
    if (ConstSkillGet(s)->skillKind == 1 && ConstSkillGet(s)->profession == 1) {
      withSkill.skill[2] = s;
      break;
    }
  }
  // Text after the code must not disturb the decoding.
  WriteFile(0, "Plain.txt", CodeOf(withSkill) + " trailing words");
  WriteFile(0, "my.build.txt", CodeOf(Build(2)));  // a dot before the extension
  WriteFile(0, ".txt", CodeOf(Build(3)));          // no name at all
  WriteFile(0, "Only.txt", std::string(CodeOf(Build(5))));  // alphabet to the last byte
  // 1 << 20 is 1048576 characters, far over the limit of 1024 bytes, so the file is refused by its
  // size before it is opened.
  WriteFile(0, "Huge.txt", CodeOf(Build(6)) + std::string(1 << 20, 'A'));
  // Another extension, so the scan passes it by.
  WriteFile(0, "notes.doc", "x");
  AccountCliTemplateLoad(0);
  uint32_t error;
  AccountTemplateDataSkill d;
  uint32_t plain = FindByName(0, L"", L"Plain");
  ASSERT_TRUE(AccountCliTemplateGetSkills(plain, &d, &error));
  EXPECT_EQ(0, memcmp(&d, &withSkill, sizeof(d)));
  // Listed under its shown name, still read, renamed and deleted by its file.
  uint32_t dotted = FindByName(0, L"", L"mybuild");
  ASSERT_NE(0u, dotted);
  ASSERT_TRUE(AccountCliTemplateGetSkills(dotted, &d, &error));
  EXPECT_EQ(2u, d.profPrimary);
  ASSERT_TRUE(AccountCliTemplateRename(dotted, L"Renamed", &error));
  // The old file goes under its real name, which the record kept beside the shown one.
  EXPECT_FALSE(fs::exists(Folder(0) / "my.build.txt"));
  EXPECT_EQ(CodeOf(Build(2)), ReadFile(0, "Renamed.txt"));
  // ".txt" gets no record; the others do.
  uint32_t id = 0, count = 0;
  while (AccountCliTemplateFindInDir(0, L"", &id))
    ++count;
  EXPECT_EQ(4u, count);  // Plain, Renamed, Only, Huge
  uint32_t only = FindByName(0, L"", L"Only");
  ASSERT_TRUE(AccountCliTemplateGetSkills(only, &d, &error));
  EXPECT_EQ(5u, d.profPrimary);
  // Listed all the same, because a scan looks at names only; the size matters first when the build
  // is read.
  uint32_t huge = FindByName(0, L"", L"Huge");
  EXPECT_FALSE(AccountCliTemplateGetSkills(huge, &d, &error));
  EXPECT_EQ((uint32_t)ACCOUNT_TEMPLATE_ERROR_INVALID_DATA, error);
}

// A template never read is read before it is renamed: its build is kept;
// when it cannot be read, the rename fails and the old file stays.
TEST_F(Templates, RenamingATemplateNeverRead) {
  WriteFile(0, "Old.txt", CodeOf(Build(7)));
  WriteFile(0, "Broken.txt", "!!");
  AccountCliTemplateLoad(0);
  uint32_t error;
  // Only names were loaded so far, so the rename itself has to fetch the build from Old.txt.
  ASSERT_TRUE(AccountCliTemplateRename(FindByName(0, L"", L"Old"), L"New", &error));
  EXPECT_EQ(CodeOf(Build(7)), ReadFile(0, "New.txt"));
  uint32_t broken = FindByName(0, L"", L"Broken");
  EXPECT_FALSE(AccountCliTemplateRename(broken, L"Fixed", &error));
  // The error comes from reading the old file, before the save begins, so no Fixed.txt appears.
  EXPECT_EQ((uint32_t)ACCOUNT_TEMPLATE_ERROR_INVALID_DATA, error);
  EXPECT_EQ("!!", ReadFile(0, "Broken.txt"));
  EXPECT_FALSE(fs::exists(Folder(0) / "Fixed.txt"));
}

TEST_F(Templates, ClassifyAndForwards) {
  const std::string code = CodeOf(Build(1));
  // The code of a skill build gives 0, while the text below, which is no code, gives 2.
  EXPECT_EQ(0u, AccountCliTemplateClassifyCode(std::wstring(code.begin(), code.end()).c_str()));
  EXPECT_EQ(2u, AccountCliTemplateClassifyCode(L"!"));
  AccountTemplateDataSkill d;
  EXPECT_FALSE(AccountCliTemplateSkillsFromCode(L"!", &d, nullptr));  // the error word is optional
}

}  // namespace
