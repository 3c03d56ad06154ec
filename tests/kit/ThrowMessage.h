#pragma once
// The test kit's throw assertions: a statement must raise an exception of a
// type, with a message that is the expected one, or holds it. Qt-free; the
// header includes neither test framework, and each macro uses the one of the
// test that calls it:
//
//   EXPECT_THROW_MSG(ReadFileBytes(file), FileError, expected);        // GoogleTest
//   EXPECT_THROW_MSG_HAS(StrToInt("x"), ConvertError, "'x'");          // GoogleTest
//   QVERIFY_THROW_MSG(drop.AttachToOwner(), Error, expected);          // Qt Test
#include <exception>
#include <string>
#include <string_view>

#include "codec/Cp932.h"
#include "kit/TempFolder.h"

namespace scrivette::test {

enum class MessageMatch { kWhole, kPart };

// A message for a failure: quoted, and read as CP932 when it is not ASCII.
inline std::string ShownMessage(std::string_view message) {
    for (const char c : message) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return Quoted(message) + "\n    read as CP932: " + cp932::ToUtf8(message);
    }
    return Quoted(message);
}

// Runs the statement; nothing when it raised a TException whose what() is
// (kWhole) or holds (kPart) the expected text, else what happened instead.
template <class TException, class TStatement>
std::string ThrowMismatch(TStatement&& statement, std::string_view expected, MessageMatch match,
                          const char* statementText, const char* typeText) {
    const std::string wanted = std::string(statementText) + " raises " + typeText + " with a " +
                               (match == MessageMatch::kWhole ? "message " : "message holding ") +
                               ShownMessage(expected);
    try {
        statement();
    } catch (const TException& e) {
        const std::string_view message = e.what();
        const bool matches = match == MessageMatch::kWhole
                                 ? message == expected
                                 : message.find(expected) != std::string_view::npos;
        if (matches) return {};
        return "Expected: " + wanted + "\n  Actual: the message " + ShownMessage(message);
    } catch (const std::exception& e) {
        return "Expected: " + wanted + "\n  Actual: another exception, " + ShownMessage(e.what());
    } catch (...) {
        return "Expected: " + wanted + "\n  Actual: something that is no std::exception";
    }
    return "Expected: " + wanted + "\n  Actual: nothing raised";
}

}  // namespace scrivette::test

#define SCRIVETTE_THROW_MISMATCH_(statement, TException, expected, match)                \
    ::scrivette::test::ThrowMismatch<TException>([&] { statement; }, (expected),         \
                                                 ::scrivette::test::MessageMatch::match, \
                                                 #statement, #TException)

// GoogleTest: a non-fatal failure when the statement does not raise a
// TException with exactly that message (EXPECT_THROW_MSG) or with a message
// holding that text (EXPECT_THROW_MSG_HAS).
#define EXPECT_THROW_MSG(statement, TException, expected)                       \
    do {                                                                        \
        const std::string scrivetteMismatch =                                   \
            SCRIVETTE_THROW_MISMATCH_(statement, TException, expected, kWhole); \
        if (!scrivetteMismatch.empty()) ADD_FAILURE() << scrivetteMismatch;     \
    } while (false)
#define EXPECT_THROW_MSG_HAS(statement, TException, expected)                  \
    do {                                                                       \
        const std::string scrivetteMismatch =                                  \
            SCRIVETTE_THROW_MISMATCH_(statement, TException, expected, kPart); \
        if (!scrivetteMismatch.empty()) ADD_FAILURE() << scrivetteMismatch;    \
    } while (false)

// Qt Test: the test function fails and returns when the statement does not
// raise a TException with exactly that message.
#define QVERIFY_THROW_MSG(statement, TException, expected)                      \
    do {                                                                        \
        const std::string scrivetteMismatch =                                   \
            SCRIVETTE_THROW_MISMATCH_(statement, TException, expected, kWhole); \
        QVERIFY2(scrivetteMismatch.empty(), scrivetteMismatch.c_str());         \
    } while (false)
