#include "pop3check/Unexpected.h"

#include <new>

String UnexpectedErrorText()
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an error of no known kind";
    }
}
