#ifndef STOICHIOMETRY_PYTHON_RECORD_H
#define STOICHIOMETRY_PYTHON_RECORD_H

// Records (stoichiometry/record.h) as Python values, the module's one
// renderer of answers: a record is a dict with its keys in order, a list a
// list, a cell None, bool, int, float or str, as stoich's JSON has them.
#include <string_view>

#include <pybind11/pybind11.h>

#include <stoichiometry/record.h>

namespace stoich_python {

// Text of the library as a str. It is UTF-8 where its input was; should a
// message ever cut a character, the str shows U+FFFD rather than the
// message being lost to a UnicodeDecodeError.
pybind11::str text_of(std::string_view text);

pybind11::object object_of(const stoich::report::Cell& cell);
pybind11::dict dict_of(const stoich::report::Record& record);

}  // namespace stoich_python

#endif  // STOICHIOMETRY_PYTHON_RECORD_H
