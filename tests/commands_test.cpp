// The subcommands' answers as the driver gets them, without a process.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <stoichiometry/record.h>
#include <stoichiometry/report.h>

#include "driver.h"
#include "render.h"

namespace {

using cli::command_for;

// The line written directly is the object the JSON library builds, key for
// key and in the same order, with "input" first.
// Both tables: the uncertainty is a number with one and null with the other.
TEST(MassCommand, DirectJsonLineIsTheLibraryObject) {
  for (const char* table : {"standard", "original"}) {
    const cli::Command mass = command_for({"mass", "--weights", table, "-"});
    ASSERT_TRUE(mass.json_line);
    for (const std::string item :
         {"C6H12O6", "NaCl", "SO4^2-", "e-", "Og", "K4[Fe(CN)6]", "CuSO4\u00B75H2O", "NH4+",
          "H18446744073709551615", "C1000000O2000000"}) {
      std::string line;
      mass.json_line(item, line);
      ASSERT_FALSE(line.empty());
      EXPECT_EQ(line.back(), '\n');
      EXPECT_EQ(line.find('\n'), line.size() - 1) << item;
      cli::Json expected = cli::Json::object();
      expected["input"] = item;
      const cli::Json object = mass.json(item);
      for (auto& [key, value] : object.items()) expected[key] = value;
      EXPECT_EQ(cli::Json::parse(line), expected) << item << "\n" << line;
    }
  }
}

// The pattern's line, its peaks written one by one, is byte for byte the
// line of the record of the view with its table: fine structures, centroids,
// an ion, whole and tiny relative intensities.
TEST(IsotopesCommand, PeaksWrittenAsTheRecordWritesThem) {
  struct Case {
    std::vector<std::string> args;
    stoich::report::IsotopesOptions options;
  };
  stoich::report::IsotopesOptions binned, resolved;
  binned.bin = 1.0;
  binned.adduct = "[M+H]+";
  resolved.resolution = 20000.0;
  resolved.coverage = 0.9999;
  for (const Case& c : {Case{{"isotopes", "-"}, {}},
                        Case{{"isotopes", "--bin", "1", "--adduct", "[M+H]+", "-"}, binned},
                        Case{{"isotopes", "--resolution", "20000", "--coverage", "0.9999", "-"}, resolved}}) {
    const cli::Command isotopes = command_for(c.args);
    ASSERT_TRUE(isotopes.json_line);
    for (const std::string item : {"C8H10N4O2", "H2O", "SnCl4", "[13C]6H12O6", "C254H377N65O75S6"}) {
      std::string line;
      isotopes.json_line(item, line);
      const auto view = stoich::report::isotopes(item, c.options);
      ASSERT_TRUE(view.view) << item;
      std::string expected;
      cli::put_record_line(item, nullptr, view.view->record(), expected);
      // The weights stand after "input" in the command's line only.
      const std::string weights = ",\"weights\":\"standard\"";
      const std::size_t at = line.find(weights);
      ASSERT_NE(at, std::string::npos) << line;
      EXPECT_EQ(line.erase(at, weights.size()), expected) << item;
    }
  }
}

TEST(JsonText, StringsAndNumbers) {
  std::string out;
  cli::put_json_string("C6H12O6", out);
  cli::put_json_string("a\"b\\c\n\xC2\xB7", out);
  cli::put_json_string("\xFF", out);
  EXPECT_EQ(out, "\"C6H12O6\"\"a\\\"b\\\\c\\n\\u00b7\"\"\\ufffd\"");
  for (const double x : {0.0, -0.0, 294.0, 180.156, 1e22, 1e-7, 5e-324, 1.7976931348623157e308}) {
    char text[cli::kJsonNumberMax];
    const std::string written(text, cli::put_json_number(text, x));
    EXPECT_EQ(cli::Json::parse(written).get<double>(), x) << written;
    EXPECT_EQ(written, cli::Json(x).dump()) << x;
  }
}

}  // namespace

// The nearest subcommand is offered only where it is plainly meant.
TEST(NearestSubcommand, OnlyWhereOneIsNear) {
  const std::vector<std::string> names{"mass", "empirical", "exact", "isotopes", "formulas", "help"};
  const struct {
    std::string word;
    const char* nearest;  // null: none
  } cases[] = {{"mas", "mass"},           {"formula", "formulas"}, {"emprical", "empirical"},
               {"exatc", "exact"},        {"hlep", "help"},        {"m", nullptr},
               {"", nullptr},             {"xyz", nullptr},        {"isotope-pattern", nullptr},
               {std::string(1000, 'm'), nullptr}};
  for (const auto& c : cases) {
    const std::optional<std::string> near = cli::nearest_subcommand(c.word, names);
    if (c.nearest == nullptr) {
      EXPECT_FALSE(near) << c.word << " -> " << *near;
    } else {
      EXPECT_EQ(near.value_or("(none)"), c.nearest) << c.word;
    }
  }
}
