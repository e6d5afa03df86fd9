#!/usr/bin/env bash
# The settings kill test at full length: a child saves its level and coins in a loop and is killed
# with SIGKILL at random moments; after every kill the file must hold every level a save returned
# for, whole records only, in the order they were set.
#   tools/killtest/settings_kill.sh [ROUNDS] [BUILD_DIR]      (defaults: 300, build/debug)
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds="${1:-300}"
build="${2:-build/debug}"
program="$build/tests/framework/setting/framework_setting_test"
if [[ ! -x "$program" ]]; then
  echo "settings_kill: $program is missing; build the tests first (cmake --build --preset debug)" >&2
  exit 2
fi
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
CARVEX_KILL_ROUNDS="$rounds" exec "$program" --gtest_filter='*SavedProgressSurvivesSigkillAtRandomMoments'
