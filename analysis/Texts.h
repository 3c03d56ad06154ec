#pragma once
// The fixed texts of the analysis and the save command, as CP932 bytes.
#include <string_view>

namespace scrivette::texts {

inline constexpr std::string_view kAnalyzing = "\x89\xf0\x90\xcd\x92\x86";  // 解析中
// 処理できませんでした
inline constexpr std::string_view kFailed =
    "\x8f\x88\x97\x9d\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd";
inline constexpr std::string_view kSaved = "\x95\xdb\x91\xb6\x8a\xae\x97\xb9";  // 保存完了
inline constexpr std::string_view kFileExists =
    "\x8a\xf9\x82\xc9\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x91\xb6\x8d\xdd"
    "\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7";  // 既にファイルが存在しています
inline constexpr std::string_view kNoFileName =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x96\xbc\x82\xaa\x90\xdd\x92\xe8\x82\xb3"
    "\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1";  // ファイル名が設定されていません
inline constexpr std::string_view kTitle = "Scrivette";

// The markers of a Japanese date line.
inline constexpr std::string_view kYearMark = "\x94\x4e";   // 年
inline constexpr std::string_view kMonthMark = "\x8c\x8e";  // 月
inline constexpr std::string_view kDayMark = "\x93\xfa";    // 日

}  // namespace scrivette::texts
