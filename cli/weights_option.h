#ifndef STOICH_CLI_WEIGHTS_OPTION_H
#define STOICH_CLI_WEIGHTS_OPTION_H

// The table of atomic weights a subcommand computes with (--weights), and
// for stoich mass whether the text states the molar mass's uncertainty
// (--uncertainty): registered in one call, so that every subcommand offers
// them alike.
#include <memory>
#include <string>

#include <stoichiometry/weights.h>

#include "command.h"
#include "options.h"

namespace cli {

struct WeightsChoice {
  std::string name = "standard";  // as given: "standard" or "original"
  bool uncertainty = false;
  // The table `name` names, set as the command line is read: asked for by
  // every item of a batch.
  stoich::WeightTable chosen = stoich::WeightTable::standard;

  stoich::WeightTable table() const { return chosen; }
};

// Adds --weights to `app`, and --uncertainty where `with_uncertainty`; the
// choice is set once the command line is read.
std::shared_ptr<const WeightsChoice> add_weights_option(OptionSet& options,
                                                        bool with_uncertainty = false);

// The "weights" key that answers computed with a table carry, set where the
// object's keys begin, right after "input".
void put_weights(const WeightsChoice& choice, Json& object);

}  // namespace cli

#endif  // STOICH_CLI_WEIGHTS_OPTION_H
