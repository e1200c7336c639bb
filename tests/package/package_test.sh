#!/bin/sh
# package_test.sh BUILD_DIR WORK_DIR
# Builds the .deb from BUILD_DIR, checks it with lintian (no errors), installs it into a root
# of its own under WORK_DIR with a dpkg database of its own (nothing is installed on this
# machine), and runs the installed programs from there.
set -eu
build=$(cd "$1" && pwd)
work=$2
rm -rf "$work"
mkdir -p "$work/packages" "$work/root/var/lib/dpkg/info" "$work/root/var/lib/dpkg/updates" "$work/shop"
touch "$work/root/var/lib/dpkg/status"

fail() { echo "package_test: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/packages" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/packages/trolvane_*.deb)

lintian --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 || true
if grep '^E:' "$work/lintian.log"; then fail "lintian found errors"; fi
grep '^W:' "$work/lintian.log" || true

dpkg --root="$work/root" --force-not-root --force-depends --force-script-chrootless \
    --log=/dev/null -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg could not install"; }
root=$work/root/usr
[ -x "$root/bin/trolvane" ] && [ -x "$root/bin/trolvane-cli" ] || fail "the programs are not in bin"
for file in share/trolvane/help/zqvbasic.html share/applications/org.trolvane.Trolvane.desktop \
    share/metainfo/org.trolvane.Trolvane.metainfo.xml share/icons/hicolor/scalable/apps/org.trolvane.Trolvane.svg \
    share/icons/hicolor/256x256/apps/org.trolvane.Trolvane.png share/man/man1/trolvane.1.gz \
    share/man/man1/trolvane-cli.1.gz share/bash-completion/completions/trolvane-cli; do
    [ -f "$root/$file" ] || fail "$file is not installed"
done
# The publishing module, which the window program loads when the Publish window opens.
module=$(find "$root/lib" -path '*/trolvane/plugins/trolvane-publishing.so' | head -n 1)
[ -n "$module" ] || fail "the publishing module is not installed"

# The installed programs, run from the temporary root, in a shop folder of their own.
cd "$work/shop"
version=$("$root/bin/trolvane-cli" --version)
[ "$version" = "trolvane-cli $(sed -n 's/^Version: //p' "$work/dpkg.log" 2>/dev/null || true)" ] || \
    case $version in "trolvane-cli "[0-9]*) ;; *) fail "unexpected version: $version" ;; esac
[ "$("$root/bin/trolvane" --version)" = "$(echo "$version" | sed 's/-cli//')" ] || fail "the two programs differ in version"
"$root/bin/trolvane-cli" --settings trolvane.ini settings set OrderEmail=orders@shop.test >/dev/null
printf 'A-1 12.50 Blue mug\n' >products.txt
"$root/bin/trolvane-cli" --settings trolvane.ini catalogue --products products.txt -o shop.html >/dev/null
"$root/bin/trolvane-cli" --settings trolvane.ini cart -o shop.cgi >/dev/null
grep -q 'Blue mug' shop.html || fail "the catalogue was not written"
perl -c shop.cgi >/dev/null 2>&1 || fail "the cart script does not compile"

# The window program starts offscreen from the installed tree and stays up.
runtime=$work/runtime
mkdir -p "$runtime" && chmod 700 "$runtime"
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME=$work/config \
    timeout 4 "$root/bin/trolvane" >"$work/gui.log" 2>&1 && status=0 || status=$?
[ "$status" = 124 ] || { cat "$work/gui.log"; fail "the program ended (status $status) instead of running"; }
if grep -i 'help\|icon\|error' "$work/gui.log"; then fail "the program complained at start"; fi
echo "package_test: $(basename "$deb") installed and ran"
