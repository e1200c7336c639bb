# The two commands of the README. Both install what is missing first.
BUILD ?= build

.PHONY: run test deps build fuzz

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD)

run: build
	@scripts/run.sh $(BUILD)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j2
	@scripts/fuzz.sh smoke

# Every fuzz target for a million inputs (RUNS=N for another count).
fuzz: deps
	@scripts/fuzz.sh $(or $(RUNS),1000000)
