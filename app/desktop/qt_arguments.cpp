/*
 * Keeps the program's name alone, null-terminated; without one, the count is 0.
 */
#include "app/desktop/qt_arguments.h"

QtArguments::QtArguments(int argc, char* argv[])
    : count_(argc > 0 ? 1 : 0)
    , values_{argc > 0 ? argv[0] : nullptr, nullptr} {}
