/*
 * Keeps one function-local static Regional: current() reads it, setCurrent() copies settings over
 * it, reset() restores the defaults.
 */
#include "platform/text/regional.h"

namespace {

Regional &instance()
{
    static Regional settings;
    return settings;
}

} // namespace

const Regional &Regional::current()
{
    return instance();
}

void Regional::setCurrent(const Regional &settings)
{
    instance() = settings;
}

void Regional::reset()
{
    instance() = Regional();
}
