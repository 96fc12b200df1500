// A view's cells as JSON values.
#include "render.h"

#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include <stoichiometry/formula.h>
#include <stoichiometry/notation.h>
#include <stoichiometry/report.h>

namespace cli {

using stoich::report::Cell;
using stoich::report::Kind;

Json json_of(const Cell& cell) {
  switch (cell.kind()) {
    case Kind::null:
      return nullptr;
    case Kind::boolean:
      return cell.boolean();
    case Kind::integer:
      return cell.integer();
    case Kind::count:
      return cell.count();
    case Kind::number:
      return cell.number();
    case Kind::text:
      break;
  }
  return cell.text();
}

void put_record_line(const std::string& item, const WeightsChoice* weights,
                     const stoich::report::Record& record, std::string& out) {
  out += "{\"input\":";
  put_json_string(item, out);
  if (weights != nullptr) {
    out += ",\"weights\":";
    stoich::report::append_json_string(weights->name, out);
  }
  stoich::report::append_json_members(record, out, true);
  out += "}\n";
}

std::string notation_text(std::string_view text, bool unicode) {
  return unicode ? stoich::to_unicode(text) : std::string(text);
}

namespace {

bool reads_as_species(std::string_view word) {
  try {
    stoich::read_species(word, stoich::WeightTable::standard);
    return true;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return false;
  }
}

// The code point of the UTF-8 sequence at `i` and its length in bytes; a
// byte that starts none is length 1 and code 0, and stays as it is.
struct Decoded {
  char32_t code;
  std::size_t length;
};

Decoded decode(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return {0, 1};
  }
  if (i + length > s.size()) return {0, 1};
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {0, 1};
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  return {code, length};
}

// The digit of a superscript digit, or -1.
int superscript_digit(char32_t c) {
  if (c == 0x2070) return 0;
  if (c == 0x00B9) return 1;
  if (c == 0x00B2) return 2;
  if (c == 0x00B3) return 3;
  return c >= 0x2074 && c <= 0x2079 ? static_cast<int>(c - 0x2070) : -1;
}

}  // namespace

std::string ascii_notation(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool after_superscript_digit = false;
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      out += text[i++];
      after_superscript_digit = false;
      continue;
    }
    const Decoded d = decode(text, i);
    const int super = superscript_digit(d.code);
    if (d.code >= 0x2080 && d.code <= 0x2089) {
      out += static_cast<char>('0' + (d.code - 0x2080));
    } else if (super >= 0) {
      if (!after_superscript_digit) out += '^';
      out += static_cast<char>('0' + super);
    } else if (d.code == 0x207A || d.code == 0x207B) {
      if (!after_superscript_digit) out += '^';
      out += d.code == 0x207A ? '+' : '-';
    } else if (d.code == 0x2212) {
      out += '-';
    } else if (d.code == 0x00B7 || d.code == 0x2022 || d.code == 0x2219 || d.code == 0x22C5) {
      out += '.';
    } else if (d.code == 0x2192 || d.code == 0x27F6) {
      out += "->";
    } else if (d.code == 0x21CC) {
      out += "<=>";
    } else {
      out.append(text, i, d.length);
    }
    after_superscript_digit = super >= 0;
    i += d.length;
  }
  return out;
}

void ascii_strings(Json& value) {
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) value = ascii_notation(text);
  } else if (value.is_structured()) {
    // Nested only as deep as an answer's own shape, never as its input.
    for (Json& element : value) ascii_strings(element);
  }
}

std::string notation_words(const std::string& line, bool unicode) {
  if (!unicode) return line;
  std::string out;
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t end = std::min(line.find(' ', i), line.size());
    std::string_view word = std::string_view(line).substr(i, end - i);
    std::string_view after;
    if (!word.empty() && (word.back() == ',' || word.back() == ':')) {
      after = word.substr(word.size() - 1);
      word.remove_suffix(1);
    }
    if (!word.empty() && word[0] >= 'A' && word[0] <= 'Z' && reads_as_species(word)) {
      out += stoich::to_unicode(word);
    } else {
      out += word;
    }
    out += after;
    if (end < line.size()) out += ' ';
    i = end + 1;
  }
  return out;
}

}  // namespace cli
