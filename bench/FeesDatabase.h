#pragma once

#include <QString>

// A dormitory of 30,000 students with a term charged and a third of them having paid part:
// everybody owes. Made once per run; the path of a file to copy.
QString chargedFeesDormitory();
