// The thread primitives of the asynchronous steps: worker threads that the
// process keeps track of until they end, a hand-off that runs a closure on
// the user-interface thread while the worker waits, and the shut-down that
// joins every worker before the objects they use are freed.
//
// The hand-off goes through the installed message loop. While
// NxJoinWorkers runs, a worker waiting for the user-interface thread is
// released without its closure having run (and later hand-offs return at
// once), because the user-interface thread is then busy joining and the
// pages the closures would touch are about to go.
#pragma once

#include <functional>

namespace vx {

// Starts `body` on a new worker thread. An exception that leaves the body
// ends the worker and is reported through HandleApplicationError.
void NxStartWorker(std::function<void()> body);

// Runs `closure` on the user-interface thread and waits until it has run;
// on that thread itself it runs at once. Answers false when it was dropped
// instead: the workers are being joined, or the loop went away first. An
// exception of the closure is raised again in the caller.
bool NxSynchronize(const std::function<void()>& closure);

// On the user-interface thread, at shut-down: releases the workers waiting
// for that thread, then waits until every worker (also those started
// meanwhile) has ended and joins it. Afterwards workers may be started again.
void NxJoinWorkers();

// The number of worker threads that have not been joined.
size_t NxWorkerCount();

}  // namespace vx
