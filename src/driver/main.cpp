#include "driver/run.h"

int main(int argc, char* argv[]) { return RunGenerator(argc > 1 ? argv[1] : nullptr); }
