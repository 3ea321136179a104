# Every program's command line as Unix tools have it: --help (usage first, lines of at most 80
# columns, exit 0), --version (NAME VERSION, exit 0), a bad option and a missing value (one line
# on stderr, exit 2); none of it needs a terminal or a collection. And cmake --install puts every
# program, every manual page and the zeph-run.conf example in place.
source "$(dirname "$0")/lib.sh" "$@"
BIN=$(dirname "$ZEPH")
VERSION=$(sed -n 's/^project(zeph VERSION \([0-9.]*\).*/\1/p' "$SOURCE/CMakeLists.txt")
cd "$WORK"  # no DRIVES.DAT here

#        program               missing value
while read -r program missing; do
    out=$("$BIN/$program" --help </dev/null 2>&1); rc=$?
    [ "$rc" = 0 ] || fail "$program --help: status $rc"
    [ "$(echo "$out" | head -1 | cut -c1-7)" = "Usage: " ] || fail "$program --help begins: $(echo "$out" | head -1)"
    wide=$(echo "$out" | awk 'length > 80' | head -1)
    [ -z "$wide" ] || fail "$program --help has a line over 80 columns: $wide"
    echo "$out" | grep -q "See $program(1)" || fail "$program --help names no manual page"
    echo "$out" | grep -qi "exit status" || fail "$program --help gives no exit statuses"
    [ "$("$BIN/$program" --version </dev/null 2>&1)" = "$program $VERSION" ] || fail "$program --version"
    [ "$("$BIN/$program" -V </dev/null 2>&1)" = "$program $VERSION" ] || fail "$program -V"
    err=$("$BIN/$program" --no-such-option </dev/null 2>&1 >/dev/null); rc=$?
    [ "$rc" = 2 ] || fail "$program with a bad option: status $rc"
    [ "$(echo "$err" | wc -l)" = 1 ] && echo "$err" | grep -q "^$program: " || fail "$program's usage error: $err"
    if [ "$missing" != - ]; then
        err=$("$BIN/$program" "$missing" </dev/null 2>&1 >/dev/null); rc=$?
        [ "$rc" = 2 ] || fail "$program $missing without its value: status $rc"
        echo "$err" | grep -q "^$program: $missing needs " || fail "$program $missing without its value: $err"
    fi
done <<'PROGRAMS'
zeph                   -
zeph-run               --config
zeph-make-help         -
zeph-make-collection   --jobs
PROGRAMS

# A bad argument is quoted in the error, but its control bytes are shown, never sent.
bad=$'x\e]0;owned\a\e[2J'
while read -r program before; do
    err=$("$BIN/$program" $before "$bad" </dev/null 2>&1 >/dev/null)
    case "$err" in *$'\e'*|*$'\a'*) fail "$program sent the argument's escapes to the terminal: $(printf %q "$err")" ;; esac
    echo "$err" | grep -qF 'x\x1b]0;owned\x07\x1b[2J' || fail "$program does not show the bad argument: $err"
done <<'PROGRAMS'
zeph                   --
zeph-make-help         SOURCE OUTPUT
zeph-make-collection   --jobs
PROGRAMS

DESTDIR="$WORK/root" cmake --install "$BIN" --prefix /usr > /dev/null || fail "cmake --install failed"
for file in bin/zeph bin/zeph-run bin/zeph-make-help bin/zeph-make-collection share/man/man1/zeph.1 \
            share/man/man1/zeph-run.1 share/man/man1/zeph-make-help.1 share/man/man1/zeph-make-collection.1 \
            share/doc/zeph/zeph-run.conf share/zeph/ZEPH.HLP; do
    [ -e "$WORK/root/usr/$file" ] || fail "cmake --install left out $file"
done
[ "$("$WORK/root/usr/bin/zeph-run" --version)" = "zeph-run $VERSION" ] || fail "the installed zeph-run has no version"
for page in zeph zeph-run zeph-make-help zeph-make-collection; do
    man -l "$WORK/root/usr/share/man/man1/$page.1" > /dev/null 2>&1 || fail "$page(1) does not format"
done
echo "options: ok"
