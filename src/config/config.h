#pragma once
// Configuration: the in-memory store of every setting that outlives a run,
// and the locale's say in word forms and printable bytes.
//
// The store is the root section (empty name) followed by a singly linked
// list of named sections, newest first. Each section holds a singly linked
// list of options, newest first; every lookup walks from the front and takes
// the first match, so the most recently added option of a key wins. Names and
// keys compare exactly, case included; an empty section name means the root.
//
// An option's value is four bytes. An integer is a signed 16-bit number in
// bytes 0 and 1, low byte first. A text of up to 3 characters sits in bytes
// 0..2, NUL-padded; a text of 4 or more keeps its first four characters there
// (so byte 3 is non-zero) and the whole text in the option's long text.
// Reading bytes 0 and 1 as a number therefore works for any option: for a
// text it is non-zero exactly when the text is not empty.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The kind given to add_option and set_option. An option stores OPT_INT
// (integer) or OPT_TEXT4 (text); OPT_TEXT is stored as OPT_TEXT4.
enum OptionKind : uint8_t {
    OPT_INT = 0,    // the integer in bytes 0 and 1
    OPT_TEXT4 = 1,  // up to four characters by value; four give a long text too
    OPT_TEXT = 2,   // a text of any length; always gets a long text
};

using OptionValue = std::array<char, 4>;

struct ConfigOption {
    OptionValue value;                  // see above
    std::unique_ptr<ConfigOption> next; // next option of the same section
    OptionKind kind;                    // OPT_INT or OPT_TEXT4
    std::string key;
    std::string long_text;              // the whole text when byte 3 of value is set
};

struct ConfigSection {
    std::string name;                           // at most 7 characters; empty for the root
    std::unique_ptr<ConfigOption> first_option; // null when the section has none
    std::unique_ptr<ConfigSection> next;        // next named section
};

// The one store. root.next starts the named sections.
struct ConfigStore {
    ConfigSection root;
};

// What a caller hands to add_option and set_option: an integer, or a text
// whose first four characters (NUL-padded) become the value bytes. OPT_TEXT
// keeps the whole text, which must outlive the call.
struct OptionArg {
    OptionArg(int number);
    OptionArg(std::string_view text);
    OptionArg(const char* text) : OptionArg(std::string_view(text)) {}

    OptionValue value{};
    std::string_view text;
};

// Bits of locale_flags.
enum LocaleFlags : uint16_t {
    LOCALE_BRITISH = 0x01,  // words keep their British form
    LOCALE_LATIN1 = 0x04,   // the terminal shows Latin-1 characters
};

inline ConfigStore config_store;
inline uint16_t locale_flags = LOCALE_BRITISH;

// Store operations.
ConfigSection* find_section(std::string_view name, ConfigSection** previous = nullptr);
ConfigSection* get_section(std::string_view name);  // creates a missing section at the front
std::unique_ptr<ConfigOption> new_option(std::string_view key, OptionArg value, OptionKind kind);
void add_option(std::string_view key, OptionArg value, OptionKind kind, ConfigSection* section);  // null: root
ConfigOption* first_option(std::string_view name);
ConfigOption* find_option(std::string_view name, std::string_view key);
int16_t option_int(const ConfigOption& option);    // bytes 0 and 1, whatever the kind
int16_t get_int(std::string_view name, std::string_view key);  // 0 when missing
const char* option_text(const ConfigOption* option);  // null for an integer or no option
const char* get_text(std::string_view name, std::string_view key);
void drop_duplicates(std::string_view key, ConfigOption* option);  // frees later options of key
void set_option(std::string_view name, std::string_view key, OptionArg value, OptionKind kind);
void remove_option(std::string_view name, std::string_view key);
void free_section(std::string_view name);
void clear_store();

// Locale operations.
int read_locale();                            // 1 when it set LOCALE_LATIN1
int is_latin1_codeset(std::string_view lang); // 1 or 0
void adapt_word(std::string& word);           // American form unless LOCALE_BRITISH

// Empties the store and puts the locale back to its start value.
inline void reset_config()
{
    clear_store();
    locale_flags = LOCALE_BRITISH;
}
