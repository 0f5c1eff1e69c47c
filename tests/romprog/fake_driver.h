/* A scripted stand-in for the nine driver entry points romprog calls.
 *
 * A test sets up `fake` (the rack's answers and the faults to inject), runs
 * romprog's code, and then reads back the calls it received, in order, as
 * text such as "setActive 4660 -3 420".
 */
#ifndef ROMPROG_TEST_FAKE_DRIVER_H
#define ROMPROG_TEST_FAKE_DRIVER_H

#include "qda7720.h"

#include <functional>
#include <string>
#include <vector>

struct fake_board {
  qda_int32_t rom_id;
  qda_int32_t rom_date;
  qda_int32_t hardware_id;
  std::string hardware_date;
};

/* A fault on the n-th call (from 1) of one entry point; 0 means never. */
struct fake_fault {
  int call = 0;
  qda_status_t status = 0;
};

/* Image format the fake understands: word 0 is fake_image_magic, word 1 the
 * id, word 2 the date. */
constexpr qda_int32_t fake_image_magic = 0x51445257;
constexpr qda_status_t fake_invalid_image = -1074001918;

struct fake_driver {
  qda_session_t session = 4660;
  /* The session init writes even when it fails. */
  qda_session_t session_on_failure = 77;
  qda_int32_t sources = 2;
  qda_int32_t group_id = -3;
  std::vector<fake_board> boards;

  fake_fault init, hw_config, create_group, set_active, buffer_init, get_rev, get_fwrev, prog_rom;
  /* Status srcGetFwrev returns for a valid image (may be a positive warning). */
  qda_status_t fwrev_status = 0;
  /* Programming returns 0 but the board keeps its old ROM. */
  bool prog_silently_fails = false;
  /* Runs inside srcProgRomImage, after the board is programmed. */
  std::function<void(qda_int32_t channel)> during_prog;

  /* What was received. */
  std::vector<std::string> calls;
  std::vector<qda_int32_t> fwrev_words;             /* words srcGetFwrev read */
  std::vector<std::vector<qda_int32_t>> programmed; /* words of each srcProgRomImage */

  /* Two boards with distinct identification. */
  void reset();
  /* Only the calls whose text begins with `command` followed by a blank. */
  std::vector<std::string> calls_of(const std::string &command) const;
};

extern fake_driver fake;

#endif
