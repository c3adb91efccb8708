#pragma once
// Shared by the download layer's tests.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/rtl/exe/file.h"
#include "base/rtl/exe/filemgr.h"

// A file of the archive as text; empty when it does not open.
inline std::string DnTestRead(HArchive archive, uint32_t id) {
  HFile f = FileOpenIdStream(archive, id, 0, FILE_OPEN_READ, nullptr);
  if (!f)
    return "";
  uint32_t bytes = 0;
  const void* data = FileReadAll(f, &bytes);
  std::string text(static_cast<const char*>(data), bytes);
  FileFreeBuffer(f, data);
  FileClose(f);
  return text;
}

// Two folder "discs" of a series of chapter 3 under root, disc1 and disc2:
// the description beside the data folder and the disc's archive in it, which
// holds "disc N" as file 100 + N. False when an archive could not be made.
inline bool DnTestMakeDiscs(const std::filesystem::path& root) {
  for (int disc = 1; disc <= 2; ++disc) {
    std::filesystem::path dir = root / ("disc" + std::to_string(disc));
    std::filesystem::create_directories(dir / "Data");
    std::ofstream(dir / "CDROM.ini") << "[CDROM]\nBytes=" << (disc == 1 ? 600 : 400) << ",1000\nDisc=" << disc
                                     << ",2\nChapter=3\n";
    std::wstring name = (dir / "Data" / (disc == 1 ? "Ov.dat" : "Ov2.dat")).wstring();
    HArchive a = ArchiveFileOpen(name.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    if (!a)
      return false;
    HFile f = FileOpenIdStream(a, 100 + disc, 0, FILE_OPEN_WRITE, nullptr);
    std::string content = "disc " + std::to_string(disc);
    bool written = f && FileWriteAll(f, content.data(), (uint32_t)content.size());
    if (f)
      FileClose(f);
    FileClose(a);
    if (!written)
      return false;
  }
  return true;
}

// Puts disc N into root/drive in place of what was there.
inline void DnTestInsertDisc(const std::filesystem::path& root, int disc) {
  std::filesystem::remove_all(root / "drive");
  std::filesystem::copy(root / ("disc" + std::to_string(disc)), root / "drive",
                        std::filesystem::copy_options::recursive);
}

// Windows tests: the installer's texts and registry folder, set once per
// process.
void DnWineSetupInstall();
