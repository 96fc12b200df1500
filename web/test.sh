#!/usr/bin/env bash
# Builds the page, checks the number text of this toolchain under node, and
# runs the end-to-end test: Chromium, headless, driven by playwright-core
# (installed by npm ci from web/package-lock.json).
#   web/test.sh [BUILD_DIR]       default: build-web at the top of the tree;
#                                 screenshots go to BUILD_DIR/screenshots
set -euo pipefail
web="$(cd "$(dirname "$0")" && pwd)"
build="$(realpath -m "${1:-$web/../build-web}")"

"$web/build.sh" "$build"
ctest --test-dir "$build" --output-on-failure

if [[ -z "${CHROMIUM:-}" ]] && ! command -v chromium >/dev/null && [[ ! -x /usr/bin/chromium ]]; then
  echo "web/test.sh: chromium not found (Debian: scripts/setup.sh --ci installs it," \
    "or set CHROMIUM to a Chromium)" >&2
  exit 1
fi
(cd "$web" && npm ci --no-audit --no-fund)
cd "$web"
SITE="$build/site" SCREENSHOTS="$build/screenshots" node --test tests/
echo "screenshots: $build/screenshots"
