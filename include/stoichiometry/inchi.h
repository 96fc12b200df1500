#ifndef STOICHIOMETRY_INCHI_H
#define STOICHIOMETRY_INCHI_H

// Structures written as InChI identifiers, read for their formula:
// "InChI=1S/C2H6O/c1-2-3/h3H,2H2,1H3" is C2H6O.
//
// Read: the prefix "InChI=1S/" (standard) or "InChI=1/"; the formula layer,
// its parts joined by '.', each with an optional count in front
// ("2Na.H2O4S", "Cu.H2O4S.5H2O"); the charge layer /q, one charge a part
// with "N*" for N parts alike ("/q2*+1;"); the proton layer /p, protons
// added to (or taken from) the hydrogens and the charge ("/p-1" of acetic
// acid is acetate); and the isotopic layer /i: atoms by their number in
// their part (the formula's atoms other than hydrogen, in its order) with a
// shift of the mass number from the element's standard atomic weight
// rounded ("/i1+1" makes a carbon 13C, "/i2-1" a bromine 79Br), or with
// their hydrogens as D or T ("/i1D3"), and its /h sublayer of exchangeable
// D and T ("/i/hD2" is D2O). The other layers (connections, hydrogens,
// stereo) do not change the formula and are skipped; reading stops at a
// fixed-hydrogen or reconnected layer (/f, /r), which only non-standard
// identifiers have.
//
// Refused, with the position (from 0) of the fault: a text without the
// prefix, anything outside that grammar, an element the weight table lacks
// (errc::unknown_element), an isotope the table of isotopes lacks, an atom
// number or part beyond the formula's, more protons or D and T taken than
// there are hydrogens, counts beyond 2^64 - 1 (errc::overflow).
#include <optional>
#include <string_view>

#include <stoichiometry/formula.h>
#include <stoichiometry/weights.h>

namespace stoich {

// The atoms of every part and their charge; labelled atoms keyed as
// formula.h keys them ("[13C]", "[2H]").
Species read_inchi(std::string_view text, WeightTable weights = WeightTable::standard);

}  // namespace stoich

#endif  // STOICHIOMETRY_INCHI_H
