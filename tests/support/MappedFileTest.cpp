#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "kit/TempFolder.h"
#include "kit/ThrowMessage.h"
#include "support/Errors.h"
#include "support/FileIO.h"

namespace scrivette {
namespace {

namespace fs = std::filesystem;

std::string Bytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
}

void Put(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// A big file is mapped, a small one read; either way the bytes are the
// file's, with a NUL behind them, also when they end at a page's end.
TEST(MappedFileTest, MapOrReadGivesTheFilesBytesAndANul) {
    const struct {
        std::size_t size;
        bool mapped;
    } cases[] = {{1000, false},  {262143, false}, {262144, true},
                 {262145, true}, {300001, true},  {1 << 20, true}};
    test::TempFolder folder;
    const fs::path file = folder.Path() / "mail.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string bytes = Bytes(c.size);
        Put(file, bytes);
        ReadableFile input(file);
        TextBytes text = input.MapOrRead();
        EXPECT_EQ(!text.Owned(), c.mapped);
        EXPECT_EQ(text.View(), bytes);
        EXPECT_EQ(text.CStr()[c.size], '\0');
        EXPECT_NO_THROW(text.CheckFile());
        text.Release();
        EXPECT_TRUE(text.View().empty());
    }
}

// A file rewritten after it was opened is refused, as a read refuses it:
// its mapping could hold part of each version.
TEST(MappedFileTest, FileRewrittenSinceItWasOpenedIsRefused) {
    test::TempFolder folder;
    const fs::path file = folder.Path() / "mail.txt";
    Put(file, Bytes(300000));
    ReadableFile input(file);
    ::usleep(10000);
    Put(file, Bytes(400000));
    EXPECT_THROW_MSG_HAS(input.MapOrRead(), FileError, test::Sjis("読み込み中に変更されました"));
}

// A mapped file rewritten in place while it is read is refused at the
// reader's check, before its text is used.
TEST(MappedFileTest, FileRewrittenWhileMappedIsRefused) {
    test::TempFolder folder;
    const fs::path file = folder.Path() / "mail.txt";
    Put(file, Bytes(300000));
    ReadableFile input(file);
    const TextBytes text = input.MapOrRead();
    ASSERT_FALSE(text.Owned());
    EXPECT_NO_THROW(text.CheckFile());
    ::usleep(10000);
    Put(file, Bytes(300000));  // the same size
    EXPECT_THROW_MSG_HAS(text.CheckFile(), FileError, "mail.txt");
}

// A file cut shorter while it is mapped does not end the process: the
// pages past its new end read as zeros, and the reader is told, with the
// file's name.
TEST(MappedFileTest, FileCutWhileMappedReadsZerosAndIsReported) {
    test::TempFolder folder;
    const fs::path file = folder.Path() / "cut.txt";
    constexpr std::size_t kSize = 1 << 20;
    for (const std::size_t cutTo : {std::size_t{0}, std::size_t{5000}, std::size_t{700000}}) {
        SCOPED_TRACE(cutTo);
        const std::string bytes = Bytes(kSize);
        Put(file, bytes);
        ReadableFile input(file);
        const TextBytes text = input.MapOrRead();
        ASSERT_FALSE(text.Owned());
        ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(cutTo)), 0);
        const std::string seen(text.View());  // touches every page
        const std::size_t zerosFrom = seen.find('\0');
        ASSERT_NE(zerosFrom, std::string::npos);
        EXPECT_LE(zerosFrom, cutTo);
        EXPECT_EQ(seen.substr(0, zerosFrom), bytes.substr(0, zerosFrom));
        EXPECT_EQ(seen.find_first_not_of('\0', zerosFrom), std::string::npos);
        EXPECT_THROW_MSG_HAS(text.CheckFile(), FileError, "cut.txt");
    }
}

// A bus error that is no mapping's still ends the process: one raised,
// and a touch past the end of a file mapped by other code.
TEST(MappedFileDeathTest, OtherBusErrorsStillEndTheProcess) {
    test::TempFolder folder;
    const fs::path file = folder.Path() / "mail.txt";
    Put(file, Bytes(300000));
    ReadableFile input(file);
    const TextBytes text = input.MapOrRead();  // the handler is in place from here on
    ASSERT_FALSE(text.Owned());
    EXPECT_DEATH(::raise(SIGBUS), "");
    const fs::path other = folder.Path() / "other.txt";
    Put(other, Bytes(300000));
    EXPECT_DEATH(
        {
            const int fd = ::open(other.c_str(), O_RDONLY);
            auto* mapped =
                static_cast<volatile char*>(::mmap(nullptr, 300000, PROT_READ, MAP_PRIVATE, fd, 0));
            ::ftruncate(::open(other.c_str(), O_WRONLY), 0);
            std::fprintf(stderr, "%d", mapped[8192]);
        },
        "");
    EXPECT_EQ(text.View().substr(0, 3), "abc");
}

}  // namespace
}  // namespace scrivette
