/* The C interface's field accessors with a plain number for the field. */
#ifndef CANDORIX_TESTS_C_INTERFACE_FIELDS_H
#define CANDORIX_TESTS_C_INTERFACE_FIELDS_H

#include "candorix/candorix.h"

#ifdef __cplusplus
extern "C" {
#endif

/* These take the field as a plain int and cast it in C, so that tests can pass numbers outside the
   enums, such as -1 or 1000, and see what the accessor returns. */
const char* TextOfFieldNumber(const candorix_conversion* conversion, int field, size_t* size);
const char* Utf8TextOfFieldNumber(const candorix_conversion* conversion, int field, size_t* size);
int32_t IntegerOfFieldNumber(const candorix_conversion* conversion, int field);
float RealOfFieldNumber(const candorix_conversion* conversion, int field);
float LampRealOfFieldNumber(const candorix_conversion* conversion, size_t index, int field);

#ifdef __cplusplus
}
#endif

#endif
