#include "xml/xml_storage.h"

#include <memory>
#include <new>

namespace {

constexpr std::size_t BlockSize = 64 * 1024;
// Larger requests (a long attribute text) go to the heap on their own, so
// that growing one does not leave block-sized holes.
constexpr std::size_t LargestFromBlocks = BlockSize / 4;

void FreeBlocks(const std::vector<char*>& blocks) {
    for (char* block : blocks)
        ::operator delete(block);
}

// Blocks of storages that have ended, kept for the next ones: each file a
// program converts or reads uses the memory the one before it had. A storage
// that ends after the thread's own objects (a static document) frees its blocks.
thread_local bool SpareBlocksGone = false;

struct TSpareBlocks {
    std::vector<char*> Blocks;
    ~TSpareBlocks() {
        FreeBlocks(Blocks);
        SpareBlocksGone = true;
    }
};

thread_local TSpareBlocks SpareBlocks;

char* NewBlock() {
    if (SpareBlocksGone || SpareBlocks.Blocks.empty())
        return static_cast<char*>(::operator new(BlockSize));
    char* const block = SpareBlocks.Blocks.back();
    SpareBlocks.Blocks.pop_back();
    return block;
}

} // namespace

TtbxXMLStorage* TtbxXMLStorage::Create() {
    return new TtbxXMLStorage;
}

TtbxXMLStorage::~TtbxXMLStorage() {
    if (SpareBlocksGone) {
        FreeBlocks(Blocks_);
        return;
    }
    try {
        SpareBlocks.Blocks.insert(SpareBlocks.Blocks.end(), Blocks_.begin(), Blocks_.end());
    } catch (const std::bad_alloc&) {
        FreeBlocks(Blocks_);
    }
}

void TtbxXMLStorage::ReleaseByDocument() {
    HeldByDocument_ = false;
    if (LiveItems_ == 0)
        delete this;
}

void* TtbxXMLStorage::AllocateItem(std::size_t size) {
    void* place = FreeItems_;
    if (place != nullptr)
        FreeItems_ = *static_cast<void**>(place);
    else
        place = TakeFromBlocks(size, alignof(std::max_align_t));
    ++LiveItems_;
    return place;
}

void TtbxXMLStorage::FreeItem(void* place) {
    *static_cast<void**>(place) = FreeItems_;
    FreeItems_ = place;
    if (--LiveItems_ > 0)
        return;
    if (!HeldByDocument_)
        delete this;
    else
        StartOver();
}

// No element is left, and with the elements their texts are gone.
void TtbxXMLStorage::StartOver() {
    FreeItems_ = nullptr;
    CurrentBlock_ = 0;
    Next_ = Blocks_.empty() ? nullptr : Blocks_[0];
    End_ = Blocks_.empty() ? nullptr : Blocks_[0] + BlockSize;
}

void* TtbxXMLStorage::TakeFromBlocks(std::size_t bytes, std::size_t alignment) {
    while (true) {
        void* place = Next_;
        std::size_t room = static_cast<std::size_t>(End_ - Next_);
        if (place != nullptr && std::align(alignment, bytes, place, room) != nullptr) {
            Next_ = static_cast<char*>(place) + bytes;
            return place;
        }
        if (Next_ == nullptr || CurrentBlock_ + 1 == Blocks_.size()) {
            Blocks_.push_back(NewBlock());
            CurrentBlock_ = Blocks_.size() - 1;
        } else {
            ++CurrentBlock_;
        }
        Next_ = Blocks_[CurrentBlock_];
        End_ = Next_ + BlockSize;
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
    if (static_cast<char*>(place) + bytes == Next_)
        Next_ = static_cast<char*>(place);
}
