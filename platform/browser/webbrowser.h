#pragma once

#include <QPageLayout>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QPrinter;

// The embedded browser of the program's windows: shows local pages only
// (files and "about:blank"), with scripts off, no remote content and
// Windows-1252 as the text encoding of pages that name none. The web engine
// stays behind this header. Its engine is started once the window is on
// screen (an address given before then is loaded then) or as soon as a
// print or a search needs it.
class WebBrowser : public QWidget
{
    Q_OBJECT

public:
    explicit WebBrowser(QWidget *parent = nullptr);
    ~WebBrowser() override;

    // Loads an address: "about:blank" or "file://" followed by a local path.
    // Any other scheme is refused (the page stays as it is).
    void navigate(const QString &address);
    // The address of the page shown, or of the one being loaded.
    QUrl url() const;

    // Asked before the browser leaves its page for `url` (a link the operator
    // clicked, or an address given to navigate()). Returning a handler
    // cancels the navigation; the handler then runs on the event loop right
    // after the engine's call has returned, never inside it, and never
    // inside a run or a wait (ui::whenIdle). Returning an empty function lets
    // the browser load the address.
    using BeforeNavigate = std::function<std::function<void()>(const QUrl &url)>;
    void setBeforeNavigate(BeforeNavigate callback);

    // Prints the page shown onto `printer`, then calls `done` with the
    // result. One print at a time: one asked for while another runs gets
    // false at once. The printer must live until `done` runs.
    void print(QPrinter *printer, std::function<void(bool ok)> done);
    // Writes the page shown as a PDF file with its text, on the paper and
    // margins of `layout`, then calls `done` with the result. One at a time,
    // as print() (which hands the printer pictures of the pages).
    void printToPdf(const QString &path, const QPageLayout &layout, std::function<void(bool ok)> done);
    // Finds the next (or previous) match of the text in the page shown and
    // highlights it, then calls `done` with whether there was one. An empty
    // text clears the highlight.
    void findText(const QString &text, bool backward, std::function<void(bool found)> done);

    // The address text a link was written with: the URL with its
    // percent-encoding undone once.
    static QString addressText(const QUrl &url);

signals:
    void loadFinished(bool ok);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The engine's profile and page: made at most once, by the first call.
    void makeEngine();
    // makeEngine() on the event loop, once the window is on screen when it
    // is being shown; at once when it is hidden.
    void makeEngineSoon();

    class Page;
    struct Private;
    std::unique_ptr<Private> d;
};
