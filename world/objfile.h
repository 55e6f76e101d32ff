// Object files. For now only the shared reader of keyword values.
#pragma once
#include "core/types.h"

// Reads count integers from the current definition file (after an optional
// "=") into consecutive elements of element_size bytes (1, 2 or 4), each
// value truncated to the element. A token that is not an integer is consumed
// and stores nothing.
void read_numeric_list(void *destination, i32 count, i32 element_size);
