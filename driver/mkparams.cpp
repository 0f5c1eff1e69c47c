// Writes qda7720_params.h: for every family, QDA_PARAMS_<family> (its C
// parameter list) and QDA_ARGS_<family> (the bare argument names), so that
// code expanding a QDA_COMMAND row can define an entry point with the
// family's signature.
#include <cstdio>

#include "list_text.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s output.h\n", argv[0]);
    return 2;
  }
  bool written = qda_lists::writeFile(argv[1], [](std::FILE *out) {
    std::fputs(
        "/* Generated from commands.def by mkparams. Do not edit. */\n"
        "#ifndef QDA7720_PARAMS_H\n#define QDA7720_PARAMS_H\n",
        out);
#define QDA_FAMILY(family, params, args, ...) \
  std::fprintf(out, "#define QDA_PARAMS_%s %s\n#define QDA_ARGS_%s %s\n", #family, #params, #family, #args);
#include "commands.def"
    std::fputs("#endif\n", out);
  });
  return written ? 0 : 1;
}
