#pragma once
// The kanji conversion module's two C entries.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void SetNkfOption(int32_t option);
void NkfConvert(char* out, const char* in);

#ifdef __cplusplus
}
#endif
