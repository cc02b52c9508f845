/*
 * Passes the command line through and returns runHost's result as the exit code.
 */
#include "host_run.h"

int main(int argc, char** argv)
{
    return runHost(argc, argv);
}
