// The browser's frames on the frame system with the UI's controls, over
// the template store's double (folders, scans, saves, renames, deletes):
// the list pane's entries, order and paths and the store's UI messages, the
// load, save and manage windows' buttons, chat-log lines and store calls,
// and the storage menu's requests; each refused fault of the browser.
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "base/rtl/testing/logcapture.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/account/cli/accttemplate.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charhero.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/templates/templates.h"
#include "ov/ui/game/templates/templatesapply.h"
#include "ov/ui/game/templates/templatessummary.h"
#include "ov/ui/game/templates/testing/templates_doubles.h"
#include "ov/ui/game/templates/testing/templates_frame_doubles.h"

namespace {
using namespace tpldouble;

constexpr uint32_t kPlayer = 10, kHero = 20;

// The template windows' requests the storage menu and the windows send,
// and the game view's answer to "is this window open".
struct Request {
  uint32_t msg;
  std::vector<uint32_t> words;
};
std::vector<Request> g_requests;
uint32_t g_openKinds;
int CatcherProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const uint32_t* w = static_cast<const uint32_t*>(data);
  switch (hdr->msgId) {
    case 0x100001B5:
      const_cast<uint32_t*>(w)[1] = (g_openKinds >> w[0]) & 1;
      return 1;
    case 0x100001B6:
    case UI_MSG_TEMPLATE_SAVE_OPEN:
      g_requests.push_back({hdr->msgId, {w[0], w[1]}});
      return 1;
    case 0x100001B7:
      g_requests.push_back({hdr->msgId, {w[0]}});
      return 1;
    case UI_MSG_TEMPLATE_CODE_OPEN: {
      const UiMsgTemplateCode* c = static_cast<const UiMsgTemplateCode*>(data);
      g_requests.push_back({hdr->msgId, {c->sourceAgent, c->templateType, (uint32_t)wcslen(c->code)}});
      return 1;
    }
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

// A Mesmer (5) build using its Elementalist (6) secondary, and one of
// another profession.
AccountTemplateDataSkill Build(uint32_t primary = 5) {
  AccountTemplateDataSkill r = {};
  r.profPrimary = primary;
  r.profSecondary = 6;
  r.attribCount = 2;
  r.attrib[0] = 1, r.attribValue[0] = 3;
  r.attrib[1] = 8, r.attribValue[1] = 12;
  return r;
}

class TemplatesBrowse : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    Reset();
    ResetFrames();
    g_requests.clear();
    g_openKinds = 0;
    g_controlled = kPlayer;
    Agent player;
    player.primary = 5;
    player.secondary = 6;
    player.professions = {5, 6};
    player.bag = 100;
    player.attribs = {{1, 0, 3, 0, 0}, {8, 0, 12, 0, 0}};
    player.name = Named(L"Mira");
    g_agents[kPlayer] = player;
    Agent hero;
    hero.primary = 7;
    hero.professions = {7};
    hero.bag = 200;
    hero.name = Named(L"Koss");
    g_agents[kHero] = hero;
    g_chapterMask = g_pvpChapterMask = 1u << ConstCharGetProfessionChapter(6);
    catcher = FrameCreate(parent, 0, 90, CatcherProc, 0, nullptr);
    for (uint32_t msg : {0x100001B5u, 0x100001B6u, 0x100001B7u, (uint32_t)UI_MSG_TEMPLATE_SAVE_OPEN,
                         (uint32_t)UI_MSG_TEMPLATE_CODE_OPEN})
      FrameRegisterMessage(catcher, msg);
  }
  void TearDown() override {
    FrameDestroy(catcher);
    UiCtlEventFixture::TearDown();
  }
  const wchar_t* Named(const wchar_t* name) {
    names.push_back(TextEncodeF(8, TEXT_PARAM_STR1, name, 0));
    return names.back().c_str();
  }
  static void Store(uint32_t id, const wchar_t* name, const wchar_t* dir = L"", uint32_t primary = 5,
                    uint32_t error = ACCOUNT_TEMPLATE_ERROR_NONE) {
    StoredTemplate t;
    t.name = name;
    t.type = 0;
    t.error = error;
    t.skill = Build(primary);
    g_stored[id] = t;
    g_storedDir[id] = dir;
  }
  // The base folder: Tests (Tests\Deep below it), item10, item9, Other (of
  // another profession), Broken (unreadable); "In tests" inside Tests.
  static void Fill() {
    g_dirs[1] = {0, L"Tests"};
    g_dirs[2] = {0, L"Tests\\Deep"};
    g_dirs[3] = {1, L"Armour"};
    Store(1, L"item10");
    Store(2, L"item9");
    Store(3, L"Other", L"", 7);
    Store(4, L"Broken", L"", 5, ACCOUNT_TEMPLATE_ERROR_FILE);
    Store(5, L"In tests", L"Tests");
  }
  FrameId Pane(uint32_t target, uint32_t type = 0) {
    const FrameId p = FrameCreate(parent, 0, 3, TemplatesListProc, 0, nullptr);
    FrameSetRectOrigin(p, FramePoint{0, 0}, FramePoint{400, 300});
    FrameSendMessage(p, TEMPLATES_LIST_MSG_TARGET, (void*)(uintptr_t)target, nullptr);
    FrameSendMessage(p, TEMPLATES_LIST_MSG_TYPE, (void*)(uintptr_t)type, nullptr);
    return p;
  }
  static FrameId Entries(FrameId pane) {
    FrameId page = 0;
    FrameSendMessage(FrameGetChild(pane, 0), CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  // The entries in their order: child codes (folder d: 2d, template t: 2t+1).
  static std::vector<int32_t> Codes(FrameId pane) {
    std::vector<int32_t> codes;
    const FrameId list = Entries(pane);
    for (FrameId e = FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0); e; e = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, e))
      codes.push_back(FrameGetChildCode(e));
    return codes;
  }
  static std::wstring Path(FrameId pane) {
    wchar_t path[260] = {};
    FrameSendMessage(pane, TEMPLATES_LIST_MSG_GET_PATH, path, nullptr);
    return path;
  }
  static TemplatesListSelection Selected(FrameId pane) {
    TemplatesListSelection sel = {99, 99};
    FrameSendMessage(pane, TEMPLATES_LIST_MSG_GET_SELECT, &sel, nullptr);
    return sel;
  }
  static void Select(FrameId pane, uint32_t id, uint32_t isTemplate) {
    const TemplatesListSelection sel = {id, isTemplate};
    FrameSendMessage(pane, TEMPLATES_LIST_MSG_SELECT, (void*)&sel, nullptr);
  }
  static void Broadcast(uint32_t msg, uint32_t value) { FrameBroadcastMessage(msg, (void*)(uintptr_t)value, nullptr); }
  FrameId Window(FrameProc proc, const void* param) {
    const FrameId w = FrameCreate(parent, 0, 4, proc, (uintptr_t)param, nullptr);
    FrameSetRectOrigin(w, FramePoint{0, 0}, FramePoint{500, 500});
    return w;
  }
  static void Type(FrameId window, int32_t child, const wchar_t* text) {
    const FrameId edit = FrameGetChild(window, child);
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)text, nullptr);
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
  }
  static std::wstring EditText(FrameId window, int32_t child) {
    wchar_t text[300] = {};
    FrameSendMessage(FrameGetChild(window, child), CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)300, text);
    return text;
  }
  static bool Usable(FrameId window, int32_t child) {
    const FrameId c = FrameGetChild(window, child);
    return c && FrameIsShown(c) && FrameIsEnabled(c);
  }
  static void Click(FrameId window, int32_t child) { FrameNotify(FrameGetChild(window, child), 6, 0, nullptr); }
  static std::wstring TypeText() { return TemplatesTypeText(0, 0); }
  static void HeroLeaves(uint32_t agent) {
    CharCliActiveHero hero = {};
    hero.hero = 3;
    hero.agent = agent;
    FrameBroadcastMessage(CHAR_UI_HERO_DEACTIVATED, &hero, nullptr);
  }

  FrameId catcher = 0;
  std::list<std::wstring> names;  // stable: the agents keep pointers to them
};

// ---- the list pane

TEST_F(TemplatesBrowse, EntriesAndTheirOrder) {
  Fill();
  const FrameId p = Pane(kPlayer);
  EXPECT_EQ(g_storeCalls, (std::vector<std::string>{"Unload 0", "Load 0"}));
  // Folders first; applicable templates (item9 before item10) before the
  // others (Broken cannot be read, Other is of another profession).
  EXPECT_EQ(Codes(p), (std::vector<int32_t>{2, 5, 3, 9, 7}));
  EXPECT_EQ(Path(p), L"\\");
  // Without a target nothing is an error: natural order of the names.
  const FrameId q = Pane(0);
  EXPECT_EQ(Codes(q), (std::vector<int32_t>{2, 9, 7, 5, 3}));
  FrameDestroy(q);
  FrameDestroy(p);
}

TEST_F(TemplatesBrowse, FoldersOpenAndGoUp) {
  Fill();
  const FrameId p = Pane(kPlayer);
  // At the base there is no "..": {0, 0} clears the selection.
  Select(p, 1, 1);
  EXPECT_EQ(Selected(p).id, 1u);
  Select(p, 0, 0);
  EXPECT_EQ(Selected(p).id, 0u);
  EXPECT_EQ(Selected(p).isTemplate, 1u);
  Select(p, 1, 0);
  FrameSendMessage(p, TEMPLATES_LIST_MSG_OPEN, nullptr, nullptr);
  EXPECT_EQ(Path(p), L"\\Tests\\");
  EXPECT_EQ(Codes(p), (std::vector<int32_t>{0, 4, 11}));
  Select(p, 2, 0);
  FrameSendMessage(p, TEMPLATES_LIST_MSG_OPEN, nullptr, nullptr);
  EXPECT_EQ(Path(p), L"\\Tests\\Deep\\");
  EXPECT_EQ(Codes(p), (std::vector<int32_t>{0}));
  Select(p, 0, 0);
  FrameSendMessage(p, TEMPLATES_LIST_MSG_OPEN, nullptr, nullptr);
  EXPECT_EQ(Path(p), L"\\Tests\\");
  Select(p, 0, 0);
  FrameSendMessage(p, TEMPLATES_LIST_MSG_OPEN, nullptr, nullptr);
  EXPECT_EQ(Path(p), L"\\");
  FrameDestroy(p);
}

// A folder of the disk whose path does not fit the path shown is not
// opened (the path would overflow).
TEST_F(TemplatesBrowse, AFolderTooDeepIsNotOpened) {
  LogCapture log;
  g_dirs[4] = {0, std::wstring(258, L'd')};
  const FrameId p = Pane(kPlayer);
  Select(p, 4, 0);
  FrameSendMessage(p, TEMPLATES_LIST_MSG_OPEN, nullptr, nullptr);
  EXPECT_EQ(Path(p), L"\\");
  EXPECT_EQ(Codes(p), (std::vector<int32_t>{8}));
  EXPECT_TRUE(log.Has(L"too deep"));
  FrameDestroy(p);
}

// The store's messages: a template added lists only when it lies in the
// folder shown and is not listed yet; a removed one goes at once.
TEST_F(TemplatesBrowse, StoreMessages) {
  LogCapture log;
  Fill();
  const FrameId p = Pane(kPlayer);
  Store(6, L"item11");
  Broadcast(UI_MSG_ACCOUNT_TEMPLATE_ADDED, 6);
  Store(7, L"Elsewhere", L"Tests");
  Broadcast(UI_MSG_ACCOUNT_TEMPLATE_ADDED, 7);
  Broadcast(UI_MSG_ACCOUNT_TEMPLATE_ADDED, 2);  // already listed (a save during a refill)
  g_stored[8] = {L"Armour", 1, ACCOUNT_TEMPLATE_ERROR_NONE, {}, {}};
  Broadcast(UI_MSG_ACCOUNT_TEMPLATE_ADDED, 8);  // another type
  EXPECT_EQ(Codes(p), (std::vector<int32_t>{2, 5, 3, 13, 9, 7}));
  Broadcast(UI_MSG_ACCOUNT_TEMPLATE_REMOVED, 1);
  Broadcast(UI_MSG_ACCOUNT_TEMPLATE_REMOVED, 77);
  EXPECT_EQ(Codes(p), (std::vector<int32_t>{2, 5, 13, 9, 7}));
  FrameDestroy(p);
}

// A scan that does not finish at once shows the overlay until the store's
// message; the entries come with it.
TEST_F(TemplatesBrowse, TheOverlayWhileTheStoreLoads) {
  Fill();
  g_scanPending = true;
  const FrameId p = Pane(kPlayer);
  ASSERT_NE(FrameGetChild(p, 2), 0u);
  EXPECT_TRUE(Codes(p).empty());
  FinishScan(1);  // another type's
  EXPECT_TRUE(Codes(p).empty());
  FinishScan(0);
  EXPECT_EQ(Codes(p).size(), 5u);
  Run(30);  // the overlay fades out
  // The type set to none empties the list and drops the overlay.
  FrameSendMessage(p, TEMPLATES_LIST_MSG_TYPE, (void*)(uintptr_t)2, nullptr);
  EXPECT_TRUE(Codes(p).empty());
  EXPECT_EQ(FrameGetChild(p, 2), 0u);
  FrameDestroy(p);
}

// A hero's secondary profession changing re-judges and re-sorts the
// entries judged for that hero.
TEST_F(TemplatesBrowse, AHerosChangeResortsItsEntries) {
  Fill();
  const FrameId p = Pane(kHero);
  // The hero is a Ritualist (7): only Other fits it.
  EXPECT_EQ(Codes(p), (std::vector<int32_t>{2, 7, 9, 5, 3}));
  g_agents[kHero].primary = 5;
  g_agents[kHero].secondary = 6;
  g_agents[kHero].professions = {5, 6};
  const uint32_t other[2] = {kPlayer, 0x60};
  FrameBroadcastMessage(CHAR_UI_SECONDARY_BITS, (void*)other, nullptr);
  EXPECT_EQ(Codes(p), (std::vector<int32_t>{2, 7, 9, 5, 3}));
  const uint32_t bits[2] = {kHero, 0x60};
  FrameBroadcastMessage(CHAR_UI_SECONDARY_BITS, (void*)bits, nullptr);
  EXPECT_EQ(Codes(p), (std::vector<int32_t>{2, 5, 3, 9, 7}));
  FrameDestroy(p);
}

// ---- the load window

TEST_F(TemplatesBrowse, LoadPostsOneLineAndCloses) {
  Fill();
  const uint32_t param[2] = {0, kPlayer};
  FrameId w = Window(GmTempltLoadProc, param);
  const FrameId list = FrameGetChild(w, 4);
  EXPECT_FALSE(Usable(w, 1));  // nothing selected
  Select(list, 3, 1);           // another profession
  EXPECT_FALSE(Usable(w, 1));
  Select(list, 1, 0);           // a folder: Open instead of Load
  EXPECT_TRUE(Usable(w, 2));
  EXPECT_FALSE(FrameIsShown(FrameGetChild(w, 1)));
  Select(list, 2, 1);
  ASSERT_TRUE(Usable(w, 1));
  Click(w, 1);
  EXPECT_FALSE(FrameIsValid(w));
  // The secondary profession, the attributes and the skill bar.
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[1].substr(0, 5), "Msg14");
  EXPECT_EQ(g_calls[2].substr(0, 5), "Msg91");
  ASSERT_EQ(g_posts.size(), 1u);
  EXPECT_EQ(g_posts[0], std::wstring(TextEncodeF(50524, TEXT_PARAM_SEG1, g_agents[kPlayer].name, TEXT_PARAM_SEG1 + 1,
                                                 TypeText().c_str(), TEXT_PARAM_STR1 + 2, L"item9", 0)));
  // A file that became unreadable after it was selected: the error line.
  struct Case {
    uint32_t error, text;
  };
  for (const Case c : {Case{ACCOUNT_TEMPLATE_ERROR_INVALID_DATA, 54096}, Case{ACCOUNT_TEMPLATE_ERROR_FILE, 54097},
                       Case{ACCOUNT_TEMPLATE_ERROR_INVALID_NAME, 54098}}) {
    g_posts.clear();
    g_calls.clear();
    g_stored[2].error = ACCOUNT_TEMPLATE_ERROR_NONE;
    w = Window(GmTempltLoadProc, param);
    Select(FrameGetChild(w, 4), 2, 1);
    ASSERT_TRUE(Usable(w, 1));
    g_stored[2].error = c.error;
    Click(w, 1);
    EXPECT_FALSE(FrameIsValid(w));
    EXPECT_TRUE(g_calls.empty());
    ASSERT_EQ(g_posts.size(), 1u);
    EXPECT_EQ(g_posts[0], std::wstring(TextEncodeF(c.text, TEXT_PARAM_SEG1, g_agents[kPlayer].name, TEXT_PARAM_SEG1 + 1,
                                                   TypeText().c_str(), TEXT_PARAM_STR1 + 2, L"item9", 0)));
  }
}

TEST_F(TemplatesBrowse, LoadKeepsANoteWhenItsHeroLeaves) {
  Fill();
  const uint32_t param[2] = {0, kHero};
  const FrameId w = Window(GmTempltLoadProc, param);
  const FrameId list = FrameGetChild(w, 4);
  Select(list, 3, 1);
  EXPECT_TRUE(Usable(w, 1));
  // Activating a template that cannot be applied does nothing.
  Select(list, 2, 1);
  FrameNotify(list, TEMPLATES_LIST_NOTIFY_ACTIVATED, 5, nullptr);
  EXPECT_TRUE(FrameIsValid(w));
  HeroLeaves(kPlayer);
  EXPECT_EQ(FrameGetChild(w, 6), 0u);
  HeroLeaves(kHero);
  EXPECT_NE(FrameGetChild(w, 6), 0u);
  Select(list, 3, 1);
  EXPECT_FALSE(Usable(w, 1));
  Click(w, 1);
  EXPECT_TRUE(g_posts.empty());
  EXPECT_TRUE(FrameIsValid(w));
  FrameDestroy(w);
}

// ---- the save window

TEST_F(TemplatesBrowse, SaveWritesAndOverwritesWithoutAsking) {
  Fill();
  const TemplatesSaveOpen param = {0, kPlayer, {}};
  FrameId w = Window(GmTempltSaveProc, &param);
  EXPECT_FALSE(Usable(w, 2));
  Type(w, 4, L"Build one");
  ASSERT_TRUE(Usable(w, 2));
  Click(w, 2);
  EXPECT_FALSE(FrameIsValid(w));
  EXPECT_EQ(g_storeCalls.back(), "Save 0 Build one");
  ASSERT_EQ(g_posts.size(), 1u);
  EXPECT_EQ(g_posts[0], std::wstring(TextEncodeF(50529, TEXT_PARAM_SEG1, TypeText().c_str(), TEXT_PARAM_STR1 + 1,
                                                 L"Build one", 0)));
  // Typing an existing name (any case) selects it; saving overwrites it.
  const size_t stored = g_stored.size();
  w = Window(GmTempltSaveProc, &param);
  Type(w, 4, L"ITEM9");
  EXPECT_EQ(Selected(FrameGetChild(w, 5)).id, 2u);
  Click(w, 2);
  EXPECT_EQ(g_storeCalls.back(), "Save 0 item9");
  EXPECT_EQ(g_stored.size(), stored);
  // The confirm key in a sub-folder saves there.
  w = Window(GmTempltSaveProc, &param);
  Type(w, 4, L"tests\\");
  EXPECT_EQ(EditText(w, 4), L"");
  EXPECT_EQ(Selected(FrameGetChild(w, 5)).id, 1u);
  FrameNotify(FrameGetChild(w, 4), CTL_EDIT_NOTIFY_ENTER, 0, nullptr);  // opens the folder
  EXPECT_EQ(Path(FrameGetChild(w, 5)), L"\\Tests\\");
  Type(w, 4, L"..\\");
  EXPECT_EQ(Selected(FrameGetChild(w, 5)).id, 0u);
  EXPECT_EQ(Selected(FrameGetChild(w, 5)).isTemplate, 0u);
  Type(w, 4, L"In tests");
  EXPECT_EQ(Selected(FrameGetChild(w, 5)).id, 5u);
  FrameNotify(FrameGetChild(w, 4), CTL_EDIT_NOTIFY_ENTER, 0, nullptr);
  EXPECT_FALSE(FrameIsValid(w));
  EXPECT_EQ(g_storeCalls.back(), "Save 0 Tests\\In tests");
}

// A record handed over by the code window is saved without any agent.
TEST_F(TemplatesBrowse, SaveAHandedOverRecord) {
  TemplatesSaveOpen param = {0, 0, {}};
  const AccountTemplateDataSkill record = Build(7);
  memcpy(param.record, &record, sizeof(record));
  const FrameId w = Window(GmTempltSaveProc, &param);
  Type(w, 4, L"Handed");
  Click(w, 2);
  ASSERT_EQ(g_stored.size(), 1u);
  EXPECT_EQ(memcmp(&g_stored.begin()->second.skill, &record, sizeof(record)), 0);
}

// A hero's equipment: Save waits for the server's record, which never
// carries slots 7 and 8; the hero leaving first leaves a note.
TEST_F(TemplatesBrowse, SaveAHerosEquipment) {
  const TemplatesSaveOpen param = {1, kHero, {}};
  FrameId w = Window(GmTempltSaveProc, &param);
  EXPECT_EQ(g_calls.back(), "RequestEquipSpec 200");
  Type(w, 4, L"Gear");
  EXPECT_FALSE(Usable(w, 2));
  ItemCliEquipSpec slots = {};
  slots.count = 3;
  slots.entries[0].equipSlot = 2, slots.entries[0].pvpItem = 1, slots.entries[0].last = 0;
  slots.entries[1].equipSlot = 7, slots.entries[1].pvpItem = 1;
  slots.entries[2].equipSlot = 8, slots.entries[2].pvpItem = 1;
  g_equipSpecs[200] = slots;
  uint32_t agent = kPlayer;  // the item client names the agent
  FrameBroadcastMessage(UI_MSG_ITEM_EQUIP_SPEC, &agent, nullptr);
  EXPECT_FALSE(Usable(w, 2));
  agent = kHero;
  FrameBroadcastMessage(UI_MSG_ITEM_EQUIP_SPEC, &agent, nullptr);
  ASSERT_TRUE(Usable(w, 2));
  Click(w, 2);
  ASSERT_EQ(g_stored.size(), 1u);
  EXPECT_EQ(g_stored.begin()->second.equip.itemCount, 1u);
  EXPECT_EQ(g_stored.begin()->second.equip.item[0].slot, 2u);
  // The hero leaves before its record arrived.
  g_equipSpecs.clear();
  w = Window(GmTempltSaveProc, &param);
  Type(w, 4, L"Gear");
  HeroLeaves(kHero);
  ASSERT_NE(FrameGetChild(w, 7), 0u);
  EXPECT_FALSE(Usable(w, 2));
  FrameDestroy(w);
}

// A folder and a name that do not fit together are refused with the
// failure line; nothing is written.
TEST_F(TemplatesBrowse, SaveRefusesJoinsTooLong) {
  LogCapture log;
  const std::wstring deep(200, L'd');
  g_dirs[1] = {0, deep};
  const TemplatesSaveOpen param = {0, kPlayer, {}};
  const FrameId w = Window(GmTempltSaveProc, &param);
  Select(FrameGetChild(w, 5), 1, 0);
  FrameSendMessage(FrameGetChild(w, 5), TEMPLATES_LIST_MSG_OPEN, nullptr, nullptr);
  const std::wstring name(58, L'n');  // 202 + 58 = 260 characters
  Type(w, 4, name.c_str());
  Click(w, 2);
  EXPECT_FALSE(FrameIsValid(w));
  EXPECT_EQ(g_storeCalls, (std::vector<std::string>{"Unload 0", "Load 0"}));
  ASSERT_EQ(g_posts.size(), 1u);
  EXPECT_EQ(g_posts[0], std::wstring(TextEncodeF(54104, TEXT_PARAM_SEG1, TypeText().c_str(), TEXT_PARAM_STR1 + 1,
                                                 (deep + L"\\" + name).c_str(), 0)));
  EXPECT_TRUE(log.Has(L"too long"));
}

// ---- the manage window

TEST_F(TemplatesBrowse, ManageDeletesAndRenames) {
  Fill();
  uint32_t initial = 2;
  const FrameId w = Window(GmTempltManageProc, &initial);
  int32_t current = -1;
  const FrameId pages = FrameGetChild(w, 0);
  FrameSendMessage(pages, CTL_PAGE_MSG_GET_CURRENT, nullptr, &current);
  EXPECT_EQ(current, 0);  // type 2: the skills page
  FrameId page = 0;
  FrameSendMessage(pages, CTL_PAGE_MSG_GET_PAGE_FRAME, (void*)(uintptr_t)0, &page);
  ASSERT_NE(page, 0u);
  const FrameId list = FrameGetChild(page, 5);
  EXPECT_FALSE(Usable(page, 1));
  Select(list, 1, 0);  // a folder: neither delete nor rename
  EXPECT_FALSE(Usable(page, 1));
  EXPECT_FALSE(Usable(page, 4));
  Select(list, 2, 1);
  ASSERT_TRUE(Usable(page, 1));
  Click(page, 1);
  EXPECT_EQ(g_storeCalls.back(), "Delete 2");
  ASSERT_EQ(g_posts.size(), 1u);
  EXPECT_EQ(g_posts[0], std::wstring(TextEncodeF(54102, TEXT_PARAM_SEG1, TypeText().c_str(), TEXT_PARAM_STR1 + 1,
                                                 L"item9", 0)));
  EXPECT_EQ(Codes(list), (std::vector<int32_t>{2, 9, 7, 3}));  // no target: no errors
  // Renaming in a sub-folder keeps the template there.
  Select(list, 1, 0);
  Click(page, 2);
  EXPECT_EQ(Path(list), L"\\Tests\\");
  Select(list, 5, 1);
  Click(page, 4);
  const FrameId dlg = FrameGetChild(page, 6);
  ASSERT_NE(dlg, 0u);
  EXPECT_FALSE(Usable(dlg, 1));
  Type(dlg, 2, L"Renamed");
  ASSERT_TRUE(Usable(dlg, 1));
  Click(dlg, 1);
  EXPECT_FALSE(FrameIsValid(dlg));
  ASSERT_GE(g_storeCalls.size(), 2u);
  EXPECT_EQ(g_storeCalls[g_storeCalls.size() - 2], "Rename 5 Tests\\Renamed");
  ASSERT_EQ(g_posts.size(), 2u);
  EXPECT_EQ(g_posts[1], std::wstring(TextEncodeF(63269, TEXT_PARAM_SEG1, TypeText().c_str(), TEXT_PARAM_STR1 + 1,
                                                 L"In tests", TEXT_PARAM_STR1 + 2, L"Tests\\Renamed", 0)));
  // "..", Deep and the renamed one (its new id).
  const std::vector<int32_t> codes = Codes(list);
  ASSERT_EQ(codes.size(), 3u);
  EXPECT_EQ(std::wstring(AccountCliTemplateGetName((uint32_t)codes[2] / 2)), L"Renamed");
  // A rename whose join does not fit is refused: nothing renamed.
  const size_t calls = g_storeCalls.size();
  Select(list, (uint32_t)codes[2] / 2, 1);
  Click(page, 4);
  const std::wstring name(255, L'n');
  Type(FrameGetChild(page, 6), 2, name.c_str());
  Click(FrameGetChild(page, 6), 1);
  EXPECT_EQ(g_storeCalls.size(), calls);
  ASSERT_EQ(g_posts.size(), 3u);
  EXPECT_EQ(g_posts[2], std::wstring(TextEncodeF(63270, TEXT_PARAM_SEG1, TypeText().c_str(), TEXT_PARAM_STR1 + 1,
                                                 L"Renamed", 0)));
  // Closing from a page closes the window.
  Click(page, 0);
  EXPECT_FALSE(FrameIsValid(w));
}

// ---- the storage menu

TEST_F(TemplatesBrowse, StorageMenuRequests) {
  const FrameId m = FrameCreate(parent, 0, 5, TemplatesStorageMenuProc, 0, nullptr);
  FrameSendMessage(m, TEMPLATES_MENU_MSG_AGENT, (void*)(uintptr_t)kPlayer, nullptr);
  FrameSendMessage(m, TEMPLATES_MENU_MSG_TYPE, (void*)(uintptr_t)0, nullptr);
  const FrameId drop = FrameGetChild(m, 0);
  ASSERT_NE(drop, 0u);
  g_openKinds = 1u << 1;  // the skills code window
  FrameId button = 0;
  FrameSendMessage(drop, UI_DROPMENU_MSG_GET_BUTTON, nullptr, &button);
  FrameNotify(button, FRAME_NOTIFY_EX + 1, 0, nullptr);  // the button opens the list
  EXPECT_EQ(g_storeCalls, (std::vector<std::string>{"Load 0"}));
  // The entries: load, save, manage and the code (disabled: its window is open).
  const FrameId entries = FrameGetChild(drop, 1);
  ASSERT_NE(entries, 0u);
  std::vector<std::pair<uint32_t, bool>> shown;
  for (FrameId e = FrameGetRelative(entries, FRAME_REL_CHILD_FIRST, 0); e;
       e = FrameGetRelative(entries, FRAME_REL_CHILD_NEXT, e))
    shown.push_back({(uint32_t)FrameGetUserData(e), FrameIsEnabled(e)});
  EXPECT_EQ(shown, (std::vector<std::pair<uint32_t, bool>>{{1, true}, {3, true}, {2, true}, {0, false}}));
  // Opening a template window of its type closes the list; of another type not.
  uint32_t other[2] = {1, kPlayer};
  FrameBroadcastMessage(UI_MSG_TEMPLATE_SAVE_OPEN, other, nullptr);
  EXPECT_NE(FrameGetChild(drop, 1), 0u);
  uint32_t kind = 3;
  FrameBroadcastMessage(0x100001B4, &kind, nullptr);
  EXPECT_EQ(FrameGetChild(drop, 1), 0u);
  // Closed, the agent changing adds nothing.
  FrameSendMessage(m, TEMPLATES_MENU_MSG_AGENT, (void*)(uintptr_t)0, nullptr);
  FrameSendMessage(m, TEMPLATES_MENU_MSG_AGENT, (void*)(uintptr_t)kPlayer, nullptr);
  g_requests.clear();
  for (uint32_t entry = 0; entry < 4; ++entry)
    FrameNotify(drop, UI_DROPMENU_NOTIFY_CHOSEN, entry, nullptr);
  ASSERT_EQ(g_requests.size(), 4u);
  EXPECT_EQ(g_requests[0].msg, (uint32_t)UI_MSG_TEMPLATE_CODE_OPEN);
  EXPECT_EQ(g_requests[0].words, (std::vector<uint32_t>{kPlayer, 0, 0}));
  EXPECT_EQ(g_requests[1].msg, 0x100001B6u);
  EXPECT_EQ(g_requests[1].words, (std::vector<uint32_t>{0, kPlayer}));
  EXPECT_EQ(g_requests[2].msg, 0x100001B7u);
  EXPECT_EQ(g_requests[2].words, (std::vector<uint32_t>{0}));
  EXPECT_EQ(g_requests[3].msg, (uint32_t)UI_MSG_TEMPLATE_SAVE_OPEN);
  EXPECT_EQ(g_requests[3].words, (std::vector<uint32_t>{0, kPlayer}));
  LogCapture log;
  FrameSendMessage(m, TEMPLATES_MENU_MSG_TYPE, (void*)(uintptr_t)3, nullptr);
  EXPECT_TRUE(log.Has(L"template type 3 refused"));
  FrameDestroy(m);
}

}  // namespace
