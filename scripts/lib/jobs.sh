# shellcheck shell=bash
# Runs commands side by side and shows each one's output in one piece.

job_logs=$(mktemp -d)
trap 'rm -rf "$job_logs"' EXIT
job_names=()
job_ids=()

# start_job NAME COMMAND...
start_job() {
  local name=$1
  shift
  "$@" >"$job_logs/$name" 2>&1 &
  job_names+=("$name")
  job_ids+=("$!")
}

# Waits for every job; fails if one did.
finish_jobs() {
  local index failed=()
  for index in "${!job_ids[@]}"; do
    local name=${job_names[index]}
    wait "${job_ids[index]}" || failed+=("$name")
    say "== $name"
    cat "$job_logs/$name"
  done
  if ((${#failed[@]})); then
    say "Failed: ${failed[*]}"
    return 1
  fi
  say "Passed: ${job_names[*]}"
}
