// The command families, expanded from commands.def: each family's call form
// as typed input and output slots, its table of members, and its handler.
#ifndef QDA7720_FAMILIES_H
#define QDA7720_FAMILIES_H

#include <cstddef>

#include "form.h"

// ---- call forms ----------------------------------------------------------------------
// form::<family>Inputs and form::<family>Outputs: one member per input and
// output of the row, in order, named as in the row (the status first).
namespace form {

#define IN_SESSION(name) In<InKind::Session> name;
#define IN_INT(name) In<InKind::Int> name;
#define IN_REAL(name) In<InKind::Real> name;
#define IN_COUNT(name) In<InKind::Count> name;
#define IN_LENGTH(name) In<InKind::Length> name;
#define IN_INTVEC(name) In<InKind::IntVec> name;
#define IN_REALVEC(name) In<InKind::RealVec> name;
#define IN_RESOURCE(name) In<InKind::Resource> name;
#define IN_TEXT(name) In<InKind::Text> name;
#define LENGTH_OF(name, vector)
#define OUT_INT32(name) Out<OutKind::Int32> name;
#define OUT_INT16(name) Out<OutKind::Int16> name;
#define OUT_UINT32(name) Out<OutKind::UInt32> name;
#define OUT_DOUBLE(name) Out<OutKind::Double> name;
#define OUT_TEXT(name) Out<OutKind::Text> name;
#define OUT_COLUMN(cls, name, rows) Out<OutKind::Column, ColumnOf_##cls> name;
#define NO_OUTPUTS
#define QDA_FAMILY(family, params, args, outs, ins, ...) \
  struct family##Inputs {                                \
    ins                                                  \
  };                                                     \
  struct family##Outputs {                               \
    Out<OutKind::Status> status;                         \
    outs                                                 \
  };
#include "commands.def"

// kOutputs_<family> and kInputs_<family>: the exact nlhs and nrhs of the
// family (the status and the command name counted).
#define IN_SESSION(name) +1
#define IN_INT(name) +1
#define IN_REAL(name) +1
#define IN_COUNT(name) +1
#define IN_LENGTH(name) +1
#define IN_INTVEC(name) +1
#define IN_REALVEC(name) +1
#define IN_RESOURCE(name) +1
#define IN_TEXT(name) +1
#define LENGTH_OF(name, vector)
#define OUT_INT32(name) +1
#define OUT_INT16(name) +1
#define OUT_UINT32(name) +1
#define OUT_DOUBLE(name) +1
#define OUT_TEXT(name) +1
#define OUT_COLUMN(cls, name, rows) +1
#define NO_OUTPUTS
#define QDA_FAMILY(family, params, args, outs, ins, ...) \
  constexpr int kOutputs_##family = 1 outs;              \
  constexpr int kInputs_##family = 1 ins;
#include "commands.def"

// bind<family>: the slots of one call, inputs from prhs[1] on, outputs from
// plhs[1] on (the status in plhs[0]).
#define IN_SESSION(name) {prhs[++k]},
#define IN_INT(name) {prhs[++k]},
#define IN_REAL(name) {prhs[++k]},
#define IN_COUNT(name) {prhs[++k]},
#define IN_LENGTH(name) {prhs[++k]},
#define IN_INTVEC(name) {prhs[++k]},
#define IN_REALVEC(name) {prhs[++k]},
#define IN_RESOURCE(name) {prhs[++k]},
#define IN_TEXT(name) {prhs[++k]},
#define LENGTH_OF(name, vector)
#define OUT_INT32(name) {&plhs[++k]},
#define OUT_INT16(name) {&plhs[++k]},
#define OUT_UINT32(name) {&plhs[++k]},
#define OUT_DOUBLE(name) {&plhs[++k]},
#define OUT_TEXT(name) {&plhs[++k]},
#define OUT_COLUMN(cls, name, rows) {&plhs[++k]},
#define NO_OUTPUTS
#define QDA_FAMILY(family, params, args, outs, ins, ...)      \
  inline family##Inputs bind##family(const mxArray *prhs[]) { \
    [[maybe_unused]] int k = 0;                               \
    return family##Inputs{ins};                               \
  }                                                           \
  inline family##Outputs bind##family(mxArray *plhs[]) {      \
    [[maybe_unused]] int k = 0;                               \
    return family##Outputs{{&plhs[0]}, outs};                 \
  }
#include "commands.def"

}  // namespace form

// ---- family tables ---------------------------------------------------------------------

template <typename Fn>
struct FamilyEntry {
  const char *name;
  Fn entry;
};

// Member count of every family, e.g. kFamilySize_close.
#define QDA_FAMILY(family, ...) enum : size_t { kFamilySize_##family = 0
#define QDA_COMMAND(family, command, ...) +1
#define QDA_FAMILY_END(family) \
  }                            \
  ;
#include "commands.def"

// kFamily_<family>: the members in table order with their driver entries.
#define QDA_FAMILY(family, ...) \
  extern const FamilyEntry<qda_##family##_fn> kFamily_##family[kFamilySize_##family];
#include "commands.def"

// ---- handlers ------------------------------------------------------------------------------
// A family handler is called once the name has matched a member and the
// counts are right: it converts the inputs in argument order, creates the
// outputs and buffers in the family's order, the status last, calls the
// member's driver entry once and stores the status. Every handler is written
// by mkhandlers from the family's row (qda7720_handlers.cpp in the build).
#define FAMILY_HANDLER(family)                                                  \
  void family##Family(qda_##family##_fn driver, const form::family##Inputs &in, \
                      const form::family##Outputs &out)
#define QDA_FAMILY(family, ...) FAMILY_HANDLER(family);
#include "commands.def"

#endif
