#ifndef STOICHIOMETRY_REDOX_H
#define STOICHIOMETRY_REDOX_H

// Redox equations as chemistry classes balance them: in acidic or basic
// solution, with H+ (or OH-), H2O and, for a half-reaction, e- added to
// whichever side needs them, and by the half-reaction method.
//
// The half-reactions pair the species that share an element other than H and
// O (O, or H, for a species of those alone): MnO4- with Mn^2+, H2O2 with O2.
// Each pair is balanced with the medium's species and electrons; one that
// gives electrons is the oxidation, one that takes them the reduction. A
// species paired with two others of different kinds (Cl2 to Cl- and ClO3-)
// is split between two half-reactions. The whole is the oxidation and the
// reduction, each multiplied so that the electrons cancel.
#include <cstdint>
#include <string>
#include <vector>

#include <stoichiometry/equation.h>

namespace stoich {

// What may be added: nothing (the equation as written), or the species of an
// acidic solution (H+, H2O) or of a basic one (OH-, H2O).
enum class Medium { as_written, acidic, basic };

enum class HalfKind { oxidation, reduction };

struct HalfReaction {
  HalfKind kind = HalfKind::oxidation;
  // The species of the pair as written, then the medium's and e- where
  // needed: "MnO4- + 8 H+ + 5 e- -> Mn^2+ + 4 H2O".
  Equation equation;
  Balanced balanced;
  std::int64_t electrons = 0;  // given or taken in the half-reaction as balanced
  std::int64_t factor = 1;     // what the half-reaction is multiplied by in the whole
};

struct RedoxBalanced {
  // The species written, each where it stands, then those added at the end
  // of their side: H+ or OH-, H2O, e-. The arrow as written.
  Equation equation;
  Balanced balanced;        // one coefficient for each term of `equation`
  std::vector<bool> added;  // for each term: whether it was added
  // Oxidation first, then reduction; empty where the equation has none (no
  // element changes its oxidation number, or e- is written or added).
  std::vector<HalfReaction> halves;
  // Electrons transferred in the whole as balanced (0 where there are no
  // half-reactions).
  std::int64_t electrons = 0;
  // Said where the atoms allow several reactions and the half-reactions
  // chose one; otherwise empty.
  std::string note;
};

// The equation balanced in `medium`. Species written keep their side, and
// H+, OH- or H2O written are not added again. Where no coefficients conserve
// the atoms and the charge with the medium's species, e- is added too (the
// equation is a half-reaction). Where they allow several reactions, the
// half-reactions choose the answer. Raises stoich::no_answer as balance does
// (see equation.h) where there is no single answer even so.
RedoxBalanced balance_redox(const Equation& equation, Medium medium);

}  // namespace stoich

#endif  // STOICHIOMETRY_REDOX_H
