// dbf_sample OUT.dbf: a small table from the table writer, for the readers of
// other programs in dbf_outside_check.sh.
#include <cstdio>

#include "database/DBase.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    TDBASE t(argv[1], 3, 5);
    t.SetField(0, "NAME", kDbfChar, 10, 0);
    t.SetField(1, "ANZAHL", kDbfNumber, 5, 0);
    t.SetField(2, "DATUM", kDbfDate, 8, 0);
    t.SetField(3, "WILD", kDbfLogical, 1, 0);
    t.SetField(4, "NOTIZ", kDbfMemo, 10, 0);
    if (!t.Create()) return 1;
    const char* rows[3][5] = {{"B\xe4r", "42", "3.7.1999", "1", "Lebt im Wald"},
                              {"Hecht", "7", "24.12.2001", "0", "Raubfisch"},
                              {"Meise", "123456", "", "0", ""}};
    for (uint32_t r = 0; r < 3; ++r)
        for (int f = 0; f < 5; ++f) t.PutValue(r, f, rows[r][f]);
    return t.Error ? 1 : 0;
}
