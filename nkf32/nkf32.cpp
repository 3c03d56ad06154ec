#include "nkf32/nkf32.h"

extern "C" void SetNkfOption(int32_t) {}
extern "C" void NkfConvert(char* out, const char*) { out[0] = '\0'; }
