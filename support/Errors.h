#pragma once
// The error types of Scrivette. Errors are raised, not returned; each message
// names the value or the file concerned.
#include <stdexcept>
#include <string>

namespace scrivette {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that is not what was to be converted (an integer, a date, a name).
class ConvertError : public Error {
public:
    using Error::Error;
};

// A number outside the range of the field it is stored into.
class RangeError : public Error {
public:
    using Error::Error;
};

// Integer arithmetic that does not fit its type.
class OverflowError : public Error {
public:
    using Error::Error;
};

// A text bigger than a step of the program can take; the message tells
// the user its size and the limit.
class SizeLimitError : public OverflowError {
public:
    using OverflowError::OverflowError;
};

// A list index that does not exist.
class IndexError : public Error {
public:
    using Error::Error;
};

// A file or folder that cannot be read, created or written.
class FileError : public Error {
public:
    using Error::Error;
};

}  // namespace scrivette
