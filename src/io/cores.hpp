// How many processors this process may run on.
#pragma once

// At least 1: the processors the system lets the process use (its affinity
// on Linux), else those the machine has.
int usable_cores();
