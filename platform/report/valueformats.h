#pragma once

#include "platform/text/variant.h"

#include <QString>

#include <functional>

namespace report {

// Formats that the program adds to the engine's own (text, number, money,
// ...): a report file names one in an element's `format` attribute and the
// engine hands the element's value to it for the text it shows. A report
// that names a format nobody added is refused when it is read.
using ValueFormat = std::function<QString(const Variant &value)>;

// Adds the format `name` (letter case ignored), or replaces the one of that
// name; an empty function removes it.
void setValueFormat(const QString &name, ValueFormat format);

// The added format `name`; nullptr when there is none.
const ValueFormat *valueFormat(const QString &name);

} // namespace report
