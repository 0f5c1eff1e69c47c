#include "romprog.h"

#include "get_option.h"
#include "image.h"
#include "interrupt_hold.h"
#include "output.h"
#include "qda7720.h"
#include "qda7720_constants.h"
#include "rom_file.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

/* The driver's named constants, as the driver header defines them. */
namespace qda_constant = qda7720;

const qda_int32_t channel_on = static_cast<qda_int32_t>(qda_constant::CHANNEL_ON);
const qda_int32_t src_buffer_init_xfer = static_cast<qda_int32_t>(qda_constant::SRC_BUFFER_INIT_XFER);

/* Only the first five source channels of a module are used. */
constexpr int max_source_channels = 5;

void print_usage(const char *program, const romprog_settings &s, const romprog_streams &io) {
  print_error(io.out, io.err,
              "usage: %s [options]\n"
              "options:\n"
              "    -f source rom file (default = %s)\n"
              "    -L logical address (default = %d)\n"
              "    -P program source flash rom (default = check only)\n",
              program != nullptr ? program : "romprog", s.file_name.c_str(), s.logical_address);
}

/* The -L argument as a logical address: one single-precision number, rounded
 * half up by adding 0.5 and truncating. Nothing when no number is converted,
 * or when the result is not a finite value that fits the 32-bit address. */
std::optional<int32_t> parse_logical_address(const char *text) {
  float number;
  if (std::sscanf(text, "%f", &number) != 1) return std::nullopt;
  const double rounded = std::trunc(static_cast<double>(number) + 0.5);
  if (!(rounded >= static_cast<double>(INT32_MIN) && rounded <= static_cast<double>(INT32_MAX)))
    return std::nullopt;
  return static_cast<int32_t>(rounded);
}

/* Prints a driver failure: `format` takes the status and the driver's text
 * for it. Returns the exit status. */
int driver_failure(qda_session_t session, qda_status_t status, const char *format, FILE *out) {
  char text[QDA_TEXT_MAX] = {0};
  qda7720_error_message(session, status, text);
  text[sizeof text - 1] = '\0';
  std::fprintf(out, format, status, text);
  return -1;
}

/* What srcGetRev reports for one source board. */
struct board_revision {
  qda_int32_t rom_id = 0;
  qda_int32_t rom_date = 0;
  qda_int32_t hardware_id = 0;
  /* Sized by the driver's limit for texts written into unsized buffers. */
  char hardware_date[QDA_TEXT_MAX] = {0};
};

qda_status_t read_revision(qda_session_t session, qda_int32_t channel, board_revision &rev) {
  const qda_status_t status =
      qda7720_srcGetRev(session, channel, &rev.rom_id, &rev.rom_date, &rev.hardware_id, rev.hardware_date);
  rev.hardware_date[sizeof rev.hardware_date - 1] = '\0';
  return status;
}

void print_board(FILE *out, int channel_number, int32_t logical_address, const board_revision &rev) {
  std::fprintf(out, "Source channel %d at vxi address %d\n", channel_number, logical_address);
  std::fprintf(out, "Source board hardware id: %x, date: %s\n", static_cast<unsigned>(rev.hardware_id),
               rev.hardware_date);
  std::fprintf(out, "Source board rom    id: %x, date: %x\n", static_cast<unsigned>(rev.rom_id),
               static_cast<unsigned>(rev.rom_date));
}

void print_image_id(FILE *out, const firmware_image &image) {
  std::fprintf(out, "New source firmware id: %x, date: %x\n", static_cast<unsigned>(image.id),
               static_cast<unsigned>(image.date));
}

const char *const warning_banner[] = {
    "************************************************************\n",
    "*       WARNING!!!   WARNING!!!   WARNING!!!               *\n",
    "*                                                          *\n",
    "* The source rom will be CORRUPTED if you have two modules *\n",
    "* at the same logical address while reprogramming them.    *\n",
    "*                                                          *\n",
    "* If this happens then you will have to use an QD-NX       *\n",
    "* system to fix the CORRUPTED rom or send the unit back    *\n",
    "* to QD, probably at your expense, since you didn't listen *\n",
    "* to us.                                                   *\n",
    "*                                                          *\n",
    "************************************************************\n\n",
};

struct module_channels {
  qda_session_t session = 0;
  int32_t logical_address = 0;
  int count = 0;
  qda_int32_t ids[max_source_channels] = {0};
};

std::optional<int> check_report(const module_channels &m, FILE *out) {
  std::fprintf(out, "Checking only, not programming.\n");
  std::fprintf(out, "To program do \"romprog -P\"\n\n");
  for (int i = 0; i < m.count; ++i) {
    board_revision rev;
    const qda_status_t status = read_revision(m.session, m.ids[i], rev);
    if (status != 0)
      return driver_failure(m.session, status, "ERROR: qda7720_srcGetRev returns %d,%s\n", out);
    print_board(out, m.ids[i] - QDA_SOURCE_CHANNEL_BASE, m.logical_address, rev);
    std::fprintf(out, "\n");
  }
  std::fprintf(out, "Checked all source channels in module %d\n", m.logical_address);
  return std::nullopt;
}

/* Prints what became of a channel answered y, from the status of its
 * programming call: a driver failure, a read-back that does not show the new
 * firmware, or the report line. Returns the exit status when the run must
 * end. */
std::optional<int> report_programmed_channel(const module_channels &m, qda_int32_t channel,
                                             qda_status_t status, const firmware_image &image, FILE *out) {
  const int number = channel - QDA_SOURCE_CHANNEL_BASE;
  if (status != 0)
    return driver_failure(m.session, status, "ERROR: qda7720_srcProgRomimage returns %d,%s\n", out);

  /* Read the board back: a ROM that did not take the new firmware, its id
     * and its date both, must not be reported as updated. */
  board_revision now;
  status = read_revision(m.session, channel, now);
  if (status != 0) return driver_failure(m.session, status, "ERROR: qda7720_srcGetRev returns %d, %s\n", out);
  if (now.rom_id != image.id || now.rom_date != image.date) {
    std::fprintf(out, "ERROR: source channel %d rom verify failed, rom id: %x, date: %x\n", number,
                 static_cast<unsigned>(now.rom_id), static_cast<unsigned>(now.rom_date));
    return -1;
  }
  std::fprintf(out, "\nSource channel %d rom updated at vxi address %d\n", number, m.logical_address);
  return std::nullopt;
}

/* Ends the run when standard output has failed: nothing is programmed whose
 * prompt or result the operator cannot see. */
std::optional<int> require_output(const romprog_streams &io, int number) {
  int error = 0;
  if (output_intact(io.out, &error)) return std::nullopt;
  print_error(io.out, io.err,
              "standard output failed%s: source channel %d not programmed, "
              "remaining channels not offered\n",
              output_failure_reason(error), number);
  return exit_output_failure;
}

int programming_loop(const module_channels &m, const firmware_image &image, const romprog_streams &io) {
  FILE *out = io.out;
  /* The answer is read in pieces of at most 9 characters; the rest of a
     * longer line answers the next prompt. */
  char answer[10] = {0};

  for (int i = 0; i < m.count; ++i) {
    const qda_int32_t channel = m.ids[i];
    const int number = channel - QDA_SOURCE_CHANNEL_BASE;

    board_revision rev;
    qda_status_t status = read_revision(m.session, channel, rev);
    if (status != 0)
      return driver_failure(m.session, status, "ERROR: qda7720_srcGetRev returns %d, %s\n", out);

    bool end_of_input = false;
    while (answer[0] != 'y' && answer[0] != 'n') {
      std::fprintf(out, "\n");
      print_board(out, number, m.logical_address, rev);
      print_image_id(out, image);
      std::fprintf(out, "\nSource board rom programming must not be interrupted.\n\n");
      for (const char *line : warning_banner) std::fputs(line, out);
      std::fprintf(out, "Program source board rom with new firmware now? (y/n)");
      /* The whole block must be visible before the answer is read. */
      if (const auto rc = require_output(io, number)) return *rc;
      if (!read_answer(answer, sizeof answer, io.in)) {
        end_of_input = true;
        break;
      }
    }
    std::fprintf(out, "\n");

    if (end_of_input) {
      /* Without an answer the channel is left alone, and no further
             * channel is offered. */
      std::fprintf(out, "Skipping this channel\n");
      print_error(out, io.err,
                  "end of input: no answer for source channel %d, "
                  "remaining channels not offered\n",
                  number);
      return 2;
    }

    if (answer[0] == 'n') std::fprintf(out, "Skipping this channel\n");

    if (answer[0] == 'y') {
      /* An output that failed while the answer was typed could not
             * show the result: the channel is not started. */
      if (const auto rc = require_output(io, number)) return *rc;
      int held_signal;
      {
        interrupt_hold hold;
        status = qda7720_srcProgRomImage(m.session, channel, image.words.get(), image.word_count);
        held_signal = hold.release();
      }
      const auto rc = report_programmed_channel(m, channel, status, image, out);
      if (held_signal != 0) {
        print_error(out, io.err,
                    "signal %d arrived while source channel %d was programmed, "
                    "remaining channels not offered\n",
                    held_signal, number);
        return 128 + held_signal;
      }
      if (rc) return *rc;
    }

    answer[0] = '\0';
  }

  std::fprintf(out, "\nChecked all source channels in module %d\n", m.logical_address);
  return 0;
}

}  // namespace

int run_workflow(const romprog_settings &settings, const romprog_streams &io) {
  FILE *out = io.out;
  bool program = settings.program;
  module_channels m;
  m.logical_address = settings.logical_address;

  char resource[32];
  std::snprintf(resource, sizeof resource, "VXI0::%d::INSTR", settings.logical_address);

  qda_status_t status = qda7720_init(resource, 1, 1, &m.session);
  if (status != 0) return driver_failure(m.session, status, "ERROR: qda7720_init returns %d, %s\n", out);

  qda_int32_t records[QDA_HWCONFIG_WORDS] = {0};
  const qda_int32_t addresses[1] = {settings.logical_address};
  status = qda7720_getHWConfig(m.session, 1, addresses, records);
  if (status != 0)
    return driver_failure(m.session, status, "ERROR: qda7720_getHWConfig returns %d,%s\n", out);

  const qda_int32_t sources = records[QDA_HWCONFIG_SOURCE_COUNT];
  if (sources < 1) {
    std::fprintf(out, "no source channels found at vxi address %d\n", settings.logical_address);
    program = false;
  } else {
    m.count = std::min<qda_int32_t>(sources, max_source_channels);
    for (int i = 0; i < m.count; ++i) m.ids[i] = QDA_SOURCE_CHANNEL_BASE + 1 + i;

    qda_int32_t group = 0;
    status = qda7720_createChannelGroup(m.session, m.count, m.ids, &group);
    if (status != 0)
      return driver_failure(m.session, status, "ERROR: qda7720_createChannelGroup returns %d,%s\n", out);
    if (group >= 0) {
      std::fprintf(out, "qda7720_createChannelGroup failed, error: %d\n", group);
      program = false;
    } else {
      status = qda7720_setActive(m.session, group, channel_on);
      if (status != 0)
        return driver_failure(m.session, status, "ERROR: qda7720_setActive returns %d,%s\n", out);
      status = qda7720_setSrcBufferInit(m.session, group, src_buffer_init_xfer);
      if (status != 0)
        return driver_failure(m.session, status, "ERROR: qda7720_setSrcbufferInit returns %d,%s\n", out);
      if (!program) {
        if (const auto rc = check_report(m, out)) return *rc;
      }
    }
  }

  firmware_image image;
  if (const auto rc = load_firmware_image(m.session, settings.file_name.c_str(), image, out, io.err))
    return *rc;

  if (!program) {
    print_image_id(out, image);
    return 0;
  }
  return programming_loop(m, image, io);
}

int romprog_main(int argc, char **argv, const romprog_streams &io) {
  romprog_settings settings;
  settings.file_name = get_default_rom_file();

  for (;;) {
    const int c = get_option(argc, argv, "f:uL:P");
    if (c == -1) break;
    switch (c) {
      case 'f': settings.file_name = option_argument; break;
      case 'L':
        if (const auto address = parse_logical_address(option_argument)) {
          settings.logical_address = *address;
        } else {
          print_error(io.out, io.err, "logical address %s not converted\n", option_argument);
          return 2;
        }
        break;
      case 'P': settings.program = true; break;
      default: /* -u, an unlisted option, a lone "-" or "/" */
        print_usage(argc > 0 ? argv[0] : nullptr, settings, io);
        return 2;
    }
  }

  int rc = run_workflow(settings, io);
  /* A report that did not reach standard output is no success, whatever
     * the run did; a failure keeps its own status. */
  int error = 0;
  if (!output_intact(io.out, &error) && rc != exit_output_failure) {
    print_error(io.out, io.err, "standard output failed%s: the report is incomplete\n",
                output_failure_reason(error));
    if (rc == 0) rc = exit_output_failure;
  }
  std::fflush(io.err);
  return rc;
}

bool read_answer(char *answer, int size, FILE *in) { return std::fgets(answer, size, in) != nullptr; }

int process_exit_status(int status) {
#if defined(_WIN32)
  return status;
#else
  return (status != 0 && (status & 0xff) == 0) ? -1 : status;
#endif
}
