#include "DbControlsDescribe.h"

#include <QJsonArray>

#include "FastSearch.h"
#include "KindDescribe.h"
#include "ListCombo.h"
#include "bookdesc/BookDescription.h"
#include "core/ObjectFactory.h"

bool DescribeListItem(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = dynamic_cast<TListItemData*>(&record);
    if (!r) {
        error = "list record expected";
        return false;
    }
    if (!DescIntField(d, "BackColor", r->BackColor, error) || !FontField(d, r->Font, error)) return false;
    if (d.contains("PageIds")) {
        const QJsonArray ids = d["PageIds"].toArray();
        if (ids.size() > 0x7FFF) {
            error = "PageIds: too many";
            return false;
        }
        r->PageIds.clear();
        for (const QJsonValue& v : ids) r->PageIds.push_back(int32_t(v.toInt()));
        r->PageIdCount = int16_t(r->PageIds.size());
    }
    r->LoadResources();
    return true;
}

bool DescribeFastSearch(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = dynamic_cast<TFastSearchData*>(&record);
    if (!r) {
        error = "quick-search record expected";
        return false;
    }
    if (!DescIntField(d, "BackColor", r->BackColor, error) || !FontField(d, r->Font, error)) return false;
    if (d.contains("Text")) r->Text = DescText(d["Text"]);
    if (d.contains("ColumnName")) r->ColumnName = DescText(d["ColumnName"]);
    r->LoadResources();
    return true;
}

void RegisterDbControlDescribers() {
    RegisterDataFactory(9, CreateListItemData);
    RegisterDataFactory(11, CreateComboItemData);
    RegisterDataFactory(14, CreateFastSearchData);
    RegisterDataDescriber(9, DescribeListItem, {"BackColor", "Font", "PageIds"});
    RegisterDataDescriber(11, DescribeListItem, {"BackColor", "Font", "PageIds"});
    RegisterDataDescriber(14, DescribeFastSearch, {"BackColor", "Font", "Text", "ColumnName"});
}
