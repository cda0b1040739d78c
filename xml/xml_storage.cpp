#include "xml/xml_storage.h"

#include <memory>
#include <new>
#include <string>
#include <utility>

namespace {

constexpr std::size_t BlockSize = 64 * 1024;
// Larger requests (a long attribute text) go to the heap on their own, so
// that growing one does not leave block-sized holes.
constexpr std::size_t LargestFromBlocks = BlockSize / 4;

void FreeBlocks(const std::vector<char*>& blocks) {
    for (char* block : blocks)
        ::operator delete(block);
}

// Blocks of storages that have ended, and the buffer of the latest save, kept
// for the next ones: each file a program converts or reads uses the memory
// the one before it had, instead of returning it to the system and faulting
// it in again. What ends after the thread's own objects (a static document)
// frees its memory.
thread_local bool SpareMemoryGone = false;

struct TSpareMemory {
    std::vector<char*> Blocks;
    std::string SaveBuffer;
    ~TSpareMemory() {
        FreeBlocks(Blocks);
        SpareMemoryGone = true;
    }
};

thread_local TSpareMemory SpareMemory;

char* NewBlock() {
    if (SpareMemoryGone || SpareMemory.Blocks.empty())
        return static_cast<char*>(::operator new(BlockSize));
    char* const block = SpareMemory.Blocks.back();
    SpareMemory.Blocks.pop_back();
    return block;
}

} // namespace

TtbxXMLStorage* TtbxXMLStorage::Create() {
    return new TtbxXMLStorage;
}

TtbxXMLStorage::~TtbxXMLStorage() {
    if (SpareMemoryGone) {
        FreeBlocks(Blocks);
        return;
    }
    try {
        SpareMemory.Blocks.insert(SpareMemory.Blocks.end(), Blocks.begin(), Blocks.end());
    } catch (const std::bad_alloc&) {
        FreeBlocks(Blocks);
    }
}

std::string TtbxXMLStorage::TakeSaveBuffer() {
    if (SpareMemoryGone)
        return {};
    std::string buffer = std::move(SpareMemory.SaveBuffer);
    buffer.clear();
    return buffer;
}

void TtbxXMLStorage::KeepSaveBuffer(std::string buffer) {
    if (!SpareMemoryGone && buffer.capacity() > SpareMemory.SaveBuffer.capacity())
        SpareMemory.SaveBuffer = std::move(buffer);
}

void TtbxXMLStorage::ReleaseByDocument() {
    HeldByDocument = false;
    if (LiveItems == 0)
        delete this;
}

void* TtbxXMLStorage::AllocateItem(std::size_t size) {
    void* place = FreeItems;
    if (place != nullptr)
        FreeItems = *static_cast<void**>(place);
    else
        place = TakeFromBlocks(size, alignof(std::max_align_t));
    ++LiveItems;
    return place;
}

void TtbxXMLStorage::FreeItem(void* place) {
    *static_cast<void**>(place) = FreeItems;
    FreeItems = place;
    if (--LiveItems > 0)
        return;
    if (!HeldByDocument)
        delete this;
    else
        StartOver();
}

// No element is left, and with the elements their texts are gone.
void TtbxXMLStorage::StartOver() {
    FreeItems = nullptr;
    CurrentBlock = 0;
    Next = Blocks.empty() ? nullptr : Blocks[0];
    End = Blocks.empty() ? nullptr : Blocks[0] + BlockSize;
}

void* TtbxXMLStorage::TakeFromBlocks(std::size_t bytes, std::size_t alignment) {
    while (true) {
        void* place = Next;
        std::size_t room = static_cast<std::size_t>(End - Next);
        if (place != nullptr && std::align(alignment, bytes, place, room) != nullptr) {
            Next = static_cast<char*>(place) + bytes;
            return place;
        }
        if (Next == nullptr || CurrentBlock + 1 == Blocks.size()) {
            Blocks.push_back(NewBlock());
            CurrentBlock = Blocks.size() - 1;
        } else {
            ++CurrentBlock;
        }
        Next = Blocks[CurrentBlock];
        End = Next + BlockSize;
    }
}

void* TtbxXMLStorage::do_allocate(std::size_t bytes, std::size_t alignment) {
    if (bytes > LargestFromBlocks || alignment > alignof(std::max_align_t))
        return ::operator new (bytes, std::align_val_t{alignment});
    return TakeFromBlocks(bytes, alignment);
}

void TtbxXMLStorage::do_deallocate(void* place, std::size_t bytes, std::size_t alignment) {
    if (bytes > LargestFromBlocks || alignment > alignof(std::max_align_t)) {
        ::operator delete (place, std::align_val_t{alignment});
        return;
    }
    // The latest piece taken (a text that grows) is given back for the next.
    if (static_cast<char*>(place) + bytes == Next)
        Next = static_cast<char*>(place);
}
