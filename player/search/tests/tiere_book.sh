# Sourced by the search X checks.
# tiere_book FILE [ENTRIES [OBJECTS]]: writes FILE, a book of the records Hund,
# Katze and Maus (Feld01, Feld02) and ENTRIES, and one page that shows Feld01
# with the buttons E&xport, S&uchen (the page's search of Feld01), &Wörter (the
# keyword list of Feld02) and OBJECTS. ENTRIES and OBJECTS are JSON items, each
# with a leading comma.
tiere_book() {
    cat > "$1" <<JSON
{"version": "3.9", "options": {"Title": "QMV Demo", "Flags": "0x108A", "Rect": [0, 0, 640, 480]},
 "databases": [{"Name": "tiere.dbd", "categories": [{"Name": "Tiere", "subcategories": [{"Name": "Haus", "entries": [
   {"Name": "Hund", "Row": ["Hundehütte", "Hund, Katze,Maus,"]}, {"Name": "Katze", "Row": ["HUND", "Hund,Hund"]},
   {"Name": "Maus", "Row": ["Hun", "Zebra"]}${2:-}]}]}]}],
 "pages": [
  {"PageId": 1, "background": {"Kind": 2, "Color1": "0xE8F0F8"}, "database": {"Name": "tiere.dbd", "Flags": 1},
   "objects": [
    {"Kind": "Text", "Id": 1, "Rect": [210, 100, 600, 130], "DataFieldName": "Feld01",
     "data": {"Text": "", "Font": {"Face": "Arial", "Height": 22, "Weight": 700, "Color": "0x800000"}}},
    {"Kind": "Schalter", "Id": 2, "Rect": [20, 400, 120, 440],
     "data": {"Style": 0, "Caption": "E&xport", "actions": [{"Code": 56, "Enabled": true}]}},
    {"Kind": "Schalter", "Id": 3, "Rect": [140, 400, 240, 440],
     "data": {"Style": 0, "Caption": "S&uchen",
              "actions": [{"Code": 32, "Enabled": true, "SearchOptions": 0, "Strings": ["Feld01"]}]}},
    {"Kind": "Schalter", "Id": 4, "Rect": [260, 400, 360, 440],
     "data": {"Style": 0, "Caption": "&Wörter",
              "actions": [{"Code": 32, "Flags": 1, "SearchOptions": 6, "Strings": ["Feld02"]}]}}${3:-}]}]}
JSON
}
