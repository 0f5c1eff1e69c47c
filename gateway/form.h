// Typed slots of a family's call form. Every family gets, from its row in
// commands.def, one struct of its inputs and one of its outputs, each member
// named as in the row and typed by its kind. A handler converts an input and
// creates an output only through the functions that take that kind, so a
// handler that no longer matches its row does not compile.
#ifndef QDA7720_FORM_H
#define QDA7720_FORM_H

#include <cstddef>
#include <cstring>

#include "call.h"
#include "convert.h"

// ---- inputs ------------------------------------------------------------------------

enum class InKind { Session, Int, Real, Count, Length, IntVec, RealVec, Resource, Text };

template <InKind K>
struct In {
  const mxArray *array;
};

// The session, integers, counts and lengths: getIntArg.
inline qda_int32_t getIntArg(In<InKind::Session> a) { return getIntArg(a.array); }
inline qda_int32_t getIntArg(In<InKind::Int> a) { return getIntArg(a.array); }
inline qda_int32_t getIntArg(In<InKind::Count> a) { return getIntArg(a.array); }
inline qda_int32_t getIntArg(In<InKind::Length> a) { return getIntArg(a.array); }
inline double getRealArg(In<InKind::Real> a) { return getRealArg(a.array); }
inline const qda_int32_t *getIntVectorArg(In<InKind::IntVec> a, size_t minCount = 0) {
  return getIntVectorArg(a.array, minCount);
}
inline const double *getRealVectorArg(In<InKind::RealVec> a, size_t minCount = 0) {
  return getRealVectorArg(a.array, minCount);
}
inline const char *getResourceStringArg(In<InKind::Resource> a) { return getResourceStringArg(a.array); }
inline const char *getStringArg(In<InKind::Text> a) { return getStringArg(a.array); }
// The element count of a vector input.
inline size_t elementCount(In<InKind::IntVec> a) { return elementCount(a.array); }

// ---- outputs -------------------------------------------------------------------------

enum class OutKind { Status, Int32, Int16, UInt32, Double, Text, Column };

template <OutKind K, typename Element = void>
struct Out {
  mxArray **slot;
};

// The element type of each column class of the command list; raw columns
// take their class from the driver at run time.
using ColumnOf_int16 = qda_int16_t;
using ColumnOf_int32 = qda_int32_t;
using ColumnOf_double = double;
using ColumnOf_raw = void;

// The status output, created last among the numeric outputs.
inline qda_int32_t *newStatus(Out<OutKind::Status> o) { return newInt32(o.slot); }
inline qda_int32_t *newInt32(Out<OutKind::Int32> o) { return newInt32(o.slot); }
inline qda_int16_t *newInt16(Out<OutKind::Int16> o) { return newInt16(o.slot); }
inline uint32_t *newUInt32(Out<OutKind::UInt32> o) { return newUInt32(o.slot); }
inline double *newDouble(Out<OutKind::Double> o) { return newDouble(o.slot); }
inline void returnText(Out<OutKind::Text> o, const TextBuffer &text) { returnText(o.slot, text); }

template <typename Element>
constexpr mxClassID columnClass();
template <>
constexpr mxClassID columnClass<qda_int16_t>() {
  return mxINT16_CLASS;
}
template <>
constexpr mxClassID columnClass<qda_int32_t>() {
  return mxINT32_CLASS;
}
template <>
constexpr mxClassID columnClass<double>() {
  return mxDOUBLE_CLASS;
}

// A column of rows elements of the row's class.
template <typename Element>
Element *newColumn(Out<OutKind::Column, Element> o, size_t rows) {
  return static_cast<Element *>(newColumn(o.slot, columnClass<Element>(), rows));
}
// A raw column, of the class chosen at run time.
inline void *newColumn(Out<OutKind::Column, void> o, mxClassID classId, size_t rows) {
  return newColumn(o.slot, classId, rows);
}
// A column of rows elements with room for capacity, cut to rows after the
// driver call with shrinkColumn.
template <typename Element>
Element *newGuardedColumn(Out<OutKind::Column, Element> o, size_t rows, size_t capacity) {
  return static_cast<Element *>(newGuardedColumn(o.slot, columnClass<Element>(), rows, capacity));
}
// An int32 column of rows words copied from words, which the driver may
// rewrite in place.
inline qda_int32_t *newFilledColumn(Out<OutKind::Column, qda_int32_t> o, const qda_int32_t *words,
                                    size_t rows) {
  qda_int32_t *data = newColumn(o, rows);
  if (rows > 0) std::memcpy(data, words, rows * sizeof *data);
  return data;
}
template <typename Element>
void shrinkColumn(Out<OutKind::Column, Element> o, size_t rows) {
  shrinkColumn(*o.slot, rows);
}

#endif
