# The two first commands: `make demo` and `make test`.
BUILD ?= build
SAN_BUILD ?= build-san
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: lint format deps build test test-san test-fuzz demo bench bench-instructions bench-publish fuzz screenshot package package-check \
  install install-test-root clean

deps:
	@sh scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Builds and runs the whole suite, then again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target for a bounded time.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-san
	$(MAKE) test-fuzz

# The window's tests run there too; tests/lsan.supp names the leaks that are
# Qt's and its platform libraries' own, not ours.
test-san: deps
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DOGL_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest --output-on-failure -j $(JOBS)

demo: build
	sh scripts/demo.sh $(BUILD)

# The Debian package: $(BUILD)/oglavlenie_<version>-<revision>_<arch>.deb.
package: build
	rm -f $(BUILD)/oglavlenie_*.deb
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/oglavlenie_*.deb

# Debian's checks on that package: lintian (no errors, no warnings; an
# override only with its reason, data/debian/lintian-overrides), the AppStream
# metadata (appstreamcli validate) and the menu entry (desktop-file-validate).
package-check: package
	sh scripts/package-check.sh $(BUILD)/oglavlenie_*.deb

# The programs, their manual pages, the menu entry, the metadata and the
# documents under PREFIX (DESTDIR=... to stage them elsewhere).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The package installed with apt into a clean Debian 12 root that mmdebstrap
# makes from Debian's archive (needs the network and root), where
# oglavlenie-cli gives its version, `man oglavlenie-cli` shows its page, the
# sample archive is collected and indexed and the window starts offscreen and
# saves a picture of itself ($(TEST_ROOT).png). Not part of `make test`.
TEST_ROOT ?= $(BUILD)/test-root
install-test-root: package
	sh scripts/install-test-root.sh $(BUILD)/oglavlenie_*.deb $(TEST_ROOT)

# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS;
# a crashing input is kept in fuzz/regressions/<target>/, which the normal
# test suite replays.
# The clang of install-deps (clang-14 with its runtime, Debian 12's).
CLANG_VERSION ?= 14
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= xls xlsx collect cfb biff5 xlsx_strings xlsx_workbook bookmarks annotations
fuzz: deps
	CXX=clang++-$(CLANG_VERSION) cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOGL_FUZZ=ON -DOGL_GUI=OFF $(CMAKE_FLAGS) >/dev/null
	for t in $(FUZZ_TARGETS); do cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_$$t || exit 1; done
	for t in $(FUZZ_TARGETS); do \
	  case $$t in collect) seeds="examples/archive/issues tests/data/xlsx";; xls) seeds="tests/data/xls examples/archive";; \
	    cfb) seeds=tests/data/xls;; biff5|xlsx_strings|xlsx_workbook|bookmarks|annotations) seeds=fuzz/seeds/$$t;; \
	    *) seeds=tests/data/$$t;; esac; \
	  mkdir -p $(FUZZ_BUILD)/corpus-$$t fuzz/regressions/$$t && \
	  $(FUZZ_BUILD)/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 -timeout=10 \
	    -artifact_prefix=$(CURDIR)/fuzz/regressions/$$t/ $(FUZZ_BUILD)/corpus-$$t $$seeds || exit 1; \
	done

# The fuzz run of `make test`: every target for TEST_FUZZ_SECONDS (about
# nine targets, some two minutes and a quarter in all).
TEST_FUZZ_SECONDS ?= 15
test-fuzz:
	$(MAKE) fuzz FUZZ_SECONDS=$(TEST_FUZZ_SECONDS)

# The layout of the code against .clang-format (clang-format of install-deps);
# not part of the tests. `make format` applies it.
CLANG_FORMAT ?= clang-format-$(CLANG_VERSION)
lint:
	git ls-files '*.cpp' '*.h' | xargs $(CLANG_FORMAT) --dry-run --Werror

format:
	git ls-files '*.cpp' '*.h' | xargs $(CLANG_FORMAT) -i

# The table at 1x, 2x and 4x the full archive, then the growth measured with
# the contents workbook in one format at both sizes.
bench: build
	$(BUILD)/bench/ogl-bench
	$(BUILD)/bench/ogl-bench --package --scales 1,4

# The instructions of the three command-line runs (collect of every issue
# workbook, index, build) on the full archive, counted by valgrind's callgrind
# on a Release build: a count that a busy machine does not blur. KEEP=DIR keeps
# the archive, its outputs and the profiles for callgrind_annotate; SCALE=4
# counts four times the archive (the growth).
REL_BUILD ?= build-rel
KEEP ?= -
SCALE ?= 1
# Publishing's time and memory on the full archive, first and repeated run,
# and the three stages as whole processes against LibreOffice, pair by pair.
PAIRS ?= 3
bench-publish: deps
	cmake -S . -B $(REL_BUILD) -DCMAKE_BUILD_TYPE=Release -DOGL_GUI=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build $(REL_BUILD) -j $(JOBS) --target oglavlenie-cli ogl-bench
	python3 bench/publish_bench.py $(REL_BUILD) --pairs $(PAIRS) $(if $(filter-out -,$(KEEP)),--keep $(KEEP))

bench-instructions: deps
	cmake -S . -B $(REL_BUILD) -DCMAKE_BUILD_TYPE=Release -DOGL_GUI=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build $(REL_BUILD) -j $(JOBS) --target oglavlenie-cli ogl-bench
	sh scripts/bench-instructions.sh $(REL_BUILD) $(KEEP) $(SCALE)

# The window on a copy of the sample archive, under Xvfb: the issues are
# collected by the command line, then the window itself indexes and builds the
# archive and saves a picture of itself as docs/screenshot.png; headless
# Chromium then saves all_content.htm as a browser shows it, docs/all_content.png.
SHOT_DIR ?= out/screenshot
screenshot: build
	rm -rf $(SHOT_DIR) && mkdir -p $(SHOT_DIR) docs && cp -r examples/archive/. $(SHOT_DIR)/
	$(BUILD)/oglavlenie-cli --folder $(SHOT_DIR) --quiet collect --interpolate $(SHOT_DIR)/issues/*.xls
	xvfb-run -a -s "-screen 0 1024x768x24" $(BUILD)/oglavlenie $(SHOT_DIR) --screenshot docs/screenshot.png
	@echo "screenshot: docs/screenshot.png"
	chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1024,1400 \
	  --screenshot=$(CURDIR)/docs/all_content.png file://$(abspath $(SHOT_DIR))/all_content.htm 2>/dev/null
	@echo "screenshot: docs/all_content.png"

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD) $(REL_BUILD)
