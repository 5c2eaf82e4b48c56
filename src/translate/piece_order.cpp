/*
 * Lets pieces out in number order through a counter guarded by a lock.
 */
#include "translate/piece_order.hpp"

void take_turn(piece_order& order, std::int64_t piece) {
    std::unique_lock<std::mutex> held(order.lock);
    while (order.turn != piece) order.turn_passed.wait(held);
}

void pass_turn(piece_order& order) {
    {
        std::lock_guard<std::mutex> held(order.lock);
        ++order.turn;
    }
    // Wakes every waiter; each rechecks its own number.
    order.turn_passed.notify_all();
}
