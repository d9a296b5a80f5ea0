// The Windows entry point: the arguments as Unicode, handed on in UTF-8.
#include <windows.h>

#include <new>
#include <string>
#include <vector>

#include "driver.h"
#include "files.h"
#include "windows_path.h"

int wmain(int argc, wchar_t** argv) {
  candorix::platform::PrepareProcess();
  std::vector<std::string> arguments;
  std::vector<const char*> pointers;
  try {
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) arguments.push_back(candorix::detail::Utf8FromWide(argv[i]));
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    pointers.push_back(nullptr);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return candorix::RunCandorix(argc, pointers.data());
}
