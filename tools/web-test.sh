#!/usr/bin/env bash
# The browser test: installs playwright-core (npm, pinned by the lock file)
# and drives build-web/ (tools/web.sh builds it) in Debian's Chromium.
set -euo pipefail
cd "$(dirname "$0")/../tests/web"
if [ ! -d node_modules/playwright-core ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
exec node --test
