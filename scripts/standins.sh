# Sourced by scripts/run.sh: starts the stand-ins of the outside services for a local run.
#   cognito-local         Amazon Cognito, on 127.0.0.1:$TESSALINE_COGNITO_PORT (default 9229)
#   tessaline-standin     the makers' service, on 127.0.0.1:8080 (offline answerer unless
#                         TESSALINE_STANDIN_UPSTREAM is set)
# Their data lives in $XDG_DATA_HOME/tessaline-standins (or ~/.local/share/…): the user pool and
# app client are made on the first run and reused afterwards, so accounts survive restarts. The
# pool verifies e-mail, so cognito-local "sends" each sign-up code by printing it in
# cognito.log there; the app reaches Cognito through the stand-in's /cognito/ front, which
# answers "Send a new code" (ResendConfirmationCode, which cognito-local lacks).
# Appends the pids to run.sh's `pids` array, so its cleanup stops them with the app.

standins_data="${XDG_DATA_HOME:-$HOME/.local/share}/tessaline-standins"
standins_cognito_port="${TESSALINE_COGNITO_PORT:-9229}"
standins_cognito_url="http://127.0.0.1:${standins_cognito_port}"
mkdir -p "$standins_data/cognito"
chmod 700 "$standins_data"

standins_wait_http() { # URL SECONDS
  local tries=$(($2 * 10))
  while [ "$tries" -gt 0 ]; do
    curl -s -o /dev/null --max-time 1 "$1" && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}

standins_cognito() { # TARGET JSON
  curl -s --fail-with-body -X POST "$standins_cognito_url/" \
    -H "Content-Type: application/x-amz-json-1.1" \
    -H "X-Amz-Target: AWSCognitoIdentityProviderService.$1" -d "$2"
}

standins_cognito_bin="$PWD/node_modules/.bin/cognito-local"
if [ ! -x "$standins_cognito_bin" ]; then
  echo "cognito-local is not installed; run make deps" >&2
  exit 1
fi
(cd "$standins_data/cognito" && PORT="$standins_cognito_port" HOST=127.0.0.1 \
  exec "$standins_cognito_bin" >"$standins_data/cognito.log" 2>&1) &
pids+=("$!")
if ! standins_wait_http "$standins_cognito_url/health" 60; then
  echo "cognito-local did not start; see $standins_data/cognito.log" >&2
  exit 1
fi

# A pool made on an earlier run is reused while cognito-local still has it.
if [ -s "$standins_data/pool.env" ]; then
  standins_pool=$(sed -n 's/^TESSALINE_COGNITO_USER_POOL_ID=//p' "$standins_data/pool.env")
  [ -f "$standins_data/cognito/.cognito/db/$standins_pool.json" ] || rm -f "$standins_data/pool.env"
fi
if [ ! -s "$standins_data/pool.env" ]; then
  standins_pool=$(standins_cognito CreateUserPool '{"PoolName":"tessaline","AutoVerifiedAttributes":["email"]}' |
    node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>console.log(JSON.parse(s).UserPool.Id))')
  standins_client=$(standins_cognito CreateUserPoolClient \
    "{\"UserPoolId\":\"$standins_pool\",\"ClientName\":\"tessaline-desktop\"}" |
    node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>console.log(JSON.parse(s).UserPoolClient.ClientId))')
  if [ -z "$standins_pool" ] || [ -z "$standins_client" ]; then
    echo "could not create the cognito-local user pool; see $standins_data/cognito.log" >&2
    exit 1
  fi
  printf 'TESSALINE_COGNITO_USER_POOL_ID=%s\nTESSALINE_COGNITO_CLIENT_ID=%s\n' \
    "$standins_pool" "$standins_client" >"$standins_data/pool.env"
fi
# shellcheck source=/dev/null
set -a; . "$standins_data/pool.env"; set +a
# A pool made before it verified e-mail learns to, so its sign-up codes are printed too.
standins_cognito UpdateUserPool \
  "{\"UserPoolId\":\"$TESSALINE_COGNITO_USER_POOL_ID\",\"AutoVerifiedAttributes\":[\"email\"]}" >/dev/null

# Always cognito-local here, so closing an account can delete its sign-in as the service does.
"${TESSALINE_STANDIN_BIN:-build/bin/tessaline-standin}" --data-file "$standins_data/accounts.json" \
  --cognito-endpoint "$standins_cognito_url" --close-deletes-sign-in --cognito-front \
  >"$standins_data/standin.log" 2>&1 &
pids+=("$!")
if ! standins_wait_http "http://127.0.0.1:8080/" 30; then
  echo "tessaline-standin did not start; see $standins_data/standin.log" >&2
  exit 1
fi
# The app signs in through the front; the stand-in itself was told cognito-local's own address.
export TESSALINE_COGNITO_ENDPOINT="http://127.0.0.1:8080/cognito/"
echo "Stand-ins running: Cognito at $standins_cognito_url (the app uses it through" \
  "$TESSALINE_COGNITO_ENDPOINT), the service at http://127.0.0.1:8080."
echo "Sign-up codes are printed in $standins_data/cognito.log."
