#include "actions/ObjectQueries.h"

#include <QImage>

#include "actions/ActionHost.h"
#include "core/ObjectElement.h"

namespace {
std::vector<TQueryAdapter>& Adapters() {
    static std::vector<TQueryAdapter> adapters;
    return adapters;
}

template <class Q, class From>
void Take(Q*& slot, From* from) {
    if (!slot && from) slot = dynamic_cast<Q*>(from);
}
}  // namespace

QImage TActionHost::HostImage() const { return {}; }

void RegisterQueryAdapter(TQueryAdapter adapter) { Adapters().push_back(std::move(adapter)); }
size_t QueryAdapterCount() { return Adapters().size(); }

TTargetView ViewOf(TActionObject* object) {
    TTargetView v;
    if (!object) return v;
    v.Kind = object->Kind();
    TObjectElement* e = object->Element();
    auto fill = [&](auto* from) {
        Take(v.Picture, from);
        Take(v.Text, from);
        Take(v.Document, from);
        Take(v.Overview, from);
        Take(v.Slides, from);
        Take(v.Viewer, from);
    };
    fill(object);
    if (e) {
        fill(e);
        for (const TQueryAdapter& a : Adapters()) a(*e, v);
    }
    return v;
}
