#pragma once

// The two bytes of a lock file that its locks cover, far beyond its text (the
// holder's process number), which Windows would otherwise keep others from
// reading. The lock proper covers HeldOffset. HolderGuardOffset is held only
// while a holder writes its process number or another reads it, so that
// nobody reads a number half written or left by an earlier holder.
inline constexpr long long HolderGuardOffset = 1LL << 30;
inline constexpr long long HeldOffset = HolderGuardOffset + 1;
