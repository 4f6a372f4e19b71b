/*
 * Keeps the tree as doubly linked siblings under parents, each link owning its item and children,
 * and offers handles to walk and change it. Insertions copy the caller's item into a new link and
 * mend the pointers of neighbours and parent; deletion takes the whole subtree. The window's rows
 * are changed from here only by ExpandItem, through Expand and Collapse, so other changes show
 * once the window lists the tree again.
 */
#include "TreeModel.h"

#include <cstring>

#include "TreeWindow.h"

// ---- TUserTreeItem ----

TUserTreeItem::TUserTreeItem(const TUserTreeItem& other) { *this = other; }

// The target has a text afterwards even if the source had none: it becomes empty, and HasText
// turns true. Items inside links are made this way, so their Text() is not null.
TUserTreeItem& TUserTreeItem::operator=(const TUserTreeItem& other) {
    if (this == &other) return *this;
    text_ = other.text_ ? *other.text_ : std::string();
    length_ = other.length_;
    ItemData = other.ItemData;
    return *this;
}

void TUserTreeItem::Clear() {
    text_.reset();
    length_ = 0;
    ItemData = 0;
}

// The stated length is not checked against the text, so the two can differ; GetText allows for
// that.
void TUserTreeItem::SetText(const char* text, int32_t length) {
    text_ = std::string(text ? text : "");
    length_ = length != 0 ? length : int32_t(text_->size());
}

void TUserTreeItem::GetText(char* buffer, int32_t size) const {
    if (!buffer || size <= 0) return;
    const std::string t = text_ ? *text_ : std::string();
    // The stated length picks the form, and the real one limits the copy. Text "abcdef" with
    // length 2 and size 4 gives "abc" and a terminator.
    if (length_ < size) {
        const size_t n = std::min<size_t>(t.size(), size_t(size) - 1);
        std::memcpy(buffer, t.data(), n);
        buffer[n] = '\0';
        return;
    }
    const size_t n = std::min<size_t>(t.size(), size_t(size));
    std::memcpy(buffer, t.data(), n);
    // Text "abc" with length 10 and size 5 gives three characters and two zeros.
    if (n < size_t(size)) std::memset(buffer + n, 0, size_t(size) - n);
}

// ---- TUserTreeLink ----

TUserTreeLink::~TUserTreeLink() {
    while (FirstChild) delete FirstChild;  // each child unlinks itself
    delete Item;
    Item = nullptr;
    // Moves the parent's FirstChild on, which is what lets the parent's deleting loop come to an
    // end.
    Unlink();
}

// Takes the link out of its row of siblings with its own children still attached.
void TUserTreeLink::Unlink() {
    if (Parent) {
        if (!PrevSibling) Parent->FirstChild = NextSibling;
        if (!NextSibling) Parent->LastChild = PrevSibling;
    }
    if (PrevSibling) PrevSibling->NextSibling = NextSibling;
    if (NextSibling) NextSibling->PrevSibling = PrevSibling;
    // Cleared so that the second call, from the destructor after Remove, changes nothing.
    Parent = PrevSibling = NextSibling = nullptr;
}

// The new link starts collapsed at level 0; its real level is set when the window lists it.
TUserTreeLink* TUserTreeLink::NewLink(const TUserTreeItem& item) {
    auto* link = new TUserTreeLink(Window);
    link->Item = new TUserTreeItem(item);
    return link;
}

TUserTreeLink* TUserTreeLink::AddLastChild(const TUserTreeItem& item) {
    TUserTreeLink* link = NewLink(item);
    link->Parent = this;
    link->PrevSibling = LastChild;
    if (LastChild) LastChild->NextSibling = link;
    LastChild = link;
    if (!FirstChild) FirstChild = link;
    return link;
}

TUserTreeLink* TUserTreeLink::AddFirstChild(const TUserTreeItem& item) {
    TUserTreeLink* link = NewLink(item);
    link->Parent = this;
    link->NextSibling = FirstChild;
    if (FirstChild) FirstChild->PrevSibling = link;
    FirstChild = link;
    if (!LastChild) LastChild = link;
    return link;
}

TUserTreeLink* TUserTreeLink::InsertAfter(const TUserTreeItem& item) {
    TUserTreeLink* link = NewLink(item);
    link->Parent = Parent;
    link->PrevSibling = this;
    link->NextSibling = NextSibling;
    // The old next sibling must be reached before NextSibling is overwritten.
    if (NextSibling) NextSibling->PrevSibling = link;
    NextSibling = link;
    if (Parent && Parent->LastChild == this) Parent->LastChild = link;
    return link;
}

TUserTreeLink* TUserTreeLink::InsertFirstSibling(const TUserTreeItem& item) {
    TUserTreeLink* first = this;
    // A link without a parent, such as the root, has no FirstChild to consult, so the siblings are
    // walked instead.
    if (Parent && Parent->FirstChild) first = Parent->FirstChild;
    else
        while (first->PrevSibling) first = first->PrevSibling;
    TUserTreeLink* link = NewLink(item);
    link->Parent = Parent;
    link->NextSibling = first;
    first->PrevSibling = link;
    if (Parent) Parent->FirstChild = link;
    return link;
}

TUserTreeLink* TUserTreeLink::InsertLastSibling(const TUserTreeItem& item) {
    TUserTreeLink* last = this;
    if (Parent && Parent->LastChild) last = Parent->LastChild;
    else
        while (last->NextSibling) last = last->NextSibling;
    TUserTreeLink* link = NewLink(item);
    link->Parent = Parent;
    link->PrevSibling = last;
    last->NextSibling = link;
    if (Parent) Parent->LastChild = link;
    return link;
}

// The link is gone when this returns true, so the caller must drop its pointer.
bool TUserTreeLink::Remove() {
    if (!Parent) return false;
    Unlink();
    delete this;
    return true;
}

// ---- TUserTreeNode ----

namespace {
const char* const kNextItemFailed = "Default case occured in TUserTreeNode::GetNextItem";
const char* const kInsertChildFailed = "Not yet currently implemented in TUserTreeNode::InsertChild";
}  // namespace

// Makes a handle that carries only an item, ready to be passed to an insertion; it has no link.
TUserTreeNode::TUserTreeNode(TUserTreeWindow* window, const char* text) {
    (void)window;
    Item.SetText(text, 0);
}

TUserTreeNode::TUserTreeNode(TUserTreeWindow& window) : Link(window.Root()) {}

// The step's result replaces the whole handle, so the Item copied from other is lost too.
TUserTreeNode::TUserTreeNode(const TUserTreeNode& other, int direction) : TUserTreeNode(other) {
    *this = TUserTreeNode(*this).GetNextItem(direction);
}

TUserTreeNode TUserTreeNode::GetNextItem(int direction, std::string* cause) const {
    TUserTreeLink* next = nullptr;
    if (Link) switch (direction) {
            case 0: next = Link->Window ? Link->Window->Root() : nullptr; break;
            case 1: next = Link->NextSibling; break;
            case 2: next = Link->PrevSibling; break;
            case 3: next = Link->Parent; break;
            case 4: next = Link->FirstChild; break;
            default: break;
        }
    if (!next && cause) *cause = kNextItemFailed;
    return TUserTreeNode(next);
}

TUserTreeNode TUserTreeNode::InsertChild(const TUserTreeItem& item, int how, std::string* cause) const {
    if (!Link || (how != 0 && how != 1)) {
        if (cause) *cause = kInsertChildFailed;
        return TUserTreeNode(nullptr);
    }
    return TUserTreeNode(how == 0 ? Link->InsertFirstSibling(item) : Link->InsertLastSibling(item));
}

TUserTreeNode TUserTreeNode::AppendSibling(const TUserTreeItem& item) const {
    return TUserTreeNode(Link ? Link->InsertLastSibling(item) : nullptr);
}

TUserTreeNode TUserTreeNode::InsertItem(const TUserTreeItem& item) const {
    return TUserTreeNode(Link ? Link->InsertAfter(item) : nullptr);
}

// Clears this handle only; copies of it still hold the old pointer.
bool TUserTreeNode::Delete() {
    if (!Link || !Link->Remove()) return false;
    Link = nullptr;
    return true;
}

// Changes the handle's own Item. The link's item, which GetItem reads, stays as it was.
bool TUserTreeNode::SetText(const char* text) {
    Item.SetText(text, 0);
    return true;
}

bool TUserTreeNode::SetItemData(uint32_t value) {
    Item.ItemData = value;
    return true;
}

bool TUserTreeNode::GetItemData(uint32_t& value) const {
    value = Item.ItemData;
    return true;
}

bool TUserTreeNode::GetItem(TUserTreeItem& out) const {
    if (Link && Link->Item) out = *Link->Item;
    return true;
}

bool TUserTreeNode::ExpandItem(int code) {
    if (!Link || !Link->HasChildren() || !Link->Window) return false;
    TUserTreeWindow& w = *Link->Window;
    int index = -1;
    for (int i = 0; i < w.ItemCount(); ++i) {
        TUserTreeLink* l = w.GetNodeAt(i);
        if (l == Link && l->HasChildren()) {
            index = i;
            break;
        }
    }
    // Not listed, as under a collapsed ancestor. The root ends here as well, since it has no row.
    if (index < 0) return false;
    switch (code) {
        case 2:
            if (Link->Expanded) w.Collapse(Link, index);
            else w.Expand(Link, index);
            return true;
        case 1:
            // Expand flips the state and adds rows, so calling it on an expanded link would list
            // the children twice.
            if (!Link->Expanded) w.Expand(Link, index);
            return true;
        case 0:
            if (Link->Expanded) w.Collapse(Link, index);
            return true;
        default:
            return false;
    }
}
