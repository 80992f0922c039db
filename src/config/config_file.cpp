// The configuration file as a whole: where it lives, reading it section by
// section into the store and the tables, and writing it back so that a
// failed save never leaves a damaged file behind.

#include "config/config.h"

#include "highscores/highscores.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view HISCORE_SECTION = "hiscore";
constexpr std::string_view BINDINGS_SECTION = "stdin";
constexpr std::string_view COLOURS_SECTION = "tcolors";
constexpr mode_t NEW_FILE_MODE = 0644;

// Where the lines being read go.
struct ReadState {
    ConfigSection* section;  // the store section of key lines
    bool in_bindings;        // inside "[stdin]"
    bool in_colours;         // inside "[tcolors]", which is not in the store
};

void enter_section(ReadState& state, std::string_view name)
{
    state.in_bindings = name == BINDINGS_SECTION;
    state.in_colours = name == COLOURS_SECTION;
    if (!state.in_colours)
        state.section = get_section(name);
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

bool store_is_empty()
{
    return !config_store.root.first_option && !config_store.root.next;
}

long system_write(int fd, const char* bytes, size_t count)
{
    return ::write(fd, bytes, count);
}

bool write_all(int fd, std::string_view text)
{
    FileWriter write_bytes = config_file.write_bytes ? config_file.write_bytes : system_write;
    while (!text.empty()) {
        long written = write_bytes(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        text.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// The old file's permissions, or those a new file gets under the umask.
mode_t file_mode(const std::string& path)
{
    struct stat status{};
    if (stat(path.c_str(), &status) == 0)
        return status.st_mode & 07777;
    mode_t mask = umask(0);
    umask(mask);
    return NEW_FILE_MODE & ~mask;
}

bool fill_temp_file(int fd, const std::string& path, std::string_view text)
{
    return fchmod(fd, file_mode(path)) == 0 && write_all(fd, text) && fsync(fd) == 0;
}

// A file the user made read-only stays as it is, as it would if it were
// overwritten in place.
bool may_replace(const std::string& path)
{
    return access(path.c_str(), W_OK) == 0 || errno == ENOENT;
}

}  // namespace

void set_config_path(const char* program_path)
{
    std::string_view program(program_path);
    size_t separator = program.rfind('/');
    if (separator == std::string_view::npos)
        return;
    if (separator + CONFIG_FILE_NAME.size() >= CONFIG_PATH_SIZE - 1)
        return;
    config_file.path = program.substr(0, separator + 1);
    config_file.path += CONFIG_FILE_NAME;
}

const char* config_path()
{
    return config_file.path.c_str();
}

void read_config_lines(LineSource& source)
{
    ReadState state{&config_store.root, false, false};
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

void read_config()
{
    if (!store_is_empty())
        return;
    std::FILE* file = std::fopen(config_path(), "rb");
    if (!file)
        return;
    LineSource source = file_source(file);
    read_config_lines(source);
    std::fclose(file);
}

std::string config_file_text()
{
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
    if (!highscore_table_empty()) {
        text += "[hiscore]\n";
        write_highscores(text);
    }
    return text;
}

bool replace_file(const std::string& path, std::string_view text)
{
    if (!may_replace(path))
        return false;
    std::string temp_path = path + ".tmpXXXXXX";
    int fd = mkstemp(temp_path.data());
    if (fd < 0)
        return false;
    bool written = fill_temp_file(fd, path, text);
    written = close(fd) == 0 && written;
    if (written && std::rename(temp_path.c_str(), path.c_str()) == 0)
        return true;
    unlink(temp_path.c_str());
    return false;
}

int save_config()
{
    read_config();  // reads only when the store is empty, keeping the file's options
    load_highscores(nullptr);  // entries another run saved meanwhile survive
    get_section(BINDINGS_SECTION);  // so that the bindings are always written
    if (!replace_file(config_file.path, config_file_text()))
        return 0;  // the store keeps what could not be saved
    clear_store();
    return 1;
}

void save_config_at_exit()
{
    if (save_config())
        return;
    platform_write("ERROR! Could not save configuration to " + config_file.path + "\n");
}
