// The name builder against a committed table of modifier lists and their
// expected coded texts (testdata/itemname_cases.txt), written from the rules
// of the names and descriptions. Coded strings are compared in a notation:
// a text id with its parameters "2436{10:2372,1:5}", pieces joined by " + ".
// Names of table entries stand for the table's value: A(n) attribute name,
// D(n) and DA(n) damage names, K(n) kind, KS(n) kind slaying, C(n)
// condition, COL(n) colour, IA(n) item attribute, DESC(n) item description,
// SK(n) and SKD(n) skill name and description, SV(s,l) the skill's value at
// level l, TY(n) item type name.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/rtl/propctx.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/item/itemname.h"

namespace {

// ---- coded text to notation

struct Reader {
  const wchar_t* p;
  uint32_t       Word() const { return (uint32_t)*p & 0xFFFF; }
  uint64_t       Value() {
    uint64_t v = 0;
    for (;;) {
      const uint32_t w = Word();
      ++p;
      v = v * 0x7F00 + ((w & 0x7FFF) - 0x100);
      if (!(w & 0x8000))
        return v;
    }
  }
  std::string String();
  std::string Piece() {
    std::string out = std::to_string(Value());
    bool        any = false;
    while (Word() >= 0x101 && Word() <= 0x10F) {
      const uint32_t kind = Word() - 0x100;
      ++p;
      out += any ? "," : "{";
      any = true;
      out += std::to_string(kind) + ":";
      if (kind >= 7 && kind <= 9) {
        out += "'";
        while (Word() != 1) {
          if (Word() == '\\')
            ++p;
          out += (char)Word();
          ++p;
        }
        ++p;
        out += "'";
      } else if (kind >= 10 && kind <= 12) {
        out += String();
        ++p;  // the nested string's end
      } else {
        out += std::to_string(Value());
      }
    }
    return any ? out + "}" : out;
  }
};

std::string Reader::String() {
  std::string out = Piece();
  while (Word() == 2) {
    ++p;
    out += " + " + Piece();
  }
  return out;
}

std::string Notation(const wchar_t* coded) {
  if (!coded)
    return "-";
  Reader r{coded};
  return r.String();
}

// ---- expected values

uint32_t Lookup(const std::string& name, uint32_t a, uint32_t b) {
  if (name == "A")
    return ConstAttribGetName(a);
  if (name == "D")
    return ConstCharGetDamageName(a);
  if (name == "DA")
    return ConstCharGetDamageNameAlt(a);
  if (name == "K")
    return ConstCharGetKindName(a);
  if (name == "KS")
    return ConstCharGetKindSlayingName(a);
  if (name == "C")
    return ConstCharGetConditionName(a);
  if (name == "COL")
    return ConstItemGetColorName(a);
  if (name == "IA")
    return ConstItemGetAttribute(a);
  if (name == "DESC")
    return ConstItemGetDescription(a);
  if (name == "SK")
    return ConstSkillGet(a)->name;
  if (name == "SKD")
    return ConstSkillGet(a)->description;
  if (name == "SV")
    return (uint32_t)ConstSkillScaleValue(b, ConstSkillGet(a)->scale1Min, ConstSkillGet(a)->scale1Max);
  if (name == "TY")
    return ItemTypeGet(a).name;
  ADD_FAILURE() << "unknown table " << name;
  return 0;
}

std::string Expand(const std::string& text) {
  static const std::regex ref(R"(\b([A-Z]+)\((\d+)(?:,(\d+))?\))");
  std::string             out;
  auto                    begin = text.cbegin();
  std::smatch             m;
  while (std::regex_search(begin, text.cend(), m, ref)) {
    out += std::string(begin, m[0].first);
    out += std::to_string(Lookup(m[1], (uint32_t)std::stoul(m[2]), m[3].matched ? (uint32_t)std::stoul(m[3]) : 0));
    begin = m[0].second;
  }
  return out + std::string(begin, text.cend());
}

// Modifier words: "id:arg:lo", "id=value", or "0x..." as it stands; a
// suffix "/e" ends the group, "/h" hides the word.
uint32_t ParseWord(std::string w) {
  uint32_t extra = 0;
  while (w.size() > 2 && w[w.size() - 2] == '/') {
    extra |= w.back() == 'e' ? 0x80000u : w.back() == 'h' ? 0x40000u : 0u;
    w.resize(w.size() - 2);
  }
  if (w.rfind("0x", 0) == 0)
    return (uint32_t)std::stoul(w, nullptr, 16) | extra;
  const size_t eq = w.find('=');
  if (eq != std::string::npos)
    return (uint32_t)std::stoul(w.substr(0, eq)) << 20 | (uint32_t)std::stoul(w.substr(eq + 1)) | extra;
  unsigned id = 0, arg = 0, lo = 0;
  EXPECT_EQ(3, std::sscanf(w.c_str(), "%u:%u:%u", &id, &arg, &lo)) << w;
  return id << 20 | arg << 8 | lo | extra;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

class ItemNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_prop = PropContextCreate(0);
    PropContextSet(m_prop);
  }
  void TearDown() override {
    TextFreeScratch();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
  }
  PropContext* m_prop = nullptr;
};

TEST_F(ItemNameTest, CommittedCases) {
  std::ifstream in(OV_ITEMNAME_CASES);
  ASSERT_TRUE(in) << OV_ITEMNAME_CASES;
  std::string line;
  uint32_t    rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::vector<std::string> f;
    std::stringstream        ss(line);
    for (std::string part; std::getline(ss, part, '|');)
      f.push_back(Trim(part));
    ASSERT_EQ(10u, f.size()) << line;
    std::vector<uint32_t> mods;
    std::stringstream     ms(f[7]);
    for (std::string w; ms >> w;)
      if (w != "-")
        mods.push_back(ParseWord(w));
    const wchar_t* name   = nullptr;
    const wchar_t* single = nullptr;
    const wchar_t* desc   = ItemNameCompose(
        TextEncode(9000), (uint32_t)std::stoul(f[4]), (uint32_t)std::stoul(f[1]), 0, (uint32_t)std::stoul(f[3], nullptr, 16),
        (uint32_t)std::stoul(f[2], nullptr, 16), (uint32_t)std::stoul(f[5]), (uint32_t)std::stoul(f[6]),
        (uint32_t)mods.size(), mods.data(), &name, &single);
    EXPECT_EQ(Expand(f[8]), Notation(name)) << "case " << f[0] << ": name";
    EXPECT_EQ(Expand(f[9]), Notation(desc)) << "case " << f[0] << ": description";
    TextFreeScratch();
    ++rows;
  }
  EXPECT_GE(rows, 136u);
}

TEST_F(ItemNameTest, GoldTexts) {
  EXPECT_EQ("2499{1:1}", Notation(ItemNameGoldText(1000, 1)));
  EXPECT_EQ("2500{1:1,2:500}", Notation(ItemNameGoldText(1500, 1)));
  EXPECT_EQ("2501{1:1,2:500}", Notation(ItemNameGoldText(1500, 0)));
  EXPECT_EQ("2498{1:999}", Notation(ItemNameGoldText(999, 0)));
}

// Count x unit value past 32 bits: the gold text saturates.
TEST_F(ItemNameTest, TotalValueSaturates) {
  const wchar_t* d = ItemNameCompose(TextEncode(9000), 65535, 2, 0, 0x80, 0, 0x10000000, 0, 0, nullptr, nullptr,
                                     nullptr);
  const uint32_t max = 0xFFFFFFFF;
  EXPECT_EQ("2442{10:2393,11:2500{1:" + std::to_string(max / 1000) + ",2:" + std::to_string(max % 1000) + "}}",
            Notation(d));
}

// The same list twice gives the same strings; a word outside its table
// renders nothing and leaves the rest of the list alone.
TEST_F(ItemNameTest, OutOfTableWordsRenderNothing) {
  const uint32_t bad[] = {
      1u << 20 | 60u << 8,    // attribute 60
      8u << 20 | 12u << 8,    // kind 12
      589u << 20 | 14u << 8,  // colour 14
      529u << 20 | 20u << 8,  // damage type 20
      611u << 20 | 18u << 8,  // small table index 18
      632u << 20 | 400,       // description 400
      578u << 20 | 5,         // a skill without its attribute (579)
      528u << 20 | 3,
  };
  const wchar_t* d = ItemNameCompose(TextEncode(9000), 1, 2, 0, 0, 0, 0, 0, 8, bad, nullptr, nullptr);
  EXPECT_EQ("2436{10:2372,1:3}", Notation(d));
}

}  // namespace
