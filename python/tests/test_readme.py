"""The Python examples of the README and of docs/, run as a notebook runs
them: each >>> line in turn, its output as shown."""

import doctest
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parents[2]
PAGES = [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]


def test_readme_python_examples():
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    parser = doctest.DocTestParser()
    pages = set()
    for page in PAGES:
        blocks = re.findall(r"^```pycon\n(.*?)^```$", page.read_text(encoding="utf-8"), re.S | re.M)
        for i, block in enumerate(blocks):
            pages.add(page.name)
            name = f"{page.relative_to(ROOT)} example {i + 1}"
            runner.run(parser.get_doctest(block, {}, name, str(page), 0))
    # The front page's example and the module's own page must both be run.
    assert {"README.md", "python.md"} <= pages, pages
    assert runner.summarize(verbose=False).failed == 0
