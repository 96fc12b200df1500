"""What the tests share: stoich run with --json on the same input, and a
comparison of values to the bit."""

import json
import math
import os
import pathlib
import subprocess

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]


def stoich_path() -> str:
    """The calculator: $STOICH, else the one of the default build."""
    path = os.environ.get("STOICH") or str(ROOT / "build" / "cli" / "stoich")
    if not os.access(path, os.X_OK):
        pytest.skip(f"no stoich at {path}: build it, or set STOICH")
    return path


def stoich_json(subcommand, items, *options):
    """stoich SUBCOMMAND --json OPTIONS - on `items`, one a line: the
    objects it writes, one an item."""
    result = subprocess.run(
        [stoich_path(), subcommand, "--json", *options, "-"],
        input="".join(item + "\n" for item in items).encode(),
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        check=False,
    )
    lines = result.stdout.decode().splitlines()
    assert len(lines) == len(items), result.stderr.decode()
    return [json.loads(line) for line in lines]


def stoich_error(subcommand, *operands):
    """The message stoich writes for a bad item, without "stoich: error: "
    and the last line break."""
    result = subprocess.run(
        [stoich_path(), subcommand, *operands],
        stdout=subprocess.DEVNULL,
        stderr=subprocess.PIPE,
        check=False,
    )
    assert result.returncode == 1
    text = result.stderr.decode()
    assert text.startswith("stoich: error: ")
    return text[len("stoich: error: ") :].rstrip("\n")


def bits(value):
    """A value with every float written out to the bit, so that two values
    compare equal only where every double is the same: float.hex, and
    types kept apart (1 is not 1.0)."""
    if isinstance(value, float):
        return ("float", "nan" if math.isnan(value) else value.hex())
    if isinstance(value, bool):
        return ("bool", value)
    if isinstance(value, int):
        return ("int", value)
    if isinstance(value, dict):
        return ("dict", tuple(sorted((k, bits(v)) for k, v in value.items())))
    if isinstance(value, (list, tuple)):
        return ("list", tuple(bits(v) for v in value))
    return (type(value).__name__, value)


def json_spelling(value):
    """`value` with its formulas and equations spelled as stoich's JSON,
    which is ASCII, spells them: the dot ".", the arrows "->" and "<=>"."""
    if isinstance(value, str):
        return value.replace("\u00b7", ".").replace("\u2192", "->").replace("\u21cc", "<=>")
    if isinstance(value, dict):
        return {k: json_spelling(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [json_spelling(v) for v in value]
    return value


def assert_same(actual, expected):
    assert bits(actual) == bits(expected), f"{actual!r} != {expected!r}"


def as_json(value, expected):
    """`value`, named tuples as dicts, without the fields that stoich's
    JSON `expected` leaves out, each of which must then be None or empty:
    JSON names only what the answer has."""
    if hasattr(value, "_asdict"):
        value = value._asdict()
    if isinstance(value, dict) and isinstance(expected, dict):
        for key, v in value.items():
            if key not in expected:
                assert v in (None, []), f"{key} = {v!r}, which stoich leaves out"
        return {k: as_json(v, expected[k]) for k, v in value.items() if k in expected}
    if isinstance(value, list) and isinstance(expected, list) and len(value) == len(expected):
        return [as_json(v, e) for v, e in zip(value, expected)]
    return value
