/* The instrument driver interface: types, calling convention and the entry
 * point of every driver command. The gateway plug-in, romprog and the
 * simulated module all include this header; the prototypes are expanded from
 * commands.def so that a command exists everywhere or nowhere.
 */
#ifndef QDA7720_H
#define QDA7720_H

#include <stdint.h>

typedef uint32_t qda_session_t; /* handle written by the init commands */
typedef int32_t qda_status_t;   /* 0 success, < 0 error, > 0 warning */
typedef int32_t qda_int32_t;
typedef int16_t qda_int16_t;

/* 32-bit Windows drivers use stdcall; everywhere else the platform's C
 * convention applies. */
#if defined(_WIN32) && !defined(_WIN64)
#define QDA_CALL __stdcall
#else
#define QDA_CALL
#endif

/* Exports. On Windows the driver library's module-definition file lists
 * them (plain names) and callers link against its import library, so the
 * declarations carry no attribute: a program or test that defines entry
 * points itself (a recording or scripted driver) links the same way.
 * Elsewhere the simulator, built with hidden visibility, marks them. */
#if defined(_WIN32)
#define QDA_API
#else
#define QDA_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One pointer type per family: every member of a family shares it. */
#define QDA_FAMILY(family, params, args, ...) typedef qda_status_t(QDA_CALL *qda_##family##_fn) params;
#include "commands.def"

/* qda7720_<command> for every command. */
#define QDA_FAMILY(family, params, args, ...) typedef qda_status_t QDA_CALL qda_##family##_sig params;
#include "commands.def"
#define QDA_COMMAND(family, command, ...) QDA_API qda_##family##_sig qda7720_##command;
#include "commands.def"

#ifdef __cplusplus
}
#endif

/* Limits the driver keeps when it writes into memory whose size it is not
 * told. A text written into an unsized buffer is at most QDA_TEXT_MAX - 1
 * characters plus its terminator (romprog's 256-byte error text buffer relies
 * on this). checkOverloads writes at most QDA_OVERLOAD_LIST_MAX entries into
 * each of its three lists, arrayReadChan at most QDA_ARRAY_READ_MAX values.
 * Where the caller passes a count or a length, the driver writes no more than
 * that. */
#define QDA_TEXT_MAX 256
#define QDA_OVERLOAD_LIST_MAX 256
#define QDA_ARRAY_READ_MAX 1024
/* Vectors handed over without their length: the driver reads at most this
 * many values from the setUserWindow window, the arrayControl vector and the
 * install vector (callers pad shorter vectors with zeros). */
#define QDA_WINDOW_READ_MAX 8192
#define QDA_ARRAY_CONTROL_READ_MAX 200
#define QDA_INSTALL_READ_MAX 64
/* scaDspExecQuery reads at most one value at its send address and writes
 * exactly one value at each of its two addresses, whatever the counts.
 * readRawData writes count values of the width its data size selects:
 * 16-bit integers for DATA_SIZE_16, 32-bit floats for DATA_SIZE_FLOAT32 and
 * 32-bit integers for every other data size, never wider. */
/* Words in one hardware configuration record; word 22 is the number of
 * source channels of the module. */
#define QDA_HWCONFIG_WORDS 27
#define QDA_HWCONFIG_SOURCE_COUNT 22
/* Channel id scheme: inputs from 1, sources from 4097, tachs from 8193. */
#define QDA_INPUT_CHANNEL_BASE 0
#define QDA_SOURCE_CHANNEL_BASE 4096
#define QDA_TACH_CHANNEL_BASE 8192

#endif
