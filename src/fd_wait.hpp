// Waiting on a descriptor that is in non-blocking mode. That mode belongs to
// the open file, which the process may share with its parent or a sibling
// that set it on purpose, so it is waited out, never cleared.
#pragma once

// Waits until fd is ready for events (POLLIN or POLLOUT), or reports a hang-up
// or an error, which the next read or write then meets. False, with errno
// set, only when poll itself fails.
bool wait_for(int fd, short events);
