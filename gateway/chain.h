// The handler chain: the 52 command families in the order in which a name
// is offered to them, then the dash options. Walking the chain defines which
// element claims a name; an index built at compile time finds the same
// element and row without the walk.
#ifndef QDA7720_CHAIN_H
#define QDA7720_CHAIN_H

#include <cstddef>

#include "mex.h"

struct ChainElement {
  const char *name;  // the family's name, or "options"
  // The row of name in this element's table, or -1: nothing is touched.
  int (*claim)(const char *name);
  // Serves row (its count checks, conversion, outputs, driver call).
  int (*run)(int row, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
};
extern const ChainElement kChain[];
extern const size_t kChainLength;

struct ChainMatch {
  int element;  // position in kChain, or -1 when no element claims the name
  int row;
};
// The first element of the chain that claims name, by walking the chain.
ChainMatch walkChain(const char *name);
// The same answer through the index.
ChainMatch lookupName(const char *name);

#endif
