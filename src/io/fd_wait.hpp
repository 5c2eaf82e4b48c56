// Waiting on a descriptor that is in non-blocking mode. That mode belongs to
// the open file, which the process may share with its parent or a sibling
// that set it on purpose, so it is waited out, never cleared.
#pragma once

// Waits until fd is ready for events (POLLIN or POLLOUT), or reports a hang-up
// or an error, which the next read or write then meets. False, with errno
// set, only when waiting itself fails.
bool wait_for(int fd, short events);

// What wait_for does once poll(2) has answered revents for fd: it is done,
// unless poll could not watch a descriptor that is open. macOS's poll does
// not support devices and answers POLLNVAL at once for a terminal; select(2)
// then waits instead, on every system alike.
bool wait_after_poll(int fd, short events, short revents);
