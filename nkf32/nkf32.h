#pragma once
// The kanji conversion module's C entries: the two every caller uses, and
// optional ones that a caller looks up and does without when they are
// missing.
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

// Optional: the coding of the next NkfConvert's input, as a MIME charset
// name ("Shift_JIS" for a text that is Shift_JIS already, which is then kept
// byte for byte apart from its MIME words); NULL, "" or a name the module
// does not know has the coding detected. Holds for the next NkfConvert only.
NKF32_EXPORT void SetNkfInputCharset(const char* charset);
// Optional: nonzero when lines that end in LF alone convert exactly as the
// same lines ending in CR LF, line for line, wherever the output holds no
// CR; the caller may then hand over such a text without joining it first.
NKF32_EXPORT int IsNkfLineFeedSafe(void);
// Optional: what the last NkfConvert lost: the characters it wrote as "〓"
// (not those that were "〓" already) and those it wrote through the
// best-fit table. A null pointer is skipped.
NKF32_EXPORT void GetNkfLossCounts(int64_t* lost, int64_t* approximated);
// Optional: the index-th (from 0) of the first few characters the last
// NkfConvert wrote as "〓": the byte offset of its "〓" in the output and
// the character, a Unicode code point or 0x110000 + the byte for a byte that
// was no character. Returns 1, or 0 when there is no such loss.
NKF32_EXPORT int32_t GetNkfLoss(int32_t index, int64_t* offset, uint32_t* character);
// Optional: the index-th (from 0) of the first few characters the last
// NkfConvert wrote through the best-fit table: the byte offset in the output
// where its replacement starts (where it was dropped, for one that became
// nothing) and its Unicode code point. Returns 1, or 0 when there is no such
// character.
NKF32_EXPORT int32_t GetNkfApproximation(int32_t index, int64_t* offset, uint32_t* character);

#ifdef __cplusplus
}
#endif
