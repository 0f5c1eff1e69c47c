/* romprog: checks and reprograms the flash ROMs of a module's source boards.
 *
 * The main routine reads the command line, opens the module at a VXI logical
 * address, finds its source channels (at most five are used) and prepares
 * them. In check-only mode it reports each board's hardware and ROM
 * identification; with -P it offers each channel for programming with the
 * firmware image after a warning and a y/n answer. The image is loaded and its
 * id read in both modes.
 */
#ifndef ROMPROG_ROMPROG_H
#define ROMPROG_ROMPROG_H

#include <cstdint>
#include <cstdio>
#include <string>

struct romprog_streams {
  FILE *in;  /* the y/n answers */
  FILE *out; /* reports, prompts and driver failures */
  FILE *err; /* usage, bad -L argument, memory, read, image id, end-of-input,
                  output and signal messages */
};

struct romprog_settings {
  int32_t logical_address = 8;
  std::string file_name; /* the firmware image file */
  bool program = false;  /* false: check only */
};

/* Runs romprog once and returns its exit status: 0 success; 2 command-line,
 * memory, read and missing-answer failures; 3 standard output could not be
 * written; -1 driver, file-open and verify failures; the driver's status when
 * the image id query fails; 128 + a signal's number when the signal arrived
 * while a ROM was programmed. */
int romprog_main(int argc, char **argv, const romprog_streams &io);

/* The part of romprog_main after the command line: the module, the check
 * report or the programming loop, and the image. */
int run_workflow(const romprog_settings &settings, const romprog_streams &io);

/* Reads one answer into `answer` (at most size - 1 characters, the line end
 * among them and kept; the rest of a longer line stays for the next read).
 * Returns false at the end of input, leaving `answer` as it was. */
bool read_answer(char *answer, int size, FILE *in);

/* The exit status the process reports for a run's status. Where only the low
 * 8 bits of an exit status reach the parent, a failure status whose low byte
 * is 0 would read as success; it is reported as -1 instead. */
int process_exit_status(int status);

#endif
