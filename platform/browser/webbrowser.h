#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

// The embedded browser of the program's windows: shows local pages only
// (files and "about:blank"), with scripts off, no remote content and
// Windows-1252 as the text encoding of pages that name none. The web engine
// stays behind this header.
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
    // after the engine's call has returned, never inside it. Returning an
    // empty function lets the browser load the address.
    using BeforeNavigate = std::function<std::function<void()>(const QUrl &url)>;
    void setBeforeNavigate(BeforeNavigate callback);

    // The address text a link was written with: the URL with its
    // percent-encoding undone once.
    static QString addressText(const QUrl &url);

signals:
    void loadFinished(bool ok);

private:
    class Page;
    struct Private;
    std::unique_ptr<Private> d;
};
