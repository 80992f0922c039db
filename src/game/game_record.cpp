// Every key a game reads, kept as its wake-ups or handed out again from them.

#include "game/game_record.h"

#include "clock/clock.h"
#include "game/rules.h"
#include "platform/platform.h"
#include "terminal/terminal.h"

namespace {

constexpr size_t WAKE_UPS_RESERVED = 4096;   // about a quarter of an hour of play

bool playing_back() { return game_input.script != nullptr; }

PlayerSettings settings_of(const Player& player)
{
    return PlayerSettings{player.start_level, player.garbage_height, player.line_target, player.rotation};
}

GameSettings current_settings()
{
    const Game& game = *current_game;
    GameSettings settings{game.flags, game.softdrop_speed,
                          {settings_of(game.players[0]), settings_of(game.players[1])}, {0, 0}};
    // A match counts the games won in the players' scores.
    if (game.flags & GAME_TWO_PLAYERS)
        settings.wins = {game.players[0].score, game.players[1].score};
    return settings;
}

void keep_wake_up(KeyCode key)
{
    game_input.record.wake_ups.push_back(WakeUp{tick_count() - game_input.started_at, key});
}

// Once stopped, every wait reads Escape at once, or at its time limit, so
// that a wait for a pause to end cannot go round without time passing.
KeyCode stopped_key(int time_limit_ms)
{
    if (time_limit_ms != WAIT_NO_LIMIT && time_limit_ms > 0)
        clock_set(tick_count() + static_cast<uint32_t>(time_limit_ms));
    return KEY_ESC;
}

KeyCode scripted_key(int time_limit_ms)
{
    GameInputState& input = game_input;
    if (!input.stopped && input.next == input.script->size())
        input.stopped = true;
    if (input.stopped)
        return stopped_key(time_limit_ms);
    const WakeUp& wake_up = (*input.script)[input.next];
    if (input.before_wake && !input.before_wake(wake_up.at_ms)) {
        input.stopped = true;
        return stopped_key(time_limit_ms);
    }
    ++input.next;
    clock_set(input.started_at + wake_up.at_ms);
    return wake_up.key;
}

}  // namespace

void reset_game_input()
{
    game_input = GameInputState{};
}

void record_games(void (*keep)(const GameRecord&))
{
    game_input.keep = keep;
}

void play_back(const GameRecord& record, bool (*before_wake)(uint32_t at_ms))
{
    seed_random(record.random_state);
    take_unread_key();   // a key handed back in another game is not this one's
    game_input.script = &record.wake_ups;
    game_input.next = 0;
    game_input.before_wake = before_wake;
    game_input.stopped = false;
}

bool playback_stopped()
{
    return game_input.stopped;
}

void begin_game_record()
{
    GameInputState& input = game_input;
    input.in_game = true;
    input.started_at = tick_count();
    input.record.settings = current_settings();
    input.record.random_state = random_state;
    input.record.wake_ups.clear();
    // Room for a long game at once, so recording rarely asks for memory in play.
    input.record.wake_ups.reserve(WAKE_UPS_RESERVED);
    input.record.result = GameResult{};
}

GameResult current_result(bool finished, int winner)
{
    const Game& game = *current_game;
    const Player& first = game.players[0];
    GameResult result{finished, first.score, first.lines, first.level, game.piece_counts, 0, {0, 0}};
    if (game.flags & GAME_TWO_PLAYERS) {
        result.piece_counts = {};
        result.winner = static_cast<uint8_t>(winner);
        result.wins = {game.players[0].score, game.players[1].score};
    }
    return result;
}

void end_game_record(bool finished, int winner)
{
    GameInputState& input = game_input;
    if (!input.in_game)
        return;
    input.in_game = false;
    input.record.result = current_result(finished, winner);
    if (input.keep && !playing_back())
        input.keep(input.record);
}

void quit_from_game()
{
    if (playing_back()) {
        game_input.stopped = true;
        return;
    }
    end_game_record(false, NO_WINNER);
    platform_exit(0);
}

KeyCode game_key(int time_limit_ms, int mode)
{
    // A key handed back was kept when it was first read.
    if (KeyCode key = take_unread_key())
        return key;
    if (playing_back())
        return scripted_key(time_limit_ms);
    KeyCode key = wait_key(time_limit_ms, mode);
    if (game_input.keep && game_input.in_game)
        keep_wake_up(key);
    return key;
}

KeyCode game_key_repainting(int mode)
{
    KeyCode key = 0;
    while (is_redraw(key = game_key(WAIT_NO_LIMIT, mode)))
        repaint_screen();
    return key;
}

void game_flush_keys()
{
    if (playing_back())
        take_unread_key();
    else
        flush_keys();
}
