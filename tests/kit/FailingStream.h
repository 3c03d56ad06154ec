#pragma once
// A stream buffer that gives its text, then fails as a disk that cannot be
// read on: a stream reading it ends with its bad bit set.
#include <ios>
#include <streambuf>
#include <string>
#include <utility>

namespace scrivette::test {

class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(std::string text) : text_(std::move(text)) {
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

protected:
    int_type underflow() override { throw std::ios_base::failure("read error"); }

private:
    std::string text_;
};

}  // namespace scrivette::test
