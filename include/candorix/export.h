/**
 * @file
 * @brief How the library's declarations are marked.
 *
 * CANDORIX_API marks what the library exports; everything else stays hidden
 * in a shared build. CANDORIX_SHARED: the library is (or is being built as)
 * a DLL; CANDORIX_BUILDING: this is the library's own compilation.
 */
#ifndef CANDORIX_EXPORT_H
#define CANDORIX_EXPORT_H

/** @brief Marks a declaration the library exports. */
#if defined(CANDORIX_DOXYGEN)
#define CANDORIX_API
#elif defined(_WIN32)
#if defined(CANDORIX_SHARED) && defined(CANDORIX_BUILDING)
#define CANDORIX_API __declspec(dllexport)
#elif defined(CANDORIX_SHARED)
#define CANDORIX_API __declspec(dllimport)
#else
#define CANDORIX_API
#endif
#elif defined(__GNUC__)
#define CANDORIX_API __attribute__((visibility("default")))
#else
#define CANDORIX_API
#endif

/** @brief The C interface never throws: C++ callers see its functions as noexcept. */
#if defined(__cplusplus)
#define CANDORIX_NOEXCEPT noexcept
#else
#define CANDORIX_NOEXCEPT
#endif

#endif
