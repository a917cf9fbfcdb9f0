#pragma once
// The heap policy of the program: memory freed by one large font stays in
// the heap for the next instead of going back to the system, whose fresh
// pages each cost a page fault when touched again; the first tens of
// megabytes of the heap are advised for huge pages (one fault each 2 MB).

// Sets the policy for the whole process; call once at start-up, before
// threads start. Answers false when the allocator refused a setting.
bool KeepFreedMemoryForReuse();
