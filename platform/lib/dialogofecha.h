#pragma once

#include <QDate>
#include <QDialog>

#include <optional>

class QCalendarWidget;

// The date picker: a month calendar with Aceptar and Cancelar. A double
// click or Enter on a day accepts it; Esc cancels.
class DialogoFecha : public QDialog
{
    Q_OBJECT

public:
    explicit DialogoFecha(const QDate &initial, QWidget *parent = nullptr);

    QCalendarWidget *calendario() const { return m_calendar; }
    QDate fecha() const;

    // Shows the picker modally over the active window; the chosen date,
    // nothing when cancelled.
    static std::optional<QDate> pide(const QDate &initial);

private:
    QCalendarWidget *m_calendar;
};
