#pragma once

#include <stdexcept>
#include <string>

// The run-time library's general exception: the base of every error the program raises itself.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
