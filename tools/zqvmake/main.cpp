// zqvmake DESC.json OUT.zqv: builds a runtime file (and OUT.fdt when the
// description names fonts) from a JSON description.
#include <cstdio>
#include <string>

#include "BookDescription.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zqvmake DESC.json OUT.zqv\n");
        return 2;
    }
    std::string error;
    if (!MakeBook(argv[1], argv[2], error)) {
        std::fprintf(stderr, "zqvmake: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
