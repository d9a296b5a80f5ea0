/* Calls of the C interface with field numbers that its enums do not name,
 * as a C caller can make them (a C++ caller cannot form such a value). */
#include "c_interface_fields.h"

const char* TextOfFieldNumber(const candorix_conversion* conversion, int field, size_t* size) {
  return candorix_text(conversion, (candorix_text_field)field, size);
}

const char* Utf8TextOfFieldNumber(const candorix_conversion* conversion, int field, size_t* size) {
  return candorix_text_utf8(conversion, (candorix_text_field)field, size);
}

int32_t IntegerOfFieldNumber(const candorix_conversion* conversion, int field) {
  return candorix_integer(conversion, (candorix_integer_field)field);
}

float RealOfFieldNumber(const candorix_conversion* conversion, int field) {
  return candorix_real(conversion, (candorix_real_field)field);
}

float LampRealOfFieldNumber(const candorix_conversion* conversion, size_t index, int field) {
  return candorix_lamp_real(conversion, index, (candorix_lamp_field)field);
}
