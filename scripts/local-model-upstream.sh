# Sourced by scripts/run.sh before the stand-ins start: a real model behind the stand-in's answers
# when one can be had here, so a new person's first questions get real answers. That is
# llama.cpp's server with a small instruct model (scripts/local-model-server.sh), installed and
# downloaded once, with progress, into ~/.cache/tessaline-llama. It runs on a free loopback port,
# and the stand-in is pointed at it through TESSALINE_STANDIN_UPSTREAM. Otherwise the stand-in
# keeps its offline answerer. Either way one line says which.
#   TESSALINE_STANDIN_UPSTREAM set by the person: that server is used, nothing is started.
#   TESSALINE_LOCAL_MODEL=0: the offline answerer, nothing is installed or started.
# Appends the server's pid to run.sh's `pids` array, so its cleanup stops it with the app.

local_model_log="${XDG_DATA_HOME:-$HOME/.local/share}/tessaline-standins/local-model.log"
local_model_setup_log="${local_model_log%.log}-setup.log"
mkdir -p "$(dirname "$local_model_log")"

local_model_why=""
local_model_start() { # on failure, leaves the reason in local_model_why
  if ! scripts/local-model-server.sh setup 2>&1 | tee "$local_model_setup_log" >&2; then
    local_model_why=$(grep '^local model server: ' "$local_model_setup_log" | tail -n 1 | sed 's/^local model server: //')
    return
  fi
  local port url
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  url="http://127.0.0.1:$port/v1"
  scripts/local-model-server.sh serve "$port" >"$local_model_log" 2>&1 &
  pids+=("$!")
  local tries=600
  until curl -s -o /dev/null --fail --max-time 1 "$url/models"; do
    tries=$((tries - 1))
    if [ "$tries" -eq 0 ] || ! kill -0 "${pids[-1]}" 2>/dev/null; then
      local_model_why="the local model server did not start; see $local_model_log"
      return
    fi
    sleep 0.1
  done
  export TESSALINE_STANDIN_UPSTREAM="$url"
  TESSALINE_STANDIN_UPSTREAM_MODEL="$(scripts/local-model-server.sh model)"
  export TESSALINE_STANDIN_UPSTREAM_MODEL
}

if [ -n "${TESSALINE_STANDIN_UPSTREAM:-}" ]; then
  echo "Answers come from ${TESSALINE_STANDIN_UPSTREAM_MODEL:-gpt-4o-mini} at $TESSALINE_STANDIN_UPSTREAM."
elif [ "${TESSALINE_LOCAL_MODEL:-1}" = 0 ]; then
  echo "Answers come from the offline answerer, which quotes your material (TESSALINE_LOCAL_MODEL=0)."
else
  local_model_start
  if [ -n "${TESSALINE_STANDIN_UPSTREAM:-}" ]; then
    echo "Answers come from $TESSALINE_STANDIN_UPSTREAM_MODEL on this computer (llama.cpp at $TESSALINE_STANDIN_UPSTREAM)."
  else
    echo "Answers come from the offline answerer, which quotes your material: no local model ($local_model_why)."
  fi
fi
