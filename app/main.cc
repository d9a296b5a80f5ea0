#include "driver.h"
#include "files.h"

int main(int argc, char** argv) {
  candorix::app::PrepareProcess();
  return candorix::RunCandorix(argc, argv);
}
