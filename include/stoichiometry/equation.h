#ifndef STOICHIOMETRY_EQUATION_H
#define STOICHIOMETRY_EQUATION_H

// Chemical equations: the reader, exact balancing, and amounts (limiting
// reactant, extent of reaction, theoretical yields).
//
// Notation: species joined by "+", exactly one arrow between the two sides:
// "->", "-->", "=", "<=>", "<->", U+2192 or U+21CC, kept as written (U+27F6,
// which means U+2192, is kept as that). Each
// species may have a leading whole coefficient ("2 H2O" or "2H2O"), is a
// formula with an optional charge as stoich::read_species takes it, and may
// end in a state label right after it: (s), (l), (g) or (aq). Blanks (spaces,
// tabs) are optional around "+" and the arrow. A "+" followed by the start of
// a species (a capital, a bracket, a digit or the e of the electron) joins two
// species; any other "+", and every "-" not part of an arrow, ends a species
// as its charge: "H2+O2->H2O" and "H+ + OH- -> H2O" both read as meant. A "-"
// run together with "->" ("OH-->") is refused when both readings are species.
// The chemists' notation of notation.h is read too: "2 H₂ + O₂ → 2 H₂O",
// "Fe³⁺ + e⁻ ⇌ Fe²⁺", each species kept as its ASCII meaning ("H2", "Fe^3+")
// and every offset counted in characters of the text as written.
//
// Balancing uses exact integer arithmetic only: fraction-free elimination
// with every operation checked for overflow, and the answer checked against
// every element and the charge before it is returned. Time is linear in the
// number of species (at most 119 rows: the elements and the charge).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <stoichiometry/amount.h>
#include <stoichiometry/error.h>
#include <stoichiometry/formula.h>
#include <stoichiometry/weights.h>

namespace stoich {

// Where a species stands: before the arrow or after it.
enum class Side { reactant, product };

// One species of an equation, as written.
struct Term {
  std::string text;   // the formula and its charge: "Fe^3+", "CuSO4·5H2O"
  std::string state;  // "", "s", "l", "g" or "aq"
  Side side = Side::reactant;
  std::int64_t coefficient = 0;  // as written; 0 where none is written
  std::size_t offset = 0;        // where the formula begins in the equation, in characters
  Species species;
};

struct Equation {
  std::vector<Term> terms;  // reactants, then products, in the order written
  std::string arrow;        // as written
  // The table whose symbols the species hold, and whose weights give the
  // molar masses of yields.
  WeightTable weights = WeightTable::standard;
};

// Reads an equation. Raises stoich::input_error with code syntax, or for a
// species the code that read_species gives (unknown_element, naming the
// symbol; overflow for an element's total beyond 2^64 - 1); its offset is the
// character within `text` (a fault inside a species is placed within the
// equation) and its reason what is wrong. what() is "at position N: reason".
Equation read_equation(std::string_view text, WeightTable weights = WeightTable::standard);

// The state labels a species may carry right after its formula.
inline constexpr std::string_view kStateLabels[] = {"(s)", "(l)", "(g)", "(aq)"};

// A formula and the state label that ends it, as a species of an equation
// carries one: "NaCl(aq)" gives "NaCl" and "aq"; text that ends in no label
// in brackets ("(", small letters, ")") is the formula whole, with no
// state. A label in brackets that is not a state label, "NaCl(x)", is
// refused as the equation reader refuses it (input_error, syntax, offset
// the "(" in characters). The formula is not read.
struct Labelled {
  std::string_view formula;  // a piece of the text given
  std::string state;         // "", "s", "l", "g" or "aq"
};
Labelled split_state(std::string_view text);

// Whether the coefficients as written (1 where none is written) conserve
// every element and the charge. Raises stoich::no_answer with code overflow
// where a total is beyond 127 bits.
bool is_balanced(const Equation& equation);

// The equation written with `coefficients`, one for each term: " + " between
// species, the arrow as written between blanks, a coefficient of 1 left out,
// each species and state label as written ("C3H8 + 5 O2 -> 3 CO2 + 4 H2O").
std::string equation_text(const Equation& equation, const std::vector<std::int64_t>& coefficients);

struct Balanced {
  std::vector<std::int64_t> coefficients;  // one for each term, in order
  std::string text;                        // as equation_text writes it
  // Where the atoms allow several reactions and the half-reactions of
  // redox.h chose this one, a note that says so; otherwise empty.
  std::string note;
};

// The smallest positive whole coefficients, with greatest common divisor 1,
// that conserve every element and the total charge. Coefficients written in
// the equation are replaced. Where there is no single answer, raises
// stoich::no_answer, whose what() is its reason, with the code and names():
//   no_solution: no coefficients but zeros conserve the elements and the
//     charge; no names;
//   several_reactions: the equation combines two or more independent
//     reactions, and no pairing of half-reactions decides between them
//     (see redox.h; where one does, that answer is given with a note);
//     names: each of them, as a balanced equation;
//   zero: some species must have coefficient 0; names: those species;
//   wrong_side: some species stand on the wrong side of the arrow; names:
//     those species;
//   overflow: a coefficient beyond 2^63 - 1 (names: those species), or the
//     working beyond 127 bits (no names).
// The text overload reads the equation first (see read_equation).
Balanced balance(const Equation& equation);
Balanced balance(std::string_view equation, WeightTable weights = WeightTable::standard);

// Amounts of species (Amount, read_amount) are declared in amount.h.

// A row's part in the reaction: a product, or a reactant that limits it, is
// left over (given, with some left) or was not given; or, where amounts of
// products were given, a reactant that must supply what they take.
enum class Role { product, limiting, excess, not_given, required };

// One species' part in a reaction of known extent.
struct YieldRow {
  std::string formula;  // as written
  std::int64_t coefficient = 0;
  Side side = Side::reactant;
  Role role = Role::not_given;
  double molar_mass = 0.0;   // g/mol, as stoich::molar_mass gives it
  bool given = false;        // whether an amount of this reactant was given
  double given_moles = 0.0;  // the amount given, in moles (0 where none is)
  // A product: its theoretical yield, coefficient x extent (the amount given
  // for the product that sets the extent). A reactant given: what is left,
  // given_moles - coefficient x extent, exactly 0 for a limiting reactant and
  // never below 0. A reactant not given or required: what the reaction takes
  // of it, coefficient x extent.
  double moles = 0.0;
  double grams = 0.0;  // moles x molar_mass
};

struct Yield {
  Balanced balanced;  // the equation with the coefficients used
  // mol: the least of given moles / coefficient over the reactants given;
  // for targets the largest over the products given, so that each is met.
  double extent = 0.0;
  std::vector<std::string> limiting;  // every reactant tied at that least value, in order
  std::vector<YieldRow> rows;         // one for each term, in order
  // Amounts of products were given (targets): the reactants' rows say what
  // each must supply, and nothing limits.
  bool targets = false;
};

// Amounts from given amounts of some or all reactants. The coefficients
// written are used where they balance (1 where none is written); otherwise
// the equation is balanced, raising stoich::no_answer as balance does. Grams
// become moles by the molar mass.
//
// Ties: a reactant is limiting where its ratio given moles / coefficient is
// the least or ties with it. Each ratio is the exact ratio of the decimals
// written, as far as the rounding to doubles lets it be known: within 4 x
// 2^-53 of its value for moles (the number read, the division by the
// coefficient, 2 for the products of roundings and the comparison's own),
// and within (7 + n) x 2^-53 for grams of a species of n elements (also the
// molar mass: 3 for its terms, each a count times a weight, 1 for each of
// the n - 1 additions, and the division by it; 2 more for a charged species).
// Two ratios tie where those ranges meet: 0.7 mol N2 and 2.1 mol H2 in
// N2 + 3 H2 -> 2 NH3, or 2.8014 g and 0.6048 g, though the doubles differ in
// their last bits; 0.7 and 0.70001 mol, or 2.00 and 2.01, never do. Every
// tied reactant is limiting, with moles and grams exactly 0, and the extent
// is the least of the tied ratios.
//
// Amounts of products alone are targets: the extent is the largest of given
// moles / coefficient over them, every reactant is Role::required with what
// it must supply, and every product gives what is formed.
//
// Each amount becomes moles by moles_of (amount.h): grams by the molar mass,
// a solution by its molarity, a gas as an ideal one at its state.
//
// Raises stoich::input_error, whose what() is its reason:
//   bad_amount, with index() the amount at fault among `given`: an amount of
//     a species the equation lacks, of a species written more than once, a
//     species given twice, amounts of both reactants and products (the first
//     amount of the other side than the first amount's is at fault), or an
//     amount that is negative, not finite, or too large in moles for a double;
//   bad_amount without an index: no amounts at all;
//   bad_value, names() the species: amounts of it in the answer too large
//     for a double.
// Where each amount stands in the caller's text is the caller's to say.
Yield yields(const Equation& equation, const std::vector<Amount>& given);
// The same on the text of an equation, read first (see read_equation).
Yield yields(std::string_view equation, const std::vector<Amount>& given,
             WeightTable weights = WeightTable::standard);

// The percent yield of a product, from the amount actually obtained.
struct PercentYield {
  std::size_t row = 0;             // the product's row in the yield
  double actual_moles = 0.0;       // the amount obtained, in moles
  double theoretical_moles = 0.0;  // the row's moles
  double percent = 0.0;            // actual over theoretical, x 100
};

// Raises stoich::input_error: bad_amount for a species the equation lacks
// or that is no product, or an amount negative or not finite; bad_value
// where the theoretical yield is 0.
PercentYield percent_yield(const Equation& equation, const Yield& yield, const Amount& actual);

}  // namespace stoich

#endif  // STOICHIOMETRY_EQUATION_H
