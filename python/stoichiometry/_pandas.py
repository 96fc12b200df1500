"""The pandas accessor Series.stoich: series.stoich.mass and the like, for a
Series of formulas. pandas is never imported for it: the accessor is
registered when pandas is, by whoever imports it first."""

import importlib.abc
import importlib.machinery
import sys


def _register(pandas) -> None:
    from . import molar_masses, summaries

    @pandas.api.extensions.register_series_accessor("stoich")
    class StoichAccessor:
        """Stoichiometry of a Series of formulas (str), each trimmed as stoich
        trims a line; what cannot be read, or is missing, gives NaN."""

        def __init__(self, series):
            self._series = series

        @property
        def mass(self):
            """The molar masses, g/mol, as a float64 Series of the same index."""
            s = self._series
            return pandas.Series(molar_masses(s, errors="nan", array=True), index=s.index, name="mass")

        def _table(self, value):
            s = self._series
            rows = [
                {} if d is None else {e["symbol"]: value(e) for e in d["elements"]}
                for d in summaries(s, errors="nan")
            ]
            symbols = set().union(*rows)
            # Hill order over all of them: C and H first where there is C.
            first = ["C", "H"] if "C" in symbols else []
            columns = first + sorted(symbols - set(first))
            return pandas.DataFrame(rows, index=s.index, columns=columns), rows

        @property
        def counts(self):
            """Each element's count, one column an element in Hill order, 0
            where a formula lacks it (int64); a row of NaN for what cannot
            be read (the columns then float64)."""
            table, rows = self._table(lambda e: e["count"])
            return _unread(table.fillna(0), rows, "int64")

        @property
        def composition(self):
            """Each element's percent of the mass, as counts lays it out."""
            table, rows = self._table(lambda e: e["percent"])
            return _unread(table.fillna(0.0), rows, "float64")

        @property
        def hill(self):
            """The Hill formulas, None for what cannot be read."""
            s = self._series
            return pandas.Series(
                [None if d is None else d["formula"] for d in summaries(s, errors="nan")],
                index=s.index,
                name="hill",
                dtype=object,
            )


def _unread(table, rows, dtype):
    # A row of NaN for a formula that could not be read: its counts are not 0.
    bad = [not row for row in rows]
    if not any(bad):
        return table.astype(dtype)
    table = table.astype("float64")
    table.loc[bad] = float("nan")
    return table


class _WhenPandasLoads(importlib.abc.MetaPathFinder):
    """Registers the accessor once pandas has been executed."""

    def find_spec(self, name, path=None, target=None):
        if name != "pandas":
            return None
        sys.meta_path.remove(self)
        found = importlib.machinery.PathFinder.find_spec(name, path)
        if found is None or found.loader is None:
            return found
        loader = found.loader
        run = loader.exec_module

        def exec_module(module):
            run(module)
            try:
                _register(module)
            except Exception:  # pragma: no cover - a pandas without accessors
                pass

        loader.exec_module = exec_module
        return found


def install() -> None:
    pandas = sys.modules.get("pandas")
    if pandas is not None and hasattr(pandas, "api"):
        _register(pandas)
    elif not any(isinstance(f, _WhenPandasLoads) for f in sys.meta_path):
        sys.meta_path.insert(0, _WhenPandasLoads())
