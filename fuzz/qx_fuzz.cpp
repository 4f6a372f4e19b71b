// Fuzz target: bytes as a query, parsed and evaluated with one field and a
// small step budget, printed to a null stream, then deleted.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "quex.h"
#include "qx_dbase.h"
#include "qx_expr.h"

namespace {

// A replaced text is freed at once: values read earlier hold their own copies.
class FuzzHost : public QueryExpr {
public:
    QX_Error GetField(const char** text, int index) override {
        if (index != 0) return errFieldIndex;
        *text = field->c_str();
        return nullptr;
    }
    QX_Error SetField(int index, const char* text) override {
        if (index != 0) return errFieldIndex;
        field = std::make_unique<std::string>(text);
        return nullptr;
    }
    std::unique_ptr<std::string> field = std::make_unique<std::string>("Ein Hund und eine Katze");
};

QX_Error Join(const char** result, int32_t, const char* a, const char* b, const char*, const char*) {
    static std::string out;
    out.assign(a).append(b);
    *result = out.c_str();
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    QX_FIELDS = 1;
    {
        FuzzHost host;
        host.SetStepBudget(20000);
        host.DefineField("Suchfeld", 0, 0);
        host.DefineFunction("verbinde", 0, Join, 0, 2);
        if (host.Parse(text.c_str()) == nullptr) {
            std::ostream null(nullptr);
            host.PrintTree(null);
            bool b = false;
            host.EvalBool(&b);
            char* s = nullptr;
            if (host.EvalString(&s) == nullptr) delete[] s;
        } else {
            (void)host.ErrorPosition();
            (void)host.ErrorText();
        }
    }
    // Global variables outlive the host: give their texts back.
    for (const QX_VarDesc* v = globalDB->variables(); v; v = v->next)
        if (v->value && v->value->type() == STR_EXP) globalDB->DefineVariable(v->name, 0, new QX_NumExpr(0));
    return 0;
}
