// The browser's rules: the path shown (opening, going up, joining with a
// name, folders too deep), the entries' order, find-as-you-type and the
// storage menu's entries per type, agent, map and open window.
#include "ov/ui/game/templates/templatesbrowse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/rtl/testing/logcapture.h"

namespace {

std::wstring Up(const wchar_t* from) {
  wchar_t path[TEMPLATES_PATH_CHARS];
  wcscpy(path, from);
  TemplatesPathUp(path);
  return path;
}

TEST(TemplatesBrowse, PathUpAndOpen) {
  EXPECT_EQ(Up(L"\\A\\B\\"), L"\\A\\");
  EXPECT_EQ(Up(L"\\A\\"), L"\\");
  EXPECT_EQ(Up(L"\\"), L"\\");
  wchar_t path[TEMPLATES_PATH_CHARS] = L"\\";
  ASSERT_TRUE(TemplatesPathOpen(L"A\\B", path));
  EXPECT_EQ(std::wstring(path), L"\\A\\B\\");
  EXPECT_EQ(std::wstring(TemplatesPathFilter(path)), L"A\\B\\");
  EXPECT_EQ(std::wstring(TemplatesPathFilter(L"\\")), L"");
  EXPECT_EQ(std::wstring(TemplatesPathLeaf(L"A\\B")), L"B");
  EXPECT_EQ(std::wstring(TemplatesPathLeaf(L"B")), L"B");
}

// A folder of the disk whose path with its two backslashes does not fit
// the 260 characters is not opened; the path shown stays.
TEST(TemplatesBrowse, FoldersTooDeepAreNotOpened) {
  LogCapture log;
  for (size_t length : {1u, 200u, 257u, 258u, 259u, 400u}) {
    std::wstring dir(length, L'd');
    dir[length / 2] = L'\\';
    wchar_t path[TEMPLATES_PATH_CHARS] = L"\\Old\\";
    const bool fits = length <= 257;
    EXPECT_EQ(TemplatesPathOpen(dir.c_str(), path), fits) << length;
    EXPECT_EQ(std::wstring(path), fits ? L"\\" + dir + L"\\" : L"\\Old\\") << length;
  }
  EXPECT_EQ(log.Count(L"lies too deep to open"), 3);
}

// The shown path and the typed name are joined within 260 characters with
// the terminator; longer joins are refused, nothing half made.
TEST(TemplatesBrowse, JoinsOfPathAndName) {
  LogCapture log;
  const std::wstring path = L"\\" + std::wstring(100, L'p') + L"\\";  // 102 characters
  for (size_t total : {103u, 258u, 259u, 260u, 261u}) {
    const std::wstring name(total - path.size(), L'n');
    wchar_t out[TEMPLATES_PATH_CHARS];
    const bool fits = total <= 259;
    EXPECT_EQ(TemplatesPathJoin(path.c_str(), name.c_str(), out), fits) << total;
    EXPECT_EQ(std::wstring(out), fits ? path.substr(1) + name : L"") << total;
  }
  EXPECT_EQ(log.Count(L"too long"), 2);
  wchar_t out[TEMPLATES_PATH_CHARS];
  ASSERT_TRUE(TemplatesPathJoin(L"\\", L"Build one", out));
  EXPECT_EQ(std::wstring(out), L"Build one");
  ASSERT_TRUE(TemplatesPathJoin(L"\\Tests\\", L"Build one", out));
  EXPECT_EQ(std::wstring(out), L"Tests\\Build one");
}

TEST(TemplatesBrowse, EntryOrder) {
  struct Entry {
    TemplatesEntryKey key;
    const char* label;
  };
  const std::vector<Entry> shuffled = {
      {{false, false, false, L"item10"}, "item10"}, {{false, false, true, L"Alpha"}, "Alpha (error)"},
      {{true, false, false, L"Tests\\Zed"}, "Zed"},  {{false, false, false, L"item9"}, "item9"},
      {{true, true, false, L".."}, ".."},           {{true, false, false, L"Tests\\Arc"}, "Arc"},
      {{false, false, false, L"Build"}, "Build"},   {{false, false, true, L"Zulu"}, "Zulu (error)"},
      {{false, false, false, L"item"}, "item"},
  };
  std::vector<Entry> sorted = shuffled;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Entry& a, const Entry& b) { return TemplatesEntryAfter(b.key, a.key); });
  std::vector<std::string> labels;
  for (const Entry& e : sorted)
    labels.push_back(e.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"..", "Arc", "Zed", "Build", "item", "item9", "item10", "Alpha (error)",
                                              "Zulu (error)"}));
  // A strict order: nothing goes after itself.
  for (const Entry& e : shuffled)
    EXPECT_FALSE(TemplatesEntryAfter(e.key, e.key)) << e.label;
}

TEST(TemplatesBrowse, FindAsYouType) {
  const std::vector<TemplatesFindDir> dirs = {{4, L"Tests\\Heroes"}, {7, L"Tests\\Mine"}};
  const std::vector<TemplatesFindTemplate> templates = {{3, L"Build one"}, {9, L"build ONE"}, {5, L"Other"}};
  struct Case {
    const wchar_t* typed;
    TemplatesFound found;
  };
  const Case cases[] = {
      {L"BUILD one", {true, 3, true, false}},  // the first of that name, ignoring case
      {L"other", {true, 5, true, false}},
      {L"Build", {true, 0, true, false}},      // nothing found clears the selection
      {L"", {true, 0, true, false}},
      {L"mine\\", {true, 7, false, true}},     // a folder by its own name
      {L"Tests\\", {false, 0, false, false}},  // not a folder directly in the one shown
      {L"..\\", {true, 0, false, true}},
      {L"Nothing\\", {false, 0, false, false}},
      {L"\\", {false, 0, false, false}},
  };
  for (const Case& c : cases) {
    const TemplatesFound f = TemplatesFind(c.typed, dirs, templates);
    EXPECT_EQ(f.update, c.found.update) << c.typed;
    EXPECT_EQ(f.id, c.found.id) << c.typed;
    EXPECT_EQ(f.isTemplate, c.found.isTemplate) << c.typed;
    EXPECT_EQ(f.clearName, c.found.clearName) << c.typed;
  }
  // A typed name longer than a path is cut, not overrun.
  const std::wstring huge(5000, L'x');
  EXPECT_EQ(TemplatesFind(huge.c_str(), dirs, templates).id, 0u);
}

std::string Menu(uint32_t type, uint32_t agent, bool explorable, uint32_t open) {
  static const char* const kNames[] = {"code", "load", "manage", "save"};
  std::string out;
  for (const TemplatesMenuEntry& e : TemplatesMenuEntries(type, agent, explorable, open)) {
    out += out.empty() ? "" : " ";
    out += kNames[e.entry];
    out += std::to_string(e.dialogKind);
    out += e.enabled ? "" : "-";
  }
  return out;
}

TEST(TemplatesBrowse, StorageMenuEntries) {
  struct Case {
    uint32_t type, agent;
    bool explorable;
    uint32_t open;
    const char* entries;  // entry, the window kind it opens, "-" disabled
  };
  const Case cases[] = {
      {0, 10, false, 0, "load3 save6 manage4 code1"},
      {1, 10, false, 0, "load2 save5 manage4 code0"},
      {2, 10, false, 0, "manage4"},
      {2, 10, false, 1u << 4, "manage4-"},
      {0, 0, false, 0, "manage4 code1"},
      {1, 0, true, 0, "manage4 code0"},
      {0, 10, true, 0, "load3- save6 manage4 code1"},
      // The skills code window open: the skills menu's entry only.
      {0, 10, false, 1u << 1, "load3 save6 manage4 code1-"},
      {1, 10, false, 1u << 1, "load2 save5 manage4 code0"},
      {1, 10, false, (1u << 2) | (1u << 5) | (1u << 4), "load2- save5- manage4- code0"},
      {0, 10, false, (1u << 2) | (1u << 5), "load3 save6 manage4 code1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Menu(c.type, c.agent, c.explorable, c.open), c.entries) << c.type << " " << c.agent << " " << c.open;
  LogCapture log;
  EXPECT_EQ(Menu(9, 10, false, 0), "manage4");
  EXPECT_EQ(log.Count(L"template type 9"), 1);
  // Which window kinds close which menu's list.
  std::string concerns;
  for (uint32_t type = 0; type < 3; ++type) {
    for (uint32_t kind = 0; kind < 8; ++kind)
      concerns += TemplatesMenuKindConcerns(type, kind) ? '1' : '0';
    concerns += ' ';
  }
  EXPECT_EQ(concerns, "01011010 10101100 00001000 ");
}

}  // namespace
