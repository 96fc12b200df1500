"""The errors of the package, raised by its C++ core as by its Python."""

from typing import Optional, Sequence


class StoichiometryError(ValueError):
    """What the library refuses, with where and why.

    str(error) is stoich's message: "at position N: REASON" (N counting
    characters from 1, as stoich does), then the text with a caret under
    the fault, where there is one.
    """

    def __init__(
        self,
        message: str,
        *,
        code: str,
        reason: str,
        offset: Optional[int] = None,
        text: Optional[str] = None,
        species: Sequence[str] = (),
        kind: Optional[str] = None,
        field: Optional[str] = None,
        index: Optional[int] = None,
    ) -> None:
        super().__init__(message)
        #: stoich's word for the fault: "syntax", "unknown-element", ...
        self.code = code
        #: What is wrong, without where.
        self.reason = reason
        #: Where, in characters of `text` from 0 (text[offset] is the
        #: fault), or None where the fault has no place.
        self.offset = offset
        #: The text the fault is in.
        self.text = text
        #: The species, formulas or reactions the reason names.
        self.species = list(species)
        #: For equations, the kind of stoich balance's JSON ("syntax",
        #: "no-solution", "several-reactions", "zero", "wrong-side",
        #: "overflow"); None otherwise.
        self.kind = kind
        #: Which input the text is: "formula", "shares", "molar_mass",
        #: "equation" or "amounts".
        self.field = field
        #: For a batch, the index of the item at fault.
        self.index = index

    # Pickled with its fields, so that it crosses to and from worker
    # processes (multiprocessing, concurrent.futures) as it was raised.
    def __reduce__(self):
        fields = {
            "code": self.code,
            "reason": self.reason,
            "offset": self.offset,
            "text": self.text,
            "species": self.species,
            "kind": self.kind,
            "field": self.field,
            "index": self.index,
        }
        return (_restore, (type(self), str(self), fields, self.__dict__.copy()))


def _restore(cls, message, fields, state):
    error = cls(message, **fields)
    error.__dict__.update(state)
    return error


class ParseError(StoichiometryError):
    """Text that cannot be read, or a value that cannot be taken."""


class BalanceError(StoichiometryError):
    """An equation without a single balanced form: `.kind` says why,
    `.species` what it names."""


class NoFitError(StoichiometryError):
    """No formula fits the data."""
