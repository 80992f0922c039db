// The configuration file as a whole: where it lives, reading it section by
// section into the store and the tables, and the settings' text that a save
// writes back.

#include "config/config.h"

#include "platform/platform.h"

#include <unordered_map>

namespace {

constexpr std::string_view HISCORE_SECTION = "hiscore";
constexpr std::string_view BINDINGS_SECTION = "stdin";
constexpr std::string_view COLOURS_SECTION = "tcolors";

// The store's named sections by name, so that a file of many sections is
// read in time linear in its size. The names view the sections' own.
using SectionIndex = std::unordered_map<std::string_view, ConfigSection*>;

// Where the lines being read go.
struct ReadState {
    ConfigSection* section;  // the store section of key lines
    bool in_bindings;        // inside "[stdin]"
    bool in_colours;         // inside "[tcolors]", which is not in the store
    SectionIndex sections;
    // The section the file brought in last: the next new one goes behind
    // it, so that the store, and the next save, keeps the file's order.
    ConfigSection* last_added;
};

SectionIndex index_sections()
{
    SectionIndex index;
    for (ConfigSection* section = config_store.root.next.get(); section; section = section->next.get())
        index.emplace(section->name, section);
    return index;
}

// A name already in the store selects that section, as get_section would.
ConfigSection* section_named(ReadState& state, std::string_view name)
{
    auto found = state.sections.find(name);
    if (found != state.sections.end())
        return found->second;
    state.last_added = add_section(name, state.last_added);
    state.sections.emplace(state.last_added->name, state.last_added);
    return state.last_added;
}

void enter_section(ReadState& state, std::string_view name)
{
    state.in_bindings = name == BINDINGS_SECTION;
    state.in_colours = name == COLOURS_SECTION;
    if (!state.in_colours)
        state.section = section_named(state, name);
}

void take_key_line(const ReadState& state, const ParsedLine& line)
{
    if (state.in_colours) {
        read_colour_line(line);
        return;
    }
    if (state.in_bindings && read_binding_line(line))
        return;
    add_option(line.name, option_arg(line.value), line.value.kind, state.section);
}

// A key the file gives twice keeps its last line, for setup, the terminal
// settings and the next save alike.
void keep_last_lines()
{
    for (ConfigSection* section = &config_store.root; section; section = section->next.get())
        keep_newest_options(*section);
}

void read_lines_into(ReadState& state, LineSource& source)
{
    ConfigPiece piece;
    while (read_config_piece(source, piece)) {
        ParsedLine line = parse_line(piece.text());
        if (line.kind == LineKind::HEADER && line.name == HISCORE_SECTION)
            return;  // the rest of the file is the highscores'
        if (line.kind == LineKind::HEADER)
            enter_section(state, line.name);
        else if (line.kind == LineKind::KEY)
            take_key_line(state, line);
    }
}

// An existing blokfall.cfg in the folder of the program's own file, which
// keeps portable and older installs where they were.
std::optional<std::string> file_beside_program()
{
    std::optional<std::string> program = platform_executable_path();
    if (!program)
        return std::nullopt;
    std::string path = program->substr(0, program->rfind('/') + 1) + std::string(CONFIG_FILE_NAME);
    if (!platform_file_exists(path))
        return std::nullopt;
    return path;
}

bool is_absolute(const char* path)
{
    return path && path[0] == '/';
}

// blokfall/ in the user's configuration folder; nothing without an
// absolute home to find it in.
std::optional<std::string> user_config_directory()
{
    const char* config_home = platform_env("XDG_CONFIG_HOME");
    if (is_absolute(config_home))
        return std::string(config_home) + "/blokfall";
    const char* home = platform_env("HOME");
    if (is_absolute(home))
        return std::string(home) + "/.config/blokfall";
    return std::nullopt;
}

bool store_is_empty()
{
    return !config_store.root.first_option && !config_store.root.next;
}

}  // namespace

void set_config_path()
{
    config_file = {};
    const char* named = platform_env(CONFIG_PATH_ENV);
    if (named && *named) {
        config_file.path = named;
        return;
    }
    if (std::optional<std::string> beside = file_beside_program()) {
        config_file.path = *beside;
        return;
    }
    if (std::optional<std::string> directory = user_config_directory()) {
        config_file.directory = *directory;
        config_file.path = *directory + '/' + std::string(CONFIG_FILE_NAME);
    }
}

const char* config_path()
{
    return config_file.path.c_str();
}

void make_config_directory()
{
    if (!config_file.directory.empty())
        platform_make_directories(config_file.directory);
}

void read_config_lines(LineSource& source)
{
    ReadState state{&config_store.root, false, false, index_sections(), &config_store.root};
    read_lines_into(state, source);
    keep_last_lines();
}

void read_config()
{
    if (!store_is_empty())
        return;
    std::optional<std::string> text = read_text_file(config_file.path);
    if (!text)
        return;
    LineSource source = text_source(*text);
    read_config_lines(source);
}

std::string config_file_text()
{
    get_section(BINDINGS_SECTION);  // so that the bindings are always written
    std::string text;
    write_options(config_store.root, text);
    for (const ConfigSection* section = config_store.root.next.get(); section; section = section->next.get()) {
        text += '[';
        text += section->name;
        text += "]\n";
        if (section->name == BINDINGS_SECTION)
            write_bindings(text);
        write_options(*section, text);
    }
    write_tcolors(text);
    return text;
}
