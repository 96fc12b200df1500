#ifndef STOICHIOMETRY_SMILES_H
#define STOICHIOMETRY_SMILES_H

// Structures written as SMILES (the OpenSMILES grammar), read for their
// formula: which atoms, how many hydrogens, what charge.
//
// Read: the organic subset B C N O P S F Cl Br I and its aromatic forms
// b c n o p s, whose hydrogens are implicit; bracket atoms "[13CH3+:1]":
// mass number, symbol (any element, or aromatic b c n o p s se as),
// chirality, hydrogen count (H, H2 .. H9), charge (+, -, ++, --, +2 .. +15,
// -2 .. -15) and atom class; bonds - = # $ : / \ ; branches in (); ring
// closures 0-9 and %10-%99; dots between the parts of a salt or mixture.
// Chirality, atom classes and the direction marks / \ are read and ignored:
// they do not change the formula. The text ends at the end or at the first
// blank or tab; what follows (a title, as SMILES files write one) is not
// read.
//
// Implicit hydrogens: an organic-subset atom takes as many as raise the sum
// of its bond orders (single, aromatic and the marks 1, double 2, triple 3,
// quadruple 4) to its lowest normal valence at or above that sum (B 3; C 4;
// N and P 3 or 5; O 2; S 2, 4 or 6; halogens 1), none when the sum is above
// every one. An aromatic atom gives one of those free valences to its ring's
// pi bond: c in benzene has one hydrogen, n in pyridine and s in thiophene
// none. Bracket atoms have exactly the hydrogens written. Aromatic rings are
// not checked for a Kekulé structure.
//
// Refused, with the position (from 0) of the fault: anything outside the
// grammar, an element the weight table lacks (errc::unknown_element), an
// isotope the table of isotopes lacks, the wildcard '*' (it has no
// formula), a ring left open or closed on its own atom, ring bonds of two
// different orders, a branch left open, a bond with no atom on one side, a
// lone ')'. Linear time, no recursion: nesting takes heap, not stack.
#include <string_view>

#include <stoichiometry/formula.h>
#include <stoichiometry/weights.h>

namespace stoich {

// The atoms of every part and the sum of their charges. A labelled atom is
// keyed as formula.h keys them: "[13C]", "[2H]".
Species read_smiles(std::string_view text, WeightTable weights = WeightTable::standard);

// read_smiles without raising: nothing where the text is not SMILES.
std::optional<Species> try_read_smiles(std::string_view text,
                                       WeightTable weights = WeightTable::standard);

}  // namespace stoich

#endif  // STOICHIOMETRY_SMILES_H
