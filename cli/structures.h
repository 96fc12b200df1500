#ifndef STOICH_CLI_STRUCTURES_H
#define STOICH_CLI_STRUCTURES_H

// How the subcommands that weigh one compound (mass, exact, isotopes) read
// their items: as formulas, or with --smiles or --inchi as structures,
// whose formula is then weighed. The answer names what was read: "C2H6O
// (CCO): ..." in the text, "read_as": "smiles" (or "inchi") in JSON.
#include <memory>
#include <string>
#include <vector>

#include "command.h"
#include "options.h"
#include "weights_option.h"

namespace cli {

struct Reading {
  bool smiles = false;
  bool inchi = false;
  bool sdf = false;      // each operand a molfile or SD file, each record an item
  std::string id_field;  // the data item that names a record, for its title line
};

std::shared_ptr<const Reading> add_reading_options(OptionSet& options);

// `command`, answering items read as `reading` says. With `note_smiles`, a
// formula that reads otherwise as SMILES ("CCO", "CC(=O)O") gets a note
// naming that reading ("note" in JSON).
Command reading_items(Command command, std::shared_ptr<const Reading> reading,
                      std::shared_ptr<const WeightsChoice> weights, bool unicode, bool note_smiles,
                      std::vector<std::string>& operands);

}  // namespace cli

#endif  // STOICH_CLI_STRUCTURES_H
