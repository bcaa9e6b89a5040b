#include "Session.h"

#include "Screen.h"

#include "platform/system/DialogService.h"

namespace {
// The session in use; none until main() or a test puts one in use.
Session* inUse = nullptr;
// The shared widgets caption their own notices with the program's title, as every box is.
[[maybe_unused]] const bool noticeCaptionSet = [] {
    platform::setNoticeCaption([] { return session().AppTitle; });
    return true;
}();
} // namespace

Session& session() {
    if (inUse)
        return *inUse;
    static Session processSession;
    return processSession;
}

Session::~Session() {
    if (inUse == this)
        inUse = nullptr;
}

void Session::reset() {
    m_connection.close();
    ReleaseThisScreen();
    static_cast<SessionState&>(*this) = SessionState();
    static_cast<PreferenceValues&>(*this) = PreferenceValues();
}

Session::Use::Use(Session& session) : m_before(inUse) {
    inUse = &session;
}

Session::Use::~Use() {
    inUse = m_before;
}
