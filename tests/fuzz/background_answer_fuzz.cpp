// Fuzzes what blokfall reads about the terminal's background with any bytes:
// the terminal's answer, fed through the escape decoder as the start-up
// question reads it and given to the answer's reader whole, and COLORFGBG.
// Reading must stay inside the bytes and never take an answer that does not
// have the answer's shape.

#include <cstdlib>
#include <string>
#include <string_view>

#include "keyboard/escape_decoder.h"
#include "terminal/terminal.h"

namespace {

bool is_answer_shape(std::string_view text)
{
    return text.starts_with("\033]11;rgb:") && (text.ends_with('\a') || text.ends_with("\033\\"));
}

// Each finished colour answer is read as the question reads it.
void decode_answers(std::string_view bytes)
{
    EscapeDecoder decoder;
    std::string current;
    for (char c : bytes) {
        current += c;
        DecodedKey key = decode_byte(decoder, static_cast<uint8_t>(c));
        if (key.event == EVENT_PENDING)
            continue;
        if (key.event == EVENT_COLOUR_ANSWER && background_of_colour_answer(current) != Background::UNKNOWN
            && !is_answer_shape(current))
            std::abort();
        current.clear();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    decode_answers(bytes);
    if (background_of_colour_answer(bytes) != Background::UNKNOWN && !is_answer_shape(bytes))
        std::abort();
    Background colorfgbg = background_of_colorfgbg(bytes);
    if (colorfgbg != Background::UNKNOWN && bytes.find(';') == std::string_view::npos)
        std::abort();
    return 0;
}
