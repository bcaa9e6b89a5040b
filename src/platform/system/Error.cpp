/*
 * Builds errors and puts context before their descriptions, keeping the text for what() in step.
 */
#include "Error.h"

namespace platform {

// m_what is declared last, so it reads the finished m_description; the parameter has been moved
// from by then.
Error::Error(long number, QString description, QString source, QString helpFile)
    : m_number(number), m_description(std::move(description)), m_source(std::move(source)),
      m_helpFile(std::move(helpFile)), m_what(m_description.toStdString()) {}

void Error::setDescription(const QString& description) {
    m_description = description;
    // Invalidates pointers that what() returned earlier.
    m_what = description.toStdString();
}

Error Error::prefixed(const QString& prefix) const {
    Error copy = *this;
    copy.setDescription(prefix + m_description);
    return copy;
}

Error passOn(const Error& error, const QString& procedure) {
    if (error.number() == ValidationError)
        return error;
    return error.prefixed(QStringLiteral("Error In ") + procedure + CrLf);
}

} // namespace platform
