// qxeval [--record FILE.json] 'EXPRESSION': parses and evaluates a query once.
// Prints "num <value>", "str <text>" or "none" (exit 0), or the error message
// (exit 1; a parse error also gives "Position n: token" on stderr). An unusable
// record file or text outside Windows-1252 is one line on stderr, exit 1; a
// wrong call exits 2.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RecordJson.h"
#include "fs/FileOps.h"
#include "quex.h"
#include "sys/ProgramStart.h"
#include "sys/ToolRun.h"
#include "qx_expr.h"
#include "text/Cp1252.h"

namespace {

// Fields from the record.
class RecordHost : public QueryExpr {
public:
    std::vector<std::unique_ptr<std::string>> values;

    QX_Error GetField(const char** text, int index) override {
        if (index < 0 || static_cast<size_t>(index) >= values.size()) {
            *text = nullptr;
            return errFieldIndex;
        }
        *text = values[static_cast<size_t>(index)]->c_str();
        return nullptr;
    }
    QX_Error SetField(int index, const char* text) override {
        if (index < 0 || static_cast<size_t>(index) >= values.size()) return errFieldIndex;
        values[static_cast<size_t>(index)] = std::make_unique<std::string>(text);
        return nullptr;
    }
};

// An argument that holds ';' (which ends every statement) is the expression
// even when it starts with '-' ("-1;").
bool IsStatement(std::string_view arg) { return arg.find(';') != std::string_view::npos; }

const plat::ToolCall kCall{
    "qxeval", "[--record=FILE.json] EXPRESSION",
    "Parses and evaluates the query EXPRESSION once (statements, each ending in ';':\n"
    "qxeval '1+2;') and prints \"num VALUE\", \"str TEXT\" or \"none\", or the query's\n"
    "error message (German, as the player has it).\n",
    {{"--record", "FILE.json", "take the fields from FILE.json, one JSON object of texts"}},
    1, 1,
    "Exit status: 0 evaluated; 1 a query that fails (its message on standard output),\n"
    "an unusable record or expression, or a standard output that cannot be written\n"
    "(one line on standard error); 2 a wrong call.\n",
    IsStatement};

// UTF-8 -> 1252; false when a character has no 1252 byte (or the text is malformed or holds NUL).
bool To1252(const std::string& utf8, std::string& out) {
    if (!plat::IsCp1252Representable(utf8) || utf8.find('\0') != std::string::npos) return false;
    out = plat::Utf8ToCp1252(utf8);
    return true;
}

// One line of the result on standard output.
void Put(const std::string& line) { plat::PutStandardOutput(line + "\n"); }

int Fail(QX_Error e) {
    Put(plat::Cp1252ToUtf8(e));
    return 1;
}

int Run(QueryExpr& q, const std::string& expr) {
    if (QX_Error e = q.Parse(expr.c_str())) {
        std::fprintf(stderr, "Position %d: %s\n", q.ErrorPosition(), plat::Cp1252ToUtf8(q.ErrorText()).c_str());
        return Fail(e);
    }
    QX_Expression* v = nullptr;
    if (QX_Error e = q.EvalValue(&v)) return Fail(e);
    const QX_Value value(v);
    if (!value) {
        Put("none");
    } else if (value->type() == NUM_EXP) {
        char buf[32];
        QX_Utilities::FormatNum(static_cast<const QX_NumExpr*>(value.get())->val, buf, sizeof buf);
        Put(std::string("num ") + buf);
    } else {
        Put("str " + plat::Cp1252ToUtf8(static_cast<const QX_StrExpr*>(value.get())->str));
    }
    return 0;
}

}  // namespace

static int ToolMain(int argc, char** argv) {
    plat::ToolArguments args;
    if (const int code = plat::ReadToolCall(kCall, argc, argv, args); code != plat::kToolGoesOn) return code;
    plat::IgnoreFileSizeSignal();
    const char* recordPath = args.Value("--record");
    const char* exprArg = args.operands[0];
    std::string expr;
    if (!To1252(exprArg, expr)) return plat::ToolFailure("qxeval", "expression", "a character outside Windows-1252");

    std::vector<std::pair<std::string, std::string>> fields;  // 1252
    if (recordPath) {
        std::string cause;
        const auto bytes = plat::ReadBoundedFileNative(std::filesystem::path(recordPath), &cause);
        if (!bytes) return plat::ToolFailure("qxeval", recordPath, cause);
        qxeval::Record record;
        if (!qxeval::ParseRecord(*bytes, record))
            return plat::ToolFailure("qxeval", recordPath, "not one JSON object of texts with distinct names");
        for (const auto& [name, value] : record) {
            std::string n, v;
            if (!To1252(name, n) || !To1252(value, v))
                return plat::ToolFailure("qxeval", recordPath, "a character outside Windows-1252");
            fields.emplace_back(std::move(n), std::move(v));
        }
    }

    QX_FIELDS = fields.empty() ? 1 : static_cast<int>(fields.size());
    // An answer that standard output cannot take is a failure (exit 1).
    const auto finished = [](int code) { return plat::FinishStandardOutput("qxeval") ? code : 1; };
    if (!recordPath) {
        QueryExpr plain;
        return finished(Run(plain, expr));
    }
    RecordHost host;
    for (size_t i = 0; i < fields.size(); ++i) {
        host.values.push_back(std::make_unique<std::string>(fields[i].second));
        if (QX_Error e = host.DefineField(fields[i].first.c_str(), 0, static_cast<int32_t>(i))) return finished(Fail(e));
    }
    return finished(Run(host, expr));
}

int main(int argc, char** argv) {
    return plat::RunTool("qxeval", [&] { return ToolMain(argc, argv); });
}
