#pragma once

#include <QChar>
#include <QString>

// Regional settings of the workstation: the short date, the decimal and
// grouping separators and the number of money digits. One process-wide
// object; tests pin it with setCurrent().
class Regional
{
public:
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy"); // QDate format text
    QString timeFormat = QStringLiteral("HH:mm:ss");
    QChar decimalSeparator = QLatin1Char(',');
    QChar groupSeparator = QLatin1Char('.');
    int moneyDigits = 2; // the locale's currency digits

    static const Regional &current();
    static void setCurrent(const Regional &settings);
    // Back to the built-in defaults above.
    static void reset();
};
