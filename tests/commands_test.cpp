// The subcommands' answers as the driver gets them, without a process.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver.h"

namespace {

// The Command that `args` (after "stoich") choose, its options applied.
cli::Command command_for(std::vector<std::string> args) {
  CLI::App app;
  cli::Registry registry(app);
  cli::add_mass(registry);
  cli::add_empirical(registry);
  cli::add_analysis(registry);
  std::vector<const char*> argv{"stoich"};
  for (const auto& a : args) argv.push_back(a.c_str());
  app.parse(static_cast<int>(argv.size()), argv.data());
  return registry.chosen()->make();
}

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
