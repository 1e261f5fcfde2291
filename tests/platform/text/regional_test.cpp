/*
 * Tests the process-wide Regional settings. It checks their defaults, and that setCurrent changes
 * both Currency and Variant text until reset restores the defaults.
 */
#include "platform/text/regional.h"

#include "platform/text/currency.h"
#include "platform/text/variant.h"

#include <gtest/gtest.h>

// The workstation settings the program is written for: every test runs with
// them (test main), so "1234,5" and "05/03/2024" in other tests are meant.
TEST(Regional, DefaultsAreTheProgramsSettings)
{
    // Resets first, so settings left pinned by an earlier test cannot change the defaults read
    // here.
    Regional::reset();
    const Regional &r = Regional::current();
    EXPECT_EQ(r.shortDateFormat, QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(r.decimalSeparator, QLatin1Char(','));
    EXPECT_EQ(r.groupSeparator, QLatin1Char('.'));
    EXPECT_EQ(r.moneyDigits, 2);
}

TEST(Regional, SetCurrentChangesEveryTextFormUntilReset)
{
    Regional other;
    other.shortDateFormat = QStringLiteral("MM/dd/yyyy");
    other.decimalSeparator = QLatin1Char('.');
    other.groupSeparator = QLatin1Char(',');
    other.moneyDigits = 3;
    Regional::setCurrent(other);
    EXPECT_EQ(Regional::current().moneyDigits, 3);
    // The explicit two decimals win over moneyDigits 3. Only the separators swap.
    EXPECT_EQ(Currency::fromRaw(12345000).toString(2, true), QStringLiteral("1,234.50"));
    // With the MM/dd/yyyy format, 5 March 2024 prints as "03/05/2024".
    EXPECT_EQ(Variant(QDate(2024, 3, 5)).toString(), QStringLiteral("03/05/2024"));
    Regional::reset();
    EXPECT_EQ(Currency::fromRaw(12345000).toString(2, true), QStringLiteral("1.234,50"));
    EXPECT_EQ(Variant(QDate(2024, 3, 5)).toString(), QStringLiteral("05/03/2024"));
}
