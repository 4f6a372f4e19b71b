# sound_book NAME TITLE FILE [FLAGS]: writes and compiles $work/NAME.zqv (xvfb_book),
# page 1 grey with the sound FILE (in $work, DirectShow object 4 of data flags
# FLAGS, 0x3004 unless given) and a button "&Spielen" that plays it to its end
# and then shows page 2, blue.
sound_book() {
    cat > "$work/$1.json" <<JSON
{"options": {"Title": "$2", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "pages": [
  {"PageId": 1, "Name": "Eins", "background": {"Kind": 2, "Color1": "0xC0C0C0"},
   "objects": [
    {"Kind": "DirectShow", "Id": 4, "Rect": [460, 100, 500, 140], "data": {"Flags": "${4:-0x3004}", "Path": "E:\\\\$3"}},
    {"Kind": "Schalter", "Id": 20, "Rect": [20, 20, 200, 60],
     "data": {"Caption": "&Spielen", "actions": [
       {"Code": 0, "TargetId": 4, "WaitForPrevious": 1, "Enabled": true},
       {"Code": 11, "Param": 2, "WaitForPrevious": 1, "Enabled": true}]}}]},
  {"PageId": 2, "Name": "Zwei", "background": {"Kind": 2, "Color1": "0xC08040"}, "objects": []}]}
JSON
    xvfb_book "$zqvmake" "$1"
}
