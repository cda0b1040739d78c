#pragma once

// Eight bytes looked at at once, as one 64-bit word: the high bit of each
// byte marks whether it is sought. A byte just above one that is marked may
// be marked too (the borrow runs on), so a group's marks tell only whether
// any byte of it is sought; where, a look at each byte tells.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

constexpr std::uint64_t EachByte = 0x0101010101010101;
constexpr std::uint64_t EachHighBit = 0x8080808080808080;

// The eight bytes of the text at `at`, which has eight there.
inline std::uint64_t ByteGroupAt(std::string_view text, std::size_t at) {
    std::uint64_t group = 0;
    std::memcpy(&group, text.data() + at, sizeof group);
    return group;
}

// Marks the bytes below the limit (at most 128).
constexpr std::uint64_t MarkBelow(std::uint64_t group, unsigned char limit) {
    return (group - EachByte * limit) & ~group & EachHighBit;
}

// Marks the bytes equal to the value.
constexpr std::uint64_t MarkEqual(std::uint64_t group, unsigned char value) {
    return MarkBelow(group ^ (EachByte * value), 1);
}

// Where a look at each byte for a sought one has to start, from `from` on:
// groups of eight that `anySought(group)` finds none in are passed over, and
// when the last eight bytes of the text hold none either, the text's size
// (the rest lies among them).
template <typename AnySought>
std::size_t SkipGroupsWithout(std::string_view text, std::size_t from, AnySought&& anySought) {
    constexpr std::size_t groupSize = sizeof(std::uint64_t);
    while (from + groupSize <= text.size() && !anySought(ByteGroupAt(text, from)))
        from += groupSize;
    if (from < text.size() && text.size() >= groupSize && from + groupSize > text.size() &&
        !anySought(ByteGroupAt(text, text.size() - groupSize)))
        return text.size();
    return from;
}

// Sixteen bytes looked at at once as a vector (the compiler's vector type:
// one register where the processor has such, words where it has not). Vectors
// are passed by reference only, so no build's calling convention hangs on
// whether the processor has them. A comparison of vectors gives each byte all
// ones where it holds.
using TByteVector = unsigned char __attribute__((vector_size(16)));
constexpr std::size_t ByteVectorSize = sizeof(TByteVector);

// The sixteen bytes at `at`.
inline void LoadByteVector(const char* at, TByteVector& bytes) {
    std::memcpy(&bytes, at, sizeof bytes);
}

#if defined(__SSE2__)
// One bit per byte of a comparison's outcome, the first byte's lowest: one
// instruction where the processor has SSE2 (always in 64-bit builds).
template <typename Marks> unsigned MarkBits(const Marks& marks) {
    static_assert(sizeof marks == ByteVectorSize);
    using TSignedBytes = char __attribute__((vector_size(16)));
    TSignedBytes bytes;
    std::memcpy(&bytes, &marks, sizeof bytes);
    return static_cast<unsigned>(__builtin_ia32_pmovmskb128(bytes));
}

// Whether any byte of a comparison's outcome is set.
template <typename Marks> bool AnyMarked(const Marks& marks) {
    return MarkBits(marks) != 0;
}

// Where the first byte of a comparison's outcome that is set stands; one is.
template <typename Marks> std::size_t FirstMarked(const Marks& marks) {
    return static_cast<std::size_t>(std::countr_zero(MarkBits(marks)));
}
#else
// Whether any byte of a comparison's outcome is set.
template <typename Marks> bool AnyMarked(const Marks& marks) {
    static_assert(sizeof marks == 2 * sizeof(std::uint64_t));
    std::uint64_t halves[2];
    std::memcpy(halves, &marks, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// Where the first byte of a comparison's outcome that is set stands; one is.
template <typename Marks> std::size_t FirstMarked(const Marks& marks) {
    static_assert(sizeof marks == 2 * sizeof(std::uint64_t));
    static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
    std::uint64_t halves[2];
    std::memcpy(halves, &marks, sizeof halves);
    return halves[0] != 0 ? std::countr_zero(halves[0]) / 8
                          : sizeof halves[0] + std::countr_zero(halves[1]) / 8;
}
#endif

// SkipGroupsWithout for vectors: `anySought(const TByteVector&)` tells
// whether the sixteen bytes hold a sought one. Texts shorter than a vector
// are left to groups of eight or a look at each byte.
template <typename AnySought>
std::size_t SkipVectorsWithout(std::string_view text, std::size_t from, AnySought&& anySought) {
    TByteVector bytes;
    const auto anyAt = [&](std::size_t at) {
        LoadByteVector(text.data() + at, bytes);
        return anySought(bytes);
    };
    while (from + ByteVectorSize <= text.size() && !anyAt(from))
        from += ByteVectorSize;
    if (from < text.size() && text.size() >= ByteVectorSize &&
        from + ByteVectorSize > text.size() && !anyAt(text.size() - ByteVectorSize))
        return text.size();
    return from;
}

// Whether the text starts with `expected` and `expected` holds neither of the
// two bytes: one pass over both, sixteen bytes at a time.
inline bool StartsWithLacking(std::string_view text, std::string_view expected, char first,
                              char second) {
    const std::size_t size = expected.size();
    if (text.size() < size)
        return false;
    const auto a = static_cast<unsigned char>(first);
    const auto b = static_cast<unsigned char>(second);
    TByteVector got;
    TByteVector wanted;
    const auto faultAt = [&](std::size_t at) {
        LoadByteVector(text.data() + at, got);
        LoadByteVector(expected.data() + at, wanted);
        return AnyMarked((got != wanted) | (wanted == a) | (wanted == b));
    };
    std::size_t at = 0;
    for (; at + ByteVectorSize <= size; at += ByteVectorSize)
        if (faultAt(at))
            return false;
    if (at == size)
        return true;
    // The rest: the last sixteen bytes again, or one at a time in a short text.
    if (size >= ByteVectorSize)
        return !faultAt(size - ByteVectorSize);
    for (; at < size; ++at)
        if (text[at] != expected[at] || expected[at] == first || expected[at] == second)
            return false;
    return true;
}
