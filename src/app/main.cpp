/*
 * Hands the command line to RunApp and returns its result as the exit status.
 */
#include "app/App.h"

int main(int argc, char** argv) { return gk::RunApp(argc, argv); }
