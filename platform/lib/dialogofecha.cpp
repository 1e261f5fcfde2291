/*
 * A modal calendar dialog. The constructor builds the calendar and the Spanish-labelled buttons,
 * and fecha reads the selected day. pide runs the dialog over the active window and returns the
 * date only when it was accepted.
 */
#include "platform/lib/dialogofecha.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

DialogoFecha::DialogoFecha(const QDate &initial, QWidget *parent)
    : QDialog(parent)
    , m_calendar(new QCalendarWidget(this))
{
    setWindowTitle(QStringLiteral("Fecha"));
    m_calendar->setGridVisible(true);
    // An invalid initial date opens the calendar on today.
    m_calendar->setSelectedDate(initial.isValid() ? initial : QDate::currentDate());

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter or a double click on a day.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_calendar);
    layout->addWidget(buttons);
    // With the focus on the calendar, the arrow keys and Enter work at once.
    m_calendar->setFocus();
}

QDate DialogoFecha::fecha() const
{
    return m_calendar->selectedDate();
}

std::optional<QDate> DialogoFecha::pide(const QDate &initial)
{
    DialogoFecha dialog(initial, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.fecha();
}
