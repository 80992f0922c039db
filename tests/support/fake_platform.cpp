#include "fake_platform.h"

#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>

namespace {

struct ScriptedByte {
    uint32_t at_ms;
    unsigned char byte;
};

struct FakePlatform {
    uint32_t now_ms;
    std::deque<ScriptedByte> keys;
    std::string output;
    std::map<std::string, std::string> env;
    int columns;
    int lines;
    bool raw_mode;
    void (*write_held)();
    uint32_t stop_ms;
    std::vector<FakeWaitMark> wait_marks;
};

FakePlatform fake;

constexpr uint32_t FAKE_RUNAWAY_MS = 24u * 3600 * 1000;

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
    if (fake.now_ms >= fake.stop_ms && fake.keys.empty())
        throw FakeSessionOver{};
}

}  // namespace

void fake_reset()
{
    fake = FakePlatform{1000, {}, {}, {}, 0, 0, false, nullptr, UINT32_MAX, {}};
}

uint32_t fake_now() { return fake.now_ms; }
void fake_advance(uint32_t ms) { fake.now_ms += ms; }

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
void fake_stop_at(uint32_t stop_ms) { fake.stop_ms = stop_ms; }
const std::vector<FakeWaitMark>& fake_wait_marks() { return fake.wait_marks; }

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
    if (byte_ready())
        return true;
    if (limit_ms > 0)
        before_blocking();
    uint32_t deadline = fake.now_ms + static_cast<uint32_t>(limit_ms);
    if (!fake.keys.empty() && fake.keys.front().at_ms <= deadline) {
        fake.now_ms = fake.keys.front().at_ms;
        return true;
    }
    fake.now_ms = deadline;
    return false;
}

int platform_read_byte()
{
    if (!byte_ready())
        return -1;
    unsigned char byte = fake.keys.front().byte;
    fake.keys.pop_front();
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

void platform_raw_mode_on() { fake.raw_mode = true; }
void platform_raw_mode_off() { fake.raw_mode = false; }
