# Sourced by the package tests: each check says "ok" or "FAILED" on a line of its own, and the test
# ends with how many failed (finish_checks NAME), failing when any did.
failures=0
pass() { echo "ok: $*"; }
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
finish_checks() {
  echo "$1: $failures failed checks"
  [ "$failures" -eq 0 ]
}
