#include "fake_platform.h"

#include "platform/platform.h"
#include "clock/clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <set>
#include <vector>

namespace {

struct ScriptedByte {
    uint32_t at_ms;
    unsigned char byte;
};

// A stop that lasts from at_ms to resume_ms, or a new terminal size (columns
// not 0) from at_ms on; either is read as one screen event.
struct ScreenEvent {
    uint32_t at_ms;
    uint32_t resume_ms;
    int columns;
    int lines;
};

struct FakeFile {
    std::string bytes;
    bool read_only;
};

// Every field starts as a reset leaves it: time 1000, no keys, no output,
// env, size or files, and standard input a terminal whose Backspace sends
// 0x7F, as nearly every Linux terminal's does.
struct FakePlatform {
    uint32_t now_ms = 1000;
    std::deque<ScriptedByte> keys;
    std::string output;
    std::map<std::string, std::string> env;
    int columns = 0;
    int lines = 0;
    bool raw_mode = false;
    std::map<std::string, FakeFile> files;
    std::set<std::string> failing_replaces;
    std::string mode_on;
    std::string mode_off;
    std::string signal_bytes;
    std::string leave_bytes;  // what leaving the terminal writes
    bool input_is_terminal = true;
    int erase_byte = 0x7F;
    std::string error_output;
    void (*write_held)() = nullptr;
    uint32_t session_end_ms = UINT32_MAX;
    std::vector<FakeWaitMark> wait_marks;
    std::optional<std::string> executable;  // the program's own path
    std::vector<std::string> file_log;      // the file operations, in order
    int next_lock = 3;                      // the handle the next lock gives
    std::deque<ScreenEvent> screen_events;
    uint32_t oversleep_ms = 0;              // how late a wait that runs out wakes
    int wakes_unheeded = 0;                 // waits in a row that returned at once with nothing taken
};

FakePlatform fake;

constexpr uint32_t FAKE_RUNAWAY_MS = 24u * 3600 * 1000;
// A wait returns at once while a byte or a screen event is ready. Code that
// waits again without taking it would spin on a real terminal, and here,
// where no time passes, forever: stop it instead.
constexpr int FAKE_SPIN_LIMIT = 1000;

void wake_at_once()
{
    if (++fake.wakes_unheeded <= FAKE_SPIN_LIMIT)
        return;
    fprintf(stderr, "fake platform: waited again and again without taking the byte or screen event\n");
    abort();
}

bool byte_ready()
{
    return !fake.keys.empty() && fake.keys.front().at_ms <= fake.now_ms;
}

// Before the program may block: the held output goes out, the moment is
// marked, and a finished session ends.
void before_blocking()
{
    if (fake.write_held)
        fake.write_held();
    fake.wait_marks.push_back({fake.now_ms, fake.output.size()});
    if (fake.now_ms >= fake.session_end_ms && fake.keys.empty())
        throw FakeSessionOver{};
}

bool screen_event_ready()
{
    return !fake.screen_events.empty() && fake.screen_events.front().resume_ms <= fake.now_ms;
}

// When the next scripted byte or screen event comes; none: the largest time.
uint32_t next_input_at()
{
    uint32_t at = UINT32_MAX;
    if (!fake.keys.empty())
        at = fake.keys.front().at_ms;
    if (!fake.screen_events.empty())
        at = std::min(at, fake.screen_events.front().at_ms);
    return at;
}

}  // namespace

void fake_set_oversleep(uint32_t ms) { fake.oversleep_ms = ms; }

void fake_reset()
{
    fake = FakePlatform{};
}

uint32_t fake_now() { return fake.now_ms; }
// Time passes while the program sleeps: it wakes with the clock read.
void fake_advance(uint32_t ms)
{
    fake.now_ms += ms;
    clock_wake();
}

void fake_push_keys_at(uint32_t at_ms, std::string_view bytes)
{
    for (char c : bytes)
        fake.keys.push_back({at_ms, static_cast<unsigned char>(c)});
}

void fake_push_keys(std::string_view bytes) { fake_push_keys_at(fake.now_ms, bytes); }
size_t fake_pending_keys() { return fake.keys.size(); }
const std::string& fake_output() { return fake.output; }

std::string fake_take_output()
{
    std::string taken;
    taken.swap(fake.output);
    return taken;
}

void fake_set_env(const char* name, const char* value)
{
    if (value)
        fake.env[name] = value;
    else
        fake.env.erase(name);
}

void fake_set_terminal_size(int columns, int lines)
{
    fake.columns = columns;
    fake.lines = lines;
}

bool fake_raw_mode() { return fake.raw_mode; }
const std::string& fake_signal_bytes() { return fake.signal_bytes; }

void fake_set_file(const std::string& path, std::string_view bytes)
{
    fake.files[path] = FakeFile{std::string(bytes), false};
}

std::optional<std::string> fake_file(const std::string& path)
{
    auto found = fake.files.find(path);
    if (found == fake.files.end())
        return std::nullopt;
    return found->second.bytes;
}

void fake_set_read_only(const std::string& path) { fake.files.at(path).read_only = true; }
void fake_fail_replace(const std::string& path, bool fails)
{
    if (fails)
        fake.failing_replaces.insert(path);
    else
        fake.failing_replaces.erase(path);
}
void fake_set_input_terminal(bool is_terminal) { fake.input_is_terminal = is_terminal; }
void fake_set_erase_byte(int byte) { fake.erase_byte = byte; }
const std::string& fake_error_output() { return fake.error_output; }
void fake_end_session_at(uint32_t end_ms) { fake.session_end_ms = end_ms; }
const std::vector<FakeWaitMark>& fake_wait_marks() { return fake.wait_marks; }
void fake_set_executable(const std::string& path) { fake.executable = path; }
const std::vector<std::string>& fake_file_log() { return fake.file_log; }

uint32_t platform_now_ms() { return fake.now_ms; }
uint32_t platform_calendar_seconds() { return 1234567; }

bool platform_wait_input(int limit_ms)
{
    // A day of fake time means the code under test waits for a key that the
    // test never scripted; stop instead of hanging the suite.
    if (fake.now_ms > FAKE_RUNAWAY_MS) {
        fprintf(stderr, "fake platform: waited a day of fake time for a key that never came\n");
        abort();
    }
    if (limit_ms < 0)
        limit_ms = 0;
    if (byte_ready() || screen_event_ready()) {
        wake_at_once();
        return true;
    }
    fake.wakes_unheeded = 0;
    if (limit_ms > 0)
        before_blocking();
    // A wait without a limit that nothing ends runs to the session's end,
    // or to the end of time.
    uint32_t deadline = limit_ms == WAIT_NO_LIMIT ? std::max(fake.now_ms, fake.session_end_ms)
                                                  : fake.now_ms + static_cast<uint32_t>(limit_ms);
    if (next_input_at() <= deadline) {
        // A stop holds the process past the wait's end.
        bool stops = fake.keys.empty() || fake.screen_events.front().at_ms < fake.keys.front().at_ms;
        fake.now_ms = stops && !fake.screen_events.empty() ? fake.screen_events.front().resume_ms : next_input_at();
        return true;
    }
    fake.now_ms = limit_ms == 0 ? deadline : deadline + fake.oversleep_ms;
    return false;
}

int platform_read_byte()
{
    if (!byte_ready())
        return -1;
    unsigned char byte = fake.keys.front().byte;
    fake.keys.pop_front();
    fake.wakes_unheeded = 0;
    return byte;
}

void platform_sleep_ms(int ms)
{
    if (ms <= 0)
        return;
    before_blocking();
    fake.now_ms += static_cast<uint32_t>(ms);
}

void platform_write(std::string_view bytes) { fake.output.append(bytes); }
void platform_tie_output(void (*write_held)()) { fake.write_held = write_held; }

bool platform_terminal_size(int& columns, int& lines)
{
    if (fake.columns == 0 && fake.lines == 0)
        return false;
    columns = fake.columns;
    lines = fake.lines;
    return true;
}

const char* platform_env(const char* name)
{
    auto found = fake.env.find(name);
    return found == fake.env.end() ? nullptr : found->second.c_str();
}


void platform_set_terminal_mode(std::string_view on, std::string_view off)
{
    fake.mode_on = on;
    fake.mode_off = off;
}

// Like a terminal with the usual interrupt, quit and suspend characters;
// the signal is only recorded.
bool platform_signal_for_byte(uint8_t byte)
{
    if (byte != 3 && byte != 28 && byte != 26)
        return false;
    fake.signal_bytes += static_cast<char>(byte);
    return true;
}

std::optional<std::string> platform_read_file(const std::string& path, size_t limit)
{
    fake.file_log.push_back("read " + path);
    std::optional<std::string> bytes = fake_file(path);
    if (bytes)
        bytes->resize(std::min(bytes->size(), limit));
    return bytes;
}

bool platform_file_writable(const std::string& path)
{
    auto found = fake.files.find(path);
    return found == fake.files.end() || !found->second.read_only;
}

bool platform_replace_file(const std::string& path, std::string_view bytes)
{
    fake.file_log.push_back("replace " + path);
    if (fake.failing_replaces.count(path))
        return false;
    fake.files[path].bytes = bytes;  // a replaced file keeps its permissions
    return true;
}

int platform_lock_file(const std::string& path)
{
    fake.file_log.push_back("lock " + path);
    return fake.next_lock++;
}

void platform_unlock_file(int lock)
{
    fake.file_log.push_back("unlock " + std::to_string(lock));
}

bool platform_file_exists(const std::string& path) { return fake.files.count(path) != 0; }

// The files whose path is folder + "/" + a name without a slash.
std::optional<std::vector<std::string>> platform_list_files(const std::string& path)
{
    std::vector<std::string> names;
    const std::string prefix = path + "/";
    for (const auto& [name, file] : fake.files)
        if (name.starts_with(prefix) && name.find('/', prefix.size()) == std::string::npos)
            names.push_back(name.substr(prefix.size()));
    return names;
}

bool platform_remove_file(const std::string& path)
{
    fake.file_log.push_back("remove " + path);
    return fake.files.erase(path) != 0;
}
std::optional<std::string> platform_executable_path() { return fake.executable; }

bool platform_make_directories(const std::string& path)
{
    fake.file_log.push_back("mkdir " + path);
    return true;
}

// No signals come on the fake platform, so no last words are ever asked for.
void platform_set_last_words(void (*)()) {}

// A real exit, so that death tests see the status and what the exit
// handlers print.
void platform_exit(int status)
{
    std::exit(status);
}

void platform_write_error(std::string_view bytes) { fake.error_output.append(bytes); }
bool platform_input_is_terminal() { return fake.input_is_terminal; }
int platform_erase_byte() { return fake.erase_byte; }

void platform_raw_mode_on(std::string_view enter_bytes, std::string_view leave_bytes)
{
    if (fake.raw_mode)
        return;
    fake.raw_mode = true;
    fake.output.append(enter_bytes);
    fake.leave_bytes = leave_bytes;
}

void platform_raw_mode_off()
{
    if (!fake.raw_mode)
        return;
    fake.raw_mode = false;
    fake.output.append(fake.mode_off);
    fake.output.append(fake.leave_bytes);
}

bool platform_take_screen_event()
{
    if (!screen_event_ready())
        return false;
    const ScreenEvent& event = fake.screen_events.front();
    if (event.columns != 0)
        fake_set_terminal_size(event.columns, event.lines);
    fake.screen_events.pop_front();
    fake.wakes_unheeded = 0;
    return true;
}

void fake_stop_at(uint32_t at_ms, uint32_t stopped_ms)
{
    fake.screen_events.push_back({at_ms, at_ms + stopped_ms, 0, 0});
}

void fake_resize_at(uint32_t at_ms, int columns, int lines)
{
    fake.screen_events.push_back({at_ms, at_ms, columns, lines});
}
