#pragma once
#include <cstddef>

namespace quillory {

// Process start only. Keeps large freed blocks in the heap for reuse: file contents cross
// the bridge as JSON texts of tens of megabytes, and handing each one back to the system and
// mapping it afresh costs more than building it (every new page faults once).
void tune_allocator_for_large_messages();

// Messages at least this long count as large.
inline constexpr std::size_t kLargeMessageBytes = std::size_t{1} << 20;

// Any thread. Reports a request or answer text of `bytes`. Once no large one has been reported
// for a short while, the heap's free space is handed back to the system: a series of transfers
// keeps reusing the same memory, and the process shrinks again when the series ends.
void note_message_size(std::size_t bytes);

}  // namespace quillory
