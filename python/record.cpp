// Records as Python values.
#include "record.h"

namespace py = pybind11;

namespace stoich_python {

using stoich::report::Cell;
using stoich::report::Kind;
using stoich::report::Record;
using stoich::report::Value;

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

// Nested only as deep as an answer's own shape, never as its input.
py::object object_of(const Value& value) {
  switch (value.type()) {
    case Value::Type::cell:
      return object_of(value.cell());
    case Value::Type::record:
      return dict_of(value.record());
    case Value::Type::list:
      break;
  }
  py::list out(value.list().size());
  for (std::size_t i = 0; i < value.list().size(); ++i) {
    out[i] = object_of(value.list()[i]);
  }
  return out;
}

py::dict dict_of(const Record& record) {
  py::dict out;
  for (std::size_t i = 0; i < record.size(); ++i) {
    out[text_of(record.key(i))] = object_of(record.value(i));
  }
  return out;
}

}  // namespace stoich_python
