/*
 * Shows a database page's key index as a tree and keeps the two in step. BuildFromKeyIndex turns
 * keys into window links and stores each link's position in Nodes, with the link's ItemData as the
 * index; selection, searching and looks go back through that number. A chosen node sends its
 * position to the document host, while SelectDbPosition goes the other way. The window asks its
 * owner for pictures and fonts, which can come from binding records through the looks_ cache.
 * Nodes and looks_ belong to one build, so they must be reset together with the window's model.
 */
#include "TreeList.h"

#include <QKeyEvent>

#include <algorithm>

#include "core/ObjectKind.h"
#include "DocumentHost.h"
#include "ListCombo.h"
#include "core/BookStruct.h"
#include "core/ObjectFactory.h"
#include "core/ObjectManager.h"
#include "database/Database.h"
#include "controls/BitmapScrollBar.h"
#include "sys/CloseSignals.h"
#include "sys/StringTable.h"
#include "sys/Trace.h"

// ---- TDbTreeWindow ----

TDbTreeWindow::TDbTreeWindow(TTreeDBFListItemObject* owner, QWidget* parent, TTreeListItemData* data, int id,
                             const plat::TRect& r)
    : TUserTreeWindow(parent, data, id, r.left, r.top, r.Width(), r.Height()), owner_(owner) {}

void TDbTreeWindow::UpdateBitmapWidth() { owner_->UpdateBitmapWidth(); }

const plat::TDib* TDbTreeWindow::GetClosedBitmap(TUserTreeLink* link, plat::COLORREF& key, bool& transparent,
                                                 TFontData& font) {
    return owner_->GetNodeBitmap(link, 0, key, transparent, font);
}

const plat::TDib* TDbTreeWindow::GetOpenBitmap(TUserTreeLink* link, plat::COLORREF& key, bool& transparent,
                                               TFontData& font) {
    return owner_->GetNodeBitmap(link, 1, key, transparent, font);
}

void TDbTreeWindow::EvLButtonDown(QPoint p) {
    TUserTreeWindow::EvLButtonDown(p);
    if (DocumentHost().BookOpen()) DocumentHost().PageLButtonDown(MK_LBUTTON, owner_->ToPageCoords({p.x(), p.y()}));
}

void TDbTreeWindow::EvKeyDown(int qtKey) {
    TUserTreeWindow::EvKeyDown(qtKey);
    if (DocumentHost().BookOpen()) DocumentHost().PageKeyDown(qtKey, Qt::KeyboardModifiers(lastKeyModifiers_));
}

void TDbTreeWindow::EvSelChange() { owner_->EvSelChange(); }

void TDbTreeWindow::keyPressEvent(QKeyEvent* e) {
    // EvKeyDown receives only the key code, so the modifiers are saved here before the base class
    // handles the event; the page needs both.
    lastKeyModifiers_ = int(e->modifiers());
    TUserTreeWindow::keyPressEvent(e);
}

void TDbTreeWindow::keyReleaseEvent(QKeyEvent* e) {
    e->accept();
    if (DocumentHost().BookOpen()) DocumentHost().PageKeyUp(e->key(), e->modifiers());
}

// ---- TTreeDBFListItemObject ----

namespace {
// Replaces a null record or one of another type with a default one, so the static_cast below
// holds. The returned pointer is borrowed from data and dies when the record is replaced.
TTreeListItemData* EnsureTreeData(std::unique_ptr<TData>& data) {
    if (!dynamic_cast<TTreeListItemData*>(data.get())) data = std::make_unique<TTreeListItemData>();
    return static_cast<TTreeListItemData*>(data.get());
}
// The number of levels shown is also the depth of the deepest nodes: categories plus entries gives
// 2, with entries directly below categories.
int LevelFlagCount(int32_t flags) {
    return ((flags & kTreeCategories) ? 1 : 0) + ((flags & kTreeSubcategories) ? 1 : 0) +
           ((flags & kTreeEntries) ? 1 : 0);
}
}  // namespace

TTreeDBFListItemObject::TTreeDBFListItemObject(TObjectWindow* page, const TObjectInfo& info, TData* data)
    : TObjectElement(page, info, data) {
    Name = plat::LoadResString(IDS_TREELIST_NAME);
    TTreeListItemData* d = EnsureTreeData(Data);
    Nodes.reserve(101);
    window_ = new TDbTreeWindow(this, DocumentHost().PageWidget(page), d, Id(), Info.Geometry.Rect);
    window_->hide();
}

TTreeDBFListItemObject::~TTreeDBFListItemObject() {
    // window_ is a QPointer and turns null if the parent widget has already deleted the window;
    // then there is nothing to hide or delete.
    if (window_) {
        Hide(false, false);
        delete window_.data();
    }
    Nodes.clear();
}

void TTreeDBFListItemObject::SetData(TData* d) {
    TObjectElement::SetData(d);
    // The base call may leave another record in Data, so the window is given the current pointer
    // before Refresh reads from it.
    TTreeListItemData* data = EnsureTreeData(Data);
    if (window_) window_->SetTreeData(data);
    Refresh();
}

void TTreeDBFListItemObject::CopyData(const TData* d) {
    TObjectElement::CopyData(d);
    TTreeListItemData* data = EnsureTreeData(Data);
    if (window_) window_->SetTreeData(data);
    Refresh();
}

uintptr_t TTreeDBFListItemObject::CtlColor(int) {
    const TTreeListItemData* d = GetData();
    return d && d->Brush ? *d->Brush : plat::RGB(192, 192, 192);
}

void TTreeDBFListItemObject::Paint(const TObjectDrawInfo& info) {
    TObjectElement::Paint(info);
    if (window_) window_->BackgroundStale = true;
}

bool TTreeDBFListItemObject::GetFile(int index, bool& flag, std::string& path) {
    const TTreeListItemData* d = GetData();
    flag = d && (d->Flags & kTreeBitmapFiles);
    if (!d || index < 0 || index > 1) return false;
    path = index == 0 ? d->ClosedBitmapFile : d->OpenBitmapFile;
    DocumentHost().ResolveMediaPath(path);
    return true;
}

bool TTreeDBFListItemObject::SetupWindow() {
    if (!window_) return false;
    const plat::TPoint so = DocumentHost().ScrollOrigin(PageWindow);
    const TRect& r = Info.Geometry.Rect;
    // The rectangle is in page coordinates; the child widget needs it less the scroll origin, so
    // left 300 with the page scrolled by 120 becomes 180.
    window_->setGeometry(r.left - so.x, r.top - so.y, r.Width(), r.Height());
    window_->hide();
    Refresh();
    return true;
}

void TTreeDBFListItemObject::Refresh() {
    ApplyDataSettings();
    BuildFromKeyIndex();
}

void TTreeDBFListItemObject::ApplyDataSettings() {
    TTreeListItemData* d = GetData();
    if (!window_ || !d) return;
    if (d->FontObject) window_->setFont(*d->FontObject);
    window_->BackgroundColor = d->BackColor;
    window_->SetScrollBarsAllowed(d->Flags & kTreeHScroll, d->Flags & kTreeVScroll);
    // Only the two scroll bits are rewritten; the other style flags survive.
    Info.Style.Flags = (Info.Style.Flags & ~(kStyleHScroll | kStyleVScroll)) | ((d->Flags & kTreeHScroll) ? kStyleHScroll : 0) |
                       ((d->Flags & kTreeVScroll) ? kStyleVScroll : 0);
}

void TTreeDBFListItemObject::BuildFromKeyIndex() {
    TTreeListItemData* d = GetData();
    if (!window_ || !d) return;
    if (plat::TraceOn()) plat::Trace("tree fill id=" + std::to_string(Id()));
    // The model, Nodes and looks_ go together: ItemData values index Nodes, and looks_ holds
    // pointers to the links being dropped.
    window_->ResetModel();
    Nodes.clear();
    looks_ = {};
    // Filler for the levels below a node: category 2 is stored as {2, -1, -1} with auto-select and
    // as {2, 0, 0} without.
    const int32_t x = (d->Flags & kTreeAutoSelect) ? -1 : 0;
    const TKeyEntryArrayManager* index = CurrentKeyIndex();
    auto add = [&](TUserTreeLink* parent, const TKeyEntry& key, TItemDbfInfo record) {
        const std::string name(key.GetName());
        TUserTreeNode node(window_.data(), name.c_str());
        node.SetItemData(uint32_t(Nodes.size()));
        Nodes.push_back(record);
        return parent->AddLastChild(node.Item);
    };
    // A close asked for by a signal comes once this returns: the rest of the
    // nodes are left out.
    auto closing = [&] { return Nodes.size() % 1024 == 0 && plat::CloseAsked(); };
    // A level that is switched off, or whose key is not found, adds no node, and its children hang
    // on the nearest level above. With categories and entries only, entry {1, 2, 5} sits directly
    // under category 1.
    if (index) {
        // closing asks about the signal only when the node count is a multiple of 1024, 0
        // included, which keeps the check rare.
        for (int32_t i = 0; i < index->Count() && !closing(); ++i) {
            TUserTreeLink* catParent = window_->Root();
            TKeyEntry key;
            if ((d->Flags & kTreeCategories) && index->GetKey(0, i, 0, 0, key))
                catParent = add(catParent, key, {i, x, x, 0});
            for (int32_t j = 0; j < index->LevelCount(1, i, 0); ++j) {
                TUserTreeLink* subParent = catParent;
                if ((d->Flags & kTreeSubcategories) && index->GetKey(1, i, j, 0, key))
                    subParent = add(subParent, key, {i, j, x, 1});
                if (!(d->Flags & kTreeEntries)) continue;
                for (int32_t k = 0; k < index->LevelCount(2, i, j) && !closing(); ++k)
                    if (index->GetKey(2, i, j, k, key)) add(subParent, key, {i, j, k, 2});
            }
        }
    }
    window_->RebuildList();
    if (plat::TraceOn()) plat::Trace("tree filled id=" + std::to_string(Id()) + " nodes=" + std::to_string(Nodes.size()));
}

void TTreeDBFListItemObject::EvSelChange() {
    const TTreeListItemData* d = GetData();
    if (!window_ || !d || !(d->Flags & (kTreeCategories | kTreeSubcategories | kTreeEntries))) return;
    TUserTreeLink* link = window_->GetNodeAt(window_->SelectedIndex());
    if (!link || !link->Item || link->Item->ItemData >= Nodes.size()) return;
    const TItemDbfInfo& n = Nodes[link->Item->ItemData];
    DocumentHost().GoToDBRecord(n.Category, n.Subcategory, n.Entry, true);
}

void TTreeDBFListItemObject::SelectDbPosition(const int32_t position[3]) {
    const TTreeListItemData* d = GetData();
    if (!window_ || !d) return;
    const int depth = LevelFlagCount(d->Flags);
    // The 0 for Level is a placeholder, as operator== compares only the three positions.
    const TItemDbfInfo want{position[0], position[1], position[2], 0};
    // Depth first, children from the last to the first.
    TUserTreeLink* found = nullptr;
    // The lambda takes itself as a parameter to recurse. The root counts as depth 0 and only links
    // at the full depth are compared, so with three levels shown a category never matches. If two
    // siblings have the same position the later one wins; if no node has it the selection stays as
    // it was.
    auto search = [&](auto&& self, TUserTreeLink* link, int at) -> void {
        if (found) return;
        if (at == depth && link->Item && link->Item->ItemData < Nodes.size() && Nodes[link->Item->ItemData] == want) {
            found = link;
            return;
        }
        if (at >= depth) return;
        for (TUserTreeLink* c = link->LastChild; c && !found; c = c->PrevSibling) self(self, c, at + 1);
    };
    if (depth > 0) search(search, window_->Root(), 0);
    if (found) {
        window_->SelectNode(found);
        window_->update();
    }
}

bool TTreeDBFListItemObject::AutoSelectsFirst() const {
    const TTreeListItemData* d = GetData();
    return d && (d->Flags & kTreeAutoSelect);
}
bool TTreeDBFListItemObject::IsSubcategoryRooted() const {
    const TTreeListItemData* d = GetData();
    return d && !(d->Flags & kTreeCategories) && (d->Flags & kTreeSubcategories);
}
bool TTreeDBFListItemObject::IsEntryRooted() const {
    const TTreeListItemData* d = GetData();
    return d && !(d->Flags & (kTreeCategories | kTreeSubcategories)) && (d->Flags & kTreeEntries);
}
bool TTreeDBFListItemObject::ShowsAllLevels() const {
    const TTreeListItemData* d = GetData();
    return d && LevelFlagCount(d->Flags) == 3;
}
void TTreeDBFListItemObject::SelectFirstItem() {
    if (window_) window_->SetSelectedIndex(0);
}

int32_t TTreeDBFListItemObject::GetFirstNodeCategory() const { return Nodes.empty() ? -1 : Nodes[0].Category; }
// -1 means an empty tree, but a category node built with auto-select also holds -1 here.
int32_t TTreeDBFListItemObject::GetFirstNodeSubcategory() const {
    return Nodes.empty() ? -1 : Nodes[0].Subcategory;
}

TDBSpecial* TTreeDBFListItemObject::FindKeySpecial(int32_t category, int32_t subcategory, int32_t entry,
                                                   int level) const {
    TObjectManager* page = CurrentPageManager();
    const TKeyEntryArrayManager* index = page ? KeyIndexOf(*page) : nullptr;
    TKeyEntry key;
    // Counts attempts, including those that find no index or key.
    ++keyLooks_;
    if (!index || !index->GetKey(level, category, subcategory, entry, key)) return nullptr;
    return FindDBSpecial(*page, int32_t(key.Id), kBindingTreeNode);
}

int64_t TTreeDBFListItemObject::NodeOf(const TUserTreeLink* link) const {
    return link && link->Item && link->Item->ItemData < Nodes.size() ? int64_t(link->Item->ItemData) : -1;
}

TTreeDBFListItemObject::TNodeLooks& TTreeDBFListItemObject::Looks() const {
    const TObjectManager* page = CurrentPageManager();
    const void* index = page ? KeyIndexOf(*page) : nullptr;
    const size_t specials = page ? page->DBSpecials.size() : 0;
    TNodeLooks& l = looks_;
    // A difference in page, index, number of binding records or number of nodes throws away the
    // whole cache, since its pointers and positions would refer to the former state. The
    // comparison is by address and count, not by content.
    if (l.Page != page || l.Index != index || l.Specials != specials || l.Known.size() != Nodes.size()) {
        l.Page = page, l.Index = index, l.Specials = specials;
        l.Special.assign(Nodes.size(), nullptr);
        l.Sharing.assign(Nodes.size(), nullptr);
        l.Known.assign(Nodes.size(), 0);
    }
    return l;
}

TDBSpecial* TTreeDBFListItemObject::FindNodeSpecial(TUserTreeLink* link) const {
    const int64_t n = NodeOf(link);
    if (n < 0) return nullptr;
    TNodeLooks& l = Looks();
    // Bit 1 separates a look-up that found nothing from one not yet made, so a node without a
    // binding costs one look-up until the cache is reset.
    if (!(l.Known[size_t(n)] & 1)) {
        const TItemDbfInfo& r = Nodes[size_t(n)];
        l.Special[size_t(n)] = FindKeySpecial(r.Category, r.Subcategory, r.Entry, r.Level);
        l.Known[size_t(n)] |= 1;
    }
    return l.Special[size_t(n)];
}

const plat::TDib* TTreeDBFListItemObject::GetSpecialBitmap(TUserTreeLink* link, int which, plat::COLORREF& color,
                                                           bool& transparent, TFontData& font,
                                                           bool& fontFound) const {
    const TDBSpecial* s = FindNodeSpecial(link);
    if (!s) return nullptr;
    // The font is handed over even if no picture follows; a null return can still come with
    // fontFound set.
    if (s->Flags & kBindingFont) {
        font = s->Font;
        fontFound = true;
    }
    if (which == 0 && s->Picture1 && s->Picture1->HasBlock()) {
        color = s->Color1;
        transparent = s->Flags & kBindingTransparent1;
        return s->Picture1.get();
    }
    if (which == 1 && s->Picture2 && s->Picture2->HasBlock()) {
        color = s->Color2;
        transparent = s->Flags & kBindingTransparent2;
        return s->Picture2.get();
    }
    return nullptr;
}

TUserTreeLink* TTreeDBFListItemObject::FindSharingSibling(TUserTreeLink* link) const {
    if (!link) return nullptr;
    const int64_t n = NodeOf(link);
    // Looks() comes first because it may clear the cache; bit 2 marks a stored answer, null
    // included.
    if (n >= 0 && (Looks().Known[size_t(n)] & 2)) return looks_.Sharing[size_t(n)];
    // The nearest previous sibling that shares its record, else the nearest
    // next one: for the whole branch at once, so a branch costs one pass.
    TUserTreeLink* first = link;
    if (link->Parent && link->Parent->FirstChild) first = link->Parent->FirstChild;
    else
        while (first->PrevSibling) first = first->PrevSibling;
    std::vector<TUserTreeLink*> branch;
    for (TUserTreeLink* l = first; l; l = l->NextSibling) branch.push_back(l);
    std::vector<TUserTreeLink*> before(branch.size());
    std::vector<bool> shares(branch.size());
    TUserTreeLink* last = nullptr;
    // before[i] is stored ahead of the node's own test, so a node never lends to itself. With A,
    // B, C, D where B and D share, the forward pass gives none, none, B, B.
    for (size_t i = 0; i < branch.size(); ++i) {
        before[i] = last;
        const TDBSpecial* s = FindNodeSpecial(branch[i]);
        shares[i] = s && (s->Flags & kBindingForSiblings);
        if (shares[i]) last = branch[i];
    }
    TNodeLooks& looks = Looks();
    TUserTreeLink* after = nullptr;
    TUserTreeLink* found = nullptr;
    // Going backwards, after holds the nearest sharing node to the right and is used only where
    // before is empty: A gets B, B gets D, C and D get B.
    for (size_t i = branch.size(); i-- > 0;) {
        TUserTreeLink* answer = before[i] ? before[i] : after;
        if (branch[i] == link) found = answer;
        if (const int64_t m = NodeOf(branch[i]); m >= 0) {
            looks.Sharing[size_t(m)] = answer;
            looks.Known[size_t(m)] |= 2;
        }
        if (shares[i]) after = branch[i];
    }
    return found;
}

const plat::TDib* TTreeDBFListItemObject::GetNodeBitmap(TUserTreeLink* link, int which, plat::COLORREF& key,
                                                        bool& transparent, TFontData& font) const {
    const TTreeListItemData* d = GetData();
    TFontData special{};
    bool fontFound = false;
    const plat::TDib* bitmap = GetSpecialBitmap(link, which, key, transparent, special, fontFound);
    // A sibling is asked only if the node's own record gives neither picture nor font. A record
    // with just a font therefore keeps it and takes the default picture below.
    if (!bitmap && !fontFound)
        if (TUserTreeLink* sibling = FindSharingSibling(link))
            bitmap = GetSpecialBitmap(sibling, which, key, transparent, special, fontFound);
    if (!bitmap) {
        bitmap = which == 0 ? d->ClosedBitmap.get() : d->OpenBitmap.get();
        key = which == 0 ? d->ClosedKeyColor : d->OpenKeyColor;
        transparent = (which == 0 ? d->ClosedTransparent : d->OpenTransparent) != 0;
    }
    font = fontFound ? special : d->Font;
    // Tested last because the font must be filled in even when no picture is drawn.
    if (d->Flags & kTreeNoBitmaps) return nullptr;
    return bitmap && bitmap->HasBlock() ? bitmap : nullptr;
}

void TTreeDBFListItemObject::UpdateBitmapWidth() {
    const TTreeListItemData* d = GetData();
    if (!window_ || !d) return;
    if (d->Flags & kTreeNoBitmaps) {
        window_->BitmapWidth = 0;
        return;
    }
    // The qualified call runs the base version; a plain one would reach TDbTreeWindow's override,
    // which calls back here without end.
    window_->TUserTreeWindow::UpdateBitmapWidth();
    // The pictures of each binding record count, whether or not a node uses them: a base width of
    // 16 and a picture 24 wide give 24.
    if (TObjectManager* page = CurrentPageManager())
        for (const auto& s : page->DBSpecials)
            for (const plat::TDib* b : {s->Picture1.get(), s->Picture2.get()})
                if (b && b->HasBlock()) window_->BitmapWidth = std::max(window_->BitmapWidth, b->Width());
}

// ---- factories ----

TObjectElement* CreateTreeDBFListItemObject(TObjectWindow* page, TObjectInfo& info, TData* data) {
    auto object = std::make_unique<TTreeDBFListItemObject>(page, info, data);
    // On failure the unique_ptr deletes the object and the caller gets null; otherwise release
    // hands ownership to the caller.
    if (!object->SetupWindow()) return nullptr;
    return object.release();
}

void RegisterTreeListStrings() {
    static const plat::ResString kStrings[] = {{IDS_TREELIST_NAME, "BaumListen-Objekt"}};
    plat::RegisterStrings(kStrings);
}
