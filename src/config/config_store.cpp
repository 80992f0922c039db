/*
 * Keeps the configuration as a list of sections that starts at `config_store.root`, the unnamed
 * section. Each section owns a list of options, linked through `unique_ptr` `next` fields. New
 * options go on the front of their section, so a lookup meets the newest copy of a key first, and
 * `set_option` then removes the older copies behind it. A value lives in a four-byte field:
 * integers use bytes 0 and 1, low byte first, and a text longer than three characters also keeps
 * its full form in `long_text`.
 */
#include "config/config.h"

#include <unordered_set>

namespace {

// The first four characters of a text, NUL-padded.
OptionValue first_four(std::string_view text)
{
    OptionValue value{};
    // `copy` stops at the shorter of the text and the field, and the rest stays NUL from the
    // value-initialisation: "ab" gives 'a','b',0,0.
    text.copy(value.data(), value.size());
    return value;
}

// Frees the option a link points at and closes the gap behind it.
void unlink_option(std::unique_ptr<ConfigOption>& link)
{
    // The move empties the old option's own `next` before the old option is destroyed, so only
    // that one node is freed.
    link = std::move(link->next);
}

// One at a time from the front, so a long list never recurses deeply.
void free_options(std::unique_ptr<ConfigOption>& first)
{
    while (first)
        unlink_option(first);
}

}  // namespace

OptionArg::OptionArg(int number)
{
    // Only 16 bits are kept, low byte first: 300 gives 0x2C then 0x01.
    value[0] = static_cast<char>(number & 0xFF);
    value[1] = static_cast<char>((number >> 8) & 0xFF);
}

OptionArg::OptionArg(std::string_view whole_text) : value(first_four(whole_text)), text(whole_text) {}

ConfigSection* find_section(std::string_view name, ConfigSection** previous)
{
    // An empty name means the root section, and in that case `*previous` is left untouched.
    if (name.empty())
        return &config_store.root;
    ConfigSection* before = &config_store.root;
    for (ConfigSection* section = before->next.get(); section; section = section->next.get()) {
        if (section->name == name) {
            if (previous)
                *previous = before;
            return section;
        }
        before = section;
    }
    return nullptr;
}

ConfigSection* get_section(std::string_view name)
{
    if (ConfigSection* section = find_section(name))
        return section;
    // A missing section is created straight after the root, at the front of the named sections.
    return add_section(name);
}

ConfigSection* add_section(std::string_view name, ConfigSection* after)
{
    if (!after)
        after = &config_store.root;
    auto section = std::make_unique<ConfigSection>();
    section->name = name;
    section->next = std::move(after->next);
    after->next = std::move(section);
    return after->next.get();
}

std::unique_ptr<ConfigOption> new_option(std::string_view key, OptionArg value, OptionKind kind)
{
    auto option = std::make_unique<ConfigOption>();
    option->key = key;
    // Plain text is stored under the `OPT_TEXT4` kind.
    option->kind = kind == OPT_INT ? OPT_INT : OPT_TEXT4;
    option->value = kind == OPT_TEXT ? first_four(value.text) : value.value;
    // Byte 3 is NUL when the text has at most three characters: "abc" fits, but "abcd" also fills
    // `long_text`.
    if (kind == OPT_INT || option->value[3] == 0)
        return option;
    if (kind == OPT_TEXT)
        option->long_text = value.text;
    else
        option->long_text.assign(option->value.data(), option->value.size());
    return option;
}

void add_option(std::string_view key, OptionArg value, OptionKind kind, ConfigSection* section)
{
    if (!section)
        section = &config_store.root;
    auto option = new_option(key, value, kind);
    option->next = std::move(section->first_option);
    section->first_option = std::move(option);
}

ConfigOption* first_option(std::string_view name)
{
    ConfigSection* section = find_section(name);
    return section ? section->first_option.get() : nullptr;
}

ConfigOption* find_option(std::string_view name, std::string_view key)
{
    for (ConfigOption* option = first_option(name); option; option = option->next.get()) {
        if (option->key == key)
            return option;
    }
    return nullptr;
}

int16_t option_int(const ConfigOption& option)
{
    auto low = static_cast<uint8_t>(option.value[0]);
    auto high = static_cast<uint8_t>(option.value[1]);
    // This is the reverse of `OptionArg(int)`: bytes 0x2C and 0x01 give 300, and 0xFF and 0xFF
    // give -1.
    return static_cast<int16_t>(low | high << 8);
}

int16_t get_int(std::string_view name, std::string_view key)
{
    const ConfigOption* option = find_option(name, key);
    return option ? option_int(*option) : 0;
}

const char* option_text(const ConfigOption* option)
{
    if (!option || option->kind == OPT_INT)
        return nullptr;
    // Byte 3 is NUL for a short text, so the value field is its own C string.
    if (option->value[3] == 0)
        return option->value.data();
    return option->long_text.c_str();
}

const char* get_text(std::string_view name, std::string_view key)
{
    return option_text(find_option(name, key));
}

void drop_duplicates(std::string_view key, ConfigOption* option)
{
    // The search starts after `option`, so that option stays and every later one with the same key
    // is freed.
    std::unique_ptr<ConfigOption>* link = &option->next;
    while (*link) {
        if ((*link)->key == key)
            unlink_option(*link);
        else
            link = &(*link)->next;
    }
}

void keep_newest_options(ConfigSection& section)
{
    // The first copy of each key is the newest one and is the copy kept.
    std::unordered_set<std::string_view> seen;
    std::unique_ptr<ConfigOption>* link = &section.first_option;
    while (*link) {
        if (seen.insert((*link)->key).second)
            link = &(*link)->next;
        else
            unlink_option(*link);
    }
}

void set_option(std::string_view name, std::string_view key, OptionArg value, OptionKind kind)
{
    ConfigSection* section = get_section(name);
    // The value is written in place only when it needs no `long_text`; a four-character text goes
    // through `add_option`.
    bool fits_in_place = kind == OPT_INT || (kind == OPT_TEXT4 && value.value[3] == 0);
    if (fits_in_place) {
        for (ConfigOption* option = section->first_option.get(); option; option = option->next.get()) {
            if (option->key != key)
                continue;
            option->value = value.value;
            option->kind = kind;
            option->long_text.clear();
            drop_duplicates(key, option);
            return;
        }
    }
    add_option(key, value, kind, section);
    // The new option now leads the section, so every older copy behind it is dropped.
    drop_duplicates(key, section->first_option.get());
}

void remove_option(std::string_view name, std::string_view key)
{
    ConfigSection* section = find_section(name);
    if (!section || !section->first_option)
        return;
    // Only the first copy goes when it leads the list: a key the file held
    // twice then shows its earlier value again.
    if (section->first_option->key == key)
        unlink_option(section->first_option);
    else
        drop_duplicates(key, section->first_option.get());
}

void free_section(std::string_view name)
{
    ConfigSection* previous = nullptr;
    ConfigSection* section = find_section(name, &previous);
    if (!section || section == &config_store.root)
        return;
    free_options(section->first_option);
    // `previous` was set by `find_section`, because the section is not the root; this move
    // destroys the section.
    previous->next = std::move(section->next);
}

void clear_store()
{
    // Each pass frees the first named section, so the loop ends when only the root remains.
    while (config_store.root.next)
        free_section(config_store.root.next->name);
    // The root itself is never freed, only its options.
    free_options(config_store.root.first_option);
}
