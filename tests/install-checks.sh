#!/usr/bin/env bash
# What an installation holds and does, checked on a fresh install into a temporary prefix and
# on the Debian package built from the same build tree.
#
#   install-checks.sh CHECK BUILD_DIR APP_ID VERSION
#
# CHECK is one of: metadata, files, start, package.
set -euo pipefail

check=$1 build=$2 app=$3 version=$4

# Everything an install holds, relative to its prefix.
expected_files() {
    cat <<EOF
bin/tarnwick
bin/tarnwick-db
libexec/tarnwick/tarnwick-access.so
libexec/tarnwick/tarnwick-cards.so
libexec/tarnwick/tarnwick-export.so
libexec/tarnwick/tarnwick-postgresql.so
libexec/tarnwick/tarnwick-reports.so
libexec/tarnwick/tarnwick-sheets.so
share/applications/$app.desktop
share/icons/hicolor/128x128/apps/$app.png
share/icons/hicolor/16x16/apps/$app.png
share/icons/hicolor/22x22/apps/$app.png
share/icons/hicolor/24x24/apps/$app.png
share/icons/hicolor/256x256/apps/$app.png
share/icons/hicolor/32x32/apps/$app.png
share/icons/hicolor/48x48/apps/$app.png
share/icons/hicolor/64x64/apps/$app.png
share/icons/hicolor/scalable/apps/$app.svg
share/doc/tarnwick/changelog.gz
share/doc/tarnwick/copyright
share/lintian/overrides/tarnwick
share/man/man1/tarnwick-db.1.gz
share/man/man1/tarnwick.1.gz
share/man/zh_CN/man1/tarnwick-db.1.gz
share/man/zh_CN/man1/tarnwick.1.gz
share/metainfo/$app.metainfo.xml
EOF
}
icon_sizes="16 22 24 32 48 64 128 256"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
finish() {
    if [ "$failures" -gt 0 ]; then
        echo "$check: $failures check(s) failed" >&2
        exit 1
    fi
    echo "$check: all checks passed"
}

# The check under xvfb-run works in the directory of the check that started it.
if [ "$check" = start-inside ]; then tmp=$5; else tmp=$(mktemp -d); fi
prefix=$tmp/prefix
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    if [ "$check" != start-inside ]; then rm -rf "$tmp"; fi
}
trap cleanup EXIT

install_prefix() {
    cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" ||
        { cat "$tmp/install.log" >&2; exit 1; }
}

# The value of KEY in the desktop entry's main group.
desktop_value() {
    sed -n "s/^$1=//p" "$prefix/share/applications/$app.desktop" | head -n 1
}

# Width and height of a PNG, from its header.
png_size() {
    od -An -tu1 -j16 -N8 "$1" |
        awk '{ printf "%dx%d\n", $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }'
}

check_metadata() {
    install_prefix
    local desktop=$prefix/share/applications/$app.desktop
    local metainfo=$prefix/share/metainfo/$app.metainfo.xml

    # Hints are advice (two main categories put the entry in both menus, as meant); errors
    # and warnings fail.
    local out
    out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
    if grep -v ': hint: ' <<<"$out" | grep -q .; then fail "desktop-file-validate: $out"; fi
    appstreamcli validate --no-net --strict --pedantic "$metainfo" ||
        fail "appstreamcli validate --no-net"

    # One name for the entry, its icon, the AppStream component and the program.
    [ "$(desktop_value Icon)" = "$app" ] || fail "desktop entry's icon is $(desktop_value Icon)"
    [ "$(desktop_value Exec)" = tarnwick ] || fail "desktop entry runs $(desktop_value Exec)"
    [ -n "$(desktop_value 'Name\[zh_CN\]')" ] && [ -n "$(desktop_value 'Comment\[zh_CN\]')" ] ||
        fail "desktop entry has no Chinese name or comment"
    # One main category, as freedesktop.org's desktop menus want it.
    [ "$(desktop_value Categories)" = "Office;" ] ||
        fail "desktop entry's categories are $(desktop_value Categories)"
    grep -q "<id>$app</id>" "$metainfo" || fail "metainfo's id is not $app"
    grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$metainfo" ||
        fail "metainfo does not launch $app.desktop"
    grep -q "<release version=\"$version\" date=\"[0-9-]*\"" "$metainfo" ||
        fail "metainfo has no release $version with a date"
    for element in summary description screenshot content_rating project_license; do
        grep -q "<$element" "$metainfo" || fail "metainfo has no $element"
    done
    grep -q '<summary xml:lang="zh_CN">' "$metainfo" || fail "metainfo has no Chinese summary"
    grep -q '<p xml:lang="zh_CN">' "$metainfo" || fail "metainfo has no Chinese description"

    # The manual pages format without a warning, and the tool's page names every command
    # that its usage lists.
    for page in "$prefix"/share/man/man1/*.1.gz "$prefix"/share/man/zh_CN/man1/*.1.gz; do
        out=$(zcat "$page" | groff -k -man -Tutf8 -ww -z 2>&1) || true
        [ -z "$out" ] || fail "$(basename "$page"): $out"
    done
    # Both languages' pages of the tool describe every command and every option that its
    # usage lists; both pages of the program every item of the windows' menus.
    local commands options lang page items item
    commands=$("$prefix/bin/tarnwick-db" --help | sed -n 's/^  tarnwick-db \([a-z][a-z-]*\).*/\1/p')
    options=$("$prefix/bin/tarnwick-db" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
    [ -n "$commands" ] || fail "tarnwick-db --help lists no command"
    [ -n "$options" ] || fail "tarnwick-db --help lists no option"
    items=$(menu_items)
    [ -n "$items" ] || fail "no menu item found in the windows' sources"
    for lang in "" zh_CN/; do
        # Without the break points the Chinese pages carry between characters.
        page=$(zcat "$prefix/share/man/${lang}man1/tarnwick-db.1.gz" | sed 's/\\[:c]//g')
        # Each command under the page's heading of commands, not elsewhere.
        local listed
        listed=$(awk '/^\.SH / { inside = ($0 == ".SH COMMANDS" || $0 == ".SH 命令"); next } inside' \
            <<<"$page")
        for command in $commands; do
            grep -q "^\.BI $command " <<<"$listed" ||
                fail "${lang}tarnwick-db.1 does not describe the command $command under its commands"
        done
        for option in $options; do
            grep -qF -- "${option//-/\\-}" <<<"$page" ||
                fail "${lang}tarnwick-db.1 does not describe the option $option"
        done
        page=$(zcat "$prefix/share/man/${lang}man1/tarnwick.1.gz" | sed 's/\\[:c]//g')
        while IFS= read -r item; do
            grep -qF -- "$item" <<<"$page" ||
                fail "${lang}tarnwick.1 does not name the menu item $item"
        done <<<"$items"
    done
}

# Every item of the windows' menus and lists' context menus, as the sources give their
# captions, without the access key and the dots.
menu_items() {
    local sources
    sources=$(cd "$(dirname "$0")/.." && pwd)/src
    grep -rhoE '(QAction\(|item\([a-z]+, "[A-Za-z0-9_]+", |addAction\(|addMenuAction\(|menu\(bar, "[a-z]+", )QStringLiteral\("[^"]+"\)' \
        "$sources/forms" "$sources/common" |
        sed -E 's/.*QStringLiteral\("([^"]+)"\).*/\1/; s/\(&[A-Z]\)//; s/(\.\.\.|…)$//' | sort -u
}

check_files() {
    install_prefix
    (cd "$prefix" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort) >"$tmp/found"
    expected_files | LC_ALL=C sort >"$tmp/expected"
    diff -u "$tmp/expected" "$tmp/found" >&2 || fail "the install holds other files than expected"

    for program in tarnwick tarnwick-db; do
        [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
        cmp -s "$prefix/bin/$program" "$build/$program" || fail "bin/$program is not the one built"
    done
    check_modules "$prefix"
    for size in $icon_sizes; do
        local png=$prefix/share/icons/hicolor/${size}x$size/apps/$app.png
        [ "$(png_size "$png")" = "${size}x$size" ] ||
            fail "the ${size}x$size icon is $(png_size "$png")"
    done
    grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$app.svg" ||
        fail "the scalable icon is no SVG"
    for page in "$prefix"/share/man/man1/*.gz "$prefix"/share/man/zh_CN/man1/*.gz \
        "$prefix/share/doc/tarnwick/changelog.gz"; do
        gzip -t "$page" || fail "$page is no gzip file"
    done
}

# The modules load into the installed programs: every symbol a module needs is in the
# program that loads it or in the libraries the module names, and the tool finds its server
# module (a server that is not there gets libpq's own answer).
check_modules() {
    local root=$1 module program programs undefined defined missing
    for module in "$root"/libexec/tarnwick/*.so; do
        [ -f "$module" ] || { fail "no module in $root/libexec/tarnwick"; continue; }
        case $(basename "$module") in
        tarnwick-postgresql.so | tarnwick-export.so | tarnwick-access.so | tarnwick-cards.so) programs=tarnwick-db ;;
        # The intake of the program and of the tool.
        tarnwick-sheets.so) programs="tarnwick tarnwick-db" ;;
        *) programs=tarnwick ;;
        esac
        undefined=$(nm -D --undefined-only "$module" | awk '{ sub(/@.*/, "", $2); print $2 }' | sort -u)
        for program in $programs; do
            defined=$( {
                nm -D --defined-only "$root/bin/$program"
                ldd "$module" | awk '$3 ~ /^\// { print $3 }' | xargs -r nm -D --defined-only
            } | awk '{ sub(/@.*/, "", $3); print $3 }' | sort -u)
            missing=$(comm -23 <(echo "$undefined") <(echo "$defined") | grep -v -e '^_ITM_' -e '^__gmon_start__$' -e '^_Jv_RegisterClasses$' || true)
            [ -z "$missing" ] || fail "$(basename "$module") needs symbols that bin/$program lacks: $(head -5 <<<"$missing" | tr '\n' ' ')"
        done
    done
    local said
    said=$("$root/bin/tarnwick-db" check "host=$tmp/no-server dbname=tarnwick" 2>&1) && fail "check of a missing server succeeded"
    grep -q 'no-server/.s.PGSQL' <<<"$said" || fail "the installed tool did not reach libpq: $said"
    rm -f "$tmp/modules.mdb" "$tmp/modules.xlsx"
    "$root/bin/tarnwick-db" demo "$tmp/modules.mdb" >/dev/null &&
        "$root/bin/tarnwick-db" export "$tmp/modules.mdb" students "$tmp/modules.xlsx" >/dev/null &&
        [ -s "$tmp/modules.xlsx" ] || fail "the installed tool could not export through its module"
}

# A window of the program: viewable, titled "Tarnwick", larger than a message box.
login_window() {
    local window geometry
    for window in $(xdotool search --all --pid "$1" --onlyvisible --name '^Tarnwick$' 2>/dev/null); do
        # A box that was just answered may be gone already.
        geometry=$(xdotool getwindowgeometry --shell "$window" 2>/dev/null) || continue
        eval "$geometry"
        if [ "$WIDTH" -ge 300 ] && [ "$HEIGHT" -ge 300 ]; then
            echo "$window"
            return
        fi
    done
}

# The sizes of a window's icon (_NET_WM_ICON: width, height, then the pixels, per size).
window_icon_sizes() {
    xprop -len 100000000 -notype -id "$1" 32c _NET_WM_ICON | sed 's/^[^=]*= *//' | tr ',' '\n' |
        awk 'NF { v[n++] = $1 } END { i = 0; while (i + 1 < n) { print v[i] "x" v[i+1]; i += 2 + v[i] * v[i+1] } }' |
        sort -n | tr '\n' ' '
}

# Runs under xvfb-run: the installed program with a fresh home, as a new user starts it.
start_inside() {
    export HOME=$tmp/home XDG_RUNTIME_DIR=$tmp/runtime
    unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME QT_QPA_PLATFORM
    # The prefix's icons, as a desktop finds those of /usr or /usr/local.
    export XDG_DATA_DIRS=$prefix/share:/usr/local/share:/usr/share
    mkdir -p "$HOME"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    cd "$HOME"
    "$prefix/bin/tarnwick" >"$tmp/stdout" 2>"$tmp/stderr" &
    local pid=$!
    pids+=("$pid")

    # A box may come first (today an installed program finds no database beside it and says
    # so): answer each with Enter until the login window is up.
    local login= boxes=0
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        login=$(login_window "$pid")
        [ -n "$login" ] && break
        for box in $(xdotool search --all --pid "$pid" --onlyvisible --name . 2>/dev/null); do
            xdotool key --window "$box" Return 2>/dev/null || true
            boxes=$((boxes + 1))
        done
        sleep 0.3
    done
    echo "boxes answered before the login window: $boxes"
    if [ -z "$login" ]; then
        fail "no login window within 30 s"
        xwininfo -root -tree >&2 || true
    else
        # It stays up, and shows the program's class and the installed theme's icon.
        sleep 2
        kill -0 "$pid" 2>/dev/null || fail "the program ended after showing its window"
        xwininfo -id "$login" | grep -q 'Map State: IsViewable' || fail "the login window went away"
        local class
        class=$(xprop -notype -id "$login" WM_CLASS | sed 's/.*, "\(.*\)"$/\1/') || true
        [ "$class" = "$(desktop_value StartupWMClass)" ] ||
            fail "window class $class is not the desktop entry's $(desktop_value StartupWMClass)"
        local sizes
        sizes=$(window_icon_sizes "$login") || true
        local wanted
        wanted=$(for size in $icon_sizes; do echo "${size}x$size"; done | sort -n | tr '\n' ' ')
        [ "$sizes" = "$wanted" ] || fail "window icon sizes are '$sizes', not the theme's '$wanted'"
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ ! -s "$tmp/stdout" ] && [ ! -s "$tmp/stderr" ] ||
        fail "the program printed: $(cat "$tmp/stdout" "$tmp/stderr")"
}

check_start() {
    install_prefix
    xvfb-run -a -s '-screen 0 1280x1024x24' bash "$0" start-inside "$build" "$app" "$version" \
        "$tmp" || fail "the installed program did not start as expected"
}

check_package() {
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/package" >"$tmp/cpack.log" 2>&1 ||
        { cat "$tmp/cpack.log" >&2; exit 1; }
    local deb=$tmp/package/tarnwick_${version}_$(dpkg --print-architecture).deb
    [ -f "$deb" ] || { ls -R "$tmp/package" >&2; fail "no $(basename "$deb")"; finish; }

    echo "== $(basename "$deb")"
    dpkg-deb --info "$deb"
    dpkg-deb --contents "$deb" | tee "$tmp/contents"

    # The same files as an install, under /usr, owned by root, with plain modes.
    awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' "$tmp/contents" | LC_ALL=C sort >"$tmp/found"
    expected_files | sed 's|^|usr/|' | LC_ALL=C sort >"$tmp/expected"
    diff -u "$tmp/expected" "$tmp/found" >&2 || fail "the package holds other files than expected"
    if awk '$2 != "root/root"' "$tmp/contents" | grep . >&2; then fail "files not owned by root"; fi
    if awk '$1 !~ /^d/ && $6 ~ /\/bin\// && $1 != "-rwxr-xr-x"
            $1 !~ /^d/ && $6 !~ /\/bin\// && $1 != "-rw-r--r--"' "$tmp/contents" | grep . >&2; then
        fail "files with unusual modes"
    fi

    field() { dpkg-deb --field "$deb" "$1"; }
    [ "$(field Package)" = tarnwick ] || fail "package name $(field Package)"
    [ "$(field Version)" = "$version" ] || fail "version $(field Version)"
    [ "$(field Section)" = misc ] || fail "section $(field Section)"
    [ "$(field Maintainer)" = "Tarnwick maintainers <maintainers@users.noreply.c-seed-5c0d7982.example>" ] ||
        fail "maintainer $(field Maintainer)"
    field Description | grep -q 'dormitory' || fail "no description"

    # The libraries come from the binaries, each with the version that they need; the
    # fonts are named by hand, and Qt's translations recommended.
    local depends names
    depends=$(field Depends)
    names=" $(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/ //g' | tr '\n' ' ') "
    for package in fonts-noto-cjk libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 \
        libsqlite3-0 libsodium23 libmdb3 libqt6charts6 libqt6printsupport6 libxlsxwriter4 libpq5 \
        libzip4 libfreexl1; do
        [[ "$names" == *" $package "* ]] || fail "Depends lacks $package: $depends"
    done
    grep -q 'libqt6widgets6 (>= ' <<<"$depends" || fail "Depends not computed from the binaries: $depends"
    [[ "$names" != *-dev\ * ]] || fail "Depends names a development package: $depends"
    [ "$(field Recommends)" = "qt6-translations-l10n, fonts-droid-fallback" ] ||
        fail "Recommends $(field Recommends)"
    apt-get install --simulate --no-install-recommends "$deb" >"$tmp/apt.log" 2>&1 ||
        { cat "$tmp/apt.log" >&2; fail "the package's dependencies cannot be met"; }

    # Debian ships programs stripped.
    dpkg-deb --extract "$deb" "$tmp/extracted"
    for program in bin/tarnwick bin/tarnwick-db libexec/tarnwick/tarnwick-export.so \
        libexec/tarnwick/tarnwick-access.so libexec/tarnwick/tarnwick-postgresql.so libexec/tarnwick/tarnwick-reports.so \
        libexec/tarnwick/tarnwick-sheets.so libexec/tarnwick/tarnwick-cards.so; do
        if readelf -S "$tmp/extracted/usr/$program" | grep -q -e '\.debug_info' -e '\.symtab'; then
            fail "usr/$program is not stripped"
        fi
    done
    check_modules "$tmp/extracted/usr"

    # Debian's own checker has nothing to say, not even for information.
    lintian --info --display-info --no-tag-display-limit "$deb" >"$tmp/lintian.log" 2>&1 ||
        fail "lintian could not check the package: $(cat "$tmp/lintian.log")"
    if grep -E '^[EWI]: ' "$tmp/lintian.log" >&2; then fail "lintian's findings above"; fi
}

case $check in
metadata) check_metadata ;;
files) check_files ;;
start) check_start ;;
start-inside) start_inside ;;
package) check_package ;;
*)
    echo "unknown check: $check" >&2
    exit 2
    ;;
esac
finish
