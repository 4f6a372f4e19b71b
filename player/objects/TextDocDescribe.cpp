/*
 * Fills a document record from JSON, loading its resources only after the type check and the field
 * parsing succeed.
 */
#include "TextDocDescribe.h"

#include "bookdesc/RecordJson.h"
#include "TextDoc.h"

bool DescribeTextDoc(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = dynamic_cast<TTextDocData*>(&record);
    if (!r) {
        error = "document record expected";
        return false;
    }
    if (!fields::Describe(d, *r, error)) return false;
    r->LoadResources();
    return true;
}
