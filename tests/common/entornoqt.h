#pragma once

// The environment every test program sets before it makes its application:
// the offscreen platform unless one is named, and the browser as the tests
// run it (no sandbox as root, no GPU, no network of its own).
#include <QCoreApplication>
#include <QtGlobal>

#include <unistd.h>

inline void preparaEntornoQt()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox --disable-background-networking");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
