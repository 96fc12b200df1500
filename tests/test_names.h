// Names for the cases of parameterised tests, made from what each case holds
// as gtest prints it, so that ctest lists Ions/NotationOut.../SO4_2_minus
// rather than an index or the bytes of a struct:
//   INSTANTIATE_TEST_SUITE_P(Ions, NotationOut, ::testing::Values(...), test_names::ByValue{});
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>

#include <gtest/gtest.h>

namespace test_names {

// `text` as a test name: letters and digits kept, the signs of formulas,
// equations and numbers spelled as words, the rest a separator; words joined
// by '_' and cut at `limit` characters.
inline std::string identifier(std::string_view text, std::size_t limit) {
  static constexpr struct {
    std::string_view from, word;
  } kSpelled[] = {{"<=>", "eq"},      {"<->", "eq"},       {"-->", "to"},       {"->", "to"},
                  {"+", "plus"},      {"-", "minus"},      {".", "dot"},        {"*", "times"},
                  {"=", "eq"},        {"@", "at"},         {"^", "caret"},      {"{", "brace"},
                  {"%", "percent"},   {"\u2192", "to"},    {"\u27F6", "to"},    {"\u21CC", "eq"},
                  {"\u207A", "plus"}, {"\u207B", "minus"}, {"\u2212", "minus"}, {"\u00B7", "dot"},
                  {"\u2022", "dot"},  {"\u2219", "dot"},   {"\u22C5", "dot"},   {"\u00B1", "pm"},
                  {"\u00B5", "u"},    {"\u03BC", "u"},     {"\u00B9", "1"},     {"\u00B2", "2"},
                  {"\u00B3", "3"},    {"\u2070", "0"}};
  std::string name;
  const auto word = [&name](std::string_view w) {
    if (!name.empty() && name.back() != '_') name += '_';
    name += w;
    name += '_';
  };
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      name += static_cast<char>(c);
      ++i;
      continue;
    }
    // Subscript digits U+2080-2089 and superscript digits U+2074-2079.
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x82 &&
        static_cast<unsigned char>(text[i + 2]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 2]) <= 0x89) {
      name += static_cast<char>('0' + (static_cast<unsigned char>(text[i + 2]) - 0x80));
      i += 3;
      continue;
    }
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x81 &&
        static_cast<unsigned char>(text[i + 2]) >= 0xB4 &&
        static_cast<unsigned char>(text[i + 2]) <= 0xB9) {
      name += static_cast<char>('4' + (static_cast<unsigned char>(text[i + 2]) - 0xB4));
      i += 3;
      continue;
    }
    // A share, C=40: the symbol and its number joined.
    if (c == '=' && !name.empty() && name.back() != '_' && i + 1 < text.size() &&
        text[i + 1] >= '0' && text[i + 1] <= '9') {
      ++i;
      continue;
    }
    bool spelled = false;
    for (const auto& s : kSpelled) {
      if (text.substr(i, s.from.size()) == s.from) {
        word(s.word);
        i += s.from.size();
        spelled = true;
        break;
      }
    }
    if (spelled) continue;
    if (!name.empty() && name.back() != '_') name += '_';
    // Any other character, whole: a UTF-8 sequence is one separator.
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  if (name.size() > limit) name.resize(limit);
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "empty" : name;
}

// gtest names the cases of one instantiation in a row, from index 0, once
// for each test of the suite: a name already given in that row gets the
// case's index, _case_N.
inline std::string unique(std::string name, std::size_t index) {
  static std::set<std::string> given;
  if (index == 0) given.clear();
  if (!given.insert(name).second) {
    name += "_case_" + std::to_string(index);
    given.insert(name);
  }
  return name;
}

// The name generator: each case named by its printed value (PrintTo where
// the type has one), `limit` characters at most, so that ctest's list keeps
// to 120 columns.
struct ByValue {
  std::size_t limit = 32;
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    // Text as it is: gtest would print it quoted, its bytes beyond ASCII escaped.
    if constexpr (std::is_convertible_v<const Param&, std::string_view>) {
      return unique(identifier(std::string_view(info.param), limit), info.index);
    } else {
      return unique(identifier(::testing::PrintToString(info.param), limit), info.index);
    }
  }
};

}  // namespace test_names
