/*
 * Hands the command line to DesktopProgram and returns its status.
 */
#include "desktop/DesktopProgram.h"

int main(int argc, char** argv) { return DesktopProgram::main(argc, argv); }
