#pragma once

namespace quillory {

// Process start only. Keeps large freed blocks in the heap for reuse: file contents cross
// the bridge as JSON texts of tens of megabytes, and handing each one back to the system and
// mapping it afresh costs more than building it (every new page faults once).
void tune_allocator_for_large_messages();

}  // namespace quillory
