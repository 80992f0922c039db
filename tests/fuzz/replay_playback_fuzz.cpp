// Plays back records made from arbitrary bytes, as "verify" plays a file that
// reads well but holds anything: any settings in their ranges, any random
// state, any keys at any times. The game must end without a crash or a hang,
// and a second playback must end with the same result.
//
// Bytes: the settings and the random state first, then three bytes a
// wake-up (the time since the last one, and the key code).

#include "game/game_record.h"
#include "keyboard/keyboard.h"
#include "replay/replay.h"
#include "replay/replay_format.h"
#include "support/fake_platform.h"
#include "support/fuzz_bytes.h"
#include "support/program_state.h"
#include "terminal/terminal.h"

#include <cstdlib>
#include <string_view>

namespace {

constexpr size_t MAX_FUZZ_WAKE_UPS = 4000;

PlayerSettings player_from(FuzzBytes& bytes)
{
    return PlayerSettings{static_cast<int8_t>(bytes.next() % 10), static_cast<int8_t>(bytes.next() % 6),
                          static_cast<int8_t>(bytes.next() % 128), static_cast<uint8_t>(bytes.next() % 4)};
}

GameRecord record_from(FuzzBytes& bytes)
{
    GameRecord record{};
    record.settings.flags = bytes.next() % 16;
    record.settings.softdrop_speed = bytes.next();
    record.settings.players = {player_from(bytes), player_from(bytes)};
    record.settings.wins = {bytes.next() % 3, bytes.next() % 3};
    for (int i = 0; i < 4; ++i)
        record.random_state = record.random_state << 8 | bytes.next();
    uint32_t at = 0;
    while (!bytes.empty() && record.wake_ups.size() < MAX_FUZZ_WAKE_UPS) {
        uint8_t gap = bytes.next();
        // Mostly short gaps; a high bit makes a long one, as a pause does.
        at += gap & 0x80 ? (gap & 0x7F) * 1000u : gap;
        // Any code a read can give: a byte or an action, a player's bit, a
        // stop or a resize.
        uint8_t high = bytes.next();
        uint16_t key = bytes.next();
        if (high & 0x80)
            key = KEY_SCREEN_CHANGED;
        else if (key != 0)
            key |= high & (READ_PLAYER1 >> 8) ? READ_PLAYER1 : high & (READ_PLAYER2 >> 8) ? READ_PLAYER2 : 0;
        record.wake_ups.push_back(WakeUp{at, key});
    }
    return record;
}

void discard(std::string_view) {}

GameResult play(const GameRecord& record)
{
    fake_reset();
    reset_program_state();
    draw_without_terminal(discard);
    Game game{};
    GameResult result = play_record(record, nullptr, game);
    end_playback();
    draw_without_terminal(nullptr);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzBytes bytes{data, size};
    GameRecord made = record_from(bytes);
    // Through the file's text, as verify reads it.
    ParsedReplay parsed = parse_replay(replay_text(made));
    if (!parsed.record)
        std::abort();
    GameResult first = play(*parsed.record);
    if (!(play(*parsed.record) == first))
        std::abort();
    return 0;
}
