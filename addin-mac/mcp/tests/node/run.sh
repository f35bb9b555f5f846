#!/usr/bin/env bash
# Runs the peer tests against the given server executable. Installs the locked
# npm packages first when they are missing or older than the lock file.
set -euo pipefail
cd "$(dirname "$0")"
if [[ ! -d node_modules || package-lock.json -nt node_modules/.package-lock.json ]]; then
  npm ci --no-audit --no-fund --ignore-scripts >/dev/null
fi
PLV_MCP_SERVER="$1" exec node --test --test-concurrency=1 sdk.test.mjs inspector.test.mjs
