/*
 * Gives the time and host name through one process-wide pointer to a replaceable service object.
 */
#include "SystemServices.h"

#include <QSysInfo>

namespace platform {
namespace {
SystemServices realServices;
SystemServices* current = &realServices;
} // namespace

QDateTime SystemServices::now() const {
    return QDateTime::currentDateTime();
}

QString SystemServices::computerName() const {
    QString name = QSysInfo::machineHostName();
    if (name.isEmpty())
        name = QStringLiteral("LOCALHOST");
    // "pc7.office.lan" gives "PC7".
    name = name.section(QLatin1Char('.'), 0, 0).toUpper();
    // Cut last, since upper case can lengthen a name ("ß" becomes "SS").
    return name.left(15);
}

void prepareProcess() {
    // An empty TZ counts as unset.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

SystemServices& systemServices() {
    return *current;
}

void setSystemServices(SystemServices* services) {
    // Never null, so systemServices() dereferences it unchecked.
    current = services ? services : &realServices;
}

} // namespace platform
