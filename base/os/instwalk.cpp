// The installer's action walk and its texts.
#include <cstring>

#include "base/os/install.h"
#include "base/rtl/str.h"

// Applies and undoes a list of install actions and builds two texts, the Media Center file and the
// uninstall batch, in buffers of fixed size. Both walks test a variant mask here: mask 1 passes
// over per-user actions, mask 2 machine-wide ones, and mask 0 nothing. InWalkApply starts with 0
// and lets the first variant action it runs set the mask, while InWalkUndo gets it from the
// caller. The texts are written through CText, so a single test at the end tells whether they
// fitted.
static bool Skipped(uint32_t mask, uint32_t flags) {
  return ((mask & IN_ACTION_MACHINE) && (flags & IN_ACTION_USER)) ||
         ((mask & IN_ACTION_USER) && (flags & IN_ACTION_MACHINE));
}

bool InWalkApply(CInstallAction* const* actions, unsigned count) {
  uint32_t mask = 0;
  for (unsigned i = 0; i < count; ++i) {
    CInstallAction* action = actions[i];
    if (Skipped(mask, action->m_flags))
      continue;
    // Set before the call, because Undo reads it to tell a rollback from an uninstall and a failed
    // action has to count as run.
    action->m_applied = true;
    if (action->Apply()) {
      mask |= action->m_flags & (IN_ACTION_MACHINE | IN_ACTION_USER);
      continue;
    }
    uint32_t variant = action->m_flags & (IN_ACTION_MACHINE | IN_ACTION_USER);
    // Only while no variant is chosen: a failed machine action turns mask 0 into 2, so later
    // machine actions are skipped and per-user ones run. With the mask set, a failure goes on to
    // the tests below.
    if (variant && !mask) {
      mask = variant & IN_ACTION_MACHINE ? IN_ACTION_USER : IN_ACTION_MACHINE;
      continue;
    }
    if (action->m_flags & IN_ACTION_OPTIONAL)
      continue;
    // Back to the first: only what ran is undone.
    for (unsigned j = i + 1; j-- > 0;) {
      // The mask also leaves out the failed first variant, which is marked as applied.
      if (actions[j]->m_applied && !Skipped(mask, actions[j]->m_flags))
        actions[j]->Undo();
    }
    return false;
  }
  return true;
}

void InWalkUndo(CInstallAction* const* actions, unsigned count, uint32_t mask) {
  for (unsigned i = count; i-- > 0;) {
    if (!Skipped(mask, actions[i]->m_flags))
      actions[i]->Undo();
  }
}

namespace {

// Appends text; remembers when it did not fit.
class CText {
 public:
  CText(char* dest, unsigned bytes) : m_dest(dest), m_bytes(bytes) {}
  void Put(const char* text) {
    for (; *text; ++text)
      Byte(*text);
  }
  void Escaped(const char* text) {
    for (; *text; ++text) {
      switch (*text) {
        case '&': Put("&amp;"); break;
        case '<': Put("&lt;"); break;
        case '>': Put("&gt;"); break;
        case '"': Put("&quot;"); break;
        default: Byte(*text);
      }
    }
  }
  // "%" doubled, as a batch file reads it.
  void BatchPath(const char* text) {
    for (; *text; ++text) {
      if (*text == '%')
        Byte('%');
      Byte(*text);
    }
  }
  // Counts on when the buffer is full but stores nothing more, so the length is what the text
  // would need: 50 bytes put into 40 give a length of 50, and Fits answers false.
  void Byte(char c) {
    if (m_length < m_bytes)
      m_dest[m_length] = c;
    ++m_length;
  }
  bool Fits() const { return m_length <= m_bytes; }
  unsigned Length() const { return m_length; }

 private:
  char* m_dest;
  unsigned m_bytes;
  unsigned m_length = 0;
};

}  // namespace

bool InBuildMediaCenterFile(char* dest, unsigned bytes, unsigned* length, const char* title, const char* run,
                            const char* name) {
  CText t(dest, bytes);
  // Writes one attribute line. Only the value is escaped; the suffix goes inside the quotes as it
  // is, and the last text follows the closing quote.
  auto attribute = [&t](const char* indent, const char* key, const char* separator, const char* value,
                        const char* suffix, const char* after) {
    t.Put(indent);
    t.Put(key);
    t.Put(separator);
    t.Put("\"");
    t.Escaped(value);
    t.Put(suffix);
    t.Put("\"");
    t.Put(after);
    t.Put("\r\n");
  };
  t.Put("<application\r\n");
  attribute("\t", "Title", " = ", title, "", "");
  attribute("\t", "ID", " = ", "", "", "");
  attribute("\t", "Run", " = ", run, "", "");
  attribute("\t", "BGColor", " = ", "RGB(0,0,0)", "", " ");
  attribute("\t", "Name", " = ", name, "", "");
  attribute("\t", "CompanyName", " = ", "Tarnwick", "", "");
  attribute("\t", "StartImage", " = ", name, ".jpg", " ");
  attribute("\t", "ThumbnailImage", " = ", name, ".jpg", " ");
  attribute("\t", "SharedViewport", " = ", "", "", "");
  attribute("\t", "NowPlayingDirective", " = ", "", "", "");
  t.Put(">\r\n");
  t.Put("    <capabilitiesRequired\r\n");
  attribute("        ", "directX", "=", "True", "", "");
  attribute("        ", "audio", "=", "False", "", "");
  attribute("        ", "video", "=", "False", "", "");
  attribute("        ", "intensiveRendering", "=", "True", "", "");
  attribute("        ", "console", "=", "False", "", "");
  t.Put("    />\r\n");
  t.Put("</application>\r\n");
  *length = t.Fits() ? t.Length() : 0;
  return t.Fits();
}

bool InBuildUninstallBatch(char* dest, unsigned bytes, const char* file, const char* folder, const char* batch,
                           unsigned tries) {
  CText t(dest, bytes);
  char count[16];
  StrPrintfA(count, sizeof(count), "%u", tries);
  t.Put("@echo off\r\nset n=0\r\n:l\r\ndel \"");
  t.BatchPath(file);
  t.Put("\"\r\nif not exist \"");
  t.BatchPath(file);
  // Reaching the bound jumps past the rmdir to label e, so a file that is still held keeps its
  // folder, but the batch is deleted all the same.
  t.Put("\" goto d\r\nset /a n+=1\r\nif %n% geq ");
  t.Put(count);
  t.Put(" goto e\r\nping -n 2 127.0.0.1 >nul\r\ngoto l\r\n:d\r\nrmdir \"");
  t.BatchPath(folder);
  t.Put("\"\r\n:e\r\ndel \"");
  t.BatchPath(batch);
  t.Put("\"\r\n");
  // Put through Byte so that Fits counts the terminator as well.
  t.Byte(0);
  return t.Fits();
}
