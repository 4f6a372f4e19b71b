#pragma once
// The linked model behind the tree window: links (nodes) owning their children
// and item (text and item data), and a handle type through which nodes are
// made and walked.
#include <cstdint>
#include <optional>
#include <string>

class TUserTreeWindow;

class TUserTreeItem {
public:
    TUserTreeItem() = default;
    TUserTreeItem(const char* text, int32_t length) { SetText(text, length); }
    TUserTreeItem(const TUserTreeItem& other);
    TUserTreeItem& operator=(const TUserTreeItem& other);

    // Back to no text, length 0, item data 0.
    void Clear();
    // A fresh copy of text; the stated length, or the text's length for 0.
    void SetText(const char* text, int32_t length);
    // Length below size: the whole text with its terminator; else exactly
    // size characters, no terminator (zeros where the text is shorter).
    void GetText(char* buffer, int32_t size) const;
    const char* Text() const { return text_ ? text_->c_str() : nullptr; }
    bool HasText() const { return text_.has_value(); }
    int32_t Length() const { return length_; }

    uint32_t ItemData = 0;

private:
    std::optional<std::string> text_;
    int32_t length_ = 0;
};

class TUserTreeLink {
public:
    explicit TUserTreeLink(TUserTreeWindow* window) : Window(window) {}
    ~TUserTreeLink();
    TUserTreeLink(const TUserTreeLink&) = delete;
    TUserTreeLink& operator=(const TUserTreeLink&) = delete;

    // Each insertion copies the item into a new link and returns the link.
    TUserTreeLink* AddLastChild(const TUserTreeItem& item);
    TUserTreeLink* AddFirstChild(const TUserTreeItem& item);
    TUserTreeLink* InsertAfter(const TUserTreeItem& item);
    TUserTreeLink* InsertFirstSibling(const TUserTreeItem& item);
    TUserTreeLink* InsertLastSibling(const TUserTreeItem& item);
    // False for the root; otherwise unlinks and deletes the link with its subtree.
    bool Remove();
    void ToggleExpanded() { Expanded = Expanded ? 0 : 1; }
    bool IsFirstChild() const { return Parent && Parent->FirstChild == this; }
    bool IsLastChild() const { return Parent && Parent->LastChild == this; }
    bool HasChildren() const { return FirstChild && LastChild; }

    uint8_t Expanded = 0;
    int32_t Level = 0;
    TUserTreeItem* Item = nullptr;  // owned; null for the root
    TUserTreeWindow* Window = nullptr;
    TUserTreeLink* Parent = nullptr;
    TUserTreeLink* FirstChild = nullptr;
    TUserTreeLink* LastChild = nullptr;
    TUserTreeLink* NextSibling = nullptr;
    TUserTreeLink* PrevSibling = nullptr;

private:
    TUserTreeLink* NewLink(const TUserTreeItem& item);
    void Unlink();
};

class TUserTreeNode {
public:
    explicit TUserTreeNode(TUserTreeLink* link) : Link(link) {}
    TUserTreeNode(TUserTreeWindow* window, const char* text);
    explicit TUserTreeNode(TUserTreeWindow& window);
    TUserTreeNode(const TUserTreeNode& other) = default;
    TUserTreeNode& operator=(const TUserTreeNode& other) = default;
    TUserTreeNode(const TUserTreeNode& other, int direction);

    // A walk or insertion that cannot be done gives a node without link, and
    // its cause in cause.
    // 0 the window's root, 1 next sibling, 2 previous sibling, 3 parent, 4 first child.
    TUserTreeNode GetNextItem(int direction, std::string* cause = nullptr) const;
    // 0 as InsertFirstSibling, 1 as InsertLastSibling of the link.
    TUserTreeNode InsertChild(const TUserTreeItem& item, int how, std::string* cause = nullptr) const;
    TUserTreeNode AppendSibling(const TUserTreeItem& item) const;
    TUserTreeNode InsertItem(const TUserTreeItem& item) const;
    bool Delete();
    bool SetText(const char* text);
    const char* GetText() const { return Item.Text(); }
    bool SetItemData(uint32_t value);
    bool GetItemData(uint32_t& value) const;
    bool GetItem(TUserTreeItem& out) const;
    // 0 collapse, 1 expand, 2 toggle; false without children, when not listed, or for another code.
    bool ExpandItem(int code);

    TUserTreeLink* Link = nullptr;
    TUserTreeItem Item;
};
