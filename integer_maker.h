#ifndef STOICHIOMETRY_INTEGER_MAKER_H
#define STOICHIOMETRY_INTEGER_MAKER_H

#include <vector>

// Finds the smallest whole multiplier that turns every coefficient into a
// whole number within a tolerance of tenths: the step from mole ratios such as
// (1, 2.33) to whole-number subscripts (multiplier 3).
//
// Takes: the coefficients, read first to last and never changed.
// Returns:
//   - 0 when every coefficient is whole already (an infinite one counts as
//     whole), and also for an empty list, which has nothing to scale;
//   - otherwise the first multiplier m of 2, 3, ..., 9999998 at which every
//     product m * x is accepted;
//   - a quiet NaN when no multiplier up to 9999998 is accepted (always the
//     case for a list holding a NaN), so that a failure never reads as a
//     multiplier that was found.
// It never returns 1: a list that is within the tolerance but not whole is
// searched from 2 on.
//
// Acceptance: with f the fractional part of the product (sign of the product)
// and d_val = ceil(f * 10) / 10, a coefficient is accepted when d_val is one of
// -0.1, 0, 0.1, 0.9 or 1. For a product p >= 0 that is f <= 0.1 or f > 0.8;
// for p < 0 it is f > -0.2, so a negative coefficient is not the mirror image
// of a positive one (-2.33 needs 43 where 2.33 needs 3).
//
// Writes: a trace to std::cout, every line ended by a newline and a flush:
//   "Started Integer Maker"
//   "Initial check if ints"            for each coefficient checked for wholeness
//   "So they're not ints. Starting algorithm to intinize them"
//   "Outer loop for i=<m>"             at the start of every pass
//   "Running thru coefs for coef: <x>" for each coefficient a pass visits
//   "d_val: <d_val>"                   right after it
// Numbers are in the stream's default notation (six significant digits, -0,
// inf, nan). The wholeness check and each pass stop at the first coefficient
// that fails. An exhausted search writes one pass for every multiplier up to
// 9999998, millions of lines.
//
// Raises: nothing of its own; whatever the stream raises if the caller has
// enabled exceptions on std::cout.
double integer_maker(const std::vector<double>& coefs);

#endif  // STOICHIOMETRY_INTEGER_MAKER_H
