#include "platform/ui/qttranslations.h"

#include "platform/lib/dialogofecha.h"
#include "tests/platform/db/qtprinters.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QLocale>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The date picker after the program's start-up language set-up: Spanish
// month and day names, the week from Monday, beside "Aceptar" and
// "Cancelar".
TEST(QtTranslations, TheDatePickerSpeaksSpanish)
{
    const QLocale anterior;
    ui::installSpanish();
    {
        DialogoFecha picker(QDate(2025, 1, 15));
        QCalendarWidget *calendario = picker.calendario();
        EXPECT_EQ(calendario->locale().language(), QLocale::Spanish);
        EXPECT_EQ(calendario->firstDayOfWeek(), Qt::Monday);
        const auto *mes = calendario->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        ASSERT_NE(mes, nullptr);
        EXPECT_EQ(mes->text(), QStringLiteral("enero"));
        const auto *dias = calendario->findChild<QAbstractItemView *>(QStringLiteral("qt_calendar_calendarview"));
        ASSERT_NE(dias, nullptr);
        QStringList encabezados;
        for (int c = 0; c < dias->model()->columnCount(); ++c)
            encabezados << dias->model()->index(0, c).data().toString();
        encabezados.removeAll(QString());
        ASSERT_EQ(encabezados.size(), 7);
        EXPECT_TRUE(encabezados.first().startsWith(QStringLiteral("lun"))) << encabezados.join(' ').toStdString();
        EXPECT_TRUE(encabezados.last().startsWith(QStringLiteral("dom"))) << encabezados.join(' ').toStdString();
    }
    QLocale::setDefault(anterior);
}

} // namespace
