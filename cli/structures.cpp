#include "structures.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <stoichiometry/error.h>
#include <stoichiometry/formula.h>
#include <stoichiometry/inchi.h>
#include <stoichiometry/notation.h>
#include <stoichiometry/smiles.h>

namespace cli {

namespace {

// Whether every character of `item` may stand in a SMILES that a formula
// could also be: a cheap test before reading it as one, so that batches of
// formulas such as C6H12O6 pay nothing.
bool may_be_smiles(const std::string& item) {
  constexpr std::string_view kChars = "BCNOPSFIlrbcnops()[]=#$0123456789%+-@/\\.:";
  return !item.empty() && item.find_first_not_of(kChars) == std::string::npos;
}

// The note for a formula that SMILES reads as another compound, or nothing.
std::optional<std::string> smiles_note(const std::string& item, stoich::WeightTable table,
                                       bool unicode) {
  if (!may_be_smiles(item)) return std::nullopt;
  const std::optional<stoich::Species> structure = stoich::try_read_smiles(item, table);
  if (!structure) return std::nullopt;
  const stoich::Species formula = stoich::read_species(item, table);
  if (formula.counts == structure->counts && formula.charge == structure->charge)
    return std::nullopt;
  std::string other = stoich::hill_formula(*structure);
  if (unicode) other = stoich::to_unicode(other);
  return "note: read as a formula; as SMILES, " + item + " is " + other + ": --smiles reads it so";
}

// `answer()`, where a formula that is refused but reads as SMILES has its
// refusal say so: CC(=O)O.
template <class Answer>
void noting_smiles(const std::string& item, stoich::WeightTable table, Answer answer) {
  const auto other_reading = [&]() -> std::string {
    if (!may_be_smiles(item)) return {};
    const std::optional<stoich::Species> structure = stoich::try_read_smiles(item, table);
    if (!structure) return {};
    return "; as SMILES, " + item + " is " + stoich::hill_formula(*structure) +
           ": --smiles reads it so";
  };
  try {
    answer();
  } catch (Refusal& refusal) {
    refusal.failure.reason += other_reading();
    throw;
  } catch (const stoich::input_error& e) {
    const std::string other = other_reading();
    if (other.empty()) throw;
    throw stoich::input_error(e.code(), e.reason() + other, {e.offset(), e.names(), e.index()});
  }
}

// The item after the formula that starts the first line of `answer`.
void name_item(std::string& answer, const std::string& formula, const std::string& item,
               bool unicode) {
  const std::string shown = unicode ? stoich::to_unicode(formula) : formula;
  if (answer.compare(0, shown.size(), shown) == 0) answer.insert(shown.size(), " (" + item + ")");
}

}  // namespace

std::shared_ptr<const Reading> add_reading_options(CLI::App& app) {
  auto reading = std::make_shared<Reading>();
  CLI::Option* smiles = app.add_flag(
      "--smiles", reading->smiles,
      "read each item as a SMILES structure (CCO, c1ccccc1, [NH4+]) and weigh its formula");
  app.add_flag(
         "--inchi", reading->inchi,
         "read each item as an InChI (InChI=1S/C2H6O/c1-2-3/h3H,2H2,1H3) and weigh its formula")
      ->excludes(smiles);
  return reading;
}

Command reading_items(Command command, std::shared_ptr<const Reading> reading,
                      std::shared_ptr<const WeightsChoice> weights, bool unicode,
                      bool note_smiles) {
  if (reading->smiles || reading->inchi) {
    const bool smiles = reading->smiles;
    const auto formula_of = [weights, smiles](const std::string& item) {
      return stoich::hill_formula(smiles ? stoich::read_smiles(item, weights->table())
                                         : stoich::read_inchi(item, weights->table()));
    };
    if (command.json_line) {
      // The formula's line with the item for its input, and how it was read.
      command.json_line = [line = command.json_line, formula_of, smiles](const std::string& item,
                                                                         std::string& out) {
        const std::string formula = formula_of(item);
        std::string answer;
        line(formula, answer);
        std::string input;
        put_json_string(formula, input);
        out += "{\"input\":";
        put_json_string(item, out);
        out += smiles ? ",\"read_as\":\"smiles\"" : ",\"read_as\":\"inchi\"";
        out.append(answer, std::string_view("{\"input\":").size() + input.size(),
                   std::string::npos);
      };
    }
    command.text = [text = command.text, formula_of, unicode](const std::string& item,
                                                              std::string& out) {
      const std::string formula = formula_of(item);
      std::string answer;
      text(formula, answer);
      name_item(answer, formula, item, unicode);
      out += answer;
    };
    if (command.json)
      command.json = [json = command.json, formula_of, smiles](const std::string& item) {
        Json object = Json::object();
        object["read_as"] = smiles ? "smiles" : "inchi";
        Json answer = json(formula_of(item));
        for (auto& [key, value] : answer.items()) object[key] = std::move(value);
        return object;
      };
    return command;
  }
  if (!note_smiles) return command;
  command.text = [text = command.text, weights, unicode](const std::string& item,
                                                         std::string& out) {
    noting_smiles(item, weights->table(), [&] { text(item, out); });
    if (const auto note = smiles_note(item, weights->table(), unicode)) out += *note + "\n";
  };
  command.json = [json = command.json, weights](const std::string& item) {
    Json object;
    noting_smiles(item, weights->table(), [&] { object = json(item); });
    if (const auto note = smiles_note(item, weights->table(), false)) {
      object["notes"] = Json::array({*note});
    }
    return object;
  };
  if (command.json_line) {
    command.json_line = [line = command.json_line, json = command.json](const std::string& item,
                                                                        std::string& out) {
      if (!may_be_smiles(item)) return line(item, out);
      // Rare: the object with its note, through the JSON library.
      out += "{\"input\":";
      put_json_string(item, out);
      const std::string rest = json(item).dump(-1, ' ', false, Json::error_handler_t::replace);
      if (rest.size() > 2) out += ',';
      out.append(rest, 1, std::string::npos);
      out += '\n';
    };
  }
  return command;
}

}  // namespace cli
