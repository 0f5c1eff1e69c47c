// The family handlers: mkhandlers writes them from the families' rows of
// commands.def into the build tree (see gateway/mkhandlers.cpp).
#include "qda7720_handlers.inc"
