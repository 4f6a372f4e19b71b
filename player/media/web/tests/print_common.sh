# Sourced by the web print checks (after scripts/xvfb-common.sh): their
# set-up, the page that prints for some seconds, the buttons and the book a
# switch goes to; the inner scripts source it for `whole`.

# web_print_setup PROGRAM: xvfb_setup ($work); exits 77 (skipped) without
# poppler's pdfinfo, 1 without the browser plugin beside PROGRAM.
web_print_setup() {
    xvfb_setup "$1"
    command -v pdfinfo >/dev/null 2>&1 || { echo "skip: pdfinfo missing"; exit 77; }
    [ -f "$(dirname "$1")/libqmv_iexp.so" ] || { echo "plugin missing"; exit 1; }
}

# long_page FILE: twelve coloured blocks of 200 pixels, three printed pages.
long_page() {
    python3 - "$1" <<'PY'
import sys
rows = "".join("<div style='height:200px;background:#%02X%02X80;font:40px sans-serif'>Zeile %d</div>"
               % ((i * 37) % 256, (i * 91) % 256, i) for i in range(12))
open(sys.argv[1], "w").write("<html><body style='margin:0'>" + rows + "</body></html>")
PY
}

# button ID X CAPTION ACTIONS: a button at (X, 20) whose actions are the JSON ACTIONS.
button() {
    printf '{"Kind": "Schalter", "Id": %d, "Rect": [%d, 20, %d, 44], "data": {"Style": 0, "Caption": "%s", "actions": [%s]}}' \
        "$1" "$2" $(($2 + 80)) "$3" "$4"
}

# target_book ZQVMAKE: $work/ziel.zqv, where "&B" switches to: one page, #4080C0 at page (630, 470).
target_book() {
    cat > "$work/ziel.json" <<'JSON'
{"options": {"Title": "Druck", "Flags": "0x100A", "Rect": [0, 0, 640, 480]},
 "pages": [{"PageId": 1, "Name": "Ziel", "background": {"Kind": 2, "Color1": "0xC08040"}, "objects": []}]}
JSON
    xvfb_book "$1" ziel
}

# whole: poppler reads the PDF $pdf and it ends with its end-of-file mark.
whole() { [ -s "$pdf" ] && tail -c 8 "$pdf" | grep -q '%%EOF' && pdfinfo "$pdf" >/dev/null 2>&1; }
