"""Every link of README.md and docs/*.md to a file of the tree or to a heading
leads somewhere: text moved between pages keeps its links working.
  doc_links.py ROOT"""

import pathlib
import re
import sys

LINK = re.compile(r"\]\(([^)\s]+)\)")
FENCE = re.compile(r"^```.*?^```$", re.S | re.M)


def anchor(title):
    # As GitHub makes a heading's id: lower case, punctuation dropped, blanks as "-".
    return re.sub(r"[^\w\- ]", "", title.strip().lower()).replace(" ", "-")


def anchors(path):
    text = FENCE.sub("", path.read_text(encoding="utf-8"))
    return {anchor(m.group(1)) for m in re.finditer(r"^#+ (.*)$", text, re.M)}


def main(root):
    pages = [root / "README.md", *sorted((root / "docs").glob("*.md"))]
    faults = []
    for page in pages:
        text = FENCE.sub("", page.read_text(encoding="utf-8"))
        for match in LINK.finditer(text):
            target = match.group(1)
            if re.match(r"[a-z]+:", target):
                continue
            file, _, fragment = target.partition("#")
            path = (page.parent / file).resolve() if file else page
            line = text.count("\n", 0, match.start()) + 1
            where = f"{page.relative_to(root)}: near line {line}: {target}"
            if not path.exists():
                faults.append(f"{where}: no such file")
            elif fragment and (path.suffix != ".md" or fragment not in anchors(path)):
                faults.append(f"{where}: no such heading")
    print("\n".join(faults) or f"links of {len(pages)} pages lead somewhere")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1]).resolve()))
