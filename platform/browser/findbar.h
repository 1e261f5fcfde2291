#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class WebBrowser;

// A find bar over a browser's page: a text box with "previous" and "next".
// Enter finds the next match, Shift+Enter the previous one, Esc closes the
// bar and gives the focus back to the page.
class FindBar : public QWidget
{
    Q_OBJECT

public:
    FindBar(WebBrowser *browser, QWidget *parent);

    // Shows the bar and puts the focus in its text box, the text selected.
    void open();
    // Hides the bar, clears the highlight and gives the focus to the page.
    void dismiss();

    QLineEdit *lineEdit() const { return m_text; }
    void findNext();
    void findPrevious();

signals:
    // The result of each search.
    void searched(bool found);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void find(bool backward);

    WebBrowser *m_browser;
    QLineEdit *m_text;
    QLabel *m_status;
};
