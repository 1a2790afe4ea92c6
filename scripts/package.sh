#!/usr/bin/env bash
# Makes the two packages of a build for people, in build-package/:
#   tessaline_<version>_amd64.deb             for the system's package manager (apt install ./…)
#   tessaline-<version>-linux-x86_64.tar.gz   a per-person install that keeps itself current
# Test switches (--serve and the stand-in overrides) are left out of this build. The update
# feed and the key its archives are signed with are the makers' deployment values:
#   make package UPDATE_ENDPOINT=https://… UPDATE_PUBLIC_KEY=<base64 of minisign.pub>
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=${PACKAGE_BUILD:-build-package}
ENDPOINT=${UPDATE_ENDPOINT:-https://updates.tessaline.ai/updates/latest.json}
KEY=${UPDATE_PUBLIC_KEY:-}
if [ -z "$KEY" ]; then
  echo "package: no UPDATE_PUBLIC_KEY given; this build will not offer updates" >&2
fi
# g++ 12 at -O3 reports false -Wrestrict overlaps inside std::string's inlined copies (GCC bug
# 105329); the development builds (-O2, sanitizers) keep every warning as an error.
RESTRICT_FLAGS=""
if g++ -dumpversion 2>/dev/null | grep -q '^12'; then RESTRICT_FLAGS="-Wno-restrict"; fi
cmake -S . -B "$OUT" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$RESTRICT_FLAGS" \
  -DTESSALINE_TEST_SWITCHES=OFF -DTESSALINE_SKIP=bench -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  -DTESSALINE_UPDATE_ENDPOINT="$ENDPOINT" -DTESSALINE_UPDATE_PUBLIC_KEY="$KEY" >/dev/null
cmake --build "$OUT" -j "${JOBS:-$(nproc)}" --target tessaline tessaline-engine tessaline-standin
cd "$OUT"
cpack -G DEB
TESSALINE_ARCHIVE_INSTALL=1 cpack -G TGZ
ls -l tessaline_*_amd64.deb tessaline-*-linux-x86_64.tar.gz
