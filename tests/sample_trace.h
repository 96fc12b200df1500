#ifndef STOICHIOMETRY_TESTS_SAMPLE_TRACE_H
#define STOICHIOMETRY_TESTS_SAMPLE_TRACE_H

// What the search writes for the coefficients (1.0, 2.33), to the byte.
inline constexpr char kSampleTrace[] =
    "Started Integer Maker\n"
    "Initial check if ints\n"
    "Initial check if ints\n"
    "So they're not ints. Starting algorithm to intinize them\n"
    "Outer loop for i=2\n"
    "Running thru coefs for coef: 1\n"
    "d_val: 0\n"
    "Running thru coefs for coef: 2.33\n"
    "d_val: 0.7\n"
    "Outer loop for i=3\n"
    "Running thru coefs for coef: 1\n"
    "d_val: 0\n"
    "Running thru coefs for coef: 2.33\n"
    "d_val: 1\n";

#endif  // STOICHIOMETRY_TESTS_SAMPLE_TRACE_H
