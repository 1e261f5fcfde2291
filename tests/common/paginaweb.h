#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class WebBrowser;

// A test's hands and eyes on a browser's rendered page. The page lives in
// the web engine's own process: keys reach it, and it answers, when that
// process gets to them, which on a busy machine is late. So every step here
// waits for what the page shows (the document has the focus, the focused
// link moved, a new document is there whole) with a generous deadline,
// never for a fixed time. A load's end is read from the page, not from the
// engine's signals: after a cancelled link the engine may report the next
// load as stopped although it shows its page.
namespace paginaweb {

// How long a step may wait for the page on a loaded machine.
constexpr int kEspera = 120000;

// Marks the document the page shows now (an attribute of its root element),
// so that esperaDocumento() tells a later document from it. Before the
// engine has a page there is nothing to mark.
void marcaDocumento(WebBrowser *browser, int ms = kEspera);

// Waits until the page shows, whole, a document of `url` that
// marcaDocumento() did not mark. False when it did not within `ms`.
bool esperaDocumento(WebBrowser *browser, const QUrl &url, int ms = kEspera);

// Gives the browser the keyboard focus and waits until the page's document
// has it (the engine's process knows). False when it did not within `ms`.
bool enfoca(WebBrowser *browser, int ms = kEspera);

// Where the page's focus stands: the link's place among the page's links
// (-1 for none) and its address as the page resolved it.
struct Foco
{
    int enlace = -1;
    QString direccion;
};

// Where the page's focus stands; nothing when the page did not answer
// within `ms`.
std::optional<Foco> foco(WebBrowser *browser, int ms = kEspera);

// [Tab] on the page, then waits until the focus has left the link it stood
// on. Where it went; nothing when it did not move within `ms`.
std::optional<Foco> siguienteEnlace(WebBrowser *browser, int ms = kEspera);

// [Tab] until the focus stands on a link whose address holds `marca`, at
// most `tabs` times. Where it stopped; nothing when it found no such link.
std::optional<Foco> enfocaEnlace(WebBrowser *browser, const QString &marca, int tabs = 20, int ms = kEspera);

// [Enter] on the page's focused element; false when the keyboard focus is
// not in the browser.
bool pulsaEnter(WebBrowser *browser);

} // namespace paginaweb
