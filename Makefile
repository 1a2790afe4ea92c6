# Entry points. `make run` and `make test` install what is missing first.
BUILD ?= build
BUILD_ASAN ?= build-asan
JOBS ?= $(shell nproc)
# ccache (when installed) shares compiled objects between clones of the tree: paths are taken
# relative to the tree and the build folder is left out of the hash.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= true
export CCACHE_MAXSIZE ?= 20G

.PHONY: deps build build-ui build-native build-asan run check test bench fuzz fmt lint package

deps:
	@scripts/deps.sh

build-ui: deps
	npm run build -w apps/desktop

build-native: deps build-ui
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

build: build-native

build-asan: deps build-ui
	cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DTESSALINE_SANITIZE=ON >/dev/null
	cmake --build $(BUILD_ASAN) -j $(JOBS)

run: build
	@scripts/run.sh

# The quick loop while working: one plain build and the unit tests, no journeys.
check: build
	@JOBS=$(JOBS) BUILD=$(BUILD) scripts/check.sh

test: build build-asan
	@scripts/test.sh

bench: build
	@scripts/bench.sh

# libFuzzer targets under ASan and UBSan (clang): FUZZ_SECONDS a target (default 600),
# FUZZ_TARGETS to pick some. `make test` builds the same targets without libFuzzer and runs each
# once over its seeds and regressions (ctest's fuzz_seeds.*).
fuzz: deps
	@scripts/fuzz.sh

# The Debian package and the per-person archive of a build for people (in build-package/).
package: deps build-ui
	@scripts/package.sh

fmt:
	git ls-files '*.cpp' '*.hpp' '*.h' | xargs -r clang-format -i

lint: deps
	npx eslint --max-warnings 0 .
	npx tsc --noEmit -p tsconfig.json
