// pop3check's last resort: whatever is thrown, a message and the exit code 70.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "pop3check/Unexpected.h"

namespace {

TEST(UnexpectedError, EveryKindOfThrowGetsAMessage)
{
    struct TCase {
        std::function<void()> Throw;
        const char* text;
    };
    const TCase cases[] = {
        {[] { throw std::bad_alloc(); }, "out of memory"},
        {[] { throw std::length_error("basic_string::_M_create"); }, "basic_string::_M_create"},
        {[] { throw EConvertError("'x' is not a valid integer value"); }, "'x' is not a valid integer value"},
        {[] { throw 42; }, "an error of no known kind"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            c.Throw();
            ADD_FAILURE() << "nothing thrown";
        } catch (...) {
            EXPECT_EQ(UnexpectedErrorText(), c.text);
        }
    }
}

}  // namespace
