// The summary of a trace: calls per command, every failing call with the
// driver's text for its status, the slowest calls. toolbox/qda7720_trace.m
// prints the same summary in Octave and MATLAB, line for line.
#ifndef QDA_TRACE_SUMMARY_H
#define QDA_TRACE_SUMMARY_H

#include <ostream>
#include <vector>

#include "reader.h"

namespace qtrace {

// How many of the slowest calls the summary lists.
constexpr size_t kSlowestShown = 5;

void print_summary(std::ostream &out, const std::vector<Call> &calls);

}  // namespace qtrace

#endif
