// The installer's action walk over actions that change a map standing for
// the registry and disk, and the installer's texts.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/os/install.h"

namespace {

using Store = std::map<std::string, std::string>;

// Sets one entry; remembers what was there to put it back on a rollback,
// and removes it on an uninstall.
class CSetAction : public CInstallAction {
 public:
  // The store and the log are borrowed and have to outlive the action. With fails set, Apply logs
  // its try and changes nothing.
  CSetAction(Store* store, std::vector<std::string>* log, uint32_t flags, std::string key, bool fails = false)
      : CInstallAction(flags), m_store(store), m_log(log), m_key(std::move(key)), m_fails(fails) {}
  bool Apply() override {
    m_log->push_back("apply " + m_key);
    if (m_fails)
      return false;
    auto found = m_store->find(m_key);
    m_had = found != m_store->end();
    if (m_had)
      m_prior = found->second;
    (*m_store)[m_key] = "new";
    // Set only after a change to the store; m_applied, which the walk sets, is also true for an
    // Apply that failed.
    m_done = true;
    return true;
  }
  // Three cases: an action never applied erases its entry, as an uninstall does; one that
  // succeeded puts the prior value back or erases an entry it created; one that failed leaves the
  // store alone but still shows up in the log.
  void Undo() override {
    m_log->push_back("undo " + m_key);
    if (!m_applied) {
      m_store->erase(m_key);
    } else if (m_done) {
      if (m_had)
        (*m_store)[m_key] = m_prior;
      else
        m_store->erase(m_key);
    }
  }

 private:
  Store* m_store;
  std::vector<std::string>* m_log;
  std::string m_key, m_prior;
  bool m_fails, m_had = false, m_done = false;
};

// Each action holds pointers to the store and the log of this object, so a Walk has to stay where
// it is once Add has run.
struct Walk {
  Store store;
  std::vector<std::string> log;
  std::vector<std::unique_ptr<CInstallAction>> actions;
  void Add(uint32_t flags, const char* key, bool fails = false) {
    actions.push_back(std::make_unique<CSetAction>(&store, &log, flags, key, fails));
  }
  // Borrowed pointers in the order of Add; the Walk keeps ownership.
  std::vector<CInstallAction*> List() {
    std::vector<CInstallAction*> list;
    for (auto& a : actions)
      list.push_back(a.get());
    return list;
  }
};

}  // namespace

// Flags 5 and 6 are the machine and per-user variants with the optional bit 4. "hklm tarnwick"
// fails while the mask is 0, which makes it 2, so "hklm path" and "common link" are not even
// tried.
TEST(InstallWalk, FailedMachineVariantChoosesPerUser) {
  Walk w;
  w.Add(0, "folder");
  w.Add(1, "hklm tarnwick", true);
  w.Add(2, "hkcu tarnwick");
  w.Add(1, "hklm path");
  w.Add(2, "hkcu path");
  w.Add(5, "common link");
  w.Add(6, "user link");
  auto list = w.List();
  EXPECT_TRUE(InWalkApply(list.data(), (unsigned)list.size()));
  EXPECT_EQ((std::vector<std::string>{"apply folder", "apply hklm tarnwick", "apply hkcu tarnwick",
                                      "apply hkcu path", "apply user link"}),
            w.log);
  EXPECT_EQ((Store{{"folder", "new"}, {"hkcu tarnwick", "new"}, {"hkcu path", "new"}, {"user link", "new"}}),
            w.store);
}

// "hklm" succeeds and sets mask 1, which skips "hkcu". "media center" then fails with the mask
// already set, so its optional bit is what lets the walk go on to "hklm 2".
TEST(InstallWalk, MachineSuccessSkipsPerUserAndOptionalFailuresPass) {
  Walk w;
  w.Add(1, "hklm");
  w.Add(2, "hkcu");
  w.Add(5, "media center", true);
  w.Add(1, "hklm 2");
  auto list = w.List();
  EXPECT_TRUE(InWalkApply(list.data(), (unsigned)list.size()));
  EXPECT_EQ((std::vector<std::string>{"apply hklm", "apply media center", "apply hklm 2"}), w.log);
}

// "hklm" fails first and selects per-user, then "user link" fails under mask 2 without the
// optional bit, which starts the rollback. "exe" and "hkcu path" get their old values back and the
// new "folder" entry is erased. "hklm" has no undo in the log because mask 2 rules it out.
TEST(InstallWalk, RollbackRestoresThePriorState) {
  Walk w;
  // A previous install's values and executable.
  w.store = {{"exe", "old exe"}, {"hkcu path", "old path"}, {"keep", "x"}};
  w.Add(0, "folder");
  w.Add(0, "exe");
  w.Add(1, "hklm", true);
  w.Add(2, "hkcu path");
  w.Add(1, "hklm link");
  w.Add(2, "user link", true);  // not optional: stops the install
  w.Add(2, "after");
  auto list = w.List();
  Store before = w.store;
  EXPECT_FALSE(InWalkApply(list.data(), (unsigned)list.size()));
  EXPECT_EQ(before, w.store);
  // The failed action and those before it that ran, newest first; the
  // skipped and later ones untouched.
  EXPECT_EQ((std::vector<std::string>{"apply folder", "apply exe", "apply hklm", "apply hkcu path",
                                      "apply user link", "undo user link", "undo hkcu path", "undo exe",
                                      "undo folder"}),
            w.log);
}

// No Apply has run here, so each Undo that is called erases its entry. Mask 2 spares the machine
// entries, while "folder", having no variant, goes under either mask.
TEST(InstallWalk, UninstallUndoesTheInstalledVariant) {
  Walk w;
  w.store = {{"folder", "i"}, {"hklm", "i"}, {"hkcu", "i"}, {"common link", "i"}, {"user link", "i"}};
  w.Add(0, "folder");
  w.Add(1, "hklm");
  w.Add(2, "hkcu");
  w.Add(5, "common link");
  w.Add(6, "user link");
  auto list = w.List();
  InWalkUndo(list.data(), (unsigned)list.size(), IN_ACTION_USER);
  EXPECT_EQ((std::vector<std::string>{"undo user link", "undo hkcu", "undo folder"}), w.log);
  EXPECT_EQ((Store{{"hklm", "i"}, {"common link", "i"}}), w.store);
}

TEST(InstallText, MediaCenterFileMatchesTheScript) {
  static const char kExpected[] =
#include "testdata/mcl_expected.inc"
      ;
  char text[4096];
  unsigned length = 0;
  // The title holds "&", "<" and ">" and the link path holds quotes, so all four escapes are
  // exercised.
  ASSERT_TRUE(InBuildMediaCenterFile(text, sizeof(text), &length, "Orvanta & <Friends>", "C:\\Games\\\"Ov\"\\Orvanta.lnk",
                                     "Orvanta & <Friends>"));
  // The text has no terminator, so its length has to be given; the literal's own terminator is
  // taken off by the - 1.
  EXPECT_EQ(std::string(kExpected, sizeof(kExpected) - 1), std::string(text, length));
  // Never cut: one byte short fails.
  EXPECT_FALSE(InBuildMediaCenterFile(text, length - 1, &length, "Orvanta & <Friends>",
                                      "C:\\Games\\\"Ov\"\\Orvanta.lnk", "Orvanta & <Friends>"));
  // The size was passed by value before the call, so the same variable can receive the 0 of a
  // failed build.
  EXPECT_EQ(0u, length);
}

// The "%" of the paths comes out doubled, while the batch's own variable %n% keeps single ones.
TEST(InstallText, UninstallBatch) {
  char text[2048];
  ASSERT_TRUE(InBuildUninstallBatch(text, sizeof(text), "C:\\100%\\OV~1.EXE", "C:\\100%", "C:\\TEMP\\_uninov$.bat",
                                    IN_BATCH_TRIES));
  EXPECT_EQ(std::string("@echo off\r\nset n=0\r\n:l\r\ndel \"C:\\100%%\\OV~1.EXE\"\r\n"
                        "if not exist \"C:\\100%%\\OV~1.EXE\" goto d\r\nset /a n+=1\r\nif %n% geq 300 goto e\r\n"
                        "ping -n 2 127.0.0.1 >nul\r\ngoto l\r\n:d\r\nrmdir \"C:\\100%%\"\r\n:e\r\n"
                        "del \"C:\\TEMP\\_uninov$.bat\"\r\n"),
            text);
  // The fixed start takes 29 bytes and "a" one more, so 40 bytes run out inside the "if not exist"
  // line.
  EXPECT_FALSE(InBuildUninstallBatch(text, 40, "a", "b", "c", 3));
}
