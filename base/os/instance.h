#pragma once
// Single instance: one running copy of the program per product title.

// 0 when this is the only instance (this process now owns the instance
// mutex, possibly one abandoned by an instance that ended); 1 when another
// instance runs. With 1, *noWindow tells whether the other instance's window
// could not be found and brought forward within a minute.
int OsSingleInstance(const char* productTitle, bool* noWindow);
