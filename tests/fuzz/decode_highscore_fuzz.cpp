// Fuzzes the decoder of highscore lines with any bytes. Whatever a line
// holds, decoding must stay inside it; whatever it accepts must encode to a
// text-safe line that fits the reader's buffer and decodes to the same entry.

#include <cstdlib>
#include <string_view>

#include "highscores/highscores.h"

namespace {

bool same_entry(const HighscoreEntry& a, const HighscoreEntry& b)
{
    return a.name == b.name && a.score == b.score && a.start_level == b.start_level &&
           a.end_level == b.end_level && a.lines == b.lines;
}

bool is_text_safe(std::string_view line)
{
    for (char c : line)
        for (uint8_t unsafe : UNSAFE_BYTES)
            if (static_cast<uint8_t>(c) == unsafe)
                return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::optional<HighscoreEntry> entry =
        decode_highscore_entry(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!entry)
        return 0;
    std::string line = encode_highscore_entry(*entry);
    if (line.size() > MAX_ENCODED_ENTRY || !is_text_safe(line))
        std::abort();
    std::optional<HighscoreEntry> again = decode_highscore_entry(line);
    if (!again || !same_entry(*again, *entry))
        std::abort();
    return 0;
}
