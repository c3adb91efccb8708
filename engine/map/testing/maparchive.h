#pragma once
// A test fixture for the world map's tests that load from an archive: a
// fresh archive file in the test's folder as the default archive, deleted
// after the test.
#include <gtest/gtest.h>

#include "base/rtl/exe/file.h"

class MapArchiveTest : public ::testing::Test {
 protected:
  explicit MapArchiveTest(const wchar_t* path) : m_path(path) {}
  void SetUp() override {
    FileDeletePath(m_path, nullptr);
    m_archive = ArchiveFileOpen(m_path, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(m_archive);
    FileSetDefaultArchive(m_archive);
  }
  void TearDown() override {
    FileSetDefaultArchive(nullptr);
    FileClose(m_archive);
    FileDeletePath(m_path, nullptr);
  }
  HArchive Archive() const { return m_archive; }

 private:
  const wchar_t* m_path;
  HArchive       m_archive = nullptr;
};
