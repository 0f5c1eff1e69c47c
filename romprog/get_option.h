/* Command-line option parser of romprog.
 *
 * Options begin with '-' or '/', and only the character after it names the
 * option, so options cannot be grouped in one argument. The parser keeps its
 * position in process-wide state, as the classic getopt does, and only moves
 * forward.
 */
#ifndef ROMPROG_GET_OPTION_H
#define ROMPROG_GET_OPTION_H

/* Position in the argument vector of the argument last examined; 0 at start,
 * so the first call looks at the first argument after the program name. */
extern int option_index;

/* Argument of the option last returned, or null. When the options end at an
 * argument that is not an option, that argument. */
extern char *option_argument;

/* Returns the next option character, or -1 when the options end.
 *
 * In `options`, a character followed by ':' takes a required argument (the
 * rest of the same word, or else the whole next word), one followed by ';'
 * an optional argument attached to the same word. A leading ':' or '=' of the
 * argument is skipped, so -L8, -L 8, -L=8, -L:8 and -L =8 all give 8.
 * A character that `options` does not list comes back as itself; a lone "-"
 * or "/" gives 0. A required argument missing at the end of the command line
 * ends the options (-1) without a message. */
int get_option(int argc, char *const argv[], const char *options);

#endif
