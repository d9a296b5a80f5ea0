#include "driver.h"
#include "files.h"

int main(int argc, char** argv) {
  candorix::platform::PrepareProcess();
  return candorix::RunCandorix(argc, argv);
}
