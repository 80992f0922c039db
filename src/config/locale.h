#pragma once
// What the player's language setting changes: word forms and whether
// Latin-1 bytes count as printable.

#include <cstdint>

enum LocaleFlags : uint8_t { LOCALE_BRITISH = 0x01, LOCALE_LATIN1 = 0x02 };

inline uint8_t locale_flags = 0;
