/*
 * Converts text from a DOS or Windows code page to UTF-8 through ICU.
 */
#include "text/CodePage.h"

#include <unicode/ucnv.h>

#include <vector>

namespace plat {

std::string CodePageToUtf8(std::string_view bytes, int codePage) {
    // Stays in force for every code page number the switch does not list.
    const char* name = "windows-1252";
    switch (codePage) {
    case 437: name = "ibm-437"; break;
    case 850: name = "ibm-850"; break;
    case 852: name = "ibm-852"; break;
    case 1250: name = "windows-1250"; break;
    case 1251: name = "windows-1251"; break;
    default: break;
    }
    if (bytes.empty()) return {};
    // A UTF-8 character takes at most four bytes; the spare four leave room for a terminating
    // zero.
    std::vector<char> out(bytes.size() * 4 + 4);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_convert("UTF-8", name, out.data(), int32_t(out.size()), bytes.data(),
                                   int32_t(bytes.size()), &status);
    if (U_FAILURE(status) || n < 0) return {};
    return std::string(out.data(), size_t(n));
}

}  // namespace plat
