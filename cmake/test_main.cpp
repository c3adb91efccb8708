// Entry of every test program: each runs in a folder of its own beside it
// (NAME.files), emptied before the run and removed after it, so that files the
// tests write never land in the source tree or in another test's way.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::filesystem::path WorkFolder(const char* argv0) {
  std::filesystem::path exe(argv0);
  return std::filesystem::current_path() / (exe.stem().string() + ".files");
}

bool IsDeathTestChild(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strstr(argv[i], "internal_run_death_test"))
      return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  std::error_code ec;
  std::filesystem::path folder = WorkFolder(argv[0]);
  // A death-test child works in its parent's folder and leaves it alone.
  bool child = IsDeathTestChild(argc, argv);
  if (!child)
    std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder, ec);
  std::filesystem::current_path(folder, ec);
  if (ec) {
    fprintf(stderr, "cannot work in %s: %s\n", folder.string().c_str(), ec.message().c_str());
    return 1;
  }
  int rc = RUN_ALL_TESTS();
  if (!child) {
    std::filesystem::current_path(folder.parent_path(), ec);
    std::filesystem::remove_all(folder, ec);
  }
  return rc;
}
