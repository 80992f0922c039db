// Whether the terminal's background is light, from what the terminal says:
// its answer to the background colour question, or COLORFGBG.

#include "platform/platform.h"
#include "terminal/terminal.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace {

constexpr std::string_view COLOUR_ANSWER_START = "\033]11;rgb:";
constexpr std::string_view STRING_TERMINATOR = "\033\\";
constexpr char BELL = '\a';
constexpr size_t MOST_HEX_DIGITS = 4;   // per channel: rgb:RRRR/GGGG/BBBB, or fewer digits
constexpr int CHANNELS = 3;

// Above this relative luminance black text contrasts more than white.
constexpr double LIGHT_LUMINANCE = 0.179;

// WCAG's linear value of a channel given as 0..1.
double linear(double channel)
{
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// One channel of 1 to 4 hex digits, scaled to 0..1; false when malformed.
bool read_channel(std::string_view digits, double& channel)
{
    if (digits.empty() || digits.size() > MOST_HEX_DIGITS)
        return false;
    unsigned value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (error != std::errc{} || end != digits.data() + digits.size())
        return false;
    channel = value / (std::pow(16.0, static_cast<double>(digits.size())) - 1);
    return true;
}

// "RRRR/GGGG/BBBB" as its relative luminance; negative when malformed.
double luminance_of_rgb(std::string_view rgb)
{
    static constexpr double WEIGHTS[CHANNELS] = {0.2126, 0.7152, 0.0722};
    double luminance = 0;
    for (int i = 0; i < CHANNELS; ++i) {
        size_t slash = i + 1 < CHANNELS ? rgb.find('/') : rgb.size();
        double channel = 0;
        if (slash == std::string_view::npos || !read_channel(rgb.substr(0, slash), channel))
            return -1;
        luminance += WEIGHTS[i] * linear(channel);
        rgb.remove_prefix(slash == rgb.size() ? slash : slash + 1);
    }
    return luminance;
}

// The text between the answer's start and its terminator (BEL or ST).
std::string_view answer_body(std::string_view answer)
{
    if (!answer.starts_with(COLOUR_ANSWER_START))
        return {};
    answer.remove_prefix(COLOUR_ANSWER_START.size());
    if (answer.ends_with(BELL))
        return answer.substr(0, answer.size() - 1);
    if (answer.ends_with(STRING_TERMINATOR))
        return answer.substr(0, answer.size() - STRING_TERMINATOR.size());
    return {};
}

}  // namespace

Background background_of_colour_answer(std::string_view answer)
{
    double luminance = luminance_of_rgb(answer_body(answer));
    if (luminance < 0)
        return Background::UNKNOWN;
    return luminance > LIGHT_LUMINANCE ? Background::LIGHT : Background::DARK;
}

Background background_of_colorfgbg(std::string_view value)
{
    std::string_view last = value.substr(value.rfind(';') + 1);
    if (last.size() == value.size())
        return Background::UNKNOWN;   // no ';': no background given
    int colour = -1;
    auto [end, error] = std::from_chars(last.data(), last.data() + last.size(), colour);
    if (error != std::errc{} || end != last.data() + last.size() || colour < 0 || colour > 15)
        return Background::UNKNOWN;
    // The dark colours of the 16: black, the six colours and dark grey.
    bool dark = colour < COLOUR_WHITE || colour == COLOUR_WHITE + 1;
    return dark ? Background::DARK : Background::LIGHT;
}

Background background_of_environment()
{
    const char* value = platform_env("COLORFGBG");
    return value ? background_of_colorfgbg(value) : Background::UNKNOWN;
}

bool may_ask_background()
{
    const char* term = platform_env("TERM");
    return !(term && std::string_view(term).starts_with("linux"));
}
