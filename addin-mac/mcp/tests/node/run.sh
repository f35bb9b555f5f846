#!/usr/bin/env bash
# Runs the peer tests against the given server executable (and, when a second
# argument names the helper executable, the end-to-end test through it; a
# third naming the simulated PowerPoint adds the test through it as well).
# PLV_NODE_TESTS names the test files to run (default: all of them).
# Installs the locked npm packages first when they are missing or older than
# the lock file.
set -euo pipefail
cd "$(dirname "$0")"
# The tests run side by side and share the packages: the first to come installs
# them while the others wait on the lock.
exec 9>"${TMPDIR:-/tmp}/plv-mcp-node-packages.lock"
flock 9
if [[ ! -d node_modules || package-lock.json -nt node_modules/.package-lock.json ]]; then
  npm ci --no-audit --no-fund --ignore-scripts >/dev/null
fi
flock -u 9
exec 9>&-
export PLV_MCP_SERVER="$1"
if [[ $# -gt 1 ]]; then export PLV_HELPER="$2"; fi
if [[ $# -gt 2 ]]; then export PLV_SIM="$3"; fi
# shellcheck disable=SC2086
exec node --test --test-concurrency=1 ${PLV_NODE_TESTS:-sdk.test.mjs inspector.test.mjs e2e.test.mjs sim.test.mjs signin.test.mjs agent.test.mjs agents.test.mjs drawn.test.mjs readback.test.mjs writes.test.mjs tour.test.mjs}
