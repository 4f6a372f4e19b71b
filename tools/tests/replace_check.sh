#!/bin/bash
# What a tool's replacement keeps of the files it replaces, one table per SECTION:
#   groups    a set of outputs (zqvmake's book, font file and database files,
#             mksetup's SETUP.DAT and options file, animdump's frames,
#             the files qmvunzip replaces) whose
#             rename fails at the first, a middle or the last member leaves
#             every earlier file byte for byte as it was, removes the members
#             that were new, and leaves no temporary file; the failure comes
#             from a preloaded rename (EIO) and, as root, from an immutable
#             member (chattr +i, where the file system takes it) and from
#             another user's member in a sticky folder; a file the set
#             drops that another run made while this one waited for the lock
#   metadata  a replaced output keeps owner and group (as root), ACL and
#             extended attributes as `sed -i` keeps them (extended attributes
#             as they were); a new output in a folder with a default ACL gets
#             the ACL and mode `touch` gets
# Usage: replace_check.sh SECTION ANIMDUMP IMGCONV LZEXPAND MKSETUP QMVUNZIP ZQVMAKE SHIM
# Exits 77 without python3, and for metadata where neither ACLs nor
# extended attributes can be set.
set -u
section="$1"; animdump="$2"; imgconv="$3"; lzexpand="$4"; mksetup="$5"; qmvunzip="$6"; zqvmake="$7"; shim="$8"
source "$(dirname "$0")/../../scripts/tool-check-common.sh"
command -v python3 >/dev/null || { echo "skip: python3 missing"; exit 77; }
tool_setup
cd "$work"

# Two versions (a, b) of every input: b's set has more members than a's
# (a font file, two more frames), so that a failed b must also take new
# members away again.
python3 - <<'PY'
import json, os, struct, zipfile
def bmp(name, w, h, shade):
    rows = b"".join(bytes(sum(([x * 4 % 256, y * 5 % 256, shade] for x in range(w)), [])) for y in range(h))
    open(name, "wb").write(b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54)
                           + struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 0, 0, 0, 0) + rows)
bmp("bild-a.bmp", 16, 8, 128)
bmp("bild-b.bmp", 16, 8, 40)
open("font-b", "wb").write(os.urandom(4096))
for run, fonts, fish in (("a", False, "Hecht"), ("b", True, "Barsch")):
    d = {"databases": [{"Name": "tiere.dbd", "categories": [
            {"Name": "Fische", "Id": 1, "Row": ["Fische"], "entries": [{"Name": fish, "Id": 2, "Row": [fish, "x"]}]}],
            "bindings": [{"Id": 2, "Kind": 0, "actions": [{"Code": 9, "Enabled": True, "StartDelay": 100}]}]}],
         "pages": [{"Name": "Seite " + run, "database": {"Name": "tiere.dbd", "Flags": 1}}]}
    if fonts:
        d["fonts"] = [{"Face": "Block", "File": "font-b"}]
    json.dump(d, open("buch-" + run + ".json", "w"))
    open("text-" + run, "w").write("Text " + run + "\n")
    json.dump({"target": "C:\\Ziel", "folders": [{"name": "", "files": [{"name": "A.TXT", "source": "text-" + run}]}]},
              open("setup-" + run + ".json", "w"))
    with zipfile.ZipFile("archiv-" + run + ".zip", "w") as z:
        z.writestr("text.txt", "Text " + run + "\n")
        for name in ("eins.txt", "zwei/drei.txt", "vier.txt"):
            z.writestr(name, name + " " + run + "\n")
PY
python3 "$tool_scripts/anim-gif.py" anim-a.gif 16 16 3 && python3 "$tool_scripts/anim-gif.py" anim-b.gif 12 12 5 &&
    "$lzexpand" --compress bild-a.bmp bild-a.bm_ && "$lzexpand" --compress bild-b.bmp bild-b.bm_ ||
    { echo "fixtures failed"; exit 1; }
root=0
[ "$(id -u)" = 0 ] && root=1

# The names, kinds and bytes of everything below DIR.
dir_state() {
    (cd "$1" && {
        find . -mindepth 1 ! -type f -printf '%p %y\n'
        find . -mindepth 1 -type f -exec md5sum {} + | sed -E 's/^\\?([0-9a-f]{32}) [ *](.*)$/\2 f \1/'
    } | sort)
}

groups() {
    [ -n "$shim" ] || { echo "skip: no rename shim"; exit 77; }
    local preload immutable=0
    preload=$(tool_preload "$zqvmake" "$shim")
    if [ "$root" = 1 ] && touch probe && chattr +i probe 2>/dev/null; then
        chattr -i probe
        immutable=1
    else
        echo "note: no immutable files here (not root, or the file system lacks them): only the planted failures"
    fi
    rm -f probe
    # Another user's member in a sticky folder: as root, the run as nobody.
    local sticky=0
    if [ "$root" = 1 ] && command -v setpriv >/dev/null && setpriv --reuid=65534 --regid=65534 --clear-groups true; then
        sticky=1
        chmod 755 "$work"
    else
        echo "note: not root (or no setpriv): no other user's member in a sticky folder"
    fi
    as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
    # group_case NAME COMMAND_A... -- COMMAND_B...: the commands write their
    # set into the folder "@"; A makes the set, then B, whose set is larger,
    # fails at each position of its renames.
    group_case() {
        local name="$1" a=() b=() members n pos before after member label
        shift
        while [ "$1" != "--" ]; do a+=("$1"); shift; done
        shift
        b=("$@")
        case_failed=0
        rm -rf g learn && mkdir g learn
        "${a[@]//@/g}" </dev/null >/dev/null 2>"$out/a" || { tool_fail "$name" "A failed: $(head -c 300 "$out/a")"; return; }
        # The order of B's renames, learnt from a run into a copy.
        cp -a g/. learn/
        rm -f "$out/log"
        env LD_PRELOAD="$preload" RENAME_LOG="$out/log" "${b[@]//@/learn}" </dev/null >/dev/null 2>"$out/b" ||
            { tool_fail "$name" "B failed: $(head -c 300 "$out/b")"; return; }
        mapfile -t members < <(sed -E 's|^(.*/)?learn/||' "$out/log")
        n=${#members[@]}
        [ "$n" -ge 2 ] || { tool_fail "$name" "a set of $n members"; return; }
        before=$(dir_state g)
        for pos in $(printf '%s\n' 1 $(((n + 1) / 2)) "$n" | uniq); do
            case $pos in 1) label=first ;; "$n") label=last ;; *) label=middle ;; esac
            member=${members[$((pos - 1))]}
            # expect_old LABEL: B failed with one line, and g is A's set.
            expect_old() {
                local got=$1
                [ "$got" = 1 ] || tool_fail "$name, $2" "exit $got, want 1: $(head -c 300 "$out/b")"
                [ "$(wc -l <"$out/b")" = 1 ] || tool_fail "$name, $2" "not one line: $(head -c 300 "$out/b")"
                after=$(dir_state g)
                [ "$before" = "$after" ] ||
                    tool_fail "$name, $2" "the set changed: $(diff <(echo "$before") <(echo "$after") | tr '\n' ' ')"
            }
            env LD_PRELOAD="$preload" RENAME_FAIL_AT=$pos "${b[@]//@/g}" </dev/null >/dev/null 2>"$out/b"
            expect_old $? "rename of the $label member ($member) fails"
            if [ "$immutable" = 1 ] && [ -f "g/$member" ]; then
                chattr +i "g/$member"
                "${b[@]//@/g}" </dev/null >/dev/null 2>"$out/b"
                local got=$?
                chattr -i "g/$member"
                expect_old $got "the $label member ($member) immutable"
                grep -Eq 'Operation not permitted|Zugriff verweigert' "$out/b" ||
                    tool_fail "$name, $label immutable" "not the system's cause: $(head -c 300 "$out/b")"
            fi
            local mode
            # Mode 666: a member nobody may write (and so link) but not
            # remove from the sticky folder; no link of it may stay behind.
            for mode in 644 666; do
                [ "$sticky" = 1 ] && [ -f "g/$member" ] || continue
                # Every file and folder nobody's, but the member (daemon's)
                # and its folder (root's, sticky).
                local mode_was
                mode_was=$(stat -c %a "g/$member")
                chown -R 65534:65534 g
                chown 0:0 "$(dirname "g/$member")" && chmod 1777 "$(dirname "g/$member")"
                chown 1:1 "g/$member" && chmod "$mode" "g/$member"
                as_nobody "${b[@]//@/g}" </dev/null >/dev/null 2>"$out/b"
                local got=$?
                chown -R 0:0 g && chmod 755 "$(dirname "g/$member")" && chmod "$mode_was" "g/$member"
                expect_old $got "the $label member ($member, mode $mode) another user's in a sticky folder"
                grep -Eq "(^|/)${member//./\\.}: (Operation not permitted|Zugriff verweigert)" "$out/b" ||
                    tool_fail "$name, $label sticky" "not the member and the system's cause: $(head -c 300 "$out/b")"
            done
        done
        no_temporaries "$name"
        [ "$case_failed" = 1 ] || echo "ok $name (members: ${members[*]})"
    }
    no_temporaries() {
        local left
        left=$(find . -name '*.~qmv-*' | tr '\n' ' ')
        [ -z "$left" ] || tool_fail "$1" "left behind: $left"
    }
    group_case "zqvmake, a book with its database, then with a font file" \
        "$zqvmake" buch-a.json @/o.zqv -- "$zqvmake" buch-b.json @/o.zqv
    group_case "mksetup, SETUP.DAT with its options file" \
        "$mksetup" setup-a.json @ -- "$mksetup" setup-b.json @
    group_case "animdump, three frames, then five" \
        "$animdump" anim-a.gif @ -- "$animdump" anim-b.gif @
    # Its new files appear one by one as entries are unpacked; the files it
    # replaces are renamed as one group.
    group_case "qmvunzip, the files an archive replaces" \
        "$qmvunzip" archiv-a.zip @ -- "$qmvunzip" archiv-b.zip @
    # A file the set drops (a book without fonts, its font file) that another
    # run renamed into place while this run waited for the set's lock goes too.
    lock_case() {
        local name="zqvmake, a font file another run made while this one waited" holder run want got
        case_failed=0
        command -v flock >/dev/null || { echo "note: no flock: $name left out"; return; }
        rm -rf g l && mkdir g l
        "$zqvmake" buch-b.json l/o.zqv >/dev/null 2>&1 && "$zqvmake" buch-a.json g/o.zqv >/dev/null 2>&1 ||
            { tool_fail "$name" "the sets could not be made"; return; }
        want=$(dir_state g)
        # The lock held on this shell's descriptor, which the run does not get.
        exec {holder}<g
        flock -x "$holder"
        "$zqvmake" buch-a.json g/o.zqv >/dev/null 2>"$out/a" {holder}<&- &
        run=$!
        # Until the run waits for the folder's lock (it cannot end before).
        until grep -Eq "^[0-9]+: -> FLOCK +ADVISORY +WRITE +$run " /proc/locks; do
            kill -0 "$run" 2>/dev/null || break
            sleep 0.05
        done
        cp -a l/. g/
        exec {holder}<&-
        wait "$run"
        got=$?
        [ "$got" = 0 ] || tool_fail "$name" "exit $got: $(head -c 300 "$out/a")"
        got=$(dir_state g)
        [ "$got" = "$want" ] ||
            tool_fail "$name" "not the run's set: $(diff <(echo "$want") <(echo "$got") | tr '\n' ' ')"
        [ "$case_failed" = 1 ] || echo "ok $name"
    }
    lock_case
}

metadata() {
    local acl=0 xattr=0
    touch probe
    setfacl -m u:daemon:r probe 2>/dev/null && acl=1
    setfattr -n user.qmv -v probe probe 2>/dev/null && xattr=1
    rm -f probe
    [ "$acl" = 1 ] || [ "$xattr" = 1 ] || { echo "skip: neither ACLs nor extended attributes here"; exit 77; }
    [ "$acl" = 1 ] || echo "note: no ACLs here (setfacl missing or not supported): those parts left out"
    [ "$xattr" = 1 ] || echo "note: no user extended attributes here: those parts left out"
    [ "$root" = 1 ] || echo "note: not root: owner and group left out"
    # What a file carries beside its bytes: owner and group (as root), mode, ACL.
    carried() {
        [ "$root" = 1 ] && stat -c '%u:%g' "$1"
        stat -c '%a' "$1"
        [ "$acl" = 1 ] && getfacl -cp "$1" 2>/dev/null
    }
    # The user extended attributes.
    attributes() { [ "$xattr" = 1 ] && getfattr -d -m '^user\.' --absolute-names "$1" 2>/dev/null | sed 1d; }
    # dress FILE: another owner and group (as root), an ACL entry, an attribute.
    dress() {
        chmod 640 "$1"
        [ "$root" = 1 ] && chown 65534:65534 "$1"
        [ "$acl" = 1 ] && setfacl -m u:daemon:rw "$1"
        [ "$xattr" = 1 ] && setfattr -n user.qmv -v Marke "$1"
        return 0
    }
    # meta_case NAME OUTPUT COMMAND...: OUTPUT (a file the command replaces)
    # dressed, then replaced: it carries what sed -i keeps of a twin dressed
    # alike, and its attributes. Then the command writes a new OUTPUT below a
    # folder with a default ACL: it carries what touch gives.
    meta_case() {
        local name="$1" output="$2" want got
        shift 2
        case_failed=0
        rm -rf m n && mkdir m n
        "${@//@/m}" </dev/null >/dev/null 2>"$out/err" || { tool_fail "$name" "first run: $(head -c 300 "$out/err")"; return; }
        dress "m/$output"
        echo Zwilling >m/twin && dress m/twin
        sed -i -e 's/Z/Z/' m/twin
        want=$(carried m/twin)
        "${@//@/m}" </dev/null >/dev/null 2>"$out/err" || tool_fail "$name" "replacing: $(head -c 300 "$out/err")"
        got=$(carried "m/$output")
        [ "$got" = "$want" ] || tool_fail "$name, replaced" "carries $(echo $got), sed -i keeps $(echo $want)"
        got=$(attributes "m/$output")
        [ "$xattr" = 0 ] || [ "$got" = 'user.qmv="Marke"' ] ||
            tool_fail "$name, replaced" "attributes: '$(echo $got)', want user.qmv=\"Marke\""
        if [ "$acl" = 1 ]; then
            setfacl -d -m u:daemon:rw,g::r,o::r n
            touch n/twin
            want=$(carried n/twin)
            "${@//@/n}" </dev/null >/dev/null 2>"$out/err" || tool_fail "$name" "new: $(head -c 300 "$out/err")"
            got=$(carried "n/$output")
            [ "$got" = "$want" ] || tool_fail "$name, new below a default ACL" "carries $(echo $got), touch gives $(echo $want)"
        fi
        [ "$case_failed" = 1 ] || echo "ok $name"
    }
    meta_case "zqvmake, the book" o.zqv "$zqvmake" buch-a.json @/o.zqv
    meta_case "zqvmake, the font file" o.fdt "$zqvmake" buch-b.json @/o.zqv
    meta_case "mksetup, SETUP.DAT" SETUP.DAT "$mksetup" setup-a.json @
    meta_case "animdump, a frame" frame-0001.bmp "$animdump" anim-a.gif @
    meta_case "imgconv" neu.bmp "$imgconv" bild-a.bmp @/neu.bmp
    meta_case "lzexpand" neu.bmp "$lzexpand" bild-a.bm_ @/neu.bmp
    meta_case "lzexpand --compress" neu.bm_ "$lzexpand" --compress bild-a.bmp @/neu.bm_
    meta_case "qmvunzip, a replaced file" text.txt "$qmvunzip" archiv-a.zip @
}

case "$section" in
groups) groups ;;
metadata) metadata ;;
*) echo "unknown section $section"; exit 2 ;;
esac
tool_done
