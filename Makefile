# Set-up on a fresh Debian 12 machine: `make run` starts the program, `make test` runs the tests.
SHELL := /bin/bash
BUILD := build
JOBS := $(shell nproc 2>/dev/null || echo 2)

# What building, testing and running need; installed only when something is missing.
PACKAGES := cmake ninja-build g++ pkg-config qt6-base-dev libsqlite3-dev libsodium-dev \
            libgtest-dev libgmock-dev libbenchmark-dev fonts-noto-cjk qt6-translations-l10n \
            xvfb xauth mdbtools-dev libpq-dev postgresql-15 librsvg2-bin dpkg-dev desktop-file-utils appstream \
            groff-base x11-utils xdotool hicolor-icon-theme libxlsxwriter-dev qt6-charts-dev \
            libqt6opengl6-dev python3-openpyxl poppler-utils fonts-droid-fallback lintian sqlite3 \
            libxcb1-dev python3-fonttools libzip-dev libfreexl-dev python3-xlwt libexpat1-dev fonts-dejavu-core \
            dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0 libfontconfig-dev
# Where `make install` puts the program; DESTDIR=... stages it for a package of one's own.
PREFIX := /usr/local

.PHONY: run test bench build install package deps clean

# Without a screen the program could only fail in the toolkit: say so before doing anything.
ifneq ($(filter run,$(or $(MAKECMDGOALS),run)),)
ifeq ($(strip $(DISPLAY)$(WAYLAND_DISPLAY)),)
$(error No display found (DISPLAY and WAYLAND_DISPLAY are unset): run 'xvfb-run make run' for a virtual screen)
endif
endif

run: deps build
	@if [ ! -e $(BUILD)/db.mdb ]; then $(BUILD)/tarnwick-db demo $(BUILD)/db.mdb && \
	  echo "An office's old Access db.mdb: $(BUILD)/tarnwick-db import OLD/db.mdb $(BUILD)/db.new.mdb," && \
	  echo "then, with the program closed, put db.new.mdb in place of $(BUILD)/db.mdb (see README)."; fi
	$(BUILD)/tarnwick

test: deps build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: deps build
	$(BUILD)/bench/tarnwick_bench

install: deps build
	cmake --install $(BUILD) --prefix "$(PREFIX)"

# build/tarnwick_VERSION_ARCH.deb, for `apt-get install ./build/tarnwick_*.deb`.
package: deps build
	cd $(BUILD) && cpack -G DEB

build:
	@if [ ! -f $(BUILD)/CMakeCache.txt ]; then \
	  cmake -S . -B $(BUILD) $$(command -v ninja >/dev/null && echo -G Ninja) -DCMAKE_BUILD_TYPE=RelWithDebInfo; \
	fi
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@missing=$$(for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages:" $$missing; \
	  sudo=; [ "$$(id -u)" -eq 0 ] || sudo=sudo; \
	  $$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	  $$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi

clean:
	rm -rf $(BUILD)
