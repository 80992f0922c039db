/*
 * Used by the replay format tests to compare a parsed record with the one written. Settings are
 * compared player by player through same_player, then the random state, the wake-ups in order, and
 * the result through its own ==.
 */
#pragma once
// Whether two game records hold the same game, field by field: the record's
// structs compare only their results themselves.

#include "game/game_record.h"

#include <algorithm>

inline bool same_player(const PlayerSettings& a, const PlayerSettings& b)
{
    return a.start_level == b.start_level && a.garbage_height == b.garbage_height &&
           a.line_target == b.line_target && a.rotation == b.rotation;
}

inline bool same_settings(const GameSettings& a, const GameSettings& b)
{
    return a.flags == b.flags && a.softdrop_speed == b.softdrop_speed &&
           same_player(a.players[0], b.players[0]) && same_player(a.players[1], b.players[1]) &&
           a.wins == b.wins;
}

inline bool same_record(const GameRecord& a, const GameRecord& b)
{
    auto same_wake_up = [](const WakeUp& x, const WakeUp& y) {
        return x.at_ms == y.at_ms && x.key == y.key;
    };
    // The four-iterator std::equal also fails when the lists differ in length, so an extra or lost
    // wake-up counts as a difference.
    return same_settings(a.settings, b.settings) && a.random_state == b.random_state &&
           std::equal(a.wake_ups.begin(), a.wake_ups.end(), b.wake_ups.begin(),
                      b.wake_ups.end(), same_wake_up) &&
           a.result == b.result;
}
