#include "weights_option.h"

namespace cli {

std::shared_ptr<const WeightsChoice> add_weights_option(OptionSet& options, bool with_uncertainty) {
  auto choice = std::make_shared<WeightsChoice>();
  options
      .text("--weights", choice->name,
            "the table of atomic weights: standard (CIAAW's) or original (Element's)")
      .show_default()
      .members({"standard", "original"})
      .check([choice = choice.get()](const std::string& text) {
        choice->chosen =
            text == "original" ? stoich::WeightTable::original : stoich::WeightTable::standard;
        return std::string();
      });
  if (with_uncertainty) {
    options.flag("--uncertainty", choice->uncertainty,
                 "state the molar mass's standard uncertainty, where the table gives one");
  }
  return choice;
}

void put_weights(const WeightsChoice& choice, Json& object) { object["weights"] = choice.name; }

}  // namespace cli
