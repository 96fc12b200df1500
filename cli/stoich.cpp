// stoich: the calculator. Each subcommand answers items given as operands,
// or one a line from standard input.
#include "driver.h"

int main(int argc, char** argv) { return cli::run_command_line(argc, argv); }
