#include "romprog.h"

int main(int argc, char **argv)
{
    return process_exit_status(romprog_main(argc, argv, romprog_streams{stdin, stdout, stderr}));
}
