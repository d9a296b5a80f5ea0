#include "driver.h"

int main(int argc, char** argv) { return candorix::RunCandorix(argc, argv); }
