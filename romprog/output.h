/* Writing to the operator.
 *
 * What romprog shows before it acts must have reached standard output: a
 * prompt that could not be shown must not be answered, and a report that
 * could not be written must not end as a success. Messages on standard error
 * come after everything already written to standard output, so that one log
 * of both streams keeps the order of the steps.
 */
#ifndef ROMPROG_OUTPUT_H
#define ROMPROG_OUTPUT_H

#include <cstdio>

#if defined(__GNUC__)
#define ROMPROG_PRINTF(format_index, first_arg) __attribute__((format(printf, format_index, first_arg)))
#else
#define ROMPROG_PRINTF(format_index, first_arg)
#endif

/* Exit status of a run whose standard output could not be written. */
constexpr int exit_output_failure = 3;

/* Flushes `out` and tells whether everything written to it so far has
 * arrived. When it has not, `error` is the system's error number for the
 * failure, or 0 when it is no longer known. */
bool output_intact(FILE *out, int *error);

/* The reason for an output failure as it is shown in a message: " (<system
 * text>)" or nothing when the error number is 0. */
const char *output_failure_reason(int error);

/* Prints a message on `err` after flushing `out`, and flushes `err`. */
void print_error(FILE *out, FILE *err, const char *format, ...) ROMPROG_PRINTF(3, 4);

#endif
