#pragma once

#include <QDateTime>
#include <QString>

namespace platform {

// The clock, the computer's name and the system family, behind one replaceable interface so that
// tests can fix the time and the name.
class SystemServices {
public:
    virtual ~SystemServices() = default;
    virtual QDateTime now() const;
    // The host name in upper case, at most 15 characters (the length a computer name may have).
    virtual QString computerName() const;
    // The program was written for the NT family of Windows; this system behaves as one.
    virtual bool isWindowsNT() const { return true; }
};

// Call first thing in main(). Without TZ set, the C library re-reads the time-zone file at every
// local-time conversion, which makes reading dates from the database several times slower.
void prepareProcess();

// The services in use. Setting nullptr restores the real ones; the caller keeps ownership.
SystemServices& systemServices();
void setSystemServices(SystemServices* services);

// Fixed answers for tests.
class FakeSystemServices : public SystemServices {
public:
    QDateTime fixedNow = QDateTime(QDate(2026, 1, 15), QTime(10, 30));
    QString name = QStringLiteral("TESTPC");
    QDateTime now() const override { return fixedNow; }
    QString computerName() const override { return name; }
};

} // namespace platform
