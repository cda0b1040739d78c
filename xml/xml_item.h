#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <vector>

class TtbxXMLStorage;

// How an attribute value is given: to be escaped, or known (by a caller that
// looked at its bytes) to hold none that escaping changes (IsEscapedByte),
// so that it stands as it is.
enum class TAttrValue { ToEscape, Plain };

// One element of a document. Its attributes are one raw text, as they stood in
// the file (values escaped); text content between tags is not read. An element
// owns its children: deleting an element frees its whole subtree and takes it
// out of its parent's list.
//
// The elements below a document's root and their texts live in the document's
// storage (xml/xml_storage.h); an element made on its own, and its children,
// live on the heap.
class TtbxXMLItem {
  public:
    TtbxXMLItem() = default;
    TtbxXMLItem(const TtbxXMLItem&) = delete;
    TtbxXMLItem& operator=(const TtbxXMLItem&) = delete;
    ~TtbxXMLItem();

    int Count() const { return Children ? static_cast<int>(Children->size()) : 0; }
    // The child at a 0-based index; raises Exception outside 0 .. Count() - 1.
    TtbxXMLItem* Items(int index) const;
    TtbxXMLItem* Parent() const { return ParentItem; }

    // Creates an empty child at the end and returns it.
    TtbxXMLItem* Add();
    // Makes the item the last child, taking it from its former parent. Raises
    // Exception for a null item, this element or one of its ancestors.
    void AddItem(TtbxXMLItem* item);
    // Frees every child; a deferred element is then no longer loaded.
    void Clear();
    // The first child whose name equals `name` ignoring letter case, or -1.
    int IndexOfName(const std::string& name) const;
    // That child, or a new last child with exactly this name.
    TtbxXMLItem* FindOrAdd(const std::string& name);

    // The unescaped value of an attribute written name="value"; empty when
    // absent. Raises EConvertError for a malformed character reference.
    std::string GetAttr(std::string_view name) const;
    // Sets the attribute in its place, or appends it, with the value escaped.
    void SetAttr(std::string_view name, std::string_view value);
    // What SetAttr does for an attribute the text does not hold, without
    // searching: appends it, with the value escaped (and a space before it
    // unless the text is empty or ends in one). For a caller that knows it is
    // absent, such as the second of two attributes set on a fresh element.
    void AppendAttr(std::string_view name, std::string_view value,
                    TAttrValue form = TAttrValue::ToEscape);

    // Where the element's deferred subtree starts in the document's source
    // stream; below 2^40.
    std::int64_t SourcePos() const {
        return (std::int64_t{SourcePosHigh} << 32) + std::int64_t{SourcePosLow};
    }
    void SetSourcePos(std::int64_t position);

    // Elements made with new are freed with delete wherever they live.
    static void* operator new(std::size_t size);
    static void operator delete(void* place);

  private:
    friend class TtbxXMLDocument;
    friend class TtbxXMLReader;
    explicit TtbxXMLItem(TtbxXMLStorage* storage);
    static void* operator new(std::size_t size, TtbxXMLStorage& storage);
    static void operator delete(void* place, TtbxXMLStorage& storage);
    // A new element without a parent, from the memory this element's children use.
    TtbxXMLItem* NewChildItem() const;
    void AppendChild(TtbxXMLItem* item);
    // Appends items that have no parent yet, growing the list once.
    void AdoptChildren(TtbxXMLItem* const* first, TtbxXMLItem* const* last);
    void RemoveChild(TtbxXMLItem* item);

    std::uint8_t SourcePosHigh = 0; // bits 32 to 39
    // Created with the first child: a leaf element carries no list.
    std::unique_ptr<std::vector<TtbxXMLItem*>> Children;

  public:
    bool Loaded = true; // the children are in memory

  private:
    std::uint32_t SourcePosLow = 0; // bits 0 to 31

  public:
    std::pmr::string Name; // the tag name, without '<', '>' or '/'

  private:
    TtbxXMLItem* ParentItem = nullptr;

  public:
    std::pmr::string AttrText; // e.g. name="copy" from="Res\%LANG%\"
    bool Deferred = false;     // read with the deferred-load marker; written back with it
    std::pmr::string Value;    // text written between the tags of an element without children

  private:
    TtbxXMLStorage* Storage = nullptr; // where the children come from; none: the heap
};
