#pragma once

#include <functional>

// Told how far a long write is, now and then; returning false cancels it.
using ExportProgress = std::function<bool(int done, int total)>;
