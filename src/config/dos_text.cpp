// Text files read as DOS read them, for the configuration file and the
// highscore files alike.

#include "config/config.h"

#include "platform/platform.h"

namespace {

// The next byte as a DOS text read gives it, or -1 at the end.
int next_text_byte(LineSource& source)
{
    while (!source.ended) {
        if (source.position >= source.text.size()) {
            source.ended = true;
            break;
        }
        auto byte = static_cast<uint8_t>(source.text[source.position++]);
        if (byte == DOS_END_OF_FILE)
            source.ended = true;
        else if (byte != '\r')
            return byte;
    }
    return -1;
}

}  // namespace

std::optional<std::string> read_text_file(const std::string& path, size_t limit)
{
    return platform_read_file(path, limit);
}

LineSource text_source(std::string_view text)
{
    return {text, 0, false};
}

void rewind_source(LineSource& source)
{
    source.position = 0;
    source.ended = false;
}

size_t read_text_piece(LineSource& source, std::span<char> buffer)
{
    size_t length = 0;
    while (length + 1 < buffer.size()) {
        int byte = next_text_byte(source);
        if (byte < 0)
            break;
        buffer[length++] = static_cast<char>(byte);
        if (byte == '\n')
            break;
    }
    if (!buffer.empty())
        buffer[length] = '\0';
    return length;
}
