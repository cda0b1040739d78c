#pragma once

#include <cstddef>
#include <memory_resource>
#include <string>
#include <vector>

// The memory of a document's elements and of their texts, cut from large
// blocks: a document of many elements costs a few allocations, and freeing
// it costs none per element. When the last element taken from it is freed
// the blocks are used again from the start (a document loaded anew fills the
// same memory); blocks left over when the storage ends serve the next
// storage of the same thread. An element freed on its own lends its place to
// the next element.
//
// Elements may be moved into another document, so the storage lives until
// both its document and its last element are gone. Texts of its elements
// keep it as their allocator: a text moved out of an element must be copied
// before the element is freed.
//
// The thread keeps the buffer the bytes of a document's save are written into
// the same way, so that saving file after file reuses one buffer.
class TtbxXMLStorage final : public std::pmr::memory_resource {
  public:
    // The document's storage; it frees itself once the document has let go of
    // it and its last element is freed.
    static TtbxXMLStorage* Create();

    // The buffer a save left, emptied but with its room (or a new one); and
    // its return once the saved bytes are let go. Of two, the larger is kept.
    static std::string TakeSaveBuffer();
    static void KeepSaveBuffer(std::string buffer);
    TtbxXMLStorage(const TtbxXMLStorage&) = delete;
    TtbxXMLStorage& operator=(const TtbxXMLStorage&) = delete;

    // Called by the document when it ends.
    void ReleaseByDocument();

    // Room for one element of the given size, and its return.
    void* AllocateItem(std::size_t size);
    void FreeItem(void* place);

  private:
    TtbxXMLStorage() = default;
    ~TtbxXMLStorage() override;

    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* place, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }

    void* TakeFromBlocks(std::size_t bytes, std::size_t alignment);
    void StartOver();

    std::vector<char*> Blocks;
    std::size_t CurrentBlock = 0; // the block Next points into, when there is one
    char* Next = nullptr;
    char* End = nullptr;
    void* FreeItems = nullptr; // places of freed elements, each holding the next one's address
    std::size_t LiveItems = 0;
    bool HeldByDocument = true;
};
