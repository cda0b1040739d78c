#pragma once

#include <span>

// What the Windows conversion gives where a conversion library has no mapping:
// the characters it assigns to bytes the code page leaves undefined, its
// double-byte layout and its private-use areas. Used where there is no
// MultiByteToWideChar.

// Bytes First..Last stand for consecutive units from FirstUnit on.
struct TByteRun {
    unsigned char First;
    unsigned char Last;
    char16_t FirstUnit;
};

// Pairs with a lead byte in LeadFirst..LeadLast and a trail byte in
// TrailFirst..TrailLast stand for the unit
// FirstUnit + (lead - LeadFirst) * UnitsPerLead + (trail - TrailFirst).
struct TPairRun {
    unsigned char LeadFirst;
    unsigned char LeadLast;
    unsigned char TrailFirst;
    unsigned char TrailLast;
    char16_t FirstUnit;
    unsigned UnitsPerLead;
};

struct TWindowsCodePage {
    int CodePage;
    // Undefined single bytes with a character of their own; every other
    // undefined byte stands for the unit of the same number.
    std::span<const TByteRun> UndefinedBytes;
    // Empty for a single-byte code page. A lead byte takes the next byte as
    // its trail byte, whatever it is, except a zero byte.
    std::span<const TByteRun> LeadBytes;
    // For a lone lead byte and for a pair that stands for no character.
    char16_t DefaultChar;
    std::span<const TPairRun> PrivateUse;
};

// The facts of a code page, or nullptr when it is not one of 874, 932, 936,
// 949, 950 and 1250 to 1258.
const TWindowsCodePage* FindWindowsCodePage(int codePage);
