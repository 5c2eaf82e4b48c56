// The processes of a session: GNU parallel starts one of its own, and
// everything under it (its jobs, the workers, their solvers) stays in it,
// whatever process groups they make; so the session is how the campaign
// finds them all, and ends them.
#pragma once

#include <sys/types.h>

// Whether a process of the session sid is still there, one of the
// campaign's own (GNU parallel or the campaign's worker).
bool session_runs(pid_t sid);

// Ends every process of the session: TERM, and KILL to those left after
// kill_delay_s seconds; reaps those that are this process's children.
// Returns whether none is left.
bool end_session(pid_t sid, double kill_delay_s);

// Reaps the children of this process that have ended, as a subreaper of
// the orphans under it must.
void reap_ended_children();
