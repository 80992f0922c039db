// The single-player game on one clock: gravity, the lock delay, the entry
// delay and the line-clear effect, with the key dispatch both loops share.

#include "game/single_game.h"

#include "game/game_record.h"
#include "game/two_player.h"
#include "drawing/drawing.h"
#include "clock/clock.h"
#include "highscores/highscores.h"
#include "platform/platform.h"
#include "terminal/terminal.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

constexpr int KEY_ROTATE_CLOCKWISE = 5;       // "a", "rot-a"
constexpr int KEY_ROTATE_ANTICLOCKWISE = 6;   // "b", "rot-b"
constexpr int CLEAR_EFFECT_STEPS = 5;         // pairs of columns, from the middle outwards
constexpr int MAX_IGNORED_KEYS = 5;           // more in a row flush the keyboard

Player& player_one() { return current_game->players[0]; }

// The keys that end a game, by the question they ask: Backspace is Escape's
// twin. 0 for any other key.
int leave_key_class(int c)
{
    if (c == KEY_ESC || c == KEY_BACKSPACE)
        return KEY_ESC;
    return c == KEY_QUIT ? KEY_QUIT : 0;
}

// What a leave or quit key does once it is sure: -2 the game is left, or the
// program ends ('q', which returns only while playing back).
int leave_game(int key_class)
{
    if (key_class == KEY_QUIT)
        quit_from_game();
    current_game->state = GAME_READY;
    return -2;
}

// A running game is too dear for one stray key (a slip, or an arrow key
// whose escape sequence a slow link split): the first press pauses and asks.
int ask_before_leaving(int key_class)
{
    game_loop.question = static_cast<uint8_t>(key_class);
    return pause_running_game(false);
}

// Locks player 1's piece and wipes the rows it filled.
void lock_and_clear(Player& player)
{
    FullRows full_rows = lock_piece(player);
    if (full_rows[0] != 0)
        clear_effect(full_rows);
}

// Gravity steps and the lock delay of the falling piece, until it locks.
// Returns 0 once it is locked, -2 when the player leaves.
int fall_until_locked(int16_t t0)
{
    Player& player = player_one();
    for (;;) {
        std::optional<int16_t> slept_into_lock_delay;
        int r = wait_and_handle_keys(player.fall_delay - elapsed_since(t0), 0, &slept_into_lock_delay);
        if (r == -2 || r == 0)
            return r;
        for (;;) {
            t0 = time_stamp(0);
            if (r == 2 || step_down(player, false))
                break;
            r = lock_delay(slept_into_lock_delay.value_or(t0));
            if (r == -2)
                return -2;
            if (r == 0) {
                lock_and_clear(player);
                return 0;
            }
            // Slid or turned off its support: it falls a row at once.
        }
    }
}

}  // namespace

void reset_game_loop()
{
    game_loop = GameLoopState{};
}

void paint_game_screen()
{
    if (!is_two_player_game()) {
        draw_single_screen();
        if (current_game->state == GAME_PAUSED)
            show_pause_screen(pause_question());
    } else {
        draw_two_player_screen();
        if (current_game->state == GAME_PAUSED)
            show_match_pause(pause_question());
    }
    redraw_next_pieces();
    if (current_game->state == GAME_READY)
        show_press_key();
}

int play_single_game()
{
    reset_game_loop();   // nothing of the last game's keys counts in this one
    Player& player = player_one();
    Piece next{};
    int type = random_below(PIECE_TYPES);
    keep_piece_counts();   // a new game's: none yet
    draw_single_screen();
    init_piece(next, type);
    draw_next_piece(1, &next);
    if (!wait_for_start(READ_GENERAL))
        return 0;
    current_game->piece_counts[type] = 1;
    update_panel(1, false);
    while (next_piece(next)) {
        mark_new_piece(1);
        int16_t t0 = time_stamp(0);
        update_drop_indicator(1, 0);
        if (fall_until_locked(t0) == -2 || current_game->state == GAME_READY)
            return 0;
        if (player.piece.y < 0)
            break;
        if (wait_and_handle_keys(ENTRY_DELAY_MS, KEYS_WHILE_WAITING) == -2)
            return 0;
    }
    current_game->state = GAME_ENDED;
    return 1;
}

int next_piece(Piece& next)
{
    Player& player = player_one();
    int type = random_below(PIECE_TYPES);
    player.piece = next;
    init_piece(next, type);
    current_game->piece_counts[type] += 1;
    draw_next_piece(1, &next);
    return step_down(player, false) && step_down(player, false);
}

int wait_for_start(int read_mode)
{
    show_press_key();
    current_game->state = GAME_READY;
    KeyCode key = game_key_repainting(read_mode);
    if (handle_game_key(key, KEYS_NO_MOVES | KEYS_NO_PAUSE) == -2)
        return 0;
    hide_press_key();
    current_game->state = GAME_RUNNING;
    return 1;
}

int pause_game(bool repaint)
{
    int16_t paused_at = time_stamp(0);
    current_game->state = GAME_PAUSED;
    reset_drop_indicator(1);
    if (repaint)
        repaint_screen();   // draws the pause screen: the game is paused now
    else
        show_pause_screen(pause_question());
    draw_next_piece(1, nullptr);
    if (end_pause(paused_at, READ_GENERAL) == -2)
        return -2;
    end_drawing_step(1);  // still paused: the whole field is drawn again
    update_drop_indicator(1, 0);
    current_game->state = GAME_RUNNING;
    return 2;
}

int pause_running_game(bool repaint)
{
    return is_two_player_game() ? pause_match(repaint) : pause_game(repaint);
}

int end_pause(int16_t paused_at, int read_mode)
{
    // Keys hammered just before the pause must not end it, nor the rest of
    // a split escape sequence answer the question. Waiting out the guard
    // first keeps a long pause from wrapping the cyclic stamps.
    int16_t waited = 0;
    while ((waited = elapsed_since(paused_at)) < PAUSE_GUARD_MS)
        if (is_redraw(game_key(PAUSE_GUARD_MS - waited, read_mode)))
            repaint_screen();
    KeyCode key = game_key_repainting(read_mode);
    const int question = std::exchange(game_loop.question, 0);
    const int key_class = leave_key_class(key & KEY_CODE_MASK);
    if (question != 0)
        return key_class == question ? leave_game(key_class) : 2;
    return key_class != 0 ? leave_game(key_class) : 2;
}

const char* pause_question()
{
    if (game_loop.question == KEY_ESC)
        return " Esc again leaves ";
    return game_loop.question == KEY_QUIT ? " q again quits " : nullptr;
}

int wait_and_handle_keys(int ms, int flags, std::optional<int16_t>* slept_into_lock_delay)
{
    Player& player = player_one();
    int16_t t0 = time_stamp(0);
    int elapsed = 0;
    end_drawing_step(1);
    // A key handed back below was read within the lock delay, however long
    // its escape sequence took to end.
    while (elapsed < ms || has_unread_key()) {
        int r = -1;
        // A piece that rests will not move at the step, which only starts its
        // lock delay and draws nothing: sleep on into that delay, so the step
        // needs no wake-up of its own.
        bool sleep_on = slept_into_lock_delay && is_resting(player.piece, player);
        KeyCode key = game_key(ms - elapsed + (sleep_on ? LOCK_DELAY_MS : 0), READ_GAME | READ_GENERAL);
        // A stop or a resize pauses the game before the step, so its time
        // never counts toward the lock delay.
        if (sleep_on && elapsed_since(t0) >= ms && key != KEY_SCREEN_CHANGED) {
            // The step came first: what came after it is the lock delay's.
            if (key != 0)
                unread_key(key);
            *slept_into_lock_delay = static_cast<int16_t>(t0 + ms);
            return 1;
        }
        if (key != 0) {
            r = handle_game_key(key, flags);
            if (r == 0) {
                lock_and_clear(player);
                return 0;
            }
        }
        if (r == 2 || r == -2)
            return r;
        if (r >= 0 && (flags & KEYS_FIRST_ONLY))
            return r;
        elapsed = elapsed_since(t0);
    }
    if (flags & (KEYS_NO_MOVES | KEYS_FIRST_ONLY | KEYS_NO_PAUSE))
        return 1;
    // Catch-up gravity: every whole period the wait overran is one more row.
    int over = ms - elapsed;
    int rows = 0;
    for (; -player.fall_delay >= over; over += player.fall_delay)
        ++rows;
    if (rows > 0) {
        drop_rows(player, false, rows);
        end_drawing_step(1);
    }
    return 1;
}

int lock_delay(int16_t began)
{
    Player& player = player_one();
    int16_t ref = began;
    int used = 0;
    int cur_x = player.piece.x;
    int prev_x = cur_x;
    Shape cur_shape = player.piece.shape;
    const Shape start_shape = cur_shape;
    while (used < LOCK_DELAY_MS) {
        int r = wait_and_handle_keys(LOCK_DELAY_MS - elapsed_since(ref), KEYS_FIRST_ONLY);
        if (r == -2 || r == 0)
            return r;
        if (!is_resting(player.piece, player))
            return 1;
        if (player.piece.x != cur_x) {
            // Sliding back where it came from locks at once.
            if (player.piece.x == prev_x)
                return 0;
            prev_x = cur_x;
            cur_x = player.piece.x;
        } else if (player.piece.shape != cur_shape) {
            // So does turning back to the shape it landed with.
            if (player.piece.shape == start_shape)
                return 0;
            cur_shape = player.piece.shape;
        } else {
            used = elapsed_since(ref);
            continue;
        }
        used = std::clamp(used + elapsed_since(ref) - LOCK_DELAY_MS, 0, LOCK_CARRY_MAX_MS);
        ref = static_cast<int16_t>(time_stamp(0) - used);
    }
    return 0;
}

int soft_drop(int n, bool guard)
{
    Player& player = player_one();
    int16_t t = time_stamp(0);
    int pause = -1;
    if (guard && at_entry_position(player.piece))
        return -1;
    if (!step_down(player, true))
        return 0;
    // The first row moves at once, then two rows per short pause.
    for (--n; n > 0;) {
        int y0 = player.piece.y;
        drop_rows(player, true, n > 1 ? 2 : 1);
        if (wait_and_handle_keys(pause - elapsed_since(t), KEYS_NO_DROPS) == -2)
            return -2;
        t = time_stamp(0);
        if (pause == -1)
            pause = std::min(player.fall_delay * 2 / 20, MAX_SOFT_DROP_PAUSE_MS);
        if (is_resting(player.piece, player))
            return 2;
        n -= player.piece.y - y0;
    }
    return 1;
}

int hard_drop(Player& player, bool guard)
{
    if (guard && at_entry_position(player.piece))
        return -1;
    drop_rows(player, true, FIELD_HEIGHT - 1);
    const Piece& piece = player.piece;
    draw_piece(player_number(player), piece.shape, piece.x, piece.y, DRAW_SETTLED);
    // The match loop locks the piece itself on this result, to start its
    // clear effect as a phase of its own with the rows of this lock.
    if (!is_two_player_game())
        lock_and_clear(player);
    return 0;
}

void clear_effect(const FullRows& full_rows)
{
    const int n = full_row_count(full_rows);
    int16_t t = time_stamp(0);
    // Wipe the full rows from the middle outwards in five steps.
    for (int c = CLEAR_EFFECT_STEPS - 1; c >= 0; --c) {
        for (int i = 0; i < n; ++i)
            erase_mirrored_cells(1, full_rows[i] - 1, c);
        wait_and_handle_keys((CLEAR_EFFECT_STEPS - c) * CLEAR_STEP_MS - elapsed_since(t), KEYS_WHILE_WAITING);
    }
    draw_field(1, full_rows[n - 1] - 1);
}

int handle_game_key(KeyCode key, int flags)
{
    const bool two_players = is_two_player_game();
    const int number = two_players && (key & READ_PLAYER2) ? 2 : 1;
    Player& player = current_game->players[number - 1];
    const int c = key & KEY_CODE_MASK;
    const bool running = current_game->state == GAME_RUNNING;
    if (int key_class = leave_key_class(c))
        return running ? ask_before_leaving(key_class) : leave_game(key_class);
    if ((c == KEY_ENTER || c == KEY_PAUSE) && !(flags & KEYS_NO_PAUSE) && running)
        return pause_running_game(false);
    // After a stop or a resize a running game pauses whatever it was doing,
    // so the time away never counts as gravity; Ctrl+L only draws again.
    if (c == KEY_REDRAW) {
        if (key == KEY_SCREEN_CHANGED && running)
            return pause_running_game(true);
        repaint_screen();
        return -1;
    }
    if (flags & KEYS_NO_MOVES) {
        // Keys hammered during the entry delay or the clear effect must not pile up.
        if (++game_loop.ignored_keys > MAX_IGNORED_KEYS)
            game_flush_keys();
        return -1;
    }
    game_loop.ignored_keys = 0;
    const bool guard = drop_guard(number);
    if (!(flags & KEYS_NO_DROPS)) {
        if (c == KEY_DOWN)
            return two_players ? step_down(player, true) : soft_drop(current_game->softdrop_speed, guard);
        if (c == KEY_SPACE)
            return hard_drop(player, guard);
    }
    switch (c) {
    case KEY_LEFT: shift_left(player); break;
    case KEY_RIGHT: shift_right(player); break;
    case KEY_UP: rotate_piece(player, player.rotation & ROTATE_CLOCKWISE); break;
    case KEY_ROTATE_CLOCKWISE: rotate_piece(player, true); break;
    case KEY_ROTATE_ANTICLOCKWISE: rotate_piece(player, false); break;
    default: return -1;
    }
    end_drawing_step(number);
    return 1;
}

void mark_new_piece(int player)
{
    game_loop.new_piece_at[player_index(player)] = time_stamp(0);
}

bool drop_guard(int player)
{
    int16_t& stamp = game_loop.new_piece_at[player_index(player)];
    if (stamp != 0 && elapsed_since(stamp) < DROP_GUARD_MS)
        return true;
    stamp = 0;
    return false;
}
