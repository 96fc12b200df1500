// Records as JSON (report/record.cpp): numbers and strings as the JSON
// library writes them, but ASCII; and every subcommand's JSON lines byte for
// byte as they were before the records wrote them.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stoichiometry/record.h>

#include "run_stoich.h"

namespace {

using stoich::report::append_json_number;
using stoich::report::append_json_string;
using stoich::report::Cell;
using stoich::report::Record;

std::string number(double x) {
  std::string out;
  append_json_number(x, out);
  return out;
}

std::string string(const std::string& text) {
  std::string out;
  append_json_string(text, out);
  return out;
}

TEST(RecordJson, NumbersAtTheLayoutsEdges) {
  const struct {
    double x;
    const char* json;
  } cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {-2.5, "-2.5"},
      {180.156, "180.156"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e-4, "0.0001"},
      {1.25e-4, "0.000125"},
      {1e-5, "1e-05"},
      {100000.0, "100000.0"},  // to_chars alone writes 1e+05
      {1e14, "100000000000000.0"},
      {999999999999999.0, "999999999999999.0"},
      {123456789012345.6, "123456789012345.6"},
      {1e15, "1e+15"},
      {1234567890123456.0, "1.234567890123456e+15"},
      {1e16, "1e+16"},
      {1.5e16, "1.5e+16"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(number(c.x), c.json) << c.json;
}

// The JSON library's own writer is the oracle for the layout, over doubles
// of every exponent. Its digits are not always the shortest nor the nearest
// of those (to_chars's): where they differ, the text must read back as the
// same double and be no longer.
TEST(RecordJson, NumbersAsTheJsonLibraryWritesThem) {
  std::mt19937_64 random(20270102);
  int differ = 0;
  for (int i = 0; i < 200000; ++i) {
    std::uint64_t bits = random();
    double x = 0.0;
    std::memcpy(&x, &bits, sizeof x);
    if (!std::isfinite(x)) continue;
    // Half of them short decimals, as measured values are.
    if (i % 2 == 0) x = std::round(std::fmod(x, 1e7)) / 1000.0;
    const std::string ours = number(x);
    const std::string theirs = nlohmann::json(x).dump();
    if (ours == theirs) continue;
    ++differ;
    EXPECT_EQ(std::strtod(ours.c_str(), nullptr), x) << ours;
    EXPECT_LE(ours.size(), theirs.size()) << theirs << " written as " << ours;
    EXPECT_EQ(ours.find('e') == std::string::npos, theirs.find('e') == std::string::npos) << theirs;
  }
  EXPECT_LT(differ, 1000) << "digits unlike the JSON library's";
}

TEST(RecordJson, StringsAreAscii) {
  const struct {
    const char* text;
    const char* json;
  } cases[] = {
      {"C6H12O6", R"("C6H12O6")"},
      {"a \"b\" \\ c", R"("a \"b\" \\ c")"},
      {"\b\f\n\r\t\x01\x1f\x7f", R"("\b\f\n\r\t\u0001\u001f\u007f")"},
      {"Fe\xc2\xb3\xe2\x81\xba \xe2\x86\x92 CuSO\xe2\x82\x84\xc2\xb7",
       R"("Fe\u00b3\u207a \u2192 CuSO\u2084\u00b7")"},
      {"\xf0\x9f\x98\x80", R"("\ud83d\ude00")"},
      // Not UTF-8: each bad byte one U+FFFD.
      {"a\xff"
       "b",
       R"("a\ufffdb")"},
      {"\xe2\x86", R"("\ufffd\ufffd")"},
      {"\xc0\xaf", R"("\ufffd\ufffd")"},
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},
  };
  for (const auto& c : cases) EXPECT_EQ(string(c.text), c.json) << c.json;
}

TEST(RecordJson, RecordsKeepTheirShapeAndOrder) {
  const std::string kept = "kept";
  const Cell referred = Cell::text(kept);
  Record r;
  r.add("text", referred).add("none", Cell()).add("yes", Cell::boolean(true, "yes"));
  r.open_list("list").add(Cell::fixed(1.5, 3)).open_record().add("z", Cell::count(1));
  r.add("a", Cell::integer(-2)).close().open_list().close().close();
  r.open_record("empty").close().add("after", Cell::text("CuSO\u2084\u00b75H\u2082O"));
  std::string out;
  stoich::report::append_json(r, out);
  EXPECT_EQ(out,
            R"({"text":"kept","none":null,"yes":true,"list":[1.5,{"z":1,"a":-2},[]],"empty":{},)"
            R"("after":"CuSO4.5H2O"})");
  ASSERT_NE(r.find("after"), nullptr);
  EXPECT_EQ(r.find("z"), nullptr);  // not of the outer record
  // A cell given by reference is referred to, not copied.
  EXPECT_EQ(r.find("text")->string().data(), referred.string().data());
}

// The words of a "$" line, as a shell splits them, with '...' quoting.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (const char c : line) {
    if (c == '\'') {
      quoted = !quoted;
      in_word = true;
    } else if (c == ' ' && !quoted) {
      if (in_word) out.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) out.push_back(word);
  return out;
}

TEST(JsonAnswers, EverySubcommandByteForByte) {
  std::ifstream file(STOICHIOMETRY_JSON_ANSWERS);
  ASSERT_TRUE(file) << STOICHIOMETRY_JSON_ANSWERS;
  struct Case {
    std::string command, input, output;
  };
  std::vector<Case> cases;
  for (std::string line; std::getline(file, line);) {
    if (line.rfind("$ ", 0) == 0) cases.push_back({line.substr(2), "", ""});
    if (cases.empty()) continue;
    if (line.rfind("< ", 0) == 0) cases.back().input += line.substr(2) + "\n";
    if (line.rfind("> ", 0) == 0) cases.back().output += line.substr(2) + "\n";
  }
  ASSERT_GT(cases.size(), 30u);
  for (const Case& c : cases) {
    EXPECT_EQ(stoich_test::run(words(c.command), c.input).out, c.output) << "stoich " << c.command;
  }
}

}  // namespace
