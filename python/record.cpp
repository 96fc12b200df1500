// Records as Python values.
#include "record.h"

#include <utility>
#include <vector>

namespace py = pybind11;

namespace stoich_python {

using stoich::report::Cell;
using stoich::report::Kind;
using stoich::report::Record;

py::str text_of(std::string_view text) {
  PyObject* const s =
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  if (s == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(s);
}

py::object object_of(const Cell& cell) {
  switch (cell.kind()) {
    case Kind::null:
      return py::none();
    case Kind::boolean:
      return py::bool_(cell.boolean());
    case Kind::integer:
      return py::int_(cell.integer());
    case Kind::count:
      return py::int_(cell.count());
    case Kind::number:
      return py::float_(cell.number());
    case Kind::text:
      break;
  }
  return text_of(cell.string());
}

py::dict dict_of(const Record& record) {
  py::dict top;
  // The open lists and dicts, the outer one first: as deep as the answer's
  // own shape.
  std::vector<py::object> open{top};
  for (const Record::Entry& e : record.entries()) {
    if (e.mark == Record::Mark::close) {
      open.pop_back();
      continue;
    }
    py::object value;
    switch (e.mark) {
      case Record::Mark::cell:
        value = object_of(e.cell);
        break;
      case Record::Mark::list:
        value = py::list();
        break;
      case Record::Mark::record:
      case Record::Mark::close:
        value = py::dict();
        break;
    }
    py::handle into = open.back();
    if (PyList_Check(into.ptr())) {
      into.cast<py::list>().append(value);
    } else {
      into.cast<py::dict>()[text_of(e.key)] = value;
    }
    if (e.mark != Record::Mark::cell) open.push_back(std::move(value));
  }
  return top;
}

}  // namespace stoich_python
