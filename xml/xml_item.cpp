/*
 * Builds, rearranges and frees the element tree. Each element holds raw pointers to the children
 * it owns and one back to its parent, and both sides must change together. Memory comes from a
 * storage or the heap, and a header before the element tells delete which one to return it to.
 */
#include "xml/xml_item.h"

#include "util/errors.h"
#include "util/text.h"
#include "xml/xml_storage.h"

#include <algorithm>
#include <new>

namespace {

constexpr std::int64_t SourcePosLimit = std::int64_t{1} << 40;

// Each element made with new is preceded by the storage it came from (none
// for the heap), so that delete returns it there.
constexpr std::size_t HeaderSize = alignof(std::max_align_t);

// The header takes a full alignment unit though it holds one pointer, so the element behind it is
// aligned as strictly as the header itself.
void* PlaceAfterHeader(void* header, TtbxXMLStorage* storage) {
    *static_cast<TtbxXMLStorage**>(header) = storage;
    return static_cast<char*>(header) + HeaderSize;
}

} // namespace

TtbxXMLItem::TtbxXMLItem(TtbxXMLStorage* storage)
    : Name(storage), AttrText(storage), Value(storage), Storage(storage) {}

void* TtbxXMLItem::operator new(std::size_t size) {
    return PlaceAfterHeader(::operator new(HeaderSize + size), nullptr);
}

void* TtbxXMLItem::operator new(std::size_t size, TtbxXMLStorage& storage) {
    return PlaceAfterHeader(storage.AllocateItem(HeaderSize + size), &storage);
}

void TtbxXMLItem::operator delete(void* place) {
    void* const header = static_cast<char*>(place) - HeaderSize;
    TtbxXMLStorage* const storage = *static_cast<TtbxXMLStorage**>(header);
    if (storage != nullptr)
        storage->FreeItem(header);
    else
        ::operator delete(header);
}

// Runs only when a constructor throws after the matching placement new; the header already names
// the storage.
void TtbxXMLItem::operator delete(void* place, TtbxXMLStorage& /*storage*/) {
    operator delete(place);
}

TtbxXMLItem* TtbxXMLItem::NewChildItem() const {
    if (Storage == nullptr)
        return new TtbxXMLItem;
    return new (*Storage) TtbxXMLItem(Storage);
}

TtbxXMLItem::~TtbxXMLItem() {
    // The list holds plain pointers, so its own destruction would not free the children.
    Clear();
    if (ParentItem != nullptr)
        ParentItem->RemoveChild(this);
}

TtbxXMLItem* TtbxXMLItem::Items(int index) const {
    if (index < 0 || index >= Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return (*Children)[static_cast<std::size_t>(index)];
}

TtbxXMLItem* TtbxXMLItem::Add() {
    TtbxXMLItem* const item = NewChildItem();
    // If the list cannot grow, the item has no parent yet and deleting it touches no list.
    try {
        AppendChild(item);
    } catch (...) {
        delete item;
        throw;
    }
    return item;
}

void TtbxXMLItem::AddItem(TtbxXMLItem* item) {
    if (item == nullptr)
        throw Exception("Cannot add a missing element");
    // Walking up from this element catches a cycle, which would leave the subtree owning itself.
    for (const TtbxXMLItem* ancestor = this; ancestor != nullptr; ancestor = ancestor->ParentItem)
        if (ancestor == item)
            throw Exception("Cannot add an element to itself or to an element below it");
    TtbxXMLItem* const formerParent = item->ParentItem;
    AppendChild(item);
    // Taken out after appending, so moving a child to the end of its own
    // parent's list removes its earlier place.
    if (formerParent != nullptr)
        formerParent->RemoveChild(item);
}

void TtbxXMLItem::Clear() {
    // Frees the subtree from a worklist instead of recursing, so any depth is
    // fine; each freed item is detached first and so costs no list search.
    if (Children) {
        std::vector<TtbxXMLItem*> pending = std::move(*Children);
        Children.reset();
        while (!pending.empty()) {
            TtbxXMLItem* const item = pending.back();
            pending.pop_back();
            if (item->Children) {
                pending.insert(pending.end(), item->Children->begin(), item->Children->end());
                item->Children.reset();
            }
            // The parent may be freed by now, so the destructor must not reach it through this
            // pointer.
            item->ParentItem = nullptr;
            delete item;
        }
    }
    if (Deferred)
        Loaded = false;
}

int TtbxXMLItem::IndexOfName(const std::string& name) const {
    for (int i = 0; i < Count(); ++i)
        if (SameTextAscii((*Children)[static_cast<std::size_t>(i)]->Name, name))
            return i;
    return -1;
}

// An existing child keeps its own spelling: asking for "ITEM" returns a child named "Item"
// unchanged.
TtbxXMLItem* TtbxXMLItem::FindOrAdd(const std::string& name) {
    const int index = IndexOfName(name);
    if (index >= 0)
        return (*Children)[static_cast<std::size_t>(index)];
    TtbxXMLItem* const item = Add();
    item->Name = name;
    return item;
}

void TtbxXMLItem::SetSourcePos(std::int64_t position) {
    if (position < 0 || position >= SourcePosLimit)
        throw Exception("Source position " + std::to_string(position) + " out of range");
    // The limit of 2^40 lets the upper part fit in 8 bits: position 2^32 + 5 is kept as 1 and 5.
    SourcePosHigh = static_cast<std::uint8_t>(position >> 32);
    SourcePosLow = static_cast<std::uint32_t>(position & 0xFFFFFFFF);
}

void TtbxXMLItem::AppendChild(TtbxXMLItem* item) {
    if (!Children)
        Children = std::make_unique<std::vector<TtbxXMLItem*>>();
    Children->push_back(item);
    item->ParentItem = this;
}

void TtbxXMLItem::AdoptChildren(TtbxXMLItem* const* first, TtbxXMLItem* const* last) {
    if (first == last)
        return;
    if (!Children)
        Children = std::make_unique<std::vector<TtbxXMLItem*>>(first, last);
    else
        Children->insert(Children->end(), first, last);
    // Parents are set only once the list has grown, so when that throws the items are still
    // without a parent and the caller can delete them.
    for (; first != last; ++first)
        (*first)->ParentItem = this;
}

// Only unlinks the item without freeing it; an item not in the list is ignored.
void TtbxXMLItem::RemoveChild(TtbxXMLItem* item) {
    if (!Children)
        return;
    const auto found = std::find(Children->begin(), Children->end(), item);
    if (found != Children->end())
        Children->erase(found);
}
