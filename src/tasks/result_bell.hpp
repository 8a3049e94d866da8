#pragma once

// The process's one result bell: every channel send rings it, and the event loop's input wait
// polls it beside the terminal, so a result is applied in the loop's next turn instead of at its
// next tick. An eventfd made on first use and kept for the life of the process: detached jobs may
// ring it at any time, also after the loop ended, so it is never closed.

namespace ovix::tasks {

// The bell's descriptor, readable while it rang since the last clear; -1 when none could be made
// (the loop then wakes at its tick only).
int result_bell_fd();

// Rings the bell. From any thread; never blocks.
void ring_result_bell();

// Silences the bell. The loop clears it before it empties the channels, so that a result sent
// after that rings again.
void clear_result_bell();

}  // namespace ovix::tasks
