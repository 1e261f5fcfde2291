#include "platform/lib/processsetup.h"

#include <QByteArray>
#include <QtGlobal>

namespace ProcessSetup {

void prepare()
{
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
}

} // namespace ProcessSetup
