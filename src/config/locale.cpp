#include <cctype>

#include "config/config.h"
#include "platform/platform.h"
#include "terminal/terminal.h"

namespace {

// Drops `prefix` from the front of `text` when it is there.
bool skip(std::string_view& text, std::string_view prefix)
{
    if (!text.starts_with(prefix))
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

void adapt_a_word(std::string& word)
{
    if (word == "acw") {
        word[0] = 'c';
        return;
    }
    if (word.compare(1, 9, "nticlockw") == 0) {
        word.replace(0, 4, "counter");
        return;
    }
    if (word.compare(1, std::string::npos, "lternative") == 0)
        word.replace(8, std::string::npos, "e");
}

void adapt_c_word(std::string& word)
{
    if (word.compare(1, 5, "olour") != 0)
        return;
    // The two characters after the "u" close the gap and end the word.
    word = word.substr(0, 4) + word.substr(5, 2);
}

// The locale name the C library takes for a category: LC_ALL, then the
// category's own variable, then LANG; an empty LC_ variable does not count.
const char* locale_name(const char* category_variable)
{
    for (const char* name : {"LC_ALL", category_variable})
        if (const char* value = platform_env(name); value && *value)
            return value;
    return platform_env("LANG");
}

}  // namespace

int read_locale()
{
    const char* ctype = locale_name("LC_CTYPE");
    const char* messages = locale_name("LC_MESSAGES");
    if (!ctype && !messages)
        return 0;
    std::string_view language(messages ? messages : "");
    bool american = language.starts_with("en_US") || language.starts_with("en_us");
    int latin1 = ctype ? is_latin1_codeset(ctype) : 0;
    locale_flags = static_cast<uint16_t>((american ? 0 : LOCALE_BRITISH) | (latin1 ? LOCALE_LATIN1 : 0));
    set_term_latin1(latin1 != 0);
    locale_codeset = ctype ? codeset_of(ctype) : LocaleCodeset::UNNAMED;
    return latin1;
}

int is_latin1_codeset(std::string_view lang)
{
    size_t dot = lang.find('.');
    if (dot == std::string_view::npos)
        return 1;
    std::string_view rest = lang.substr(dot + 1);
    if (!skip(rest, "ISO") && !skip(rest, "iso"))
        return 0;
    skip(rest, "-");
    if (!skip(rest, "8859"))
        return 0;
    skip(rest, "-");
    // Latin-1 is 8859-1 or 8859-15; 8859-10, -13 and -14 are other alphabets.
    if (!skip(rest, "1"))
        return 0;
    return rest.empty() || rest.front() == '5';
}

LocaleCodeset codeset_of(std::string_view lang)
{
    size_t dot = lang.find('.');
    if (dot == std::string_view::npos)
        return LocaleCodeset::UNNAMED;
    if (is_latin1_codeset(lang))
        return LocaleCodeset::LATIN1;
    // UTF-8, utf8 and the like, a modifier such as "@euro" after it.
    std::string name;
    for (char c : lang.substr(dot + 1, lang.find('@', dot) - dot - 1))
        if (c != '-')
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "utf8" ? LocaleCodeset::UTF8 : LocaleCodeset::OTHER;
}

void adapt_word(std::string& word)
{
    if ((locale_flags & LOCALE_BRITISH) || word.empty())
        return;
    switch (std::tolower(static_cast<unsigned char>(word[0]))) {
    case 'a': adapt_a_word(word); break;
    case 'c': adapt_c_word(word); break;
    default: break;
    }
}
