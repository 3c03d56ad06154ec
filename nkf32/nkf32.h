#pragma once
// The kanji conversion module's two C entries.
#include <stdint.h>

#define NKF32_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Selects the conversion; 109 ('m'): any input coding to CP932.
NKF32_EXPORT void SetNkfOption(int32_t option);
// Converts the NUL-terminated text in into out, which holds twice its length;
// writes the input unchanged when the result would not fit.
NKF32_EXPORT void NkfConvert(char* out, const char* in);

#ifdef __cplusplus
}
#endif
