// The order in which pieces of one text, formatted side by side by several
// threads into buffers of their own, reach the one output: piece k goes out
// whole after piece k - 1 and before piece k + 1, whichever thread formats
// it and whenever it is done.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "io/byte_sink.hpp"

struct piece_order {
    std::mutex lock;
    std::condition_variable turn_passed;
    std::int64_t turn = 0;    // the piece whose text goes out next
    byte_sink* out = nullptr; // where every piece's text goes
};

// Waits until piece's turn has come; it then keeps the turn, and only its
// thread hands text to order.out, until it passes the turn on.
void take_turn(piece_order& order, std::int64_t piece);
// Gives the turn to the next piece.
void pass_turn(piece_order& order);
