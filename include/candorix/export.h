// CANDORIX_API marks what the library exports; everything else stays hidden
// in a shared build.
#pragma once

#if defined(_WIN32) && defined(CANDORIX_SHARED)
#if defined(CANDORIX_BUILDING)
#define CANDORIX_API __declspec(dllexport)
#else
#define CANDORIX_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define CANDORIX_API __attribute__((visibility("default")))
#else
#define CANDORIX_API
#endif
