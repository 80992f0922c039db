// Feeds arbitrary bytes to the replay parser. Whatever it accepts must write
// back to the very same bytes, which read as the same record again.

#include "replay/replay_format.h"
#include "replay/same_record.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    ParsedReplay parsed = parse_replay(input);
    if (!parsed.record)
        return 0;
    std::string text = replay_text(*parsed.record);
    if (text != input)
        std::abort();
    ParsedReplay again = parse_replay(text);
    if (!again.record || !same_record(*again.record, *parsed.record) ||
        replay_text(*again.record) != text)
        std::abort();
    return 0;
}
