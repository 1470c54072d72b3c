#pragma once

#include <array>

// The command line as Qt is given it: the program's name alone. The program takes no
// arguments, and Qt would otherwise act on its own (-reverse, -style, -stylesheet,
// -platform, ...); its environment variables still apply. Lives as long as the application
// object, which keeps a reference to the count.
class QtArguments {
public:
    QtArguments(int argc, char* argv[]);
    QtArguments(const QtArguments&) = delete;
    QtArguments& operator=(const QtArguments&) = delete;

    int& count() { return count_; }
    char** values() { return values_.data(); }

private:
    int count_;
    std::array<char*, 2> values_;
};
