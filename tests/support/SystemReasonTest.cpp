// The Japanese reasons of the file errors, against their readable forms.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "codec/Cp932.h"
#include "support/SystemReason.h"

namespace scrivette {
namespace {

// The texts are kept in UTF-8 so that a reader can check them by eye. Codes may share a text, as
// ENXIO and ENODEV do, so a reason does not always lead back to one code.
const struct {
    int err;
    const char* readable;  // UTF-8
} kReasons[] = {
    {ENOENT, "そのようなファイルやフォルダはありません"},
    {EACCES, "アクセスが拒否されました"},
    {EPERM, "操作が許可されていません"},
    {ENOSPC, "ディスクの空き容量が不足しています"},
    {EDQUOT, "ディスク使用量の上限を超えています"},
    {EROFS, "読み取り専用のファイルシステムです"},
    {EISDIR, "フォルダです"},
    {ENOTDIR, "パスの途中がフォルダではありません"},
    {EEXIST, "既に存在します"},
    {EIO, "入出力エラーが発生しました"},
    {ENAMETOOLONG, "名前が長すぎます"},
    {ELOOP, "シンボリックリンクの階層が深すぎます"},
    {EMFILE, "開いているファイルが多すぎます"},
    {ENFILE, "システム全体で開いているファイルが多すぎます"},
    {EFBIG, "ファイルが大きすぎます"},
    {ENOMEM, "メモリが不足しています"},
    {EBUSY, "使用中です"},
    {ETXTBSY, "実行中のプログラムのファイルです"},
    {EINVAL, "引数が無効です"},
    {EXDEV, "別のファイルシステムにまたがる操作はできません"},
    {EOPNOTSUPP, "この操作はサポートされていません"},
    {EAGAIN, "一時的に利用できません"},
    {ENXIO, "そのようなデバイスはありません"},
    {ENODEV, "そのようなデバイスはありません"},
    {ESTALE, "ネットワーク上のファイルの情報が古くなっています"},
};

TEST(SystemReasonTest, FileErrorsReadInJapanese) {
    for (const auto& reason : kReasons) {
        SCOPED_TRACE(reason.readable);
        // The readable form is converted to CP932 here, so a single wrong byte in the reason fails
        // the row whose text the trace shows.
        EXPECT_EQ(SystemReason(reason.err), cp932::FromUtf8(reason.readable));
    }
}

// EDOM has no row above and stands for the codes without a Japanese text. The expected text is
// asked of the system at run time, not written out here.
TEST(SystemReasonTest, OtherErrorsKeepTheSystemsText) {
    EXPECT_EQ(SystemReason(EDOM), std::system_category().message(EDOM));
}

}  // namespace
}  // namespace scrivette
