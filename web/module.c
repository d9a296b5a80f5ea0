/* The WebAssembly module is the core library and its C interface
 * (candorix/candorix.h), exported as they are; this file only gives the link
 * its one translation unit. */
#include "candorix/candorix.h"
