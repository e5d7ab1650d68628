# Sourced by the scripts that run the command against the peer programs.
# start_peer VAR STEM PROGRAM ARGS...: starts the peer program in the
# background from the calling shell, so that its pid joins the caller's
# PIDS array, with its output in STEM.out and its log in STEM.log; waits
# for its "port N pid P" line and sets the variable named VAR to the port.
start_peer() {
  local var=$1 stem=$2
  shift 2
  "$@" >"$stem.out" 2>"$stem.log" &
  local pid=$!
  PIDS+=("$pid")
  for _ in $(seq 100); do
    if [ -s "$stem.out" ]; then
      printf -v "$var" '%s' "$(awk '{print $2}' "$stem.out")"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "$(basename "$0"): $(basename "$stem") did not start:" >&2
  cat "$stem.log" >&2
  return 1
}
