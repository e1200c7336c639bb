# The two commands of the README. Both install what is missing first.
BUILD ?= build

.PHONY: run test deps build fuzz requests shoppers bench package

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

# Random and mutated requests against every variant of the cart and administration scripts
# under perl -w: REQUESTS per variant (default 10000), JOBS groups at once (default 2; a
# group is the cart script in one language, or the administration script). Failures are
# kept in $(BUILD)/random-requests/GROUP/failures.
requests: build
	@perl tests/robustness/random_requests.pl --cli $(BUILD)/cli/trolvane-cli \
	  --work $(BUILD)/random-requests --requests $(or $(REQUESTS),10000) --jobs $(or $(JOBS),2)

# SHOPPERS shoppers at once (default 100) against a cart script under lighttpd.
shoppers: build
	@perl tests/robustness/shoppers.pl $(BUILD)/cli/trolvane-cli tests/support/cgi-server \
	  $(or $(SHOPPERS),100)

# The benchmarks measured against their floors: the cart script's CPU time per request
# against perl -e 1, and the program's start against a bare Qt main window.
bench: build
	@perl bench/cart_cpu_bench.pl $(BUILD)/cli/trolvane-cli
	@perl bench/request_size_bench.pl $(BUILD)/cli/trolvane-cli
	@$(BUILD)/bench/window_start_bench

# The Debian package of the programs, in $(BUILD): install it with `apt install ./trolvane_*.deb`.
package: build
	@cd $(BUILD) && cpack -G DEB
