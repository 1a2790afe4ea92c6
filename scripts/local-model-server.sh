#!/usr/bin/env bash
# A model server on this computer, as people run one: llama.cpp's server (llama-cpp-python with
# its server extra, from PyPI) with a small instruct model from the Hugging Face hub. The tests
# and `make run` use it; nothing of it lives in the clone. Everything is kept, like the compiler
# cache, in $TESSALINE_LLAMA_CACHE (default ~/.cache/tessaline-llama):
#   venv/                     the server, installed once (llama.cpp is built from source by pip)
#   models/NAME/REV/          the model's files, each checked against the SHA-256 below
#   models/NAME/REV/model.gguf  the same model converted for llama.cpp
#
#   local-model-server.sh setup          install and download what is missing (with progress)
#   local-model-server.sh ready          exit 0 when setup has nothing left to do, else 1
#   local-model-server.sh serve PORT [--api-key KEY]
#                                        setup, then run the server on 127.0.0.1:PORT in the
#                                        foreground; its model is named $LOCAL_MODEL_ALIAS
#   local-model-server.sh model          print the name the server lists its model under
#
# Failures say in one line what is missing, on stderr, and exit non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."

cache="${TESSALINE_LLAMA_CACHE:-$HOME/.cache/tessaline-llama}"
hub="${HF_ENDPOINT:-https://huggingface.co}"
hub="${hub%/}"
server_package="llama-cpp-python[server]==0.3.38"
model_repo="HuggingFaceTB/SmolLM2-135M-Instruct"
model_rev="12fd25f77366fa6b3b4b768ec3050bf629380bac"
LOCAL_MODEL_ALIAS="smollm2-135m-instruct"
# name sha256 (Apache-2.0, https://huggingface.co/HuggingFaceTB/SmolLM2-135M-Instruct)
model_files=(
  "config.json 8eb740e8bbe4cff95ea7b4588d17a2432deb16e8075bc5828ff7ba9be94d982a"
  "tokenizer.json 9ca9acddb6525a194ec8ac7a87f24fbba7232a9a15ffa1af0c1224fcd888e47c"
  "tokenizer_config.json 4ec77d44f62efeb38d7e044a1db318f6a939438425312dfa333b8382dbad98df"
  "special_tokens_map.json 2b7379f3ae813529281a5c602bc5a11c1d4e0a99107aaa597fe936c1e813ca52"
  "model.safetensors 5af571cbf074e6d21a03528d2330792e532ca608f24ac70a143f6b369968ab8c"
)
venv="$cache/venv"
model_dir="$cache/models/$model_repo/$model_rev"
gguf="$model_dir/model.gguf"
converter="$PWD/scripts/local-model/hf_to_gguf.py"
# The GGUF is made again when the converter changes.
gguf_stamp="$gguf.converter-sha256"

say() { echo "local model server: $*" >&2; }

venv_ready() {
  [ -x "$venv/bin/python" ] &&
    [ "$(cat "$venv/.tessaline-package" 2>/dev/null)" = "$server_package" ] &&
    "$venv/bin/python" -c 'import llama_cpp.server, gguf, numpy' 2>/dev/null
}

file_ready() { # NAME SHA256
  [ -f "$model_dir/$1" ] && [ "$(cat "$model_dir/$1.sha256" 2>/dev/null)" = "$2" ]
}

gguf_ready() {
  [ -f "$gguf" ] && [ "$(cat "$gguf_stamp" 2>/dev/null)" = "$(sha256sum "$converter" | cut -d' ' -f1)" ]
}

ready() {
  venv_ready || return 1
  local entry
  for entry in "${model_files[@]}"; do
    # shellcheck disable=SC2086
    file_ready $entry || return 1
  done
  gguf_ready
}

install_venv() {
  venv_ready && return 0
  command -v python3 >/dev/null || { say "python3 is not installed"; return 1; }
  mkdir -p "$cache"
  # A venv made by an earlier version of this script (or by hand) is reused when it already
  # holds the pinned server; only the marker is missing then.
  if [ -x "$venv/bin/python" ] &&
    [ "$("$venv/bin/python" -c 'import llama_cpp; print(llama_cpp.__version__)' 2>/dev/null)" = "${server_package##*==}" ] &&
    "$venv/bin/python" -c 'import llama_cpp.server, gguf, numpy' 2>/dev/null; then
    echo "$server_package" >"$venv/.tessaline-package"
    return 0
  fi
  say "installing $server_package into $venv (llama.cpp is compiled once; this takes some minutes)"
  python3 -m venv "$venv" || { say "python3 cannot make a virtual environment (python3-venv)"; return 1; }
  # CMAKE_ARGS keeps the build to this machine's CPU backend; the log keeps the compiler's output.
  if ! CMAKE_BUILD_PARALLEL_LEVEL="${JOBS:-3}" "$venv/bin/pip" install --progress-bar on "$server_package" gguf numpy \
    >"$cache/pip.log" 2>&1; then
    say "pip could not install $server_package; see $cache/pip.log"
    return 1
  fi
  echo "$server_package" >"$venv/.tessaline-package"
}

download() { # NAME SHA256
  file_ready "$1" "$2" && return 0
  mkdir -p "$model_dir"
  local url="$hub/$model_repo/resolve/$model_rev/$1" part="$model_dir/$1.part"
  say "downloading $model_repo $1"
  if ! curl -fL --retry 3 --progress-bar -o "$part" "$url"; then
    rm -f "$part"
    say "the hub did not give $url"
    return 1
  fi
  local got
  got=$(sha256sum "$part" | cut -d' ' -f1)
  if [ "$got" != "$2" ]; then
    rm -f "$part"
    say "$1 from the hub is not the pinned file (SHA-256 $got)"
    return 1
  fi
  mv "$part" "$model_dir/$1"
  echo "$2" >"$model_dir/$1.sha256"
}

setup() {
  ready && return 0
  # Runs of other checkouts may set up at the same time; one does the work, the others wait.
  mkdir -p "$cache"
  exec 9>"$cache/.setup-lock"
  flock 9
  install_venv
  local entry
  for entry in "${model_files[@]}"; do
    # shellcheck disable=SC2086
    download $entry
  done
  if ! gguf_ready; then
    say "converting the model for llama.cpp"
    rm -f "$gguf_stamp"
    "$venv/bin/python" "$converter" "$model_dir" "$gguf.part"
    mv "$gguf.part" "$gguf"
    sha256sum "$converter" | cut -d' ' -f1 >"$gguf_stamp"
  fi
  exec 9>&-
}

case "${1:-}" in
setup) setup ;;
ready) ready ;;
model) echo "$LOCAL_MODEL_ALIAS" ;;
serve)
  port="${2:?usage: local-model-server.sh serve PORT [--api-key KEY]}"
  shift 2
  key_args=()
  if [ "${1:-}" = "--api-key" ]; then key_args=(--api_key "${2:?--api-key needs a key}"); fi
  setup
  # Two threads: the machine is shared, and a 135M model answers quickly on two. The context is
  # the model's whole window, as an answer's brief and material need it.
  exec "$venv/bin/python" -m llama_cpp.server --model "$gguf" --model_alias "$LOCAL_MODEL_ALIAS" \
    --host 127.0.0.1 --port "$port" --n_ctx 8192 --n_threads 2 --n_threads_batch 2 \
    --use_mlock false "${key_args[@]}"
  ;;
*)
  echo "usage: local-model-server.sh setup | ready | model | serve PORT [--api-key KEY]" >&2
  exit 2
  ;;
esac
