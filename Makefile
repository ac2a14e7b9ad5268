# SPDX-License-Identifier: MIT
# Vestrel: `make run` builds and starts the program, `make test` builds and runs every test,
# `make deb` builds the Debian package. They install the Debian packages they need first (as
# root, on Debian 12). A bare `make` only lists the targets.

# The trees, each configured by the preset of its name in CMakePresets.json (which Qt Creator and
# VS Code read too) into the preset's own folder, named here as there: switching between make
# run and make test rebuilds nothing, as neither touches the other's tree.
BUILD       := build
TEST_BUILD  := build-test
ASAN_BUILD  := build-asan
DEBUG_BUILD := build-debug
DEB_BUILD   ?= build-deb
JOBS        ?= $(shell nproc)

# What it takes to build and start the program.
# groff-base formats each program's --help text from its manual page; ccache makes a rebuild of
# unchanged sources a cache look-up (a fresh tree, a source changed and changed back); Ninja
# builds the trees (it starts compiling at once, where CMake's makefiles first walk every
# target's dependencies).
# The robot builds on libmicrohttpd, SQLite, libsodium and libcurl (ROBOT_PKGS, found with
# pkg-config); their run-time libraries are what the package depends on for it.
ROBOT_PKGS := libmicrohttpd-dev libsqlite3-dev libsodium-dev libcurl4-openssl-dev pkg-config
RUN_PKGS  := cmake make g++ qt6-base-dev qt6-svg-dev qt6-base-dev-tools libgl-dev \
             libx11-dev libxcb1-dev libxkbfile-dev fonts-liberation fonts-dejavu-core \
             qt6-translations-l10n groff-base ccache ninja-build $(ROBOT_PKGS)
# What building the Debian package needs on top of RUN_PKGS (dpkg-shlibdeps reads the
# binaries' libraries with file and dpkg-dev).
DEB_PKGS  := dpkg-dev file
# What the Windows edition needs: MinGW-w64 and wine, Ninja and zip (perl and xz-utils for Qt's
# own build), icoutils for the programs' icon and NSIS for the installer.
WIN_PKGS  := g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 ninja-build zip \
             cmake groff-base python3 perl xz-utils icoutils nsis
# What the tests need on top: a virtual X server, a window manager and the tools that drive
# them like a user (xclip reads what a user copies), a screen reader's view of the window
# (AT-SPI), a keyboard layout switcher,
# clang for the sanitizer tree and its fuzz targets, clang-format and clang-tidy for the
# sources' checks, and what checks the package, its metadata and manual pages (the package's
# own dependencies included, so that installing it in a test adds nothing else), and the Windows
# edition's compilers and wine for the stage that compares its programs (one apt-get run);
# Chromium driven by Selenium lays out vestrel-check's page and drives the robot's pages.
TEST_PKGS := $(RUN_PKGS) $(WIN_PKGS) xvfb xauth xdotool x11-xkb-utils x11-utils imagemagick \
             chromium chromium-driver python3-selenium \
             xclip openbox at-spi2-core python3-pyatspi dbus libxtst-dev locales clang \
             libclang-rt-14-dev clang-format clang-tidy \
             $(DEB_PKGS) lintian appstream desktop-file-utils man-db groff-base libqt6svg6 \
             libmicrohttpd12 libsqlite3-0 libsodium23 libcurl4

# configure(PRESET, DIR): CMake into the preset's tree DIR with its options (CMakePresets.json:
# run, test, asan, debug), each of which names every option the tree relies on; DIR must be the
# preset's binaryDir. A tree that an earlier version of this Makefile configured with another
# generator is configured anew (CMake refuses to switch).
define configure
	@if [ -f $(2)/CMakeCache.txt ] \
	  && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$$' $(2)/CMakeCache.txt; \
	then rm -rf $(2)/CMakeCache.txt $(2)/CMakeFiles; fi
	cmake --preset $(1)
	@[ -f $(2)/CMakeCache.txt ] || { echo "CMakePresets.json's $(1) tree is not $(2)/"; exit 1; }
endef

.DEFAULT_GOAL := help
.PHONY: help run test deb build debug deps-run deps-test deps-deb clean fuzz tidy

help:
	@echo "make run        install what is missing, build, start Vestrel"
	@echo "make test       install what is missing, build, run every test (as root on Debian 12)"
	@echo "make deb        build the Debian package $(DEB_BUILD)/vestrel_*.deb"
	@echo "make fuzz       run the fuzz targets for a few seconds each"
	@echo "make tidy       run clang-tidy's checks (.clang-tidy) over every source"
	@echo "make build      build into $(BUILD)/ (programs in $(BUILD)/bin)"
	@echo "make debug      build everything unoptimised with debug information into $(DEBUG_BUILD)/"
	@echo "make deps-run   install the packages make run needs"
	@echo "make deps-test  install the packages make test needs"
	@echo "make deps-deb   install the packages make deb needs"
	@echo "make windows    build the Windows edition's zip and installer in $(WIN_BUILD)/ (Qt for MinGW once)"
	@echo "make test-windows  build what is missing and run every Windows test under wine"
	@echo "make clean      remove the build folders"

define install_missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  SUDO=""; [ "$$(id -u)" -eq 0 ] || SUDO=sudo; \
	  $$SUDO apt-get update && \
	  DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y --no-install-recommends $$missing; \
	fi
endef

deps-run:
	$(call install_missing,$(RUN_PKGS))

deps-test:
	$(call install_missing,$(TEST_PKGS))

deps-deb:
	$(call install_missing,$(RUN_PKGS) $(DEB_PKGS))

build: deps-run
	$(call configure,run,$(BUILD))
	cmake --build --preset run -j $(JOBS)

# The debugging tree (-O0 -g): every program and test, for a debugger (README, Developing).
debug: deps-run
	$(call configure,debug,$(DEBUG_BUILD))
	cmake --build --preset debug -j $(JOBS)

# The display is checked first, so that a terminal without one learns it at once; then only the
# two programs are built.
run:
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "There is no display to show the Vestrel window on (DISPLAY and WAYLAND_DISPLAY are empty)."; \
	  echo "Run make run in a terminal of your desktop session, or log in with ssh -X."; \
	  echo "Without a desktop, the same results come from the command line:"; \
	  echo "  make build && $(BUILD)/bin/vestrel-qrb --own JO62QM KO85UR"; \
	  exit 1; \
	fi
	$(MAKE) --no-print-directory deps-run
	$(call configure,run,$(BUILD))
	cmake --build --preset run -j $(JOBS) --target vestrel vestrel-qrb
	$(BUILD)/bin/vestrel

# make test runs these stages in order, each a target of its own, and prints at its end how
# long each took (.ci/stage): the wall time and the processor time (user+sys) of the stage and
# everything it ran. A new stage is a target added to this list.
TEST_STAGES := deps-test test-build test-run windows-run asan-build asan-run fuzz-run
STAGE_LOG   := $(TEST_BUILD)/make-test-stages.tsv
.PHONY: $(TEST_STAGES)
test:
	@rm -f $(STAGE_LOG)
	@for stage in $(TEST_STAGES); do \
	  .ci/stage $(STAGE_LOG) $$stage $(MAKE) --no-print-directory $$stage || exit 1; \
	done
	@.ci/stage $(STAGE_LOG) --report

# The optimised tree, with the package's tests; every test, as many at a time as there are
# processors.
test-build:
	$(call configure,test,$(TEST_BUILD))
	cmake --build --preset test -j $(JOBS)
test-run:
	ctest --preset test -j $(JOBS)

# The Windows command-line programs under wine against the Linux ones just built; the window's
# tests under wine too when Qt for MinGW is in the cache (make windows builds it).
windows-run:
	$(MAKE) --no-print-directory test-windows-cli
	@if [ -f "$(QT_MINGW)/.complete" ]; then $(MAKE) --no-print-directory test-windows-window; \
	else echo "Windows window tests skipped: no Qt for MinGW in $(QT_MINGW) (make windows builds it)"; fi

# The sanitizer tree (clang, AddressSanitizer with leak checks, UndefinedBehaviorSanitizer),
# with the fuzz targets; every test but the package's and the sources' own checks, which the
# optimised tree has run.
asan-build:
	$(call configure,asan,$(ASAN_BUILD))
	cmake --build --preset asan -j $(JOBS)
asan-run:
	ctest --preset asan -j $(JOBS)

# libFuzzer targets (clang, ASan+UBSan, in the sanitizer tree), run side by side from the seed
# corpus in fuzz/corpus, each for FUZZ_SECONDS of wall time: on two cores three targets get
# about ten seconds of processor time each. What they find is kept in $(ASAN_BUILD)/fuzz, never
# in the source tree; each target's output is shown when all have ended.
FUZZ_TARGETS := edi check settings
FUZZ_SECONDS ?= 15
FUZZ_DIR     := $(ASAN_BUILD)/fuzz
fuzz: deps-test
	$(call configure,asan,$(ASAN_BUILD))
	cmake --build --preset asan -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	$(MAKE) --no-print-directory fuzz-run
fuzz-run:
	@pids=""; for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_DIR)/corpus-$$t; \
	  $(ASAN_BUILD)/bin/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=5 -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_DIR)/ $(FUZZ_DIR)/corpus-$$t fuzz/corpus/$$t \
	    >$(FUZZ_DIR)/fuzz_$$t.log 2>&1 & pids="$$pids $$!"; \
	done; \
	status=0; for p in $$pids; do wait $$p || status=1; done; \
	for t in $(FUZZ_TARGETS); do echo "== fuzz_$$t"; cat $(FUZZ_DIR)/fuzz_$$t.log; done; \
	exit $$status

# clang-tidy over every source with .clang-tidy's checks (tests/sources/tidy_check.sh), each
# with the flags of the tree that compiles it: the test tree, the Windows command-line tree (the
# Qt-free code's Windows sources) and the sanitizer tree (the fuzz targets), each made first
# where it is missing, and the Windows window tree where make windows has made it (the
# window's Windows sources; named as not checked without it). About five minutes of processor time, a minute of wall time on six free
# cores and well over two on two: not a stage of make test.
tidy: deps-test
	$(call configure,test,$(TEST_BUILD))
	cmake --build --preset test -j $(JOBS)
	[ -f $(WIN_CLI_BUILD)/compile_commands.json ] || $(MAKE) --no-print-directory windows-cli
	[ -f $(ASAN_BUILD)/compile_commands.json ] || cmake --preset asan
	JOBS=$(JOBS) tests/sources/tidy_check.sh . $(TEST_BUILD) $(WIN_CLI_BUILD) $(ASAN_BUILD) \
	  $(WIN_BUILD)

# The package is built without the tests, for /usr, with Debian's hardening flags as debhelper
# passes them: CMake reads no CPPFLAGS (-D_FORTIFY_SOURCE=2), so they go in front of CXXFLAGS.
# Reproducible: every time stamp is SOURCE_DATE_EPOCH, by default the last commit's time.
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null)
deb: deps-deb
	eval "$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)" && \
	  export CXXFLAGS="$$CPPFLAGS $$CXXFLAGS" && \
	  if [ -n "$(SOURCE_DATE_EPOCH)" ]; then export SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH); fi && \
	  cmake -S . -B $(DEB_BUILD) -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=None \
	    -DCMAKE_INSTALL_PREFIX=/usr && \
	  cmake --build $(DEB_BUILD) -j $(JOBS) && \
	  cd $(DEB_BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(ASAN_BUILD) $(DEBUG_BUILD) $(DEB_BUILD) $(WIN_CLI_BUILD) $(WIN_BUILD)

# ---- Windows ----------------------------------------------------------------------------
# Cross-built from Debian with MinGW-w64 and run under wine. The command-line programs and the
# Qt-free settings test need no Qt and link statically (build-wincli/); the tests compare them
# with the Linux programs of $(TEST_BUILD)/bin byte for byte (windows/wine_tests.sh).
WIN_CLI_BUILD ?= build-wincli
WIN_BUILD     ?= build-win
# Where windows/build-qt.sh keeps Qt for MinGW.
QT_MINGW      := $(or $(VESTREL_QT_CACHE),$(or $(XDG_CACHE_HOME),$(HOME)/.cache)/vestrel)/qt-6.4.2-mingw64
.PHONY: deps-windows windows-cli test-windows-cli windows test-windows test-windows-window

deps-windows:
	$(call install_missing,$(WIN_PKGS))

windows-cli: deps-windows
	cmake -S . -B $(WIN_CLI_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=windows/mingw64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
	  -DVESTREL_PURE_ONLY=ON -DBUILD_TESTING=OFF -DVESTREL_WERROR=ON
	cmake --build $(WIN_CLI_BUILD) -j $(JOBS)

test-windows-cli: windows-cli
	cmake --build --preset test -j $(JOBS) --target vestrel-qrb vestrel-check trig_bits
	windows/wine_tests.sh $(TEST_BUILD)/bin $(WIN_CLI_BUILD)

# The whole Windows edition: Qt 6.4.2 for MinGW built once into a cache outside the tree
# (windows/build-qt.sh: resumable, progress shown; about 40 minutes on two free cores), the
# pictures rendered to PNG by the Linux build's Qt, the three programs, the zip
# $(WIN_BUILD)/vestrel-VERSION-win64.zip and the installer beside it,
# vestrel-VERSION-win64-setup.exe (windows/Package.cmake, windows/installer.nsi).
# SOURCE_DATE_EPOCH stamps the programs, the files of the zip and the installer and the
# resources rcc compiles into vestrel.exe, so that both are reproducible.
windows: deps-windows deps-run
	[ -f $(TEST_BUILD)/CMakeCache.txt ] || cmake --preset test
	cmake --build --preset test -j $(JOBS) --target render_pictures
	windows/build-qt.sh
	qt=$$(windows/build-qt.sh) && \
	cmake -S . -B $(WIN_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/windows/mingw64.cmake \
	  -DCMAKE_PREFIX_PATH="$$qt" -DQT_HOST_PATH=/usr \
	  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
	  -DVESTREL_PICTURE_RENDERER=$(CURDIR)/$(TEST_BUILD)/bin/render_pictures \
	  -DVESTREL_WERROR=ON -DCMAKE_CROSSCOMPILING_EMULATOR=wine
	if [ -n "$(SOURCE_DATE_EPOCH)" ]; then export SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH); fi && \
	  cmake --build $(WIN_BUILD) -j $(JOBS) && \
	  cmake --build $(WIN_BUILD) --target windows_zip

# Every Windows test: the command-line table above, then the window's Qt tests and the window
# itself under wine (on Xvfb), from the zip and from the installer.
test-windows: test-windows-cli test-windows-window

test-windows-window: windows deps-test
	cmake --build --preset test -j $(JOBS) --target vestrel-qrb
	windows/wine_window_tests.sh $(WIN_BUILD) "$$(windows/build-qt.sh)" $(TEST_BUILD)/bin
