// Under Wine: templates with names outside ASCII are saved, listed, renamed
// and deleted through the Windows file API, and listed again when the
// account context is built anew (as after a restart).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/rtl/propctx.h"
#include "ov/account/cli/accttemplate.h"
#include "ov/account/cli/testing/acct_doubles.h"

namespace fs = std::filesystem;

namespace {

// The id doubles as the search cursor: it starts at 0 and each find call moves it to the next
// template. A result of 0 means no template has the name, which is why the test compares ids with
// 0.
uint32_t FindByName(uint32_t type, const std::wstring& name) {
  uint32_t id = 0;
  while (AccountCliTemplateFindInDir(type, L"", &id)) {
    if (AccountCliTemplateGetName(id) == name)
      return id;
  }
  return 0;
}

TEST(TemplatesWine, NamesOutsideAsciiSurviveARestart) {
  acct_doubles::Reset();
  const fs::path root = fs::temp_directory_path() / L"ov_templates_\u00e4\u00f8";
  // An ASSERT that fails returns before the cleanup at the end, so files left by such a run must
  // go first or they would be listed here too.
  fs::remove_all(root);
  fs::create_directories(root);
  // This must come after Reset, which empties userData, and before the first save, since the
  // template folder is made under this path.
  acct_doubles::S().userData = root.wstring();
  const std::wstring name    = L"Kr\u00e4fte \u6d4b\u8bd5", renamed = L"\u00c9lite \u0416";

  PropContext* prop = PropContextCreate(0);
  PropContextSet(prop);
  AccountTemplateDataSkill build{};
  build.profPrimary = 6;
  uint32_t error;
  ASSERT_TRUE(AccountCliTemplateSaveSkills(0, name.c_str(), build, &error));
  // The second template exists only to be deleted, so the restart is checked against a deleted
  // file as well as a renamed one.
  ASSERT_TRUE(AccountCliTemplateSaveSkills(0, L"Other", build, &error));
  EXPECT_TRUE(fs::exists(root / L"Templates" / L"Skills" / (name + L".txt")));
  uint32_t id = FindByName(0, name);
  ASSERT_NE(0u, id);
  ASSERT_TRUE(AccountCliTemplateRename(id, renamed.c_str(), &error));
  EXPECT_FALSE(fs::exists(root / L"Templates" / L"Skills" / (name + L".txt")));
  ASSERT_TRUE(AccountCliTemplateDelete(FindByName(0, L"Other"), &error));
  PropContextSet(nullptr);
  PropContextDestroy(prop);

  // A new context lists what is on disk.
  prop = PropContextCreate(0);
  PropContextSet(prop);
  AccountCliTemplateLoad(0);
  // The lookup goes by name again because the id found earlier belonged to the destroyed context.
  id = FindByName(0, renamed);
  ASSERT_NE(0u, id);
  EXPECT_EQ(0u, FindByName(0, name));
  EXPECT_EQ(0u, FindByName(0, L"Other"));
  AccountTemplateDataSkill back;
  ASSERT_TRUE(AccountCliTemplateGetSkills(id, &back, &error));
  // The 6 can only have come from the file, since this context never saw the saved struct.
  EXPECT_EQ(6u, back.profPrimary);
  ASSERT_TRUE(AccountCliTemplateDelete(id, &error));
  EXPECT_FALSE(fs::exists(root / L"Templates" / L"Skills" / (renamed + L".txt")));
  PropContextSet(nullptr);
  PropContextDestroy(prop);
  fs::remove_all(root);
}

}  // namespace
